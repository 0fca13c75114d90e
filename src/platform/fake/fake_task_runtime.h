#pragma once
// A task runtime whose clock moves only when the test says so: tasks run on real threads, and
// a task that waits sleeps until the test advances the clock past its deadline.
#include <condition_variable>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "task_runtime.h"

namespace quillo::platform::fake {

class FakeTaskRuntime : public TaskRuntime {
 public:
  FakeTaskRuntime();
  // Wakes every sleeping task with "shutting down" and joins all tasks.
  ~FakeTaskRuntime() override;

  void start_task(std::function<void()> body) override;
  TimePoint now() override;
  bool sleep_until(TimePoint deadline) override;

  // The moment the runtime was made; `now() - epoch()` is the fake time that has passed.
  TimePoint epoch() const { return epoch_; }
  // Waits, in real time and for a few seconds at most, until every task sleeps or has ended.
  // False when some task is still busy then (it blocks on something other than the clock).
  [[nodiscard]] bool settle();
  // Moves the clock forward by `step`, stopping at each deadline on the way to wake its tasks
  // and let them settle, as a real clock would.
  [[nodiscard]] bool advance(std::chrono::nanoseconds step);
  // The deadlines of the sleeping tasks, earliest first.
  std::vector<TimePoint> deadlines() const;

 private:
  struct Sleeper {
    TimePoint deadline;
    bool woken = false;
  };
  bool settle_locked(std::unique_lock<std::mutex>& lock);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  const TimePoint epoch_;
  TimePoint now_;
  std::list<Sleeper*> sleepers_;
  std::size_t running_ = 0;  // started tasks that neither sleep nor have ended
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace quillo::platform::fake
