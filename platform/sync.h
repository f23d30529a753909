// A mutex and a condition variable for the threads that hand work to each
// other during a conversion. Native builds use the standard library's. On
// Windows the standard library of MinGW builds them of event and semaphore
// objects, so every contended lock, wait and wake-up is a call into the
// kernel (under Wine, a round trip to its server); these are the system's
// slim reader/writer lock and condition variable instead, which wait in
// user space until there is something to wait for (under Wine, on a futex).
// Both meet the standard's requirements for std::unique_lock and
// std::lock_guard.
#pragma once

#include <condition_variable>
#include <mutex>

namespace zeb::platform {

#ifdef _WIN32

class Mutex {
 public:
  Mutex() noexcept = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock() noexcept;
  [[nodiscard]] bool try_lock() noexcept;
  void unlock() noexcept;

 private:
  friend class ConditionVariable;
  void* lock_ = nullptr;  // an SRWLOCK, whose initial state is all zero
};

class ConditionVariable {
 public:
  ConditionVariable() noexcept = default;
  ConditionVariable(const ConditionVariable&) = delete;
  ConditionVariable& operator=(const ConditionVariable&) = delete;

  // Releases the lock, waits for a wake-up (or a spurious one) and takes it
  // again.
  void wait(std::unique_lock<Mutex>& lock) noexcept;
  template <typename Predicate>
  void wait(std::unique_lock<Mutex>& lock, Predicate ready) {
    while (!ready()) wait(lock);
  }
  void notify_one() noexcept;
  void notify_all() noexcept;

 private:
  void* condition_ = nullptr;  // a CONDITION_VARIABLE, initially all zero
};

#else

using Mutex = std::mutex;
using ConditionVariable = std::condition_variable;

#endif

}  // namespace zeb::platform
