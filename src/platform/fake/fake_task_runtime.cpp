/*
 * The count of running tasks ties everything together: starting or waking a task raises it,
 * sleeping or ending lowers it, and zero means the fake clock may move. One mutex guards the
 * count, the clock and the sleepers, and one condition variable signals changes to both sleepers
 * and the test.
 */
#include "fake_task_runtime.h"

#include <algorithm>

namespace quillo::platform::fake {
namespace {

constexpr auto kSettleLimit = std::chrono::seconds(10);

}  // namespace

// Far from zero, so that code subtracting durations from "now" stays on the clock.
FakeTaskRuntime::FakeTaskRuntime() : epoch_(TimePoint(std::chrono::hours(24 * 365))), now_(epoch_) {}

FakeTaskRuntime::~FakeTaskRuntime() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    threads.swap(threads_);
  }
  changed_.notify_all();
  // Joined without the mutex, which each ending task needs to lower the count.
  for (std::thread& thread : threads) thread.join();
}

void FakeTaskRuntime::start_task(std::function<void()> body) {
  std::lock_guard lock(mutex_);
  if (stopping_) return;
  // Counted before the thread exists, so a settle right after start_task cannot miss the new task.
  ++running_;
  threads_.emplace_back([this, body = std::move(body)] {
    body();
    std::lock_guard done(mutex_);
    --running_;
    changed_.notify_all();
  });
}

TaskRuntime::TimePoint FakeTaskRuntime::now() {
  std::lock_guard lock(mutex_);
  return now_;
}

bool FakeTaskRuntime::sleep_until(TimePoint deadline) {
  std::unique_lock lock(mutex_);
  if (stopping_) return false;
  if (deadline <= now_) return true;
  Sleeper sleeper{deadline};
  sleepers_.push_back(&sleeper);
  // Only a task from start_task may sleep here; another thread was never counted and would upset
  // the count.
  --running_;
  changed_.notify_all();
  changed_.wait(lock, [&] { return sleeper.woken || stopping_; });
  sleepers_.remove(&sleeper);
  // The waker counted a woken task as running again; a task stopped instead counts itself.
  if (!sleeper.woken) ++running_;
  return sleeper.woken;
}

bool FakeTaskRuntime::settle_locked(std::unique_lock<std::mutex>& lock) {
  return changed_.wait_for(lock, kSettleLimit, [this] { return running_ == 0; });
}

bool FakeTaskRuntime::settle() {
  std::unique_lock lock(mutex_);
  return settle_locked(lock);
}

bool FakeTaskRuntime::advance(std::chrono::nanoseconds step) {
  std::unique_lock lock(mutex_);
  if (!settle_locked(lock)) return false;
  const TimePoint target = now_ + step;
  while (true) {
    std::optional<TimePoint> next;
    for (const Sleeper* sleeper : sleepers_) {
      if (!sleeper->woken && (!next || sleeper->deadline < *next)) next = sleeper->deadline;
    }
    // With sleepers at 3 s and 7 s, a step of 10 s stops at 3, 7 and then 10. A task woken at 3
    // that sleeps again until 5 gets its own stop.
    if (!next || *next > target) break;
    now_ = *next;
    for (Sleeper* sleeper : sleepers_) {
      if (!sleeper->woken && sleeper->deadline <= now_) {
        sleeper->woken = true;
        ++running_;
      }
    }
    changed_.notify_all();
    if (!settle_locked(lock)) return false;
  }
  now_ = target;
  return true;
}

std::vector<TaskRuntime::TimePoint> FakeTaskRuntime::deadlines() const {
  std::lock_guard lock(mutex_);
  std::vector<TimePoint> out;
  for (const Sleeper* sleeper : sleepers_) {
    if (!sleeper->woken) out.push_back(sleeper->deadline);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace quillo::platform::fake
