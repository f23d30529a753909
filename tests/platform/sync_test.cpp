// The mutex and condition variable of the conversion's helper threads: they
// exclude each other and hand values over without losing a wake-up (on
// Windows they are the system's own lock and condition variable, not the
// standard library's).
#include "platform/sync.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace zeb::platform {
namespace {

TEST(SyncTest, TryLockFailsWhileAnotherThreadHoldsTheMutex) {
  Mutex mutex;
  ASSERT_TRUE(mutex.try_lock());
  bool tookIt = true;
  std::thread other([&] { tookIt = mutex.try_lock(); });
  other.join();
  EXPECT_FALSE(tookIt);
  mutex.unlock();
  std::thread again([&] {
    tookIt = mutex.try_lock();
    if (tookIt) mutex.unlock();
  });
  again.join();
  EXPECT_TRUE(tookIt);
}

// A bounded queue of one slot between two threads, each waiting for the
// other at every value: any lost wake-up hangs the test, any race on the
// slot loses or repeats a value; the sum and the order tell.
TEST(SyncTest, ValuesHandedOverOneAtATimeArriveInOrder) {
  constexpr std::uint64_t kValues = 20000;
  Mutex mutex;
  ConditionVariable changed;
  bool full = false;
  std::uint64_t slot = 0;
  std::vector<std::uint64_t> received;
  received.reserve(kValues);
  std::thread consumer([&] {
    for (std::uint64_t i = 0; i < kValues; ++i) {
      std::unique_lock<Mutex> lock(mutex);
      changed.wait(lock, [&] { return full; });
      received.push_back(slot);
      full = false;
      changed.notify_one();
    }
  });
  for (std::uint64_t i = 1; i <= kValues; ++i) {
    std::unique_lock<Mutex> lock(mutex);
    changed.wait(lock, [&] { return !full; });
    slot = i;
    full = true;
    changed.notify_all();
  }
  consumer.join();
  ASSERT_EQ(received.size(), kValues);
  for (std::uint64_t i = 0; i < kValues; ++i) ASSERT_EQ(received[i], i + 1);
}

// Four threads adding under the lock: no increment is lost.
TEST(SyncTest, LockGuardExcludesOtherThreads) {
  Mutex mutex;
  std::uint64_t count = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 50000; ++i) {
        std::lock_guard<Mutex> lock(mutex);
        ++count;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(count, 4u * 50000u);
}

}  // namespace
}  // namespace zeb::platform
