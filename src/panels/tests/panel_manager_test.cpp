/*
 * Checks the conversion of windows into panels against a fake platform, first when it succeeds and
 * then when each stage fails. The fake records the declared classes and can be told to refuse a
 * declaration or a conversion, while find_panel shows whether a panel was registered.
 */
#include "panel_manager.h"

#include <gtest/gtest.h>

#include "panel_fixture.h"

namespace quillo::panels {
namespace {

using testing::FakePanel;
using testing::PanelFixture;

TEST(ConvertToPanel, DeclaresEachClassOnceAndRegistersThePanelByLabel) {
  PanelFixture f;
  FakePanel& pill = f.convert("pill", PanelKind::Pill);
  EXPECT_EQ(pill.panel_class().name, "PillPanel");
  EXPECT_TRUE(pill.floating);
  EXPECT_EQ(find_panel(*f.app, "pill").get(), &pill);
  // Converting one window must not register anything under the other label.
  EXPECT_EQ(find_panel(*f.app, "zones"), nullptr);

  FakePanel& overlay = f.convert("zones", PanelKind::Zones);
  EXPECT_EQ(overlay.panel_class().name, "ZonesPanel");
  for (const FakePanel* panel : {&pill, &overlay}) {
    // In AppKit the key window receives the keyboard input, so a panel that can become neither key
    // nor main does not take it from the window in use.
    EXPECT_FALSE(panel->panel_class().can_become_key_window);
    EXPECT_FALSE(panel->panel_class().can_become_main_window);
    EXPECT_TRUE(panel->panel_class().is_floating_panel);
  }

  // A second conversion of the same kind reuses the class (the facility refuses a second
  // declaration of a name) and replaces the record of the label.
  FakePanel& again = f.convert("pill", PanelKind::Pill);
  // Three conversions, yet only two declarations.
  EXPECT_EQ(f.app->fakes.panels.declared, (std::vector<std::string>{"PillPanel", "ZonesPanel"}));
  EXPECT_EQ(find_panel(*f.app, "pill").get(), &again);
  EXPECT_EQ(register_zones_panel_class(*f.app)->spec.name, "ZonesPanel");
}

// Each block builds its own application, so a class outcome kept by one does not reach the next.
TEST(ConvertToPanel, ReportsAMissingFacilityARefusedClassAndAWindowWithoutNativeHandle) {
  {
    PanelFixture f(/*panel_plugin=*/false);
    auto panel = convert_to_panel(*f.app, *f.app->window("pill"), PanelKind::Pill);
    // ASSERT rather than EXPECT, because error() is read next and only a failed result has one.
    ASSERT_FALSE(panel);
    EXPECT_NE(panel.error().find("panel manager"), std::string::npos) << panel.error();
    EXPECT_EQ(find_panel(*f.app, "pill"), nullptr);
  }
  {
    PanelFixture f;
    f.app->fakes.panels.refuse_declare = "the toolkit has no panel base class";
    auto panel = convert_to_panel(*f.app, *f.app->window("pill"), PanelKind::Pill);
    ASSERT_FALSE(panel);
    EXPECT_EQ(panel.error(), "cannot declare the panel class PillPanel: the toolkit has no panel base class");
    // The failed declaration is not tried again.
    f.app->fakes.panels.refuse_declare.reset();
    // The fake would accept the class now, so a failure here proves that the first outcome was
    // kept. The other kind has an outcome of its own and still succeeds.
    EXPECT_FALSE(register_pill_panel_class(*f.app));
    EXPECT_TRUE(register_zones_panel_class(*f.app));
  }
  {
    PanelFixture f;
    f.app->fakes.panels.refuse_convert = "no native window";
    auto panel = convert_to_panel(*f.app, *f.app->window("zones"), PanelKind::Zones);
    ASSERT_FALSE(panel);
    // Here the class was declared and the window itself was refused, so the message has a
    // different prefix.
    EXPECT_EQ(panel.error(), "Failed to get NSWindow: no native window");
    // A failed conversion must leave no record behind.
    EXPECT_EQ(find_panel(*f.app, "zones"), nullptr);
  }
}

}  // namespace
}  // namespace quillo::panels
