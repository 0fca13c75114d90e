/*
 * Posts a page address as JSON to the import endpoint and turns the result into an item or an
 * error. A transport failure, an unreadable body and a parsed answer each take their own path to
 * the outcome.
 */
#include "import_client.h"

#include <optional>
#include <variant>

#include "deployment.h"
#include "imported.h"

namespace quillo::capture {

ImportEndpoint product_import_endpoint() {
  return ImportEndpoint{std::string(deployment::kImportOrigin) + "/api/import"};
}

ItemOutcome import_page(platform::HttpClient& http, const ImportEndpoint& endpoint, const std::string& address,
                        std::string_view hint) {
  // Bytes of the address that are not valid UTF-8 become U+FFFD; with the default handler, dump
  // would throw on them.
  const std::string request_body = nlohmann::json{{"url", address}}.dump(-1, ' ', false,
                                                                          nlohmann::json::error_handler_t::replace);
  platform::PostResult result = http.post(endpoint.url, "application/json", request_body, endpoint.limits());
  if (const auto* failure = std::get_if<platform::PostFailure>(&result)) return import_transport_failure(*failure, hint);
  const platform::HttpResponse& response = std::get<platform::HttpResponse>(result);
  std::optional<Imported> imported = read_imported(response.body);
  if (!imported) return import_failure(hint);
  // A failed answer is never used as the article, whatever its body holds; the service's own
  // error text still tells the user why.
  if (response.status < 200 || response.status > 299) imported->text.reset();
  // With its text dropped, a 500 answer holding a text and the error "Busy" ends as "Busy";
  // without an error it ends as the generic failure.
  return decide_import(std::move(*imported), address, hint);
}

ItemOutcome import_page(platform::HttpClient& http, const std::string& address, std::string_view hint) {
  return import_page(http, product_import_endpoint(), address, hint);
}

}  // namespace quillo::capture
