/*
 * Runs read_selection against fake devices and checks the events it sends to the pages. A capture
 * announces itself with "capture-started" and ends in either "speak" or "capture-failed". The
 * tests read the recorded events as soon as press returns. They also cover the rule that one
 * capture runs at a time, and that a failed start gives the turn back.
 */
#include "read_selection.h"

#include <gtest/gtest.h>

#include "fake_machine.h"

namespace quillo::capture {
namespace {

using platform::fake::FakeApp;
using platform::fake::FakePasteboard;

// Adds an application and an import function to the fake machine. The base is built first, so its
// desktop already exists when app is initialised with it.
struct Trigger : platform::fake::FakeMachine {
  FakeApp app{desktop, {}, {}, {}, {}, {}};
  int imports = 0;

  CaptureDevices devices() {
    return {primary_selection,
            pasteboard,
            keyboard,
            workspace,
            process_runner,
            clock,
            [this](const std::string&, std::string_view) {
              ++imports;
              return ItemOutcome(ItemError{ItemErrorCode::Import, "unused"});
            }};
  }
  // Builds the devices anew for each request, while the fakes behind them, and what they recorded,
  // last as long as the Trigger.
  void press() { read_selection(app, threads, devices()); }
  std::vector<std::string> event_names() const {
    std::vector<std::string> names;
    for (const auto& event : app.events) names.push_back(event.event);
    return names;
  }
};

TEST(ReadSelection, AnnouncesTheCaptureThenSendsTheTextToEveryPage) {
  Trigger t;
  // Stands in for the browser or editor answering the copy keystroke. The spaces around the text
  // show that it is trimmed before it is sent.
  t.keyboard.on_copy = [&t] { t.pasteboard.copy({{{FakePasteboard::kTextType, "  Read me  "}}}); };
  t.press();
  ASSERT_EQ(t.app.events.size(), 2u);
  EXPECT_EQ(t.app.events[0].target, "*");
  EXPECT_EQ(t.app.events[0].event, "capture-started");
  EXPECT_TRUE(t.app.events[0].payload.is_null());
  EXPECT_EQ(t.app.events[1].target, "*");
  EXPECT_EQ(t.app.events[1].event, "speak");
  EXPECT_EQ(t.app.events[1].text, R"({"text":"Read me","title":"Read me","source":null})");
  ASSERT_EQ(t.threads.spawned.size(), 1u);
  // The capture asks for neither a thread name nor a particular stack size.
  EXPECT_EQ(t.threads.spawned[0].name, "");
  EXPECT_EQ(t.threads.spawned[0].stack_size, 0u);
}

TEST(ReadSelection, FailuresArriveAsCaptureFailed) {
  Trigger t;
  // Without this permission the capture ends in an error whose code and message reach the page as
  // JSON.
  t.keyboard.trusted = false;
  t.press();
  EXPECT_EQ(t.event_names(), (std::vector<std::string>{"capture-started", "capture-failed"}));
  EXPECT_EQ(t.app.events[1].text, R"({"code":"accessibility","message":"Allow Quillo in Privacy & Security )"
                                  "\u2192"
                                  R"( Accessibility, then try again."})");
}

TEST(ReadSelection, RequestsDuringACaptureAreDroppedAndTheNextOneAfterIsAccepted) {
  // Pressing from inside the copy callback guarantees that the first capture is still under way,
  // with no timing involved.
  Trigger t;
  // The second request comes while the first capture waits for the copy.
  t.keyboard.on_copy = [&t] { t.press(); };
  t.press();
  // The dropped request leaves no trace, neither an event nor a thread. The first capture fails
  // because nothing was copied.
  EXPECT_EQ(t.event_names(), (std::vector<std::string>{"capture-started", "capture-failed"}));
  EXPECT_EQ(t.threads.spawned.size(), 1u);

  // Without the callback the copy still yields no text, so this capture fails too; what counts is
  // that it was started at all.
  t.keyboard.on_copy = nullptr;
  t.press();
  EXPECT_EQ(t.event_names(), (std::vector<std::string>{"capture-started", "capture-failed", "capture-started",
                                                       "capture-failed"}));
}

// The start was already announced when the thread is refused, so a failure event must follow or
// the pages would wait for an end. The zero trust checks show that the capture's own work never
// ran.
TEST(ReadSelection, AThreadThatCannotStartStillEndsTheCapture) {
  Trigger t;
  t.threads.refuse_spawn = "Resource temporarily unavailable";
  t.press();
  EXPECT_EQ(t.event_names(), (std::vector<std::string>{"capture-started", "capture-failed"}));
  EXPECT_EQ(t.app.events[1].payload["code"], "empty");
  EXPECT_EQ(t.keyboard.trust_checks, 0);

  t.threads.refuse_spawn.reset();
  t.press();
  // The refused attempt is not among the spawned threads. Two events from each press make four,
  // which shows that the refusal did not leave the capture marked as busy.
  EXPECT_EQ(t.threads.spawned.size(), 1u);
  EXPECT_EQ(t.app.events.size(), 4u);
}

}  // namespace
}  // namespace quillo::capture
