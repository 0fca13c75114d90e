/*
 * Guards one set of window labels with a mutex, so reports and queries may come from different
 * threads; an answer from `empty` can be outdated once it returns.
 */
#include "busy_windows.h"

namespace quillo::updater {

void BusyWindows::set_busy(const std::string& label, bool busy) {
  std::lock_guard lock(mutex_);
  if (busy) {
    labels_.insert(label);
  } else {
    labels_.erase(label);
  }
}

bool BusyWindows::empty() const {
  std::lock_guard lock(mutex_);
  return labels_.empty();
}

BusyWindows& busy_windows() {
  static BusyWindows windows;
  return windows;
}

}  // namespace quillo::updater
