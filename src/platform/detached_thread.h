#pragma once
// A thread nobody waits for, with the system's default stack size.
#include <functional>
#include <system_error>
#include <thread>

namespace quillo::platform {

// False when the system refuses to start the thread.
inline bool start_detached_thread(std::function<void()> body) {
  try {
    std::thread(std::move(body)).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace quillo::platform
