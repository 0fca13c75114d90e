/*
 * Runs the setup step on a fake application and compares what it did to windows, panels and menus.
 * The fixture records the calls in one list, so the order of steps can be checked as well as their
 * results. Two kinds of failure are told apart. A window or panel facility that is not there, or a
 * panel class that cannot be declared, ends the process with code 1, while a failed later step
 * comes back as an error and leaves the exit code unset. Failures are set on the fakes before
 * `run_setup`.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "panel_manager.h"
#include "shell_fixture.h"
#include "update_hooks.h"
#include "update_item.h"

namespace quillo::shell {
namespace {

using platform::ActivationPolicy;
using platform::MenuEntry;
using testing::fake_hooks;
using testing::ShellFixture;

// The order matters to the user as well: the application starts under the accessory policy and
// turns regular only just before the library window is shown and focused.
TEST(AppSetup, RunsItsStepsInOrderOnAFirstStart) {
  ShellFixture f;
  ASSERT_TRUE(f.run_setup()) << f.app->setup_result.error();
  // Both panels get the same settings in the same order, so the list is written once and added
  // under each panel's name.
  const std::vector<std::string> panel_settings = {"style 128", "level 25", "collection 337", "shadow 0",
                                                   "opaque 0"};
  std::vector<std::string> expected = {"policy accessory", "declare PillPanel", "pill convert PillPanel",
                                       "pill floating 1"};
  for (const auto& setting : panel_settings) expected.push_back("pill " + setting);
  // The pill is placed before it is shown. The zones window has to ignore the cursor before it
  // becomes a panel, and it gets no frame or show call at all.
  expected.insert(expected.end(), {"pill frame 692,12 56x32 display", "pill show", "zones ignore cursor events 1",
                                   "declare ZonesPanel", "zones convert ZonesPanel", "zones floating 1"});
  for (const auto& setting : panel_settings) expected.push_back("zones " + setting);
  // The update item comes first because it is made once and then used in both menus.
  expected.insert(expected.end(), {"item update", "item open", "item read", "item version", "item quit",
                                   "status item main", "app menu on main", "policy regular", "main unminimize",
                                   "main show", "main focus", "accessibility trusted"});
  EXPECT_EQ(f.calls(), expected);
  // The fixture registers no update facility, so the updater says so and starts nothing.
  EXPECT_EQ(f.app->process.stderr_lines,
            (std::vector<std::string>{"update failed: the updater facility is not registered",
                                      "accessibility trusted: true"}));
  EXPECT_FALSE(f.app->process.exit_code);

  EXPECT_TRUE(f.app->fakes.panels.panel("pill")->visible);
  EXPECT_FALSE(f.app->fakes.panels.panel("zones")->visible);
  EXPECT_TRUE(f.app->fake_window("zones")->ignores_cursor_events);
  EXPECT_EQ(f.app->fakes.activation.policy, ActivationPolicy::Regular);
}

// The relaunch marker says whether the library window was open. With true it comes back under the
// regular policy; with false it stays hidden and the policy remains accessory.
TEST(AppSetup, AfterARestartWithTheLibraryClosedShowsOnlyThePillAndTheStatusItem) {
  // Both optionals hold a value, so reading `*marker` below is valid in each round.
  for (std::optional<bool> marker : {std::optional<bool>(false), std::optional<bool>(true)}) {
    ShellFixture f;
    const std::filesystem::path data = f.data_directory();
    // The stream is a temporary: it is closed at the end of this statement, so the marker is
    // completely written before setup reads it.
    std::ofstream(data / "relaunch.json") << (*marker ? R"({"main":true})" : R"({"main":false})");
    fake_hooks().trusted = false;
    ASSERT_TRUE(f.run_setup());
    EXPECT_EQ(f.app->fake_window("main")->is_visible(), *marker);
    EXPECT_EQ(f.app->fakes.activation.policy, *marker ? ActivationPolicy::Regular : ActivationPolicy::Accessory);
    EXPECT_TRUE(f.app->fakes.panels.panel("pill")->visible);
    EXPECT_TRUE(f.app->fakes.menus.status_item);
    // The marker counts for one start only. If it stayed, the next ordinary start would follow it
    // too.
    EXPECT_FALSE(std::filesystem::exists(data / "relaunch.json"));
    EXPECT_EQ(f.app->process.stderr_lines.back(), "accessibility trusted: false");
  }
}

TEST(AppSetup, BuildsTheStatusItemAndSharesTheUpdateItemWithTheApplicationMenu) {
  ShellFixture f;
  ASSERT_TRUE(f.run_setup());
  const auto& status = *f.app->fakes.menus.status_item;
  EXPECT_EQ(status.id, "main");
  EXPECT_EQ(status.tooltip, "Quillo");
  EXPECT_TRUE(status.image.is_template);
  EXPECT_EQ(status.image.width, 48);
  EXPECT_EQ(status.image.height, 36);
  // Four bytes for each pixel: 48 × 36 × 4 = 6912.
  EXPECT_EQ(status.image.rgba.size(), 6912u);

  std::vector<std::string> ids;
  // A separator is an entry without an item and is written as "-".
  for (const MenuEntry& entry : status.menu) ids.push_back(entry.item ? entry.item->id() : "-");
  EXPECT_EQ(ids, (std::vector<std::string>{"open", "read", "-", "version", "update", "-", "quit"}));
  // The cast gives access to the specification kept by the fake item. It needs an entry with an
  // item, so the separators at 2 and 5 must not be passed.
  const auto spec_of = [&](std::size_t index) {
    return static_cast<platform::fake::FakeMenuItem&>(*status.menu[index].item).spec();
  };
  EXPECT_EQ(spec_of(1).accelerator, (platform::Shortcut{platform::kOption | platform::kCommand, 'T'}));
  EXPECT_EQ(spec_of(3).text, "Version 0.1.15");
  EXPECT_FALSE(spec_of(3).enabled);
  EXPECT_EQ(spec_of(6).accelerator, (platform::Shortcut{platform::kCommand, 'Q'}));

  const auto& update = f.app->state().get<updater::UpdateItem>()->menu_item;
  // This compares pointers, not texts: both menus have to hold the very same item, or a later
  // change would show in only one of them.
  EXPECT_EQ(status.menu[4].item, update);
  EXPECT_EQ(f.app->fakes.menus.app_menu_host, "main");
  EXPECT_EQ(f.app->fakes.menus.app_menu[0].text, "Quillo");
  EXPECT_EQ(f.app->fakes.menus.app_menu[0].entries[1].item, update);
  // A change of the one item shows in both menus.
  update->set_text("Checking for Updates…");
  EXPECT_EQ(status.menu[4].item->text(), "Checking for Updates…");

  // Menu events reach the menu handler: "open" after the library window was closed.
  platform::WindowEvent close{platform::WindowEventKind::CloseRequested};
  // The first start has shown the library window, so it is closed here; otherwise the last check
  // would hold without the menu event.
  f.app->send_window_event("main", close);
  f.app->fakes.menus.choose("open");
  EXPECT_TRUE(f.app->fake_window("main")->is_visible());
}

// The first two cases each leave out one window; the third has all the windows but no panel
// plugin. Each ends with a single message and code 1.
TEST(AppSetup, MissingWindowsAndPanelFacilityEndTheProcessWithTheirMessages) {
  struct Case {
    std::vector<std::string> labels;
    bool panel_plugin;
    const char* message;
  } cases[] = {
      {{"zones", "main"}, true, "pill window is configured"},
      {{"pill", "main"}, true, "zones window is configured"},
      {{"pill", "zones", "main"}, false, "state not managed: the panel manager (the panel plugin was not added)"},
  };
  for (const Case& c : cases) {
    ShellFixture f(c.labels, c.panel_plugin);
    EXPECT_FALSE(f.run_setup());
    EXPECT_EQ(f.app->process.stderr_lines, (std::vector<std::string>{c.message}));
    EXPECT_EQ(f.app->process.exit_code, 1);
    // No status item exists, which shows that setup stopped before it came to the menus.
    EXPECT_FALSE(f.app->fakes.menus.status_item) << c.message;
  }
  ShellFixture f;
  // The plugin is there this time, but the panel class is refused, and this ends the process in
  // the same way.
  f.app->fakes.panels.refuse_declare = "the toolkit has no panel base class";
  EXPECT_FALSE(f.run_setup());
  EXPECT_EQ(f.app->process.stderr_lines,
            (std::vector<std::string>{"cannot declare the panel class PillPanel: the toolkit has no panel base class"}));
  EXPECT_EQ(f.app->process.exit_code, 1);
}

TEST(AppSetup, FailedStepsReturnTheirErrorAndStopSetup) {
  {
    ShellFixture f;
    f.app->fakes.panels.refuse_convert = "the window has no native handle";
    const Result<void> result = f.run_setup();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Failed to get NSWindow: the window has no native handle");
    EXPECT_FALSE(f.app->process.exit_code);
    // The declaration is the last call recorded, so nothing was set on the pill after its
    // conversion failed.
    EXPECT_EQ(f.calls().back(), "declare PillPanel");
  }
  {
    ShellFixture f;
    // The windows are created ahead of setup because the refusal is set on the zones window
    // itself, which has to exist by then.
    f.app->create_windows();
    f.app->fake_window("zones")->refuse_ignore_cursor_events = "BadWindow";
    const Result<void> result = f.run_setup();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "BadWindow");
    // Ignoring the cursor comes before the conversion, so a failure there leaves the zones window
    // without a panel.
    EXPECT_EQ(f.app->fakes.panels.panel("zones"), nullptr);
  }
  {
    ShellFixture f;
    f.app->fakes.menus.refuse = "no menu bar";
    const Result<void> result = f.run_setup();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "no menu bar");
    // Both panels are fully set up by now; the menus come after them.
    EXPECT_EQ(f.calls().back(), "zones opaque 0");
  }
}

// The style mask is the one panel setting whose refusal is tolerated. Setup still succeeds, and
// the settings that follow it are applied to both panels.
TEST(AppSetup, AStyleMaskRefusedByTheSystemIsIgnored) {
  ShellFixture f;
  f.app->fakes.panels.refuse_style_mask = "the system raised an exception";
  ASSERT_TRUE(f.run_setup());
  for (const char* label : {"pill", "zones"}) {
    const auto* panel = f.app->fakes.panels.panel(label);
    EXPECT_EQ(panel->level, 25) << label;
    EXPECT_EQ(panel->collection_behavior, 337u) << label;
    EXPECT_FALSE(panel->opaque) << label;
  }
}

}  // namespace
}  // namespace quillo::shell
