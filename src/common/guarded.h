// A value behind one mutex, with poisoning: when a holder leaves its lock
// because an exception passes through, the value counts as poisoned from then
// on, and nothing clears that. Each user states in one visible line what its
// access does with a poisoned value (use it anyway, answer a default, skip).
#pragma once

#include <atomic>
#include <exception>
#include <mutex>
#include <utility>

namespace common {

template <class T>
class Guarded {
 public:
  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  // Holds the mutex for as long as it lives. Taken whether or not the value
  // is poisoned; `poisoned()` tells.
  class Lock {
   public:
    explicit Lock(Guarded& owner)
        : owner_(owner), lock_(owner.mutex_), exceptions_(std::uncaught_exceptions()) {}
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    ~Lock() {
      if (std::uncaught_exceptions() > exceptions_) owner_.poisoned_.store(true);
    }

    bool poisoned() const { return owner_.poisoned_.load(); }
    T& operator*() { return owner_.value_; }
    T* operator->() { return &owner_.value_; }

   private:
    Guarded& owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_;
  };

  [[nodiscard]] Lock lock() { return Lock(*this); }
  bool poisoned() const { return poisoned_.load(); }

 private:
  std::mutex mutex_;
  std::atomic<bool> poisoned_{false};
  T value_{};
};

}  // namespace common
