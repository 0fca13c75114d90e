#pragma once
// Answers the own origin's requests, keeping the large decoded bodies: the runtime's
// WebAssembly takes about 70 ms to decode and every speech worker asks for it.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "asset_response.h"

namespace quillo::config {

struct ServedAsset {
  bool found = false;
  std::string mime;
  std::shared_ptr<const std::string> body;
  std::string message;
};

class AssetServer {
 public:
  static constexpr std::size_t kKeepDecodedFrom = 1 << 20;

  AssetServer(AssetTable table, std::string policy) : table_(table), policy_(std::move(policy)) {}

  // Safe to call from several threads at once.
  ServedAsset answer(std::string_view request_path);

 private:
  AssetTable table_;
  std::string policy_;
  std::mutex mutex_;
  std::map<std::string_view, std::shared_ptr<const std::string>> decoded_;
};

}  // namespace quillo::config
