/*
 * Carries out the address policy's verdict on a navigation: only Load lets the window proceed.
 */
#include "outside_links.h"

#include "address_policy.h"

namespace quillo::shell {

bool handle_navigation(platform::AppHandle& app, const platform::NavigationRequest& request) {
  switch (action_for_address(request)) {
    case AddressAction::Load:
      return true;
    case AddressAction::OpenInBrowser:
      if (Result<void> opened = app.services().browser.open(request.url); !opened) {
        app.print_to_stderr("Could not open " + request.url + " in the browser: " + opened.error());
      }
      // The window stays on its page even when the browser could not be opened; that failure is
      // only logged.
      return false;
    case AddressAction::Refuse:
      app.print_to_stderr("Refused to open " + request.url + ": only web addresses open outside the application");
      return false;
  }
  return false;
}

}  // namespace quillo::shell
