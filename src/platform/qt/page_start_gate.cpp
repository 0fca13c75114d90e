/*
 * Tasks go straight to the queue while no document is pending; otherwise they are held, in order,
 * until the last pending path is erased.
 */
#include "page_start_gate.h"

namespace quillo::platform::qt {

void PageStartGate::document_answered(const std::string& path) {
  // A path not expected, or answered before, erases nothing and releases nothing.
  if (pending_.erase(path) == 0 || !pending_.empty()) return;
  std::vector<std::function<void()>> held = std::move(held_);
  held_.clear();
  for (auto& task : held) queue_(std::move(task));
}

void PageStartGate::run_after(std::function<void()> task) {
  if (pending_.empty()) {
    queue_(std::move(task));
  } else {
    held_.push_back(std::move(task));
  }
}

}  // namespace quillo::platform::qt
