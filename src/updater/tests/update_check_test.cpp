/*
 * Runs update_loop and check_for_updates against a scripted facility and asserts what they leave
 * behind: menu item changes, dialogs, events, stderr lines and the flags of the update state.
 * Tests of the loop start it as a task and move the fake clock by hand, while others call one
 * check directly on the test's thread. The facility's results are set before the check that is to
 * meet them, and a request from the menu is imitated by setting manual_check.
 */
#include <gtest/gtest.h>

#include "updater_fixture.h"

namespace quillo::updater::testing {
namespace {

// The full trace of a check that ends without an installed update, in the order in which
// check_for_updates makes the changes.
const std::vector<std::string> kCheckThenIdle = {"text: Checking for Updates…", "disabled", "text: Check for Updates…",
                                                 "enabled"};

// The task holds its own copy of the context, but app, state and busy in it are references into
// the fixture, which therefore has to outlive the task.
void start_loop(UpdaterFixture& f) {
  f.app.tasks().start_task([context = f.context()] { update_loop(context); });
}

TEST(UpdateLoop, ChecksAtStartAndSixHoursAfterEachCheckHasEnded) {
  UpdaterFixture f;
  // The first check runs from 0 to 10min, so the second is due at 6h 10min and not at 6h.
  f.facility->check_duration = 10min;  // the interval counts from the end of a check
  start_loop(f);
  ASSERT_TRUE(f.tasks().settle());
  EXPECT_EQ(f.facility->checks, 1);
  ASSERT_TRUE(f.tasks().advance(10min));
  EXPECT_EQ(f.tasks().deadlines(), std::vector{f.tasks().epoch() + 10min + 6h});

  // One second short of the deadline nothing may happen; the next second starts the second check.
  ASSERT_TRUE(f.tasks().advance(6h - 1s));
  EXPECT_EQ(f.facility->checks, 1);
  ASSERT_TRUE(f.tasks().advance(1s));
  EXPECT_EQ(f.facility->checks, 2);
  // The second check started at 6h 10min and ends at 6h 20min, so the third starts at 12h 20min,
  // exactly this far ahead.
  ASSERT_TRUE(f.tasks().advance(10min + 6h));
  EXPECT_EQ(f.facility->checks, 3);
}

TEST(UpdateCheck, PeriodicCheckWithNothingNewerChangesOnlyTheItem) {
  UpdaterFixture f;
  start_loop(f);
  ASSERT_TRUE(f.tasks().settle());
  EXPECT_EQ(f.item->changes, kCheckThenIdle);
  EXPECT_TRUE(f.item->enabled());
  EXPECT_TRUE(f.dialogs().empty());
  EXPECT_TRUE(f.app.process.stderr_lines.empty());
  EXPECT_TRUE(f.app.events.empty());
  EXPECT_FALSE(f.state.check_running);
}

// One row of the table below: which step fails, who asked, and the reports expected from it.
struct OutcomeCase {
  const char* name;
  bool check_fails;
  bool install_fails;
  bool manual;
  std::vector<std::string> stderr_lines;
  std::vector<std::pair<std::string, std::string>> dialogs;  // title, message
};

TEST(UpdateCheck, FailuresAndNothingNewerReportInDialogsOnlyWhenAskedFromTheMenu) {
  const std::vector<OutcomeCase> cases = {
      {"up to date, periodic", false, false, false, {}, {}},
      {"up to date, menu", false, false, true, {}, {{"You’re up to date", "Quillo 0.1.15 is the newest version."}}},
      {"metadata fails, periodic", true, false, false, {"update failed: HTTP 500"}, {}},
      {"metadata fails, menu",
       true,
       false,
       true,
       {"update failed: HTTP 500"},
       {{"Couldn’t check for updates", "Check your internet connection and try again."}}},
      {"install fails, menu",
       false,
       true,
       true,
       {"update failed: signature does not verify"},
       {{"Couldn’t check for updates", "Check your internet connection and try again."}}},
  };
  // A fresh fixture for each row keeps recorded dialogs and stderr lines from leaking into the
  // next one. The check runs on this thread and takes no fake time, because check_duration stays
  // zero.
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.name);
    UpdaterFixture f;
    if (c.check_fails) f.facility->announced = Error{"HTTP 500"};
    if (c.install_fails) {
      // An install can fail only after a release was announced, so this row needs both results.
      f.facility->announced = std::optional{update_to("0.2.0")};
      f.facility->install_result = Error{"signature does not verify"};
    }
    f.state.manual_check = c.manual;
    check_for_updates(f.context());
    EXPECT_EQ(f.app.process.stderr_lines, c.stderr_lines);
    // Success without news and both kinds of failure leave the same trace on the item, so it can
    // be used again afterwards.
    EXPECT_EQ(f.item->changes, kCheckThenIdle);
    std::vector<std::pair<std::string, std::string>> shown;
    for (const auto& dialog : f.dialogs()) {
      shown.emplace_back(dialog.title, dialog.message);
      EXPECT_TRUE(dialog.buttons.empty());  // the single OK
    }
    EXPECT_EQ(shown, c.dialogs);
    // The check consumes the request; left set, it would make a later periodic check open a
    // dialog.
    EXPECT_FALSE(f.state.manual_check);
    EXPECT_FALSE(f.state.ready_version());
    EXPECT_FALSE(f.state.check_running);
  }
}

