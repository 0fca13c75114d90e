/*
 * Declares the pthread-backed Threads; a stack_size of 0 keeps the default size, and failures come
 * back as errors.
 */
#pragma once
#include "threads.h"

namespace quillo::platform::qt {

class PosixThreads : public Threads {
 public:
  Result<std::unique_ptr<JoinHandle>> spawn_thread(const std::string& name, std::size_t stack_size,
                                                   std::function<void()> body) override;
};

}  // namespace quillo::platform::qt
