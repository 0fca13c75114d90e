/*
 * Chooses the action from the request's two flags and the text of its scheme, without parsing the
 * rest of the address.
 */
#include "address_policy.h"

#include <cctype>
#include <string>

namespace quillo::shell {
namespace {

// The scheme in lower case, or nothing when the address does not start with one.
std::string scheme_of(const std::string& url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return {};
  std::string scheme;
  for (std::size_t i = 0; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(url[i]);
    const bool allowed = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
    if (!allowed) return {};
    scheme += static_cast<char>(std::tolower(c));
  }
  return scheme;
}

}  // namespace

bool is_web_address(const std::string& url) {
  const std::string scheme = scheme_of(url);
  return scheme == "http" || scheme == "https";
}

AddressAction action_for_address(const platform::NavigationRequest& request) {
  // A page of the application's own that asks for a new context falls through to the scheme test.
  if (request.own_origin && !request.new_browsing_context) return AddressAction::Load;
  return is_web_address(request.url) ? AddressAction::OpenInBrowser : AddressAction::Refuse;
}

}  // namespace quillo::shell
