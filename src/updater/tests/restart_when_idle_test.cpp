/*
 * Drives the watcher that restarts the application after an update, on a test clock moved by hand.
 * It looks every 30 seconds; two idle findings in a row make it send "report-busy" to the pages,
 * and one second later it restarts if it still finds the application idle. A busy finding at any
 * point starts the count again. The tests move the clock to just before and just after these
 * moments, then look at the restart count, the events and the relaunch marker.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "restart_when_idle.h"
#include "updater_fixture.h"

namespace quillo::updater::testing {
namespace {

// Reads the file directly, since read_relaunch_marker() would delete it. "(none)" is no JSON, so a
// missing file cannot be mistaken for a marker.
std::string marker_content(const UpdaterFixture& f) {
  std::ifstream in(std::filesystem::path(*f.app.fakes.data_directory.path) / "relaunch.json", std::ios::binary);
  if (!in) return "(none)";
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The task keeps a reference to the fixture, which therefore has to outlive it. settle() runs the
// watcher up to its first wait, so the times in the tests count from here.
void start_watcher(UpdaterFixture& f) {
  f.app.tasks().start_task([&f] { restart_when_idle(f.app, f.busy); });
  ASSERT_TRUE(f.tasks().settle());
}

TEST(RestartWhenIdle, IdleAllAlongRestarts61SecondsAfterTheInstall) {
  UpdaterFixture f;
  f.facility->announced = std::optional{update_to("0.2.0")};
  // The watcher is not started by hand here: it follows from the installed update, which shows
  // that the two are connected.
  check_for_updates(f.context());
  ASSERT_TRUE(f.tasks().settle());

  // The idle findings at 30 s and 60 s are enough for the question to the pages, but not yet for
  // the restart.
  ASSERT_TRUE(f.tasks().advance(60s));
  EXPECT_EQ(f.app.restarts, 0);
  const auto reports = f.events_named("report-busy");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].target, "*");
  EXPECT_TRUE(reports[0].payload.is_null());

  ASSERT_TRUE(f.tasks().advance(1s));
  EXPECT_EQ(f.app.restarts, 1);
  EXPECT_EQ(f.app.process.stderr_lines, std::vector<std::string>{"restarting to finish updating (library window open: false)"});
  EXPECT_EQ(marker_content(f), R"({"main":false})");
  EXPECT_TRUE(f.tasks().deadlines().empty());  // the watcher has ended
}

TEST(RestartWhenIdle, ABusyFindingStartsTheCountAgain) {
  UpdaterFixture f;
  f.busy.set_busy("main", true);
  start_watcher(f);
  ASSERT_TRUE(f.tasks().advance(30s));  // busy
  f.busy.set_busy("main", false);
  // The busy finding at 30 s does not count, so the question comes at 90 s and not at 60 s, and
  // the restart at 91 s.
  ASSERT_TRUE(f.tasks().advance(60s));  // idle at 60 s and 90 s
  EXPECT_EQ(f.events_named("report-busy").size(), 1u);
  EXPECT_EQ(f.app.restarts, 0);
  ASSERT_TRUE(f.tasks().advance(1s));
  EXPECT_EQ(f.app.restarts, 1);
  EXPECT_EQ(f.elapsed(), 91s);
}

TEST(RestartWhenIdle, APageThatAnswersBusyPostponesTheRestartByTwoMoreFindings) {
  UpdaterFixture f;
  start_watcher(f);
  ASSERT_TRUE(f.tasks().advance(60s));
  ASSERT_EQ(f.events_named("report-busy").size(), 1u);
  f.busy.set_busy("pill", true);  // the pill's answer to "report-busy"
  ASSERT_TRUE(f.tasks().advance(1s));
  EXPECT_EQ(f.app.restarts, 0);

  f.busy.set_busy("pill", false);
  // After the busy answer at 61 s the next looks are at 91 s and 121 s. This stops at 61 + 59 =
  // 120 s, one second short of the second, so no new question may have been sent.
  ASSERT_TRUE(f.tasks().advance(59s));  // one idle finding, at 91 s
  EXPECT_EQ(f.events_named("report-busy").size(), 1u);
  ASSERT_TRUE(f.tasks().advance(1s));  // the second, at 121 s
  EXPECT_EQ(f.events_named("report-busy").size(), 2u);
  ASSERT_TRUE(f.tasks().advance(1s));
  EXPECT_EQ(f.app.restarts, 1);
  EXPECT_EQ(f.elapsed(), 122s);
}

TEST(RestartWhenIdle, AVisibleFocusedLibraryWindowHoldsTheRestartOff) {
  UpdaterFixture f;
  f.app.fake_window("main")->show();
  f.app.fake_window("main")->set_focused(true);
  start_watcher(f);
  // A day is 2880 looks, and none of them may find the application idle or bother the pages.
  ASSERT_TRUE(f.tasks().advance(24h));
  EXPECT_EQ(f.app.restarts, 0);
  EXPECT_TRUE(f.events_named("report-busy").empty());

  f.app.fake_window("main")->set_focused(false);  // the user went to another application
  // The count starts from nothing once the focus is gone: findings after 30 s and 60 s, restart
  // after 61 s. The window is still visible, so the marker says true.
  ASSERT_TRUE(f.tasks().advance(61s));
  EXPECT_EQ(f.app.restarts, 1);
  EXPECT_EQ(f.app.process.stderr_lines, std::vector<std::string>{"restarting to finish updating (library window open: true)"});
  EXPECT_EQ(marker_content(f), R"({"main":true})");
}

TEST(RestartWhenIdle, WithoutADataDirectoryItRestartsWithoutAMarker) {
  UpdaterFixture f;
  f.app.fakes.data_directory.path.reset();
  start_watcher(f);
  ASSERT_TRUE(f.tasks().advance(61s));
  EXPECT_EQ(f.app.restarts, 1);
  // A missing data directory must neither hold the restart up nor be created just for the marker.
  EXPECT_FALSE(std::filesystem::exists(f.data_directory));
}

TEST(RestartWhenIdle, IdleMeansNobodyBusyAndTheLibraryWindowNotBothVisibleAndFocused) {
  struct Case {
    bool busy;
    bool visible;
    bool focused;
    bool idle;
  };
  // A visible window without focus and a focused one that is not visible both count as idle; only
  // the two together mean that someone is using it. Being busy is enough by itself.
  const Case cases[] = {
      {false, false, false, true}, {false, true, false, true}, {false, false, true, true},
      {false, true, true, false},  {true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "busy " << c.busy << " visible " << c.visible << " focused " << c.focused);
    UpdaterFixture f;
    f.busy.set_busy("pill", c.busy);
    if (c.visible) f.app.fake_window("main")->show();
    f.app.fake_window("main")->set_focused(c.focused);
    EXPECT_EQ(is_idle(f.app, f.busy), c.idle);
  }
}

}  // namespace
}  // namespace quillo::updater::testing
