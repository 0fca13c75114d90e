#pragma once
// What becomes of an address a page asks its window to go to.
#include <string>

#include "web_requests.h"

namespace quillo::shell {

enum class AddressAction { Load, OpenInBrowser, Refuse };

// The windows show only the application's own pages, each in its own window: web addresses go
// to the user's browser, and every other address is refused.
AddressAction action_for_address(const platform::NavigationRequest& request);

// True for an http or https address (the scheme in any letter case): the only kind that may
// leave the machine for a page's import.
bool is_web_address(const std::string& url);

}  // namespace quillo::shell
