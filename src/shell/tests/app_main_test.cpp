/*
 * Runs the application's whole start-up on a fake machine and then reads what the fakes recorded.
 * `Machine::start` clears the shared hooks and calls `app_main`, which returns once the fake loop
 * has ended. Failures are set on the fakes before `start`, since start-up consults them on the
 * way. Tests that need a live application put a callback in `while_running`, which gets the
 * application while the loop counts as running; the others look at `last_app` afterwards.
 */
#include "app_main.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "default_icon.h"
#include "fake_bundle_host.h"
#include "fake_hooks.h"
#include "fake_machine.h"

namespace quillo::shell {
namespace {


struct Machine : platform::fake::FakeMachine {
  void start() {
    // The hooks are reached through a function and not owned by this machine, so settings of an
    // earlier test would carry over without the reset.
    shell::testing::fake_hooks().reset();
    platform::Platform p = platform();
    app_main(p, {});
  }
};

TEST(AppMain, RegistersFacilitiesAndHandlersInOrderThenRunsTheLoop) {
  Machine m;
  // A value other than the usual 0 shows that the loop's result becomes the exit code of the
  // process.
  m.desktop.loop_exit_code = 7;
  m.start();
  ASSERT_EQ(m.threads.spawned.size(), 2u);
  EXPECT_EQ(m.threads.spawned[1].name, "quillo-assets");
  EXPECT_EQ(m.threads.spawned[0].stack_size, 8u * 1024 * 1024);
  EXPECT_EQ(m.desktop.plugin_order,
            (std::vector<std::string>{"single-instance", "panel", "dialog", "updater", "global-shortcut"}));
  EXPECT_EQ(m.desktop.handler_order, (std::vector<std::string>{"commands", "setup", "window-events", "web-requests"}));
  EXPECT_EQ(m.process.exit_code, 7);

  const auto& plugins = m.desktop.last_app->plugins();
  // Index 4 is the fifth plugin in the order checked above, the global shortcut. `std::get` throws
  // if the variant holds another kind, so a changed order fails here too.
  const auto& shortcut = std::get<platform::GlobalShortcutPlugin>(plugins[4]);
  ASSERT_EQ(shortcut.shortcuts.size(), 1u);
  EXPECT_EQ(shortcut.shortcuts[0], (platform::Shortcut{platform::kOption | platform::kCommand, 'T'}));

  const auto& windows = m.desktop.last_app->config().windows;
  ASSERT_EQ(windows.size(), 3u);
  const platform::RgbaImage& icon = m.desktop.last_app->config().window_icon;
  EXPECT_EQ(icon.width, 32);
  EXPECT_EQ(icon.height, 32);
  EXPECT_EQ(icon.rgba, config::default_window_icon().rgba);
  // Setup ran with the configuration: the pill panel shows, and so does the library window
  // on a first start.
  EXPECT_TRUE(m.desktop.last_app->setup_result);
  EXPECT_TRUE(m.desktop.last_app->fakes.panels.panel("pill")->visible);
  EXPECT_TRUE(m.desktop.last_app->fake_window("main")->is_visible());
  EXPECT_EQ(m.desktop.last_app->fakes.menus.app_menu[0].text, "Quillo");
}

TEST(AppMain, PagesRequestsForOtherAddressesAndDownloadsReachTheShell) {
  Machine m;
  m.start();
  platform::fake::FakeApp& app = *m.desktop.last_app;
  // The handlers are checked first because the lines below call them directly.
  ASSERT_TRUE(app.web_requests.navigation && app.web_requests.download && app.web_requests.download_done);
  // False keeps the web view from loading the address; the next check shows that it went to the
  // browser instead.
  EXPECT_FALSE(app.web_requests.navigation(app, {"https://example.com/", false, true}));
  EXPECT_EQ(app.fakes.browser.opened, std::vector<std::string>{"https://example.com/"});
  EXPECT_EQ(app.web_requests.download(app, {"notes.txt"}).value(), "/home/reader/Downloads/notes.txt");
}

TEST(AppMain, ConfigurationFailureEndsWith101BeforeAnythingElse) {
  // The environment belongs to the whole process, so the variable is set only around `start`; left
  // in place it would break the start-up of the tests that follow.
  setenv("QUILLO_TEST_BREAK_CONFIG", "1", 1);
  Machine m;
  m.start();
  unsetenv("QUILLO_TEST_BREAK_CONFIG");
  EXPECT_EQ(m.process.exit_code, 101);
  ASSERT_EQ(m.process.stderr_lines.size(), 1u);
  EXPECT_NE(m.process.stderr_lines[0].find("generated configuration"), std::string::npos);
  EXPECT_TRUE(m.desktop.plugin_order.empty());
}

// Each block uses a new machine, so the lines on its error stream come from its one failure alone.
TEST(AppMain, ThreadAndBuildFailuresAreFatalWithTheirMessages) {
  {
    Machine m;
    m.threads.refuse_spawn = "Resource temporarily unavailable";
    m.start();
    ASSERT_EQ(m.process.stderr_lines.size(), 1u);
    EXPECT_EQ(m.process.stderr_lines[0], "unable to create thread with 8MiB stack: Resource temporarily unavailable");
    EXPECT_TRUE(m.desktop.plugin_order.empty());
  }
  {
    Machine m;
    // Here the system's reason is printed bare, without the "unable to create thread" text of a
    // refused spawn.
    m.threads.refuse_join = "Invalid argument";
    m.start();
    EXPECT_EQ(m.process.stderr_lines, (std::vector<std::string>{"Invalid argument"}));
    EXPECT_NE(m.process.exit_code, 0);
  }
  {
    Machine m;
    m.desktop.refuse_build = "the X server refused the global shortcut";
    m.start();
    EXPECT_EQ(m.process.stderr_lines,
              (std::vector<std::string>{"error while building Quillo: the X server refused the global shortcut"}));
    EXPECT_NE(m.process.exit_code, 0);
    // The build was refused, so no application came into being, and nothing may be read through
    // `last_app`.
    EXPECT_EQ(m.desktop.last_app, nullptr);
  }
}

TEST(AppMain, ClosingTheLibraryWindowOnlyHidesIt) {
  Machine m;
  m.desktop.while_running = [](platform::fake::FakeApp& app) {
    app.fake_window("main")->show();
    platform::WindowEvent close{platform::WindowEventKind::CloseRequested};
    app.send_window_event("main", close);
    // The handler writes its verdict into the event it was given: the window system must not close
    // the window, which is hidden instead.
    EXPECT_TRUE(close.prevent_close);
    EXPECT_FALSE(app.fake_window("main")->is_visible());
  };
  m.start();
}

TEST(AppMain, PressingTheShortcutStartsACaptureAndReleasingItDoesNothing) {
  Machine m;
  // Without the accessibility right a capture ends at once, so a single press yields both the
  // started and the failed event.
  m.keyboard.trusted = false;
  m.desktop.while_running = [&m](platform::fake::FakeApp& app) {
    const auto& plugin = std::get<platform::GlobalShortcutPlugin>(app.plugins()[4]);
    // The release is sent first, while the event list is still empty, so that an event it caused
    // could not be mistaken for one of the press.
    plugin.handler(app, plugin.shortcuts[0], {platform::KeyState::Released});
    EXPECT_TRUE(app.events.empty());
    plugin.handler(app, plugin.shortcuts[0], {platform::KeyState::Pressed});
    ASSERT_EQ(app.events.size(), 2u);
    EXPECT_EQ(app.events[0].event, "capture-started");
    EXPECT_EQ(app.events[1].event, "capture-failed");
    EXPECT_EQ(app.events[1].payload["code"], "accessibility");
    EXPECT_EQ(m.keyboard.trust_checks, 1);
  };
  m.start();
}

TEST(AppMain, AMoveToApplicationsThatEndsTheProcessStopsStartUpBeforeAnyFacility) {
  Machine m;
  platform::fake::FakeBundleHost host;
  host.add_running(17);  // another copy runs, and the user declines the move
  host.answers = {false};
  m.process.executable = "/Users/a/Downloads/Quillo.app/Contents/MacOS/quillo";
  platform::Platform p = m.platform();
  // The platform only points at the host, which therefore has to live until `app_main` returns.
  p.bundles = &host;
  app_main(p, {});
  EXPECT_EQ(host.alerts.size(), 1u);
  EXPECT_TRUE(m.desktop.plugin_order.empty());
  EXPECT_EQ(m.desktop.last_app, nullptr);
}

TEST(AppMain, UnknownCommandsAreRefusedByName) {
  Machine m;
  m.desktop.while_running = [](platform::fake::FakeApp& app) {
    auto answer = app.invoke("pill", "hide_window", "{}");
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(answer->value, "Command hide_window not found");
    // A page may send any string as a name; the error quotes at most 80 characters of it.
    const auto long_name = app.invoke("pill", std::string(100'000, 'n'), "{}");
    ASSERT_TRUE(long_name);
    // Of 100,000 characters 79 are kept and the ellipsis makes the eightieth. A name of exactly
    // 80, as below, is quoted whole.
    EXPECT_TRUE(long_name->value == "Command " + std::string(79, 'n') + "\u2026 not found");
    const auto eighty = app.invoke("pill", std::string(80, 'n'), "{}");
    ASSERT_TRUE(eighty);
    EXPECT_EQ(eighty->value, "Command " + std::string(80, 'n') + " not found");
  };
  m.start();
}

}  // namespace
}  // namespace quillo::shell
