/*
 * Runs capture_selection against fake devices and checks both its outcome and which devices it
 * reached. Each test sets up a Capture, calls run(), then reads the counters and records the fakes
 * kept. Together the tests fix the order of attempts: the permission check, the offered primary
 * selection, a copy through the pasteboard, and last the front browser's address handed to the
 * importer. A later attempt is made only when the earlier ones gave no text. Time comes from the
 * fake clock, so waits are compared exactly and cost no real time.
 */
#include "capture_selection.h"

#include <gtest/gtest.h>

#include "fake_machine.h"
#include "item_printers.h"

namespace quillo::capture {
namespace {

using namespace std::chrono_literals;
using platform::fake::FakePasteboard;
using Offer = FakePasteboard::Offer;
using Item = FakePasteboard::Item;

constexpr const char* kText = FakePasteboard::kTextType;
// One item in two types, so a restore has to bring back both entries, in order, and not just the
// text.
const Item kEarlier{{"image/png", "PNG"}, {kText, "earlier"}};

// The fake machine plus a recording importer. The importer passed on by devices() captures this,
// so a Capture has to outlive the run it starts.
struct Capture : platform::fake::FakeMachine {
  std::vector<std::pair<std::string, std::string>> imports;
  ItemOutcome import_answer = TextItem{"Page text", "Page", "https://example.com/"};

