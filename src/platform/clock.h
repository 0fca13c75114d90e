#pragma once
// Waiting, so that tests can run waits without spending the time.
#include <chrono>

namespace quillo::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Sleeps the calling thread for the whole duration, resuming after signals.
  virtual void sleep_for(std::chrono::milliseconds duration) = 0;
};

}  // namespace quillo::platform
