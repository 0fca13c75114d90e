/*
 * Checks which addresses load in the page's own window, which go to the browser and which are
 * refused. Each row of one table pairs a navigation request with the action expected of it, and a
 * single loop runs them all. No window or browser takes part: the decision is a plain function of
 * the three request fields.
 */
#include "address_policy.h"

#include <gtest/gtest.h>

namespace quillo::shell {
namespace {

using platform::NavigationRequest;

TEST(ActionForAddress, OwnPagesLoadInTheirWindowWebAddressesGoToTheBrowserAndTheRestIsRefused) {
  struct Case {
    std::string url;
    bool own_origin;
    bool new_context;
    AddressAction action;
  };
  // The scheme is matched whole and in either case: the upper-case https row still goes to the
  // browser, while "httpsx", "1https" and a bare "https" without a colon are refused.
  const Case cases[] = {
      {"quillo://localhost/app.html", true, false, AddressAction::Load},
      {"quillo://localhost/app.html#sarv/3", true, false, AddressAction::Load},
      // Each of the application's pages has its one window.
      {"quillo://localhost/app.html", true, true, AddressAction::Refuse},
      // The own scheme on another host is not the own origin.
      {"quillo://elsewhere/app.html", false, false, AddressAction::Refuse},
      {"https://example.com/article?id=1#top", false, false, AddressAction::OpenInBrowser},
      {"https://example.com/privacy", false, true, AddressAction::OpenInBrowser},
      {"http://example.com/", false, true, AddressAction::OpenInBrowser},
      {"HTTPS://EXAMPLE.COM/", false, false, AddressAction::OpenInBrowser},
      {"file:///etc/passwd", false, true, AddressAction::Refuse},
      {"file:///etc/passwd", false, false, AddressAction::Refuse},
      {"javascript:alert(1)", false, false, AddressAction::Refuse},
      {"data:text/html,<p>hi</p>", false, false, AddressAction::Refuse},
      {"blob:quillo://localhost/0b3c", false, false, AddressAction::Refuse},
      {"about:blank", false, true, AddressAction::Refuse},
      {"mailto:someone@example.com", false, true, AddressAction::Refuse},
      {"httpsx://example.com/", false, true, AddressAction::Refuse},
      {"https", false, true, AddressAction::Refuse},
      {"1https://example.com/", false, true, AddressAction::Refuse},
      {"", false, true, AddressAction::Refuse},
  };
  for (const Case& c : cases) {
    // The message names the context because the same address can stand in two rows with different
    // answers, as app.html does.
    EXPECT_EQ(action_for_address(NavigationRequest{c.url, c.own_origin, c.new_context}), c.action)
        << c.url << (c.new_context ? " in a new browsing context" : "");
  }
}

}  // namespace
}  // namespace quillo::shell
