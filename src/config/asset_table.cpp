/*
 * Finds entries by binary search and page hashes by linear scan, returning pointers and spans into
 * the table's own data.
 */
#include "asset_table.h"

#include <algorithm>

namespace quillo::config {

const AssetEntry* AssetTable::find(std::string_view path) const {
  auto it = std::lower_bound(entries.begin(), entries.end(), path,
                             [](const AssetEntry& entry, std::string_view p) { return entry.path < p; });
  // lower_bound yields the first path not below the wanted one, which may be a different path.
  if (it == entries.end() || it->path != path) return nullptr;
  return &*it;
}

std::span<const std::string_view> AssetTable::hashes_of_page(std::string_view page) const {
  for (const PageHashes& entry : page_hashes) {
    if (entry.page == page) return entry.hashes;
  }
  return {};
}

}  // namespace quillo::config
