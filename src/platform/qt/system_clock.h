#pragma once
#include <thread>

#include "clock.h"

namespace quillo::platform::qt {

class SystemClock : public Clock {
 public:
  // libstdc++ resumes a sleep that a signal interrupts for the time that is left.
  void sleep_for(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
};

}  // namespace quillo::platform::qt
