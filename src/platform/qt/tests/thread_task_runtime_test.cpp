/*
 * Floods a ThreadTaskRuntime of four workers with tasks that block on a shared gate, then counts
 * both the tasks running at once and the threads of the process. While the gate is shut no task
 * can finish, so the rest must wait in the queue; opening it lets them drain.
 */
#include "thread_task_runtime.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <iterator>
#include <mutex>

namespace quillo::platform::qt {
namespace {

using namespace std::chrono_literals;

// Linux lists one entry per thread in this directory.
std::size_t threads_of_this_process() {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                                std::filesystem::directory_iterator()));
}

// Tasks that stay running until the gate opens.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  std::size_t running = 0;
  std::size_t most_running = 0;
  std::size_t done = 0;

  void pass() {
    std::unique_lock lock(mutex);
    // Taken under the lock, so the peak is exact.
    most_running = std::max(most_running, ++running);
    changed.notify_all();
    changed.wait(lock, [&] { return open; });
    --running;
    ++done;
    changed.notify_all();
  }
  // Waits for `condition`; false if it does not hold within a generous bound.
  template <class Condition>
  bool await(Condition condition) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 60s, condition);
  }
};

TEST(ThreadTaskRuntime, AFloodOfTasksQueuesForAFixedNumberOfWorkers) {
  Gate gate;
  ThreadTaskRuntime runtime(4);
  // Counted after the runtime is built, yet four more are expected below: the workers start with
  // the tasks, not in the constructor.
  const std::size_t threads_before = threads_of_this_process();
  for (int i = 0; i < 200; ++i) runtime.start_task([&gate] { gate.pass(); });
  EXPECT_TRUE(gate.await([&] { return gate.running >= 4; }));
  EXPECT_EQ(threads_of_this_process(), threads_before + 4);
  {
    std::lock_guard lock(gate.mutex);
    gate.open = true;
    gate.changed.notify_all();
  }
  ASSERT_TRUE(gate.await([&] { return gate.done == 200; }));
  EXPECT_EQ(gate.most_running, 4u);

  // The same workers serve later tasks.
  for (int i = 0; i < 20; ++i) runtime.start_task([&gate] { gate.pass(); });
  // The gate is still open, so these tasks pass straight through: 200 + 20 = 220.
  ASSERT_TRUE(gate.await([&] { return gate.done == 220; }));
  EXPECT_LE(threads_of_this_process(), threads_before + 4);
}

}  // namespace
}  // namespace quillo::platform::qt
