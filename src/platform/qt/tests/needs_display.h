#pragma once
// Tests against a real X server; without one (outside scripts/with-desktop.sh) they are skipped.
#include <gtest/gtest.h>

#include <cstdlib>

namespace quillo::platform::qt {

class NeedsDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X server: run under scripts/with-desktop.sh";
  }
};

}  // namespace quillo::platform::qt
