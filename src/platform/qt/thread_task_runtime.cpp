#include "thread_task_runtime.h"

#include <thread>

namespace quillo::platform::qt {

void ThreadTaskRuntime::start_task(std::function<void()> body) { std::thread(std::move(body)).detach(); }

bool ThreadTaskRuntime::sleep_until(TimePoint deadline) {
  std::this_thread::sleep_until(deadline);
  return true;
}

}  // namespace quillo::platform::qt
