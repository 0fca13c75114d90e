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
  // A larger body is refused unread: an article holds at most 250,000 UTF-16 code units, which
  // even written all as JSON escapes stay below 1.5 MB; reading and parsing tens of megabytes
  // only to refuse them would keep the user waiting.
  std::size_t body_size_limit = 4u << 20;
  // Within the endpoint's origin only.
  long max_redirects = 3;

  platform::PostLimits limits() const { return {head_limit, body_limit, body_size_limit, max_redirects}; }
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