  Capture() { pasteboard.items = {kEarlier}; }
  CaptureDevices devices() {
    return {primary_selection, pasteboard, keyboard, workspace, process_runner, clock,
            [this](const std::string& address, std::string_view hint) {
              imports.emplace_back(address, hint);
              return import_answer;
            }};
  }
  ItemOutcome run() { return capture_selection(devices()); }
  // The front application answers the keystroke by copying `items` after `delay`.
  void copies(std::vector<Item> items, std::chrono::milliseconds delay = 0ms) {
    keyboard.on_copy = [this, items, delay] {
      // Scheduled relative to the moment of the keystroke. The items are captured by value twice
      // because the copy happens after copies() has returned. A delay of 0 ms still counts as a
      // change, since the old count is read before the keystroke is posted.
      clock.at(clock.elapsed + delay, [this, items] { pasteboard.copy(items); });
    };
  }
};

const ItemError kEmpty{ItemErrorCode::Empty, "Select some text first."};

TEST(CaptureSelection, UntrustedFailsWithoutTouchingAnything) {
  Capture c;
  c.keyboard.trusted = false;
  EXPECT_EQ(c.run(), ItemOutcome(ItemError{ItemErrorCode::Accessibility,
                                           "Allow Quillo in Privacy & Security \u2192 Accessibility, then try again."}));
  // Not even the change count may be read before the permission is known to be there.
  EXPECT_EQ(c.pasteboard.calls, 0);
  EXPECT_EQ(c.primary_selection.reads, 0);
  EXPECT_EQ(c.keyboard.copy_keystrokes, 0);
  EXPECT_EQ(c.workspace.asked, 0);
}

TEST(CaptureSelection, AnOfferedSelectionIsReadWithoutAKeystrokeOrThePasteboard) {
  Capture c;
  // Ten words with white space on both ends, including the ideographic space U+3000. The text
  // comes back trimmed, and the title keeps the first eight words, "The" to "five", followed by an
  // ellipsis.
  c.primary_selection.text = " \n\tThe selected words, one two three four five six seven\u3000 ";
  // A copy is made ready with a different text, so a keystroke sent by mistake would show in the
  // outcome too.
  c.copies({{{kText, "what a copy would give"}}});
  EXPECT_EQ(c.run(), ItemOutcome(TextItem{"The selected words, one two three four five six seven",
                                          "The selected words, one two three four five\u2026", std::nullopt}));
  EXPECT_EQ(c.primary_selection.reads, 1);
  EXPECT_EQ(c.keyboard.copy_keystrokes, 0);
  EXPECT_EQ(c.pasteboard.calls, 0);
  EXPECT_TRUE(c.clock.sleeps.empty());
  EXPECT_EQ(c.workspace.asked, 0);
}

// No offer, an empty offer and one of white space alone, with a no-break space in it, are treated
// alike: the selection is read once and the copy goes ahead.
TEST(CaptureSelection, WithoutAnOfferedTextTheCopyFollowsAndRestoresThePasteboard) {
  for (const std::optional<std::string>& offered : {std::optional<std::string>(), std::optional<std::string>(""),
                                                    std::optional<std::string>(" \r\n\t\u00a0")}) {
    Capture c;
    c.primary_selection.text = offered;
    c.copies({{{kText, "copied instead"}}});
    EXPECT_EQ(c.run(), ItemOutcome(TextItem{"copied instead", "copied instead", std::nullopt}));
    EXPECT_EQ(c.primary_selection.reads, 1);
    EXPECT_EQ(c.keyboard.copy_keystrokes, 1);
    EXPECT_EQ(c.pasteboard.items, (std::vector<Item>{kEarlier}));
  }
}

TEST(CaptureSelection, CopiedTextArrivesTrimmedAndThePasteboardIsRestored) {
  Capture c;
  c.copies({{{kText, " \n\tThe copied words, one two three four five six seven\u3000 "}}}, 20ms);
  EXPECT_EQ(c.run(), ItemOutcome(TextItem{"The copied words, one two three four five six seven",
                                          "The copied words, one two three four five\u2026", std::nullopt}));
  // Polled every 2 ms; the change lands at 20 ms and is read at once.
  EXPECT_EQ(c.clock.sleeps, std::vector<std::chrono::milliseconds>(10, 2ms));
  EXPECT_EQ(c.pasteboard.clears, 1);
  // One write carrying one item: the saved items go back in a single call, after the single clear.
  EXPECT_EQ(c.pasteboard.writes, (std::vector<std::vector<Item>>{{kEarlier}}));
  EXPECT_EQ(c.pasteboard.items, (std::vector<Item>{kEarlier}));
}

TEST(CaptureSelection, ARefusedRestoreDoesNotCostTheText) {
  Capture c;
  // The clear has already happened when the write is refused, so the earlier contents are not
  // compared here; only the attempt and the text count.
  c.pasteboard.refuse_write = true;
  c.copies({{{kText, "copied"}}});
  EXPECT_EQ(c.run(), ItemOutcome(TextItem{"copied", "copied", std::nullopt}));
  EXPECT_EQ(c.pasteboard.writes.size(), 1u);
}

TEST(CaptureSelection, AnEmptyPasteboardIsLeftEmpty) {
  Capture c;
  // With nothing saved, the restore still clears, to take the copied text away again, but skips
  // the write.
  c.pasteboard.items = {};
  c.copies({{{kText, "copied"}}});
  EXPECT_EQ(c.run(), ItemOutcome(TextItem{"copied", "copied", std::nullopt}));
  EXPECT_EQ(c.pasteboard.clears, 1);
  EXPECT_TRUE(c.pasteboard.writes.empty());
  EXPECT_TRUE(c.pasteboard.items.empty());
}

TEST(CaptureSelection, OnlyTypesWithDataAreSavedAndItemsWithoutAnyStay) {
  Capture c;
  // The entry "c" holds empty data, which is still data and is kept, while nullopt entries are
  // dropped. The second item loses its only entry yet stays as an empty item, so the third keeps
  // its position.
  c.pasteboard.items = {{{"a", std::nullopt}, {"b", "B"}, {"c", ""}, {"d", std::nullopt}},
                        {{"e", std::nullopt}},
                        {{kText, "third"}}};
  c.copies({{{kText, "copied"}}});
  EXPECT_EQ(c.run(), ItemOutcome(TextItem{"copied", "copied", std::nullopt}));
  EXPECT_EQ(c.pasteboard.items, (std::vector<Item>{{{"b", "B"}, {"c", ""}}, {}, {{kText, "third"}}}));
}

TEST(CaptureSelection, AnIgnoredKeystrokeLeavesThePasteboardUntouchedAfter450Ms) {
  Capture c;
  // This identifier is not in the browser table, so the fallback ends before a script is run and
  // the outcome is the empty error.
  c.workspace.frontmost = "org.example.Editor";
  EXPECT_EQ(c.run(), ItemOutcome(kEmpty));
  EXPECT_EQ(c.keyboard.copy_keystrokes, 1);
  EXPECT_EQ(c.clock.sleeps, std::vector<std::chrono::milliseconds>(225, 2ms));
  EXPECT_EQ(c.clock.elapsed, 450ms);
  EXPECT_EQ(c.pasteboard.clears, 0);
  EXPECT_TRUE(c.pasteboard.writes.empty());
  EXPECT_TRUE(c.process_runner.runs.empty());
}

TEST(CaptureSelection, ACopyOnTheLastPollStillCounts) {
  Capture c;
  // Poll 224 reads the count at 448 ms and misses the copy; poll 225, the last, reads it at 450 ms
  // and finds it.
  c.copies({{{kText, "late"}}}, 449ms);
  EXPECT_EQ(c.run(), ItemOutcome(TextItem{"late", "late", std::nullopt}));
  EXPECT_EQ(c.clock.elapsed, 450ms);
}

TEST(CaptureSelection, NoKeystrokeMeansNoWaitAndNoTouch) {
  Capture c;
  // A keystroke that can't be posted ends the copy attempt before the first sleep, and the capture
  // goes straight on to the browser's address.
  c.keyboard.can_post = false;
  c.workspace.frontmost = "com.apple.Safari";
  c.process_runner.answer = std::string("https://example.com/\n");
  EXPECT_EQ(c.run(), ItemOutcome(TextItem{"Page text", "Page", "https://example.com/"}));
  EXPECT_TRUE(c.clock.sleeps.empty());
  EXPECT_EQ(c.pasteboard.clears, 0);
  EXPECT_TRUE(c.pasteboard.writes.empty());
}

TEST(CaptureSelection, WhiteSpaceOrNoTextRestoresAndFallsBack) {
  // Both copies change the pasteboard, so it has to be restored in each case, although neither
  // yields a usable text.
  for (const Item& copied : {Item{{kText, " \n\r\n\t "}}, Item{{"image/png", "PNG"}}}) {
    Capture c;
    c.copies({copied});
    c.workspace.frontmost = "com.google.Chrome";
    c.process_runner.answer = std::string("  http://news.example/story  \n");
    EXPECT_EQ(c.run(), ItemOutcome(TextItem{"Page text", "Page", "https://example.com/"}));
    EXPECT_EQ(c.pasteboard.items, (std::vector<Item>{kEarlier}));
    ASSERT_EQ(c.process_runner.runs.size(), 1u);
    EXPECT_EQ(c.process_runner.runs[0].program, "/usr/bin/osascript");
    // The script travels as one argument after "-e", with no shell in between that would need
    // quoting.
    EXPECT_EQ(c.process_runner.runs[0].args,
              (std::vector<std::string>{
                  "-e", R"(tell application id "com.google.Chrome" to get URL of active tab of front window)"}));
    // The address reaches the importer without its surrounding spaces and newline, along with the
    // hint that ends the message if the import fails.
    EXPECT_EQ(c.imports, (std::vector<std::pair<std::string, std::string>>{
                             {"http://news.example/story", "Select the text instead."}}));
  }
}

TEST(CaptureSelection, BrowserFallbackImportsOnlyHttpAndHttpsAddresses) {
  struct Case {
    const char* name;
    Result<std::string> output;
    std::optional<std::string> imported;
  };
  const Case cases[] = {
      {"https", std::string("https://example.com/a\n"), "https://example.com/a"},
      {"http with spaces", std::string("\u00a0 http://example.com/b \r\n"), "http://example.com/b"},
      {"file scheme", std::string("file:///Users/me/page.html\n"), std::nullopt},
      {"scheme case differs", std::string("HTTPS://example.com/\n"), std::nullopt},
      {"favorites page", std::string("favorites://\n"), std::nullopt},
      {"no output", std::string(""), std::nullopt},
      {"script error text", std::string("execution error: Can't get front document. (-1728)\n"), std::nullopt},
      {"not UTF-8", std::string("https://example.com/\xFF"), std::nullopt},
      {"cannot start", Error{"No such file or directory"}, std::nullopt},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Capture c;
    c.workspace.frontmost = "com.apple.Safari";
    c.process_runner.answer = k.output;
    const ItemOutcome outcome = c.run();
    ASSERT_EQ(c.process_runner.runs.size(), 1u);
    // args[0] is "-e", so the script itself is at index 1. Safari is asked for its front document,
    // not for an active tab.
    EXPECT_EQ(c.process_runner.runs[0].args[1], R"(tell application id "com.apple.Safari" to get URL of front document)");
    if (k.imported) {
      EXPECT_EQ(outcome, ItemOutcome(c.import_answer));
      ASSERT_EQ(c.imports.size(), 1u);
      EXPECT_EQ(c.imports[0].first, *k.imported);
    } else {
      EXPECT_EQ(outcome, ItemOutcome(kEmpty));
      EXPECT_TRUE(c.imports.empty());
    }
  }
}

// The importer's own error is passed on unchanged instead of being replaced by the request to
// select some text.
TEST(CaptureSelection, AFailedImportIsTheOutcome) {
  Capture c;
  c.workspace.frontmost = "company.thebrowser.Browser";
  c.process_runner.answer = std::string("https://example.com/\n");
  c.import_answer = ItemError{ItemErrorCode::Import, "Couldn't read this page. Select the text instead."};
  EXPECT_EQ(c.run(), ItemOutcome(c.import_answer));
}

TEST(CaptureSelection, OtherFrontApplicationsEndInEmptyWithoutAsking) {
  // No front application at all, and two identifiers outside the browser table: each ends in the
  // empty error without a process being started.
  for (const std::optional<std::string>& front :
       {std::optional<std::string>(), std::optional<std::string>("com.quillo.mac"),
        std::optional<std::string>("firefox")}) {
    Capture c;
    c.workspace.frontmost = front;
    EXPECT_EQ(c.run(), ItemOutcome(kEmpty));
    EXPECT_TRUE(c.process_runner.runs.empty());
  }
}

}  // namespace
}  // namespace quillo::capture
