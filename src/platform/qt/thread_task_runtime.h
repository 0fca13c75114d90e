#pragma once
#include "task_runtime.h"

namespace quillo::platform::qt {

// Each task on a detached thread of its own: the application runs only a few long-lived tasks,
// and the process ends without waiting for them.
class ThreadTaskRuntime : public TaskRuntime {
 public:
  void start_task(std::function<void()> body) override;
  TimePoint now() override { return Clock::now(); }
  bool sleep_until(TimePoint deadline) override;
};

}  // namespace quillo::platform::qt
