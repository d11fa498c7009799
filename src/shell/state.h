// The registry of application-wide state objects, found by their type. Each
// type is registered once and lives until the process ends.
#pragma once

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace shell {

class StateRegistry {
 public:
  StateRegistry() = default;
  // Takes over the objects registered so far, so that a builder can be moved
  // into the shell that it builds.
  StateRegistry(StateRegistry&& other) {
    std::lock_guard lock(other.mutex_);
    objects_ = std::move(other.objects_);
  }

  // Registers the object under its type. Answers false, and keeps the object
  // registered earlier, when the type is already there.
  template <class T>
  bool manage(std::shared_ptr<T> object) {
    std::lock_guard lock(mutex_);
    return objects_.try_emplace(std::type_index(typeid(T)), std::move(object)).second;
  }

  // The registered object of this type, or null.
  template <class T>
  T* try_get() const {
    std::lock_guard lock(mutex_);
    auto found = objects_.find(std::type_index(typeid(T)));
    return found == objects_.end() ? nullptr : static_cast<T*>(found->second.get());
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> objects_;
};

}  // namespace shell
