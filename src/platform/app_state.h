#pragma once
// Values that the application registers once, by type, and shares for the rest of its life
// (the panel manager, the "update" menu item, the built-in configuration, …).
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace quillo::platform {

class AppState {
 public:
  // Registers `value` unless a value of the same type is already there; gives the registered one.
  template <class T>
  T& manage(std::shared_ptr<T> value) {
    std::lock_guard lock(mutex_);
    auto [it, inserted] = values_.try_emplace(std::type_index(typeid(T)), std::move(value));
    return *static_cast<T*>(it->second.get());
  }

  // The registered value of type T, or null.
  template <class T>
  T* get() {
    std::lock_guard lock(mutex_);
    auto it = values_.find(std::type_index(typeid(T)));
    return it == values_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  // The registered value of type T, shared, or null.
  template <class T>
  std::shared_ptr<T> shared() {
    std::lock_guard lock(mutex_);
    auto it = values_.find(std::type_index(typeid(T)));
    return it == values_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }

  // The registered value of type T, registering a default-made one first when there is none.
  template <class T>
  T& get_or_manage() {
    return *shared_or_manage<T>();
  }

  // The same, shared: for threads that must keep the value alive however long they run.
  template <class T>
  std::shared_ptr<T> shared_or_manage() {
    std::lock_guard lock(mutex_);
    auto [it, inserted] = values_.try_emplace(std::type_index(typeid(T)), nullptr);
    if (inserted) it->second = std::make_shared<T>();
    return std::static_pointer_cast<T>(it->second);
  }

 private:
  std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace quillo::platform
