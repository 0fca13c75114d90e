#pragma once
// Values the application keeps for its whole life, at most one per type, reachable from the
// application handle on any thread.
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>

namespace quillo::platform {

class AppState {
 public:
  // Keeps `value` unless a value of that type is already there; true when it was stored.
  template <class T>
  bool manage(std::shared_ptr<T> value) {
    std::lock_guard lock(mutex_);
    return values_.emplace(std::type_index(typeid(T)), std::move(value)).second;
  }

  template <class T>
  std::shared_ptr<T> get() const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(std::type_index(typeid(T)));
    return it == values_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace quillo::platform
