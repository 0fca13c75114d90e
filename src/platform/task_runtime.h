#pragma once
// The async task runtime: tasks on worker threads and waits on the monotonic clock.
#include <chrono>
#include <functional>

namespace quillo::platform {

class TaskRuntime {
 public:
  using Clock = std::chrono::steady_clock;
  using TimePoint = Clock::time_point;

  virtual ~TaskRuntime() = default;
  // Runs `body` on a worker thread; nobody waits for it or cancels it.
  virtual void start_task(std::function<void()> body) = 0;
  virtual TimePoint now() = 0;
  // Blocks the calling task until `deadline`. False when the runtime is shutting down: the task
  // should then return without doing anything more.
  virtual bool sleep_until(TimePoint deadline) = 0;
};

}  // namespace quillo::platform
