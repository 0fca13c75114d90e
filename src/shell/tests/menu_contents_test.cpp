/*
 * Checks the contents of the status menu and the application menu bar as plain data, without
 * showing a menu. The bar is flattened into short strings so that a whole menu's order can be
 * compared at once, and the details those strings lose, such as item identity and standard
 * actions, are checked separately.
 */
#include "menu_contents.h"

#include <gtest/gtest.h>

#include "fake_services.h"

namespace quillo::shell {
namespace {

using platform::MenuEntry;
using platform::StandardAction;
using Kind = platform::MenuEntry::Kind;

TEST(StatusMenuRows, AreTheSevenEntriesInOrder) {
  const auto rows = status_menu_rows("0.1.15");
  // Stops the test on a wrong count, since the loop below indexes the expected table by the row
  // number.
  ASSERT_EQ(rows.size(), 7u);
  const struct {
    const char* id;
    const char* text;
    const char* accelerator;
    bool enabled;
  } expected[] = {
      {"open", "Open Quillo", "", true},      {"read", "Read Selection", "Alt+Cmd+T", true}, {"", "", "", true},
      {"version", "Version 0.1.15", "", false}, {"update", "Check for Updates…", "", true}, {"", "", "", true},
      {"quit", "Quit Quillo", "Cmd+Q", true},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].id, expected[i].id) << i;
    EXPECT_EQ(rows[i].text, expected[i].text) << i;
    EXPECT_EQ(rows[i].accelerator, expected[i].accelerator) << i;
    EXPECT_EQ(rows[i].enabled, expected[i].enabled) << i;
  }
}

// Both modifier order and key are covered: "Alt+Cmd+T" becomes the option and command bits joined,
// plus 'T'. A missing key, an unknown modifier or a key longer than one character gives no
// shortcut.
TEST(AcceleratorOf, ParsesTheMenuTextsAndDropsWhatDoesNotParse) {
  EXPECT_EQ(accelerator_of("Alt+Cmd+T"), (platform::Shortcut{platform::kOption | platform::kCommand, 'T'}));
  EXPECT_EQ(accelerator_of("Cmd+Q"), (platform::Shortcut{platform::kCommand, 'Q'}));
  for (const char* bad : {"", "Cmd+", "Hyper+Q", "Cmd+F12", "Alt+Cmd+TT"}) EXPECT_FALSE(accelerator_of(bad)) << bad;
}

// Describes each entry by its kind: "-" for a separator, the id for an item, and the title for a
// submenu. A standard entry without its own text becomes "standard", so its action has to be
// checked elsewhere.
std::vector<std::string> texts(const std::vector<MenuEntry>& entries) {
  std::vector<std::string> out;
  for (const MenuEntry& entry : entries) {
    switch (entry.kind) {
      case Kind::Separator: out.push_back("-"); break;
      case Kind::Item: out.push_back("item " + entry.item->id()); break;
      case Kind::Standard: out.push_back(entry.text.empty() ? "standard" : entry.text); break;
      case Kind::Submenu: out.push_back("menu " + entry.text); break;
    }
  }
  return out;
}

TEST(AppMenuBar, PutsTheApplicationsOwnMenuFirstWithTheSharedUpdateItemSecond) {
  auto update = std::make_shared<platform::fake::FakeMenuItem>(platform::MenuItemSpec{"update", "Check for Updates…"});
  const auto bar = app_menu_bar("Quillo", "0.1.15", update);
  EXPECT_EQ(texts(bar), (std::vector<std::string>{"menu Quillo", "menu File", "menu Edit", "menu View", "menu Window",
                                                  "menu Help"}));
  const auto& app_menu = bar[0].entries;
  EXPECT_EQ(texts(app_menu), (std::vector<std::string>{"About Quillo", "item update", "-", "standard", "-",
                                                       "Hide Quillo", "standard", "standard", "-", "Quit Quillo"}));
  // Compares pointers, not contents: the bar must hold the very item passed in, so that a change
  // to it shows wherever it is used.
  EXPECT_EQ(app_menu[1].item, update);
  const StandardAction actions[] = {StandardAction::About,      StandardAction::Services, StandardAction::Hide,
                                    StandardAction::HideOthers, StandardAction::ShowAll,  StandardAction::Quit};
  // Advances only on standard entries, so separators and the update item do not shift the expected
  // actions.
  std::size_t next = 0;
  for (const MenuEntry& entry : app_menu) {
    if (entry.kind != Kind::Standard) continue;
    EXPECT_EQ(entry.action, actions[next++]);
  }
  // Must hold before the two lines below dereference the about details.
  ASSERT_TRUE(app_menu[0].about);
  EXPECT_EQ(app_menu[0].about->name, "Quillo");
  EXPECT_EQ(app_menu[0].about->version, "0.1.15");

  EXPECT_EQ(texts(bar[2].entries), (std::vector<std::string>{"standard", "standard", "-", "standard", "standard",
                                                             "standard", "standard"}));
  // An empty product name gives the same menu title as "Quillo" does.
  EXPECT_EQ(bar[0].text, app_menu_bar("", "0.1.15", update)[0].text);
}

}  // namespace
}  // namespace quillo::shell
