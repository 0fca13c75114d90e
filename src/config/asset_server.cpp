/*
 * Serves a request path by one of two routes. A non-HTML entry of at least kKeepDecodedFrom bytes
 * (1 MiB) goes through decoded_, a map of shared futures, so simultaneous requests share one
 * decode and later ones share its body. Everything else goes to answer_request, which produces a
 * new body per request. The mutex covers only the map; decoding and waiting run outside it.
 */
#include "asset_server.h"

#include <optional>

#include "brotli_body.h"

namespace quillo::config {

ServedAsset AssetServer::answer(std::string_view request_path) {
  const AssetEntry* entry = resolve_request(table_, request_path);
  if (entry != nullptr && entry->size >= kKeepDecodedFrom && content_type_for(entry->path) != "text/html") {
    const std::string mime(content_type_for(entry->path));
    std::optional<std::promise<Decoded>> decoding;  // only for the request that decodes
    std::shared_future<Decoded> decoded;
    {
      std::lock_guard lock(mutex_);
      if (auto it = decoded_.find(entry->path); it != decoded_.end()) {
        decoded = it->second;
      } else {
        decoding.emplace();
        decoded = decoding->get_future().share();
        decoded_.emplace(entry->path, decoded);
      }
    }
    if (decoding) {
      Result<std::string> body = decompress_body(*entry);
      if (body) {
        decoding->set_value({std::make_shared<const std::string>(std::move(body.value())), {}});
      } else {
        // A failure must fulfil the promise too, since other requests may already be blocked in
        // get().
        decoding->set_value({nullptr, body.error()});
        // Not kept: every later request tries again, as a first one would.
        std::lock_guard lock(mutex_);
        decoded_.erase(entry->path);
      }
    }
    // The local shared_future keeps the result alive, so this reference stays valid even after the
    // erase.
    const Decoded& kept = decoded.get();
    if (!kept.body) return {false, {}, nullptr, "asset " + std::string(entry->path) + " is damaged: " + kept.error};
    return {true, mime, kept.body, {}};
  }
  AssetResponse response = answer_request(table_, request_path, policy_);
  if (!response.found) return {false, {}, nullptr, std::move(response.message)};
  return {true, std::move(response.mime), std::make_shared<const std::string>(std::move(response.body)), {}};
}

}  // namespace quillo::config
