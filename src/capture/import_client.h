#pragma once
// The client of the product's page import service: one POST per call, a text or a failure back.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "http_client.h"
#include "items.h"

namespace quillo::capture {

// The second sentence of the generic failure, by caller.
inline constexpr char kCaptureImportHint[] = "Select the text instead.";
inline constexpr char kCommandImportHint[] = "Paste the text instead.";

struct ImportEndpoint {
  std::string url;
  // Until the final response head has arrived, then afresh for the whole body.
  std::chrono::milliseconds head_limit{30000};
  std::chrono::milliseconds body_limit{30000};
  // A larger body is unreadable: the service's answers are a page of text, and an endless
  // stream must not exhaust memory within the time limit.
  std::size_t body_size_limit = 64u << 20;

  platform::PostLimits limits() const { return {head_limit, body_limit, body_size_limit, 10}; }
};

// The build's import origin followed by "/api/import", with the product's limits.
ImportEndpoint product_import_endpoint();

// Blocks until the exchange has ended. Safe on several threads at once: nothing is shared
// between calls.
ItemOutcome import_page(platform::HttpClient& http, const ImportEndpoint& endpoint, const std::string& address,
                        std::string_view hint);

// `import_page` against the product's endpoint.
ItemOutcome import_page(platform::HttpClient& http, const std::string& address, std::string_view hint);

}  // namespace quillo::capture