TEST(UpdateCheck, PeriodicInstallAnnouncesTheVersionToTheLibraryOnlyAndLaterChecksDoNothing) {
  UpdaterFixture f;
  // The default install_result is a success, so announcing a version is enough to have it
  // installed.
  f.facility->announced = std::optional{update_to("0.2.0")};
  start_loop(f);
  ASSERT_TRUE(f.tasks().settle());

  EXPECT_EQ(f.facility->installed, std::vector<std::string>{"0.2.0"});
  EXPECT_EQ(f.state.ready_version(), "0.2.0");
  EXPECT_EQ(f.item->changes, (std::vector<std::string>{"text: Checking for Updates…", "disabled",
                                                       "text: Restart to Update to 0.2.0", "enabled"}));
  ASSERT_EQ(f.app.events.size(), 1u);
  EXPECT_EQ(f.app.events[0].target, "main");
  EXPECT_EQ(f.app.events[0].event, "update-ready");
  EXPECT_EQ(f.app.events[0].payload, "0.2.0");
  EXPECT_TRUE(f.dialogs().empty());
  // The loop's next check and the restart watcher's first test.
  EXPECT_EQ(f.tasks().deadlines(), (std::vector{f.tasks().epoch() + 30s, f.tasks().epoch() + 6h}));

  f.busy.set_busy("pill", true);  // keeps the watcher from restarting meanwhile
  ASSERT_TRUE(f.tasks().advance(6h));
  // The loop did wake at 6h, but the stored ready version made the check return before it reached
  // the facility or the item.
  EXPECT_EQ(f.facility->checks, 1);
  EXPECT_EQ(f.item->changes.size(), 4u);
}

TEST(UpdateCheck, MenuInstallOffersRestartNowOrLater) {
  UpdaterFixture f;
  f.facility->announced = std::optional{update_to("0.2.0")};
  // Set by hand here, as run_manual_update_check does before it starts its task.
  f.state.manual_check = true;
  check_for_updates(f.context());
  ASSERT_TRUE(f.tasks().settle());

  ASSERT_EQ(f.dialogs().size(), 1u);
  const platform::MessageDialog& dialog = f.dialogs()[0];
  EXPECT_EQ(dialog.title, "Quillo 0.2.0 is ready");
  EXPECT_EQ(dialog.message, "Restart now to start using it, or it updates on its own when you’re not listening.");
  EXPECT_EQ(dialog.buttons, (std::vector<std::string>{"Restart Now", "Later"}));
  ASSERT_TRUE(dialog.on_answer);
  // Answers are button indexes: 1 is Later and an empty one names no button, so neither may
  // restart; 0 is Restart Now.
  dialog.on_answer(1);
  dialog.on_answer(std::nullopt);
  EXPECT_EQ(f.app.restarts, 0);
  dialog.on_answer(0);
  EXPECT_EQ(f.app.restarts, 1);
  EXPECT_FALSE(std::filesystem::exists(f.data_directory));  // no relaunch marker for this restart
}

TEST(UpdateCheck, ASecondCheckWhileOneRunsReturnsAtOnceAndTheRunningOneReportsToTheMenu) {
  UpdaterFixture f;
  f.facility->hold();
  start_loop(f);
  // Needed before the direct call below: if that call came first, it would itself wait inside the
  // facility and this thread would never get to `release`.
  ASSERT_TRUE(f.facility->wait_until_held());

  check_for_updates(f.context());  // periodic or from the menu, it finds a check running
  EXPECT_EQ(f.facility->checks, 1);
  EXPECT_EQ(f.item->text(), "Checking for Updates…");
  EXPECT_FALSE(f.item->enabled());

  // Has to come before `release`, since the running check reads the flag once the facility has
  // returned.
  f.state.manual_check = true;  // the menu was used while the check ran
  f.facility->release();
  ASSERT_TRUE(f.tasks().settle());
  ASSERT_EQ(f.dialogs().size(), 1u);
  EXPECT_EQ(f.dialogs()[0].title, "You’re up to date");
  // A single trace shows that the call that was turned away did not touch the item.
  EXPECT_EQ(f.item->changes, kCheckThenIdle);
}

TEST(UpdateCheck, WithAnUpdateReadyACheckTouchesNothing) {
  UpdaterFixture f;
  ASSERT_TRUE(f.state.store_ready_version("0.2.0"));
  f.state.manual_check = true;
  check_for_updates(f.context());
  EXPECT_EQ(f.facility->checks, 0);
  EXPECT_TRUE(f.item->changes.empty());
  // The early return comes before the flag is read, so the request is still pending.
  EXPECT_TRUE(f.state.manual_check);
  EXPECT_FALSE(f.state.check_running);
  EXPECT_TRUE(f.dialogs().empty());
}

}  // namespace
}  // namespace quillo::updater::testing
