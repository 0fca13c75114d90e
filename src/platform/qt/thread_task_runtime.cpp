#include "thread_task_runtime.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace quillo::platform::qt {

struct ThreadTaskRuntime::Pool {
  explicit Pool(std::size_t max) : max_workers(max) {}

  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> queue;
  const std::size_t max_workers;
  std::size_t workers = 0;
  std::size_t idle = 0;
  bool closed = false;
};

void ThreadTaskRuntime::work(const std::shared_ptr<Pool>& pool) {
  std::unique_lock lock(pool->mutex);
  for (;;) {
    ++pool->idle;
    pool->wake.wait(lock, [&] { return pool->closed || !pool->queue.empty(); });
    --pool->idle;
    if (pool->closed) break;
    std::function<void()> body = std::move(pool->queue.front());
    pool->queue.pop_front();
    lock.unlock();
    body();
    body = nullptr;  // whatever the task holds goes before the next wait
    lock.lock();
  }
  --pool->workers;
}

ThreadTaskRuntime::ThreadTaskRuntime(std::size_t max_workers) : pool_(std::make_shared<Pool>(max_workers)) {}

ThreadTaskRuntime::~ThreadTaskRuntime() {
  std::lock_guard lock(pool_->mutex);
  pool_->closed = true;
  pool_->wake.notify_all();
}

void ThreadTaskRuntime::start_task(std::function<void()> body) {
  std::lock_guard lock(pool_->mutex);
  pool_->queue.push_back(std::move(body));
  // Idle workers that were woken but have not yet taken a task still count as idle, so more
  // queued tasks than idle workers is what calls for another worker.
  if (pool_->queue.size() > pool_->idle && pool_->workers < pool_->max_workers) {
    try {
      std::thread([pool = pool_] { work(pool); }).detach();
      ++pool_->workers;
    } catch (const std::system_error&) {
      // The task waits for a worker that is already running, or for the next start.
    }
  }
  pool_->wake.notify_one();
}

bool ThreadTaskRuntime::sleep_until(TimePoint deadline) {
  std::this_thread::sleep_until(deadline);
  return true;
}

}  // namespace quillo::platform::qt
