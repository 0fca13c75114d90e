#pragma once
// Addresses the pages ask for outside the application's own pages.
#include "app.h"

namespace quillo::shell {

// Answers whether the window may load the address; web addresses open in the user's browser
// instead, and everything else is refused with a line on standard error.
bool handle_navigation(platform::AppHandle& app, const platform::NavigationRequest& request);

}  // namespace quillo::shell
