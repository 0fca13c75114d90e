#pragma once
// The process's update state: the version of an installed update that waits for a restart, and
// the flags that keep one check at a time and mark a check the user asked for.
#include <atomic>
#include <mutex>
#include <optional>
#include <string>

namespace quillo::updater {

class UpdateState {
 public:
  // A copy of the ready version, if an update has been installed.
  std::optional<std::string> ready_version() const;
  // Stores the version of an installed update; true when none was stored before.
  bool store_ready_version(const std::string& version);

  std::atomic<bool> check_running{false};
  // Set by the menu before it starts a check; taken back by the next check that ends.
  std::atomic<bool> manual_check{false};

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> ready_version_;
};

// The process-wide state; an installed version stays until the process ends.
UpdateState& update_state();

}  // namespace quillo::updater
