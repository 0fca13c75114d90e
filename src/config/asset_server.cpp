#include "asset_server.h"

#include "brotli_body.h"

namespace quillo::config {

ServedAsset AssetServer::answer(std::string_view request_path) {
  const AssetEntry* entry = resolve_request(table_, request_path);
  if (entry != nullptr && entry->size >= kKeepDecodedFrom && content_type_for(entry->path) != "text/html") {
    const std::string mime(content_type_for(entry->path));
    {
      std::lock_guard lock(mutex_);
      if (auto it = decoded_.find(entry->path); it != decoded_.end()) return {true, mime, it->second, {}};
    }
    Result<std::string> body = decompress_body(*entry);
    if (!body) return {false, {}, nullptr, "asset " + std::string(entry->path) + " is damaged: " + body.error()};
    auto shared = std::make_shared<const std::string>(std::move(body.value()));
    std::lock_guard lock(mutex_);
    // Two first requests may both decode; the first one stored is the one kept.
    auto [it, added] = decoded_.emplace(entry->path, shared);
    return {true, mime, it->second, {}};
  }
  AssetResponse response = answer_request(table_, request_path, policy_);
  if (!response.found) return {false, {}, nullptr, std::move(response.message)};
  return {true, std::move(response.mime), std::make_shared<const std::string>(std::move(response.body)), {}};
}

}  // namespace quillo::config
