/*
 * Starts threads through pthreads and returns a handle that joins or detaches them. spawn_thread
 * packs the name and body into a heap Start, which run_thread takes over on the new thread. The
 * handle keeps the thread's id until join or its own destruction gives it up.
 */
#include "posix_threads.h"

#include <pthread.h>

#include <cstring>

namespace quillo::platform::qt {
namespace {

struct Start {
  std::string name;
  std::function<void()> body;
};

void* run_thread(void* raw) {
  std::unique_ptr<Start> start(static_cast<Start*>(raw));
  // Linux keeps at most 15 characters of a thread's name.
  if (!start->name.empty()) pthread_setname_np(pthread_self(), start->name.substr(0, 15).c_str());
  start->body();
  return nullptr;
}

class PosixJoinHandle : public JoinHandle {
 public:
  explicit PosixJoinHandle(pthread_t thread) : thread_(thread) {}
  ~PosixJoinHandle() override {
    // A thread neither joined nor detached would keep its resources after it ends.
    if (!joined_) pthread_detach(thread_);
  }
  Result<void> join() override {
    if (joined_) return Error{"thread already joined"};
    // Set before the call, so even after a failed join neither a second join nor the destructor
    // touches the thread again.
    joined_ = true;
    if (int err = pthread_join(thread_, nullptr); err != 0) return Error{std::strerror(err)};
    return {};
  }

 private:
  pthread_t thread_;
  bool joined_ = false;
};

}  // namespace

Result<std::unique_ptr<JoinHandle>> PosixThreads::spawn_thread(const std::string& name, std::size_t stack_size,
                                                               std::function<void()> body) {
  pthread_attr_t attr;
  if (int err = pthread_attr_init(&attr); err != 0) return Error{std::strerror(err)};
  if (int err = stack_size == 0 ? 0 : pthread_attr_setstacksize(&attr, stack_size); err != 0) {
    pthread_attr_destroy(&attr);
    return Error{std::strerror(err)};
  }
  auto* start = new Start{name, std::move(body)};
  pthread_t thread;
  const int err = pthread_create(&thread, &attr, run_thread, start);
  pthread_attr_destroy(&attr);
  if (err != 0) {
    // No thread was started, so run_thread never took ownership of this.
    delete start;
    return Error{std::strerror(err)};
  }
  return std::unique_ptr<JoinHandle>(std::make_unique<PosixJoinHandle>(thread));
}

}  // namespace quillo::platform::qt
