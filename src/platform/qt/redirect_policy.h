#pragma once
// Which redirect of a POST is followed, and to what exact address. The HTTP library follows
// nothing on its own: it would pick the first of two Location headers, follow any 3xx, and decide
// on the address after our checks had run.
#include <optional>
#include <string>
#include <vector>

namespace quillo::platform::qt {

struct RedirectHop {
  std::string url;  // the exact address of the next request
  bool as_get;      // 301, 302 and 303 turn a POST into a GET without a body, as browsers do
};

// True for the statuses that are followed: 301, 302, 303, 307 and 308.
bool is_followed_redirect_status(long status);

// The next request for a redirect answer with status `status` and the Location headers
// `locations` to a request of `current`; none when it must not be followed: another status, no or
// several Location headers, an address that cannot be read, a scheme other than http or https,
// or an origin (scheme, host, port) other than that of `origin_url`.
std::optional<RedirectHop> next_hop(const std::string& origin_url, const std::string& current, long status,
                                    const std::vector<std::string>& locations);

}  // namespace quillo::platform::qt
