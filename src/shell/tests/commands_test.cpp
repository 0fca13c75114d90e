/*
 * Sends commands to the command surface as a page would and checks the answers and the effects on
 * the fake machine. The fixture's `call` dispatches one command, collects what its responder
 * receives in an `Answer`, and normally waits for the background tasks to settle. A question stays
 * unanswered after that, until the test calls the callback of the presented dialog or destroys it.
 * Page imports go through a function that tests can replace, so nothing is fetched. Arguments are
 * page input, so many tests look at what happens when they are malformed or huge.
 */
#include "commands.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <thread>

#include "busy_windows.h"
#include "fake_machine.h"
#include "update_state.h"

namespace quillo::shell {
namespace {

using platform::Json;

// `handled` is what `dispatch` returned, that is whether the name is known; `answered` is set only
// once the responder has been called. A question that is still open is handled but not answered.
struct Answer {
  bool handled = false;
  bool answered = false;
  bool ok = false;
  Json value;
  std::string text;  // the value as it crosses the bridge to the page
};

// The members build on one another in their order of declaration: the machine gives the platform,
// the application uses the machine's desktop, and the surface takes the platform. Moving one
// changes the order of construction and of destruction.
class Commands : public ::testing::Test {
 protected:
  // Calls a command as a page of `label` would; answers that come from tasks are in once the
  // tasks have settled.
  std::shared_ptr<Answer> call(const std::string& name, const std::string& args, const std::string& label = "pill",
                               bool settle = true) {
    // Shared with the responder, because an answer may come long after `call` has returned, for
    // instance when a dialog is answered.
    auto answer = std::make_shared<Answer>();
    platform::Responder responder([answer, this](bool ok, const Json& value) {
      // Answers can arrive from task threads, so the fields are written under the lock.
      std::lock_guard lock(mutex);
      answer->answered = true;
      answer->ok = ok;
      answer->value = value;
      answer->text = value.dump();
    });
    answer->handled = surface.dispatch(app, platform::Invocation{label, name, args, responder});
    // An open dialog does not hold this up: tasks count as settled although the question has no
    // answer yet.
    if (settle) {
      EXPECT_TRUE(machine.desktop.tasks.settle());
    }
    return answer;
  }

