/*
 * Decides whether a redirect is followed and builds the address of the next request. next_hop
 * checks the status and header count first, then resolves the Location with libcurl's URL parser
 * and compares origins as normalized strings. Any step that fails ends in an empty result, which
 * means the redirect is not followed.
 */
#include "redirect_policy.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace quillo::platform::qt {
namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using Url = std::unique_ptr<CURLU, UrlDeleter>;

std::optional<std::string> part_of(CURLU* url, CURLUPart part, unsigned int flags = 0) {
  char* value = nullptr;
  if (curl_url_get(url, part, &value, flags) != CURLUE_OK) return std::nullopt;
  // libcurl allocates the string, so it is copied and then released with curl_free.
  std::string text(value);
  curl_free(value);
  return text;
}

std::string lower_case(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Scheme, host and port (the scheme's default when none is written), or none for an address
// that is not http or https.
std::optional<std::string> origin_of(CURLU* url) {
  const std::optional<std::string> scheme = part_of(url, CURLUPART_SCHEME);
  const std::optional<std::string> host = part_of(url, CURLUPART_HOST);
  const std::optional<std::string> port = part_of(url, CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!scheme || !host || !port) return std::nullopt;
  const std::string lower_scheme = lower_case(*scheme);
  if (lower_scheme != "http" && lower_scheme != "https") return std::nullopt;
  return lower_scheme + "://" + lower_case(*host) + ":" + *port;
}

// Null when the handle cannot be allocated or the address does not parse, so callers need one
// check for both.
Url parsed(const std::string& address) {
  Url url(curl_url());
  if (url && curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) url.reset();
  return url;
}

}  // namespace

bool is_followed_redirect_status(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::optional<RedirectHop> next_hop(const std::string& origin_url, const std::string& current, long status,
                                    const std::vector<std::string>& locations) {
  if (!is_followed_redirect_status(status) || locations.size() != 1) return std::nullopt;
  const Url origin = parsed(origin_url);
  // A relative Location is resolved against the address that answered it.
  Url next = parsed(current);
  if (!origin || !next || curl_url_set(next.get(), CURLUPART_URL, locations.front().c_str(), 0) != CURLUE_OK) {
    return std::nullopt;
  }
  const std::optional<std::string> from = origin_of(origin.get());
  const std::optional<std::string> to = origin_of(next.get());
  // The comparison is with `origin_url`, not `current`. A move from http to https on the same host
  // is refused too, as scheme and default port differ.
  if (!from || !to || *from != *to) return std::nullopt;
  // The fragment belongs to the browser, never to a request.
  curl_url_set(next.get(), CURLUPART_FRAGMENT, nullptr, 0);
  std::optional<std::string> address = part_of(next.get(), CURLUPART_URL);
  if (!address) return std::nullopt;
  // For 307 and 308 `as_get` is false.
  return RedirectHop{std::move(*address), status == 301 || status == 302 || status == 303};
}

}  // namespace quillo::platform::qt
