#pragma once
// The pages compiled into the executable: each path maps to one Brotli stream.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace quillo::config {

struct AssetEntry {
  std::string_view path;  // begins with "/"
  std::span<const std::uint8_t> compressed;
  std::size_t size = 0;  // decompressed
};

struct PageHashes {
  std::string_view page;  // e.g. "/index.html"
  std::span<const std::string_view> hashes;
};

struct AssetTable {
  std::span<const AssetEntry> entries;             // sorted by path
  std::span<const std::string_view> script_hashes;  // added to script-src of every page served
  std::span<const PageHashes> page_hashes;

  const AssetEntry* find(std::string_view path) const;
  std::span<const std::string_view> hashes_of_page(std::string_view page) const;
};

}  // namespace quillo::config
