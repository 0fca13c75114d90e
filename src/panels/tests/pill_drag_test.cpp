#include "pill_drag.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "panel_fixture.h"
#include "pill_placement.h"

namespace quillo::panels {
namespace {

using platform::Point;
using platform::Rect;
using testing::kPrimary;
using testing::kSecond;
using testing::FakePanel;
using testing::PanelFixture;

// The drag and the overlay's hiding run on threads of their own that sleep in real time; a busy
// machine may run them late but not early. So the tests wait for what they check, up to a bound
// that only a thread that never comes reaches, running the tasks posted meanwhile.
constexpr std::chrono::seconds kPatience{10};

std::size_t run_posted_tasks_until(platform::fake::FakeApp& app, const std::function<bool()>& done) {
  std::size_t ran = app.run_posted_tasks();
  for (auto until = std::chrono::steady_clock::now() + kPatience; !done() && std::chrono::steady_clock::now() < until;) {
    std::this_thread::sleep_for(kDragTick);
    ran += app.run_posted_tasks();
  }
  return ran;
}

// Both panels converted, the pill resting at the bottom of the primary screen, and a pressed
// mouse on the pill 10 points right of and 8 points above its origin.
class DragFixture : public PanelFixture {
 public:
  DragFixture() {
    app->fakes.screens.list = {kPrimary, kSecond};
    convert("pill", PanelKind::Pill);
    convert("zones", PanelKind::Zones);
    place_pill(*app, std::nullopt, false);
    press_at({698, 20});
  }
  void press_at(Point point) {
    app->fakes.pointer.at = point;
    app->fakes.pointer.buttons = platform::kLeftButton;
  }
  void release() { app->fakes.pointer.buttons = 0; }
  // What the drag_pill command does, without the drag thread: the test ticks by hand.
  void begin() {
    drag_session(*app).pill_dragging = true;
    begin_pill_drag(*app);
  }
  std::vector<platform::fake::EmittedEvent> take_events() { return std::exchange(app->events, {}); }
  std::vector<std::string> take_calls() { return std::exchange(app->fakes.calls, {}); }
};

TEST(TrackDragStep, TheFirstStepSendsZonesToTheOverlayOnlyAndOrdersTheOverlayThenThePill) {
  DragFixture f;
  f.begin();
  f.take_calls();
  f.press_at({110, 420});
  track_drag_step(*f.app);

  EXPECT_EQ(f.pill().frame(), (Rect{100, 412, 64, 32}));
  const auto events = f.take_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].target, "zones");
  EXPECT_EQ(events[0].event, "zones");
  EXPECT_EQ(events[0].text, R"({"targets":[{"zone":"bottom","x":688,"y":856,"width":64,"height":32},)"
                            R"({"zone":"left","x":12,"y":446.5,"width":64,"height":32},)"
                            R"({"zone":"right","x":1364,"y":446.5,"width":64,"height":32}],"active":"left"})");
  EXPECT_EQ(f.take_calls(), (std::vector<std::string>{"pill origin 100,412 64x32", "zones frame 0,0 1440x900 display",
                                                      "zones show", "pill show"}));
}

TEST(TrackDragStep, SendsZonesAgainOnlyWhenTheZoneOrTheScreenChanges) {
  DragFixture f;
  f.begin();
  track_drag_step(*f.app);
  f.take_events();

  f.press_at({720, 200});  // still nearest to the bottom target
  track_drag_step(*f.app);
  EXPECT_TRUE(f.take_events().empty());
  EXPECT_EQ(f.pill().frame(), (Rect{710, 192, 64, 32}));

  f.press_at({1300, 430});
  track_drag_step(*f.app);
  auto events = f.take_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].payload["active"], "right");

  // The second screen's right zone: the same name, another screen.
  f.take_calls();
  f.press_at({2600, 180});
  track_drag_step(*f.app);
  events = f.take_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].payload["active"], "right");
  EXPECT_EQ(events[0].payload["targets"][2], (platform::Json{{"zone", "right"}, {"x", 1204}, {"y", 396.5},
                                                              {"width", 64}, {"height", 32}}));
  EXPECT_EQ(f.overlay().frame(), kSecond.frame);
  EXPECT_EQ(f.take_calls()[1], "zones frame 1440,-200 1280x800 display");
}

TEST(TrackDragStep, TheReleaseSavesSnapsAnimatedSendsZonesHideAndHidesTheOverlayLater) {
  DragFixture f;
  f.begin();
  f.press_at({2600, 180});
  track_drag_step(*f.app);
  f.take_events();
  f.release();
  f.press_at({2620, 190});
  f.release();
  const auto released = std::chrono::steady_clock::now();
  track_drag_step(*f.app);

  EXPECT_FALSE(drag_session(*f.app).pill_dragging);
  EXPECT_EQ(f.read_position_file(), R"({"zone":"right","screen":[2080,200]})");
  const auto events = f.take_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].target, "zones");
  EXPECT_EQ(events[0].event, "zones-hide");
  EXPECT_EQ(events[0].text, "null");
  EXPECT_TRUE(f.pill().last_frame_animated);
  EXPECT_EQ(f.pill().frame(), (Rect{2644, 171.5, 64, 32}));

  // Steps still queued after the release change nothing.
  f.take_calls();
  track_drag_step(*f.app);
  EXPECT_TRUE(f.take_calls().empty());

  EXPECT_TRUE(f.overlay().visible);
  std::this_thread::sleep_for(kZonesHideDelay / 2);
  const std::size_t early = f.app->run_posted_tasks();
  // Nothing can hide the overlay before the delay; a late sleep may have overslept it.
  if (std::chrono::steady_clock::now() - released < kZonesHideDelay) {
    EXPECT_EQ(early, 0u);
  }
  EXPECT_EQ(early + run_posted_tasks_until(*f.app, [&f] { return !f.overlay().visible; }), 1u);
  EXPECT_FALSE(f.overlay().visible);
}

