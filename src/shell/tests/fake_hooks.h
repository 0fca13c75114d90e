#pragma once
// The self-update and capture calls as the shell's tests see them: answers chosen by the
// test, calls recorded in the fake application's call log (or counted, off the main thread).
#include <atomic>
#include <optional>
#include <string>

namespace quillo::shell::testing {

struct FakeHooks {
  std::optional<bool> relaunch_marker;
  std::optional<std::string> ready_version;
  bool trusted = true;
  std::atomic<int> manual_checks{0};
  std::atomic<bool> manual_flag_seen{false};

  void reset();
};

FakeHooks& fake_hooks();

}  // namespace quillo::shell::testing
