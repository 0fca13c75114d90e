/*
 * Reads and replaces the ready version under one mutex, so threads sharing the state never see a
 * half-written string.
 */
#include "update_state.h"

namespace quillo::updater {

std::optional<std::string> UpdateState::ready_version() const {
  std::lock_guard lock(mutex_);
  return ready_version_;
}

bool UpdateState::store_ready_version(const std::string& version) {
  std::lock_guard lock(mutex_);
  // Must be taken before the assignment, after which has_value() is true even on a first call.
  const bool first = !ready_version_.has_value();
  ready_version_ = version;
  return first;
}

UpdateState& update_state() {
  static UpdateState state;
  return state;
}

}  // namespace quillo::updater
