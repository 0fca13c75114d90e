#pragma once
// The capture calls as the shell's tests see them: answers chosen by the test, calls recorded
// in the fake application's call log.
#include <atomic>
#include <optional>
#include <string>

namespace quillo::shell::testing {

struct FakeHooks {
  bool trusted = true;

  void reset();
};

FakeHooks& fake_hooks();

}  // namespace quillo::shell::testing
