#pragma once
// The labels of the windows whose page last reported busy. The command `set_busy` writes the
// set; the restart when idle reads it.
#include <mutex>
#include <set>
#include <string>

namespace quillo::updater {

class BusyWindows {
 public:
  // A label is kept once however often its page reports busy, and leaves when it reports not.
  void set_busy(const std::string& label, bool busy);
  bool empty() const;

 private:
  mutable std::mutex mutex_;
  std::set<std::string> labels_;
};

// The process-wide set, created empty at its first use.
BusyWindows& busy_windows();

}  // namespace quillo::updater
