#include "import_client.h"

#include <optional>

#include "deployment.h"
#include "imported.h"

namespace quillo::capture {

ImportEndpoint product_import_endpoint() {
  return ImportEndpoint{std::string(deployment::kImportOrigin) + "/api/import"};
}

ItemOutcome import_page(platform::HttpClient& http, const ImportEndpoint& endpoint, const std::string& address,
                        std::string_view hint) {
  const std::string request_body = nlohmann::json{{"url", address}}.dump(-1, ' ', false,
                                                                          nlohmann::json::error_handler_t::replace);
  Result<std::string> body = http.post(endpoint.url, "application/json", request_body, endpoint.limits());
  if (!body) return import_failure(hint);
  std::optional<Imported> imported = read_imported(*body);
  if (!imported) return import_failure(hint);
  return decide_import(std::move(*imported), address, hint);
}

ItemOutcome import_page(platform::HttpClient& http, const std::string& address, std::string_view hint) {
  return import_page(http, product_import_endpoint(), address, hint);
}

}  // namespace quillo::capture
