/*
 * Tests how the library window is shown and hidden, and which events, menu ids and launches lead
 * there. Showing is posted to the main thread, and closing hides the window instead of destroying
 * it, with the activation policy switched to match. The fake application logs policy, window and
 * capture calls in one list, so the tests check their order as well as their presence. Most tests
 * empty that list between steps to look at one step alone.
 */
#include <gtest/gtest.h>

#include <thread>

#include "main_window.h"
#include "shell_fixture.h"
#include "tray_menu.h"
#include "update_hooks.h"
#include "update_state.h"

namespace quillo::shell {
namespace {

using platform::ActivationPolicy;
using platform::RunEventKind;
using platform::WindowEvent;
using platform::WindowEventKind;
using testing::fake_hooks;
using testing::ShellFixture;

// The windows as the framework creates them, hidden, without setup.
class EventFixture : public ShellFixture {
 public:
  explicit EventFixture(std::vector<std::string> labels = {"pill", "zones", "main"}) : ShellFixture(std::move(labels)) {
    app->create_windows();
    // Tasks posted from another thread wait until the test runs them, which lets it see that
    // nothing happened earlier.
    app->hold_posted_tasks = true;
    app->fakes.activation.policy = ActivationPolicy::Accessory;
  }
  // Returns the log and leaves it empty, so each check sees only the calls made since the last
  // one.
  std::vector<std::string> take_calls() { return std::exchange(app->fakes.calls, {}); }
};

// The order is part of the expectation: the policy becomes regular before the window is touched,
// and focus comes last.
const std::vector<std::string> kShowMain = {"policy regular", "main unminimize", "main show", "main focus"};

TEST(ShowMainWindow, PostsThePolicyAndTheWindowMessagesToTheMainThread) {
  EventFixture f;
  // Joining at once makes the check below reliable: the call has returned, yet its work is still
  // held.
  std::thread([&] { show_main_window(*f.app); }).join();
  EXPECT_TRUE(f.take_calls().empty());
  // A single task carries all four calls, so no other posted task can run between the policy
  // change and the window messages.
  EXPECT_EQ(f.app->run_posted_tasks(), 1u);
  EXPECT_EQ(f.take_calls(), kShowMain);
  EXPECT_TRUE(f.app->fake_window("main")->is_visible());
  EXPECT_EQ(f.app->fakes.activation.policy, ActivationPolicy::Regular);

  // Shown but minimised: unminimised and focused again.
  f.app->fake_window("main")->minimized = true;
  // Called on the test's own thread, the work is done by the time the call returns, with no posted
  // task to run.
  show_main_window(*f.app);
  EXPECT_FALSE(f.app->fake_window("main")->minimized);
  EXPECT_EQ(f.take_calls(), kShowMain);
}

TEST(ShowMainWindow, WithoutALibraryWindowChangesNothingNotEvenThePolicy) {
  EventFixture f({"pill", "zones"});
  show_main_window(*f.app);
  EXPECT_TRUE(f.take_calls().empty());
  // A regular policy without a window to show would change the application for nothing, so it
  // stays an accessory.
  EXPECT_EQ(f.app->fakes.activation.policy, ActivationPolicy::Accessory);
}

TEST(HandleWindowEvent, ClosingTheLibraryWindowHidesItAndMakesTheApplicationAnAccessory) {
  EventFixture f;
  show_main_window(*f.app);
  // Discards the calls made by showing the window, leaving only those of the close below.
  f.take_calls();
  WindowEvent close{WindowEventKind::CloseRequested};
  f.app->send_window_event("main", close);
  // The handler answers through the event itself; this flag is what keeps the window alive to be
  // shown again.
  EXPECT_TRUE(close.prevent_close);
  EXPECT_EQ(f.take_calls(), (std::vector<std::string>{"main hide", "policy accessory"}));
  EXPECT_NE(f.app->window("main"), nullptr);

  // Other windows' close requests and the library window's other events change nothing.
  for (const char* label : {"pill", "zones"}) {
    WindowEvent other{WindowEventKind::CloseRequested};
    f.app->send_window_event(label, other);
    EXPECT_FALSE(other.prevent_close);
  }
  for (WindowEventKind kind : {WindowEventKind::Focused, WindowEventKind::Moved, WindowEventKind::Resized}) {
    WindowEvent other{kind};
    f.app->send_window_event("main", other);
  }
  EXPECT_TRUE(f.take_calls().empty());
}

TEST(HandleWindowEvent, WithoutALibraryWindowStillMakesTheApplicationAnAccessory) {
  EventFixture f({"pill", "zones"});
  f.app->fakes.activation.policy = ActivationPolicy::Regular;
  WindowEvent close{WindowEventKind::CloseRequested};
  // The handler goes by the label "main" in the event, so it runs although no such window exists.
  // Only the hide call is missing from the log.
  f.app->send_window_event("main", close);
  EXPECT_TRUE(close.prevent_close);
  EXPECT_EQ(f.take_calls(), (std::vector<std::string>{"policy accessory"}));
}

TEST(OnRunEvent, AReopenShowsTheLibraryWindowAndNothingElseIsActedOn) {
  EventFixture f;
  for (RunEventKind kind : {RunEventKind::Ready, RunEventKind::ExitRequested, RunEventKind::Exit}) {
    on_run_event(*f.app, {kind});
  }
  EXPECT_TRUE(f.take_calls().empty());
  // Reopening shows the library window even when other windows are already visible.
  on_run_event(*f.app, {RunEventKind::Reopen, /*has_visible_windows=*/true});
  EXPECT_EQ(f.take_calls(), kShowMain);
}

TEST(OnSecondInstance, ShowsTheLibraryWindowAndIgnoresTheArguments) {
  EventFixture f;
  on_second_instance(*f.app, {"quillo", "--hidden", "file.txt"}, "/tmp");
  EXPECT_EQ(f.take_calls(), kShowMain);
}

TEST(HandleTrayMenu, OpenReadQuitAndUnknownIds) {
  EventFixture f;
  handle_tray_menu(*f.app, "open");
  EXPECT_EQ(f.take_calls(), kShowMain);
  handle_tray_menu(*f.app, "read");
  EXPECT_EQ(f.take_calls(), (std::vector<std::string>{"read selection"}));
  // Ids match exactly, so a capital letter or a trailing space is enough to be ignored, as is the
  // version row.
  for (const char* ignored : {"version", "Open", "open ", ""}) handle_tray_menu(*f.app, ignored);
  EXPECT_TRUE(f.take_calls().empty());
  EXPECT_TRUE(f.app->exit_requests.empty());
  handle_tray_menu(*f.app, "quit");
  // Quitting asks for one exit, with code 0.
  EXPECT_EQ(f.app->exit_requests, (std::vector<int>{0}));
}

TEST(HandleTrayMenu, UpdateRestartsIntoAReadyUpdateOrStartsAManualCheck) {
  {
    EventFixture f;
    handle_tray_menu(*f.app, "update");
    EXPECT_EQ(f.app->restarts, 0);
    // Without a ready update the item asks the updater for a check shown in a dialog; this
    // fixture has no update facility, which the updater reports.
    EXPECT_EQ(f.app->process.stderr_lines,
              (std::vector<std::string>{"update failed: the updater facility is not registered"}));
  }
  {
    EventFixture f;
    // The stored version alone decides the branch: with one ready, the same menu id restarts the
    // application instead of starting a check. The state is reached without the application, so
    // the case with no ready version comes first.
    updater::update_state().store_ready_version("0.1.16");
    handle_tray_menu(*f.app, "update");
    EXPECT_EQ(f.app->restarts, 1);
  }
}

}  // namespace
}  // namespace quillo::shell