  // Declared first and so destroyed last. A dialog left open is answered when the machine is torn
  // down, and that answer still locks this mutex.
  std::mutex mutex;
  platform::fake::FakeMachine machine;
  platform::Platform platform = machine.platform();
  platform::fake::FakeApp app{machine.desktop, {}, {}, nullptr, nullptr, nullptr};
  std::function<capture::ItemOutcome(const std::string&)> import_page = [](const std::string& url) {
    return capture::ItemOutcome{capture::TextItem{"Body of " + url, "Title", url}};
  };
  // The lambda looks up `import_page` at each call, so a test can replace the function after the
  // surface has been built.
  CommandSurface surface{platform, [this](platform::AppHandle&, const std::string& url) { return import_page(url); }};
};

// Names that differ only by case, a space, a hyphen or a line end are reported as not handled,
// which leaves them to the caller.
TEST_F(Commands, NamesMatchByteForByte) {
  for (const char* name : {"Log", "log ", " log", "LOAD_KEY", "load-key", "", "hide", "set_busy\n"}) {
    EXPECT_FALSE(call(name, R"({"message":"x"})")->handled) << name;
  }
  for (const char* name : {"ask", "log", "load_key", "save_key", "set_busy", "import_url", "update_ready",
                           "restart_to_update", "read_selection_command", "open_accessibility_settings"}) {
    // Empty arguments are enough here: a command that needs some answers with an argument error,
    // and that is an answer too.
    EXPECT_TRUE(call(name, "{}")->answered) << name;
  }
}

TEST_F(Commands, LogWritesOnePrefixedLine) {
  // Keys the command does not know, such as "extra", are ignored. The prefix of the line is the
  // label of the calling window.
  const auto answer = call("log", R"({"message":"voice ready","extra":1})");
  EXPECT_TRUE(answer->ok);
  EXPECT_EQ(answer->value, nullptr);
  EXPECT_EQ(machine.process.stderr_lines, (std::vector<std::string>{"[pill] voice ready"}));
}

TEST_F(Commands, LogKeepsItsLineOneBoundedLineOfVisibleText) {
  // The length is given because the literal contains a zero byte, which would otherwise end the
  // string. The 30 bytes include three for U+202E.
  call("log", Json{{"message", std::string("one\ntwo\0three\x1b[2J\u202Eback\\slash", 30)}}.dump());
  call("log", Json{{"message", std::string(20u << 20, 'y')}}.dump());
  call("log", Json{{"message", std::string(20u << 20, '\0')}}.dump());
  ASSERT_EQ(machine.process.stderr_lines.size(), 3u);
  EXPECT_EQ(machine.process.stderr_lines[0], "[pill] one\\ntwo\\x00three\\x1b[2J\\u202eback\\\\slash");
  // Compared as truth values: a failure must not print twenty megabytes.
  EXPECT_TRUE(machine.process.stderr_lines[1] == "[pill] " + std::string(1999, 'y') + "\u2026");
  // Each zero byte is written as the four characters \x00, so the limit has to apply to the
  // escaped text; 2000 zero bytes kept from the input would take 8000.
  EXPECT_TRUE(machine.process.stderr_lines[2].size() < 2100u);
  EXPECT_TRUE(machine.process.stderr_lines[2].starts_with("[pill] \\x00\\x00"));
}

TEST_F(Commands, ArgumentErrorsNameTheArgumentAndTheCommand) {
  struct Case {
    const char* name;
    const char* args;
    const char* error;
  };
  // Each error names the argument, the command and the reason. An array in place of the object is
  // treated like an object without the key, so "[]" and "{}" give the same text.
  const Case cases[] = {
      {"log", "{}", "invalid args `message` for command `log`: command log missing required key message"},
      {"log", "[]", "invalid args `message` for command `log`: command log missing required key message"},
      // Text the JSON reader refuses (a lone surrogate is no text) fails with the reader's error.
      {"log", "not json",
       "invalid args `message` for command `log`: [json.exception.parse_error.101] parse error at line 1, column 2: "
       "syntax error while parsing value - invalid literal; last read: 'no'"},
      {"load_key", R"({"provider":"\ud800"})",
       "invalid args `provider` for command `load_key`: [json.exception.parse_error.101] parse error at line 1, "
       "column 20: syntax error while parsing value - invalid string: surrogate U+D800..U+DBFF must be followed by "
       "U+DC00..U+DFFF; last read: '\"\\ud800\"'"},
      {"resize_pill", R"({"width":64})",
       "invalid args `height` for command `resize_pill`: command resize_pill missing required key height"},
      {"resize_pill", R"({"width":0,"height":32})",
       "invalid args `width` for command `resize_pill`: width must be a finite number above 0"},
      {"resize_pill", R"({"width":64,"height":-32})",
       "invalid args `height` for command `resize_pill`: height must be a finite number above 0"},
      {"resize_pill", R"({"width":1e400,"height":32})",
       "invalid args `width` for command `resize_pill`: [json.exception.out_of_range.406] number overflow parsing "
       "'1e400'"},
      {"log", R"({"message":7})",
       "invalid args `message` for command `log`: [json.exception.type_error.302] type must be string, but is number"},
      {"log", R"({"message":null})",
       "invalid args `message` for command `log`: [json.exception.type_error.302] type must be string, but is null"},
      {"load_key", R"({"provider":{"a":[1,[2,{"b":3}]]}})",
       "invalid args `provider` for command `load_key`: [json.exception.type_error.302] type must be string, but is "
       "object"},
      // Arguments are read in order: the provider is checked only after "key" has been read.
      {"save_key", R"({"provider":"nobody"})",
       "invalid args `key` for command `save_key`: command save_key missing required key key"},
      {"set_busy", R"({"busy":"yes"})",
       "invalid args `busy` for command `set_busy`: [json.exception.type_error.302] type must be boolean, but is "
       "string"},
      {"set_busy", "{}", "invalid args `busy` for command `set_busy`: command set_busy missing required key busy"},
      {"ask", R"({"ok":"Delete"})", "invalid args `message` for command `ask`: command ask missing required key message"},
      {"ask", R"({"message":"Delete?","ok":false})",
       "invalid args `ok` for command `ask`: [json.exception.type_error.302] type must be string, but is boolean"},
      {"import_url", R"({"url":["https://a.example"]})",
       "invalid args `url` for command `import_url`: [json.exception.type_error.302] type must be string, but is "
       "array"},
  };
  for (const Case& c : cases) {
    const auto answer = call(c.name, c.args);
    ASSERT_TRUE(answer->answered) << c.args;
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(answer->value, c.error) << c.args;
  }
  // A refused call must have no effect either: nothing is logged, no dialog is shown and no window
  // is marked busy.
  EXPECT_TRUE(machine.process.stderr_lines.empty());
  EXPECT_TRUE(machine.desktop.dialogs.presented.empty());
  EXPECT_TRUE(updater::busy_windows().empty());
}

// Whatever bytes a page sends, the command answers an error that can be written back to it: the
// fixture's answer is serialised strictly, as a throwing writer would.
TEST_F(Commands, MalformedArgumentsAnswerAWellFormedBoundedError) {
  const std::string megabyte(1'000'000, 'x');
  struct Case {
    const char* name;
    std::string args;
    const char* starts_with;
  };
  // Text that cannot be parsed is reported under the first argument read. The fault in the
  // `save_key` row lies in the key, yet the error names `provider`. The last row is valid JSON and
  // fails only at the provider's name, so there it is the quoted name that has to be cut.
  const Case cases[] = {
      // A title cut after the first half of an emoji, inside the question's quotes.
      {"ask", "{\"message\":\"Remove \u201c\\ud83d\u201d?\",\"ok\":\"Remove\"}", "invalid args `message` for command `ask`: "},
      {"ask", "{\"message\":\"\\ud83d\U0001F600\",\"ok\":\"Remove\"}", "invalid args `message` for command `ask`: "},
      {"log", "{\"message\":\"caf\xC3\"}", "invalid args `message` for command `log`: "},
      {"log", "{\"message\":\"\xFF\xFE\"}", "invalid args `message` for command `log`: "},
      {"save_key", "{\"provider\":\"deepinfra\",\"key\":\"" + megabyte + "\\udc00\"}",
       "invalid args `provider` for command `save_key`: "},
      {"import_url", "{\"url\":\"" + megabyte, "invalid args `url` for command `import_url`: "},
      {"set_busy", std::string(200'000, '[') + std::string(200'000, ']'), "invalid args `busy` for command `set_busy`: "},
      {"load_key", "{\"provider\":\"" + megabyte + "\"}", "Unknown provider: "},
  };
  for (const Case& c : cases) {
    // Only the first 60 bytes go into the trace, as some arguments are a megabyte long.
    SCOPED_TRACE(c.args.substr(0, 60));
    const auto answer = call(c.name, c.args, "main");
    ASSERT_TRUE(answer->answered);
    EXPECT_FALSE(answer->ok);
    ASSERT_TRUE(answer->value.is_string());
    const std::string error = answer->value.get<std::string>();
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(error.rfind(c.starts_with, 0), 0u) << error.substr(0, 200);
    // Inputs of up to a megabyte must not return to the page inside the error.
    EXPECT_LT(error.size(), 1000u);
  }
  EXPECT_TRUE(machine.desktop.dialogs.presented.empty());
  EXPECT_TRUE(machine.process.stderr_lines.empty());
}

TEST_F(Commands, ResizePillPostsOnlyFinitePositiveSizes) {
  app.hold_posted_tasks = true;  // calls from a page's thread: the resize waits for the main thread
  std::thread([&] {
    for (const char* args : {R"({"width":1e400,"height":32})", R"({"width":-64,"height":32})", R"({"width":64})"}) {
      EXPECT_FALSE(call("resize_pill", args)->ok) << args;
    }
    // Only finite and positive is asked of a size at this point, so even 1e9 is accepted and
    // posted.
    EXPECT_EQ(call("resize_pill", R"({"width":1e9,"height":1e9})")->value, nullptr);
  }).join();
  // Four calls were made and three were refused, so exactly one task waits.
  EXPECT_EQ(app.run_posted_tasks(), 1u);
}

TEST_F(Commands, KeysRoundTripAndUnknownProvidersAreRefusedAsSent) {
  // A provider without a saved key answers an empty string and not an error.
  EXPECT_EQ(call("load_key", R"({"provider":"deepinfra"})")->value, "");
  // The spaces around the key are removed on the way in, as the next load shows.
  const auto saved = call("save_key", R"({"provider":"deepinfra","key":"  sk-123  "})");
  EXPECT_TRUE(saved->ok);
  EXPECT_EQ(saved->value, nullptr);
  EXPECT_EQ(call("load_key", R"({"provider":"deepinfra"})")->value, "sk-123");
  EXPECT_EQ(call("load_key", R"({"provider":"elevenlabs"})")->value, "");
  // Provider names are matched with their case, and the error repeats the name just as the page
  // wrote it.
  EXPECT_EQ(call("load_key", R"({"provider":"DeepInfra"})")->value, "Unknown provider: DeepInfra");
  EXPECT_EQ(call("save_key", R"({"provider":"kokoro","key":"x"})")->value, "Unknown provider: kokoro");

  // Set after the round trip above, so the failure meets only the last load; the keychain's own
  // message becomes the error.
  machine.keychain.failure = platform::KeychainStatus{platform::kKeychainServiceFailure, "Cannot autolaunch D-Bus"};
  const auto failed = call("load_key", R"({"provider":"deepinfra"})");
  EXPECT_FALSE(failed->ok);
  EXPECT_EQ(failed->value, "Cannot autolaunch D-Bus");
}

// Windows are kept as a set and not counted: "main" says busy twice, and a single false removes
// it. What remains then is "pill", so the set is empty only after that window is done too.
TEST_F(Commands, SetBusyKeepsOneEntryPerWindow) {
  EXPECT_EQ(call("set_busy", R"({"busy":false})", "main")->value, nullptr);  // not in the set: no change
  EXPECT_TRUE(updater::busy_windows().empty());
  call("set_busy", R"({"busy":true})", "main");
  call("set_busy", R"({"busy":true})", "main");
  call("set_busy", R"({"busy":true})", "pill");
  call("set_busy", R"({"busy":false})", "main");
  EXPECT_FALSE(updater::busy_windows().empty());
  call("set_busy", R"({"busy":false})", "pill");
  EXPECT_TRUE(updater::busy_windows().empty());
}

TEST_F(Commands, AskShowsAWarningOnTheCallingWindowAndResolvesOnlyOkAsTrue) {
  // The three rounds are the first button, the second button, and a dialog closed without a
  // choice.
  for (std::optional<std::size_t> button : {std::optional<std::size_t>(0), std::optional<std::size_t>(1),
                                            std::optional<std::size_t>()}) {
    machine.desktop.dialogs.presented.clear();
    const auto answer = call("ask", R"({"message":"Delete this sarv?","ok":"Delete"})", "main");
    ASSERT_EQ(machine.desktop.dialogs.presented.size(), 1u);
    platform::MessageDialog dialog = machine.desktop.dialogs.presented[0];
    EXPECT_EQ(dialog.style, platform::DialogStyle::Warning);
    EXPECT_EQ(dialog.parent_label, "main");
    EXPECT_EQ(dialog.title, "Delete this sarv?");
    EXPECT_EQ(dialog.message, "");
    EXPECT_EQ(dialog.buttons, (std::vector<std::string>{"Delete", "Cancel"}));
    EXPECT_FALSE(answer->answered);
    dialog.on_answer(button);
    ASSERT_TRUE(answer->answered);
    // Declining is still a successful answer whose value is false; the call is not rejected.
    EXPECT_TRUE(answer->ok);
    // An empty optional is not equal to 0, so only the first button gives true.
    EXPECT_EQ(answer->value, button == 0u);
  }
}

TEST_F(Commands, AskShowsAtMostABoundedTextWhateverThePageSends) {
  const std::string huge(2'000'000, 'x');
  call("ask", Json{{"message", "Delete " + huge}, {"ok", "Delete " + huge}}.dump());
  ASSERT_EQ(machine.desktop.dialogs.presented.size(), 1u);
  const platform::MessageDialog& dialog = machine.desktop.dialogs.presented[0];
  // Compared as truth values: a failure must not print ten megabytes.
  EXPECT_TRUE(dialog.title == "Delete " + std::string(1992, 'x') + "\u2026");
  ASSERT_EQ(dialog.buttons.size(), 2u);
  // A button has room for 80: 7 + 72 + 1.
  EXPECT_TRUE(dialog.buttons[0] == "Delete " + std::string(72, 'x') + "\u2026");
}

TEST_F(Commands, QuestionsAskedAtOnceAreShownOneAtATimeInTheirOrder) {
  // The calls' tasks run side by side, in any order; a call whose arguments are refused takes no
  // turn.
  std::vector<std::shared_ptr<Answer>> answers;
  // These calls do not wait for their tasks, so the questions pile up as they do when a page asks
  // them all at once.
  for (int i = 0; i < 30; ++i) {
    answers.push_back(
        call("ask", Json{{"message", "Question " + std::to_string(i)}, {"ok", "Yes"}}.dump(), "main", false));
    // This call has no "ok" and is refused. If it kept a place in the line, question 11 and those
    // after it would never be shown.
    if (i == 10) call("ask", R"({"message":"No button"})", "main", false);
  }
  ASSERT_TRUE(machine.desktop.tasks.settle());
  ASSERT_EQ(machine.desktop.dialogs.presented.size(), 1u);
  for (int i = 0; i < 30; ++i) {
    SCOPED_TRACE(i);
    // Answered dialogs stay in the list, so round i finds i + 1 entries. There is no waiting in
    // this loop: the next question has to be up by the time `on_answer` returns.
    ASSERT_EQ(machine.desktop.dialogs.presented.size(), static_cast<std::size_t>(i + 1));
    // A copy is needed: answering adds the next dialog to the vector, which may move its elements
    // while the callback of this one is still running.
    const platform::MessageDialog dialog = machine.desktop.dialogs.presented[i];
    EXPECT_EQ(dialog.title, "Question " + std::to_string(i));
    EXPECT_FALSE(answers[i]->answered);
    // Even questions get the first button and odd ones are closed without a choice, so the
    // expected values alternate and an answer given to the wrong question would show.
    dialog.on_answer(i % 2 == 0 ? std::optional<std::size_t>(0) : std::nullopt);
    ASSERT_TRUE(answers[i]->answered);
    EXPECT_EQ(answers[i]->value, i % 2 == 0);
  }
  EXPECT_EQ(machine.desktop.dialogs.presented.size(), 30u);
  // With nothing waiting, the next question is shown at once.
  call("ask", R"({"message":"Later","ok":"Yes"})");
  EXPECT_EQ(machine.desktop.dialogs.presented.size(), 31u);
}

TEST_F(Commands, AQuestionThatGoesAwayUnansweredLetsTheNextOneShow) {
  const auto first = call("ask", R"({"message":"First?","ok":"Yes"})");
  const auto second = call("ask", R"({"message":"Second?","ok":"Yes"})");
  ASSERT_EQ(machine.desktop.dialogs.presented.size(), 1u);
  // The dialog and its callback are gone without an answer.
  std::vector<platform::MessageDialog> gone;
  // The dialogs are moved out first. Destroying the callback presents the next question at once,
  // and that one must land in the emptied list and not in the vector being cleared.
  std::swap(gone, machine.desktop.dialogs.presented);
  gone.clear();
  ASSERT_TRUE(first->answered);
  EXPECT_EQ(first->value, false);
  ASSERT_EQ(machine.desktop.dialogs.presented.size(), 1u);
  EXPECT_EQ(machine.desktop.dialogs.presented[0].title, "Second?");
  EXPECT_FALSE(second->answered);
}

TEST_F(Commands, AskWhoseDialogGoesAwayUnansweredResolvesFalse) {
  const auto answer = call("ask", R"({"message":"Replace?","ok":"Replace"})");
  // No other question is waiting, so nothing is added to the list while it is being cleared.
  machine.desktop.dialogs.presented.clear();  // the dialog and its callback are gone
  ASSERT_TRUE(answer->answered);
  EXPECT_TRUE(answer->ok);
  EXPECT_EQ(answer->value, false);
}

TEST_F(Commands, ImportUrlAnswersTheItemOrItsErrorOrTheFixedOneWhenTheJobFails) {
  const auto imported = call("import_url", R"({"url":"https://a.example/post"})");
  ASSERT_TRUE(imported->answered);
  EXPECT_TRUE(imported->ok);
  // The serialised text is compared, so the order of the keys is checked along with their values.
  EXPECT_EQ(imported->text,
            R"({"text":"Body of https://a.example/post","title":"Title","source":"https://a.example/post"})");

  import_page = [](const std::string&) {
    return capture::ItemOutcome{capture::ItemError{capture::ItemErrorCode::Import, "That page has no text."}};
  };
  const auto refused = call("import_url", R"({"url":"https://a.example/empty"})");
  EXPECT_FALSE(refused->ok);
  EXPECT_EQ(refused->text, R"({"code":"import","message":"That page has no text."})");

  // The text of the exception does not reach the page, which gets the fixed message under the same
  // "import" code.
  import_page = [](const std::string&) -> capture::ItemOutcome { throw std::runtime_error("worker died"); };
  const auto failed = call("import_url", R"({"url":"https://a.example/crash"})");
  EXPECT_FALSE(failed->ok);
  EXPECT_EQ(failed->text, R"({"code":"import","message":"Import failed. Paste the text instead."})");
}

TEST_F(Commands, ImportUrlSendsOnlyWebAddressesAndRefusesTheRestUnsent) {
  std::vector<std::string> imported;
  // Each address that gets as far as the importer is noted, so an empty list later proves that the
  // refused ones were never passed on.
  import_page = [&imported](const std::string& url) {
    imported.push_back(url);
    return capture::ItemOutcome{capture::TextItem{"Body", "Title", url}};
  };
  // The address is judged as it was sent: a leading space is enough to have it refused, and a bare
  // host name gets no scheme added.
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "data:text/html,<p>x</p>",
                          "quillo://localhost/app.html", "ftp://a.example/x", "/etc/passwd", "example.com/a", "",
                          " https://a.example"}) {
    const auto answer = call("import_url", Json{{"url", url}}.dump());
    ASSERT_TRUE(answer->answered) << url;
    EXPECT_FALSE(answer->ok) << url;
    EXPECT_EQ(answer->text,
              R"({"code":"import","message":"Paste a web address that starts with http:// or https://."})")
        << url;
  }
  EXPECT_TRUE(imported.empty());
  for (const char* url : {"https://a.example/x", "http://a.example/x", "HTTPS://A.example/x"}) {
    EXPECT_TRUE(call("import_url", Json{{"url", url}}.dump())->ok) << url;
  }
  // Accepted addresses arrive unchanged, with their upper-case letters.
  EXPECT_EQ(imported, (std::vector<std::string>{"https://a.example/x", "http://a.example/x", "HTTPS://A.example/x"}));
}

TEST_F(Commands, UpdateReadyAndRestartFollowTheReadyVersion) {
  EXPECT_EQ(call("update_ready", "{}")->value, nullptr);
  // With no version ready the command answers null and does not restart.
  const auto nothing = call("restart_to_update", "{}");
  EXPECT_TRUE(nothing->answered);
  EXPECT_EQ(nothing->value, nullptr);
  EXPECT_EQ(app.restarts, 0);

  updater::update_state().store_ready_version("0.2.0");
  EXPECT_EQ(call("update_ready", "{}")->value, "0.2.0");
  const auto restarting = call("restart_to_update", "{}");
  // Once the restart has been asked for, the page gets no answer to this call.
  EXPECT_FALSE(restarting->answered);
  EXPECT_EQ(app.restarts, 1);
}

TEST_F(Commands, ReadSelectionAndAccessibilitySettingsAnswerNullAtOnce) {
  machine.keyboard.trusted = false;
  // Null says only that the command was taken: it comes back even though the accessibility right
  // is absent here.
  EXPECT_EQ(call("read_selection_command", "{}")->value, nullptr);
  EXPECT_EQ(call("open_accessibility_settings", "{}")->value, nullptr);
  // The count covers both calls, so reading the selection did not open the settings by itself.
  EXPECT_EQ(machine.workspace.settings_opened, 1);
}

}  // namespace
}  // namespace quillo::shell