TEST(TrackDragStep, ANewDragWithinTheHideDelayKeepsTheOverlayAndSendsZonesAgain) {
  DragFixture f;
  f.begin();
  track_drag_step(*f.app);
  f.release();
  track_drag_step(*f.app);
  f.take_events();

  f.press_at({698, 20});
  f.begin();
  track_drag_step(*f.app);
  EXPECT_EQ(f.take_events().size(), 1u);
  std::this_thread::sleep_for(kZonesHideDelay + kZonesHideDelay / 2);
  f.app->run_posted_tasks();
  EXPECT_TRUE(f.overlay().visible);
}

TEST(StartPillDrag, StartsOneDragThatFollowsTheMouseOnTheMainThreadUntilTheRelease) {
  DragFixture f;
  start_pill_drag(*f.app);
  EXPECT_TRUE(drag_session(*f.app).pill_dragging);

  // A second request while dragging neither restarts the drag nor takes a new offset.
  f.press_at({300, 300});
  start_pill_drag(*f.app);
  const Rect followed{290, 292, 64, 32};
  run_posted_tasks_until(*f.app, [&f, followed] { return f.pill().frame() == followed; });
  EXPECT_EQ(f.pill().frame(), followed);

  f.release();
  run_posted_tasks_until(*f.app, [&f] { return !drag_session(*f.app).pill_dragging; });
  EXPECT_FALSE(drag_session(*f.app).pill_dragging);
  EXPECT_EQ(f.read_position_file(), R"({"zone":"left","screen":[720,450]})");
  // The hide thread posts its last task after the delay.
  run_posted_tasks_until(*f.app, [&f] { return !f.overlay().visible; });
  EXPECT_FALSE(f.overlay().visible);
  // The tracker has seen the cleared flag once a whole tick passes without a task from it.
  std::size_t last = 1;
  for (auto until = std::chrono::steady_clock::now() + kPatience; last != 0 && std::chrono::steady_clock::now() < until;) {
    std::this_thread::sleep_for(kDragTick * 2);
    last = f.app->run_posted_tasks();
  }
  EXPECT_EQ(last, 0u);
}

TEST(BeginPillDrag, WithoutAPillPanelEndsTheDragAtOnce) {
  PanelFixture f;
  drag_session(*f.app).pill_dragging = true;
  begin_pill_drag(*f.app);
  EXPECT_FALSE(drag_session(*f.app).pill_dragging);
}

TEST(TrackDragStep, WithoutAnOverlayThePillStillFollowsAndSnapsButNoZonesAreSent) {
  PanelFixture f;
  FakePanel& pill = f.convert("pill", PanelKind::Pill);
  place_pill(*f.app, std::nullopt, false);
  f.app->fakes.pointer = {};
  f.app->fakes.pointer.at = {698, 20};
  f.app->fakes.pointer.buttons = platform::kLeftButton;
  drag_session(*f.app).pill_dragging = true;
  begin_pill_drag(*f.app);
  f.app->fakes.pointer.at = {1400, 500};
  track_drag_step(*f.app);
  EXPECT_EQ(pill.frame(), (Rect{1390, 492, 64, 32}));
  f.app->fakes.pointer.buttons = 0;
  track_drag_step(*f.app);
  EXPECT_EQ(pill.frame(), (Rect{1364, 421.5, 64, 32}));
  ASSERT_EQ(f.app->events.size(), 1u);
  EXPECT_EQ(f.app->events[0].event, "zones-hide");
  std::this_thread::sleep_for(kZonesHideDelay + kDragTick);
  f.app->run_posted_tasks();
}

TEST(TrackDragStep, WithNoScreenAtAllOrOffTheMainThreadChangesNothing) {
  DragFixture f;
  f.begin();
  f.take_calls();
  f.app->fakes.screens.list.clear();
  f.app->fakes.screens.main_index.reset();
  track_drag_step(*f.app);
  std::thread([&] { track_drag_step(*f.app); }).join();
  f.app->fakes.screens.list = {kPrimary};
  f.app->fakes.screens.main_index = 0;
  std::thread([&] { track_drag_step(*f.app); }).join();
  EXPECT_TRUE(f.take_calls().empty());
  EXPECT_TRUE(f.take_events().empty());
  EXPECT_TRUE(drag_session(*f.app).pill_dragging);
}

}  // namespace
}  // namespace quillo::panels
