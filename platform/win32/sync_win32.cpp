// platform/sync.h on Windows: a slim reader/writer lock taken exclusively,
// and a condition variable that sleeps on it.
#include "platform/sync.h"
#include "platform/win32/handles.h"

namespace zeb::platform {
namespace {
// The objects live in the classes' pointer-sized members: both system types
// are one pointer, all zero when unused.
static_assert(sizeof(SRWLOCK) == sizeof(void*));
static_assert(sizeof(CONDITION_VARIABLE) == sizeof(void*));

PSRWLOCK Srw(void** slot) { return reinterpret_cast<PSRWLOCK>(slot); }
PCONDITION_VARIABLE Condition(void** slot) { return reinterpret_cast<PCONDITION_VARIABLE>(slot); }
}  // namespace

void Mutex::lock() noexcept { ::AcquireSRWLockExclusive(Srw(&lock_)); }

bool Mutex::try_lock() noexcept { return ::TryAcquireSRWLockExclusive(Srw(&lock_)) != 0; }

void Mutex::unlock() noexcept { ::ReleaseSRWLockExclusive(Srw(&lock_)); }

void ConditionVariable::wait(std::unique_lock<Mutex>& lock) noexcept {
  // With an infinite timeout the sleep returns only once woken, the lock
  // held again.
  (void)::SleepConditionVariableSRW(Condition(&condition_), Srw(&lock.mutex()->lock_), INFINITE, 0);
}

void ConditionVariable::notify_one() noexcept { ::WakeConditionVariable(Condition(&condition_)); }

void ConditionVariable::notify_all() noexcept {
  ::WakeAllConditionVariable(Condition(&condition_));
}

}  // namespace zeb::platform
