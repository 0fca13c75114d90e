/*
 * Covers the decision made for each navigation: true lets the window load the address, false keeps
 * the window where it is. A refused navigation either goes to the browser or leaves a line on
 * standard error, and the fixture exposes both the opened addresses and those lines. The tests
 * check both, so an address that is handled silently or twice would show.
 */
#include "outside_links.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace quillo::shell {
namespace {

using platform::NavigationRequest;

struct LinkFixture {
  platform::fake::FakeDesktop desktop;
  platform::fake::FakeApp app{desktop, {}, {}, nullptr, nullptr, nullptr};
  // Both references point into the application above, so they must be declared after it.
  std::vector<std::string>& opened = app.fakes.browser.opened;
  std::vector<std::string>& stderr_lines = app.process.stderr_lines;
};

TEST(HandleNavigation, OwnPagesLoadQuietly) {
  LinkFixture f;
  EXPECT_TRUE(handle_navigation(f.app, NavigationRequest{"quillo://localhost/app.html#settings", true, false}));
  EXPECT_TRUE(f.opened.empty());
  EXPECT_TRUE(f.stderr_lines.empty());
}

TEST(HandleNavigation, WebAddressesOpenInTheBrowserAndTheWindowStays) {
  LinkFixture f;
  EXPECT_FALSE(handle_navigation(f.app, NavigationRequest{"https://example.com/a?b=1", false, true}));
  // This request differs from the one before in its last flag as well as its scheme, and still
  // goes to the browser.
  EXPECT_FALSE(handle_navigation(f.app, NavigationRequest{"http://example.com/moved", false, false}));
  EXPECT_EQ(f.opened, (std::vector<std::string>{"https://example.com/a?b=1", "http://example.com/moved"}));
  EXPECT_TRUE(f.stderr_lines.empty());
}

TEST(HandleNavigation, OtherAddressesAreRefusedWithALineOnStandardError) {
  LinkFixture f;
  EXPECT_FALSE(handle_navigation(f.app, NavigationRequest{"file:///etc/passwd", false, true}));
  // The address scheme that loads in the first test is refused here, where the last flag is set:
  // own pages are not handed to the browser.
  EXPECT_FALSE(handle_navigation(f.app, NavigationRequest{"quillo://localhost/app.html", true, true}));
  EXPECT_TRUE(f.opened.empty());
  EXPECT_EQ(f.stderr_lines,
            (std::vector<std::string>{
                "Refused to open file:///etc/passwd: only web addresses open outside the application",
                "Refused to open quillo://localhost/app.html: only web addresses open outside the application"}));
}

TEST(HandleNavigation, ABrowserThatCannotBeStartedIsReported) {
  LinkFixture f;
  // The fake's refusal text must reach the user at the end of the reported line, while the
  // navigation is still answered with false.
  f.app.fakes.browser.refuse = "no program opens web addresses";
  EXPECT_FALSE(handle_navigation(f.app, NavigationRequest{"https://example.com/", false, true}));
  EXPECT_EQ(
      f.stderr_lines,
      (std::vector<std::string>{"Could not open https://example.com/ in the browser: no program opens web addresses"}));
}

}  // namespace
}  // namespace quillo::shell
