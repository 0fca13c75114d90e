#pragma once
// The small devices of the fake machine: primary selection, keyboard, workspace, child processes
// and the clock.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clock.h"
#include "keyboard.h"
#include "primary_selection.h"
#include "process_runner.h"
#include "workspace.h"

namespace quillo::platform::fake {

class FakePrimarySelection : public PrimarySelection {
 public:
  std::optional<std::string> read_text() override {
    ++reads;
    return text;
  }
  std::optional<std::string> text;  // what the application holding the selection offers
  int reads = 0;
};

class FakeKeyboard : public Keyboard {
 public:
  bool accessibility_trusted() override {
    ++trust_checks;
    return trusted;
  }
  bool post_copy_keystroke() override {
    if (!can_post) return false;
    ++copy_keystrokes;
    if (on_copy) on_copy();
    return true;
  }
  bool trusted = true;
  bool can_post = true;
  std::function<void()> on_copy;  // the front application's answer to the keystroke
  int trust_checks = 0;
  int copy_keystrokes = 0;
};

class FakeWorkspace : public Workspace {
 public:
  std::optional<std::string> frontmost_application_id() override {
    ++asked;
    return frontmost;
  }
  void open_accessibility_settings() override { ++settings_opened; }
  std::optional<std::string> frontmost;
  int asked = 0;
  int settings_opened = 0;
};

class FakeProcessRunner : public ProcessRunner {
 public:
  struct Run {
    std::string program;
    std::vector<std::string> args;
  };
  Result<std::string> run(const std::string& program, const std::vector<std::string>& args) override {
    runs.push_back({program, args});
    return answer;
  }
  Result<void> start_detached(const std::string& program, const std::vector<std::string>& args) override {
    started.push_back({program, args});
    if (refuse_start) return Error{*refuse_start};
    return {};
  }
  // What every run gives: by default the program cannot be started, as osascript here.
  Result<std::string> answer = Error{"No such file or directory"};
  std::vector<Run> runs;
  std::vector<Run> started;
  std::optional<std::string> refuse_start;
};

// Time passes only through `sleep_for`; actions scheduled for a moment run when a sleep reaches it.
class FakeClock : public Clock {
 public:
  void sleep_for(std::chrono::milliseconds duration) override {
    sleeps.push_back(duration);
    elapsed += duration;
    for (auto& [when, action] : scheduled) {
      if (action && when <= elapsed) std::exchange(action, nullptr)();
    }
  }
  void at(std::chrono::milliseconds when, std::function<void()> action) {
    scheduled.emplace_back(when, std::move(action));
  }
  std::chrono::milliseconds elapsed{0};
  std::vector<std::chrono::milliseconds> sleeps;
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> scheduled;
};

}  // namespace quillo::platform::fake
