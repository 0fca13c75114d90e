#pragma once
// Answers the own origin's requests, keeping the large decoded bodies: the runtime's
// WebAssembly takes about 70 ms to decode and every speech worker asks for it.
#include <future>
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

  // Safe to call from several threads at once. A large body is decoded once: a request that
  // comes while another decodes it waits for that decode.
  ServedAsset answer(std::string_view request_path);

 private:
  // The body, or why it could not be decoded.
  struct Decoded {
    std::shared_ptr<const std::string> body;
    std::string error;
  };

  AssetTable table_;
  std::string policy_;
  std::mutex mutex_;
  std::map<std::string_view, std::shared_future<Decoded>> decoded_;
};

}  // namespace quillo::config
