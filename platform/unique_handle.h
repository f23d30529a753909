// One owner type for every kind of system handle: a handle value, the
// function that closes it and the value that stands for "no handle". Each
// kind is one alias (see platform.h and platform/win32/handles.h).
#pragma once

#include <utility>

namespace zeb::platform {

// Owns one handle: closes it with `Close` when destroyed, reset or assigned
// over. `kNone` is the value that holds nothing and is never closed.
// Move-only: a moved-from owner holds nothing.
template <typename Handle, auto Close, Handle kNone = Handle{}>
class UniqueHandle {
 public:
  UniqueHandle() noexcept = default;
  // Takes ownership of `handle` (kNone: nothing).
  explicit UniqueHandle(Handle handle) noexcept : handle_(handle) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  // The handle held (kNone when none), still owned.
  Handle get() const noexcept { return handle_; }
  // Whether a handle is held.
  bool valid() const noexcept { return handle_ != kNone; }
  explicit operator bool() const noexcept { return valid(); }
  // Gives the handle up without closing it; the owner then holds nothing.
  [[nodiscard]] Handle release() noexcept { return std::exchange(handle_, kNone); }
  // Closes the handle held, if any, and takes `handle` instead.
  void reset(Handle handle = kNone) noexcept {
    const Handle old = std::exchange(handle_, handle);
    if (old != kNone) Close(old);
  }

 private:
  Handle handle_ = kNone;
};

}  // namespace zeb::platform
