#pragma once
// Named native threads with a chosen stack size.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "result.h"

namespace quillo::platform {

class JoinHandle {
 public:
  virtual ~JoinHandle() = default;
  virtual Result<void> join() = 0;
};

class Threads {
 public:
  virtual ~Threads() = default;
  // An empty name leaves the thread unnamed; a stack size of 0 takes the platform's default.
  // Dropping the handle detaches the thread.
  virtual Result<std::unique_ptr<JoinHandle>> spawn_thread(const std::string& name, std::size_t stack_size,
                                                           std::function<void()> body) = 0;
};

}  // namespace quillo::platform
