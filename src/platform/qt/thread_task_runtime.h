#pragma once
#include <cstddef>
#include <memory>

#include "task_runtime.h"

namespace quillo::platform::qt {

// Tasks run on a fixed number of worker threads, started as they are needed; tasks beyond them
// wait in a queue. Pages can start tasks at any rate (every `import_url` is one), and a thread
// per task let a flood exhaust the process. The update loop and the restart watcher each hold a
// worker for good, so the bound leaves room for them beside the pages' tasks.
class ThreadTaskRuntime : public TaskRuntime {
 public:
  static constexpr std::size_t kWorkers = 16;

  explicit ThreadTaskRuntime(std::size_t max_workers = kWorkers);
  // Idle workers end; busy ones end after their task, and queued tasks never start. The process
  // may end without waiting for either.
  ~ThreadTaskRuntime() override;
  ThreadTaskRuntime(const ThreadTaskRuntime&) = delete;
  ThreadTaskRuntime& operator=(const ThreadTaskRuntime&) = delete;

  void start_task(std::function<void()> body) override;
  TimePoint now() override { return Clock::now(); }
  bool sleep_until(TimePoint deadline) override;

 private:
  struct Pool;
  static void work(const std::shared_ptr<Pool>& pool);
  // Shared with the workers, which may outlive the runtime.
  std::shared_ptr<Pool> pool_;
};

}  // namespace quillo::platform::qt
