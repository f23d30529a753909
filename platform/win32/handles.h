// Windows builds only: the owner types of the Win32 handle kinds that the
// platform layer and the Windows-only stand-ins hold, and the system state
// behind the platform interface's keys, searches and processes.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#undef GetEnvironmentVariable
#undef SetEnvironmentVariable

#include "platform/platform.h"
#include "platform/unique_handle.h"

namespace zeb::platform {

namespace internal {
inline void CloseKernelHandle(HANDLE handle) { ::CloseHandle(handle); }
inline void CloseFindHandle(HANDLE handle) { ::FindClose(handle); }
inline void CloseRegistryHandle(HKEY key) { ::RegCloseKey(key); }
}  // namespace internal

// A kernel object (process, thread, file, snapshot); null holds nothing. A
// call that answers INVALID_HANDLE_VALUE is stored as null (TakeHandle).
using KernelHandle = UniqueHandle<HANDLE, &internal::CloseKernelHandle>;
// A FindFirstFile search.
using FindHandle = UniqueHandle<HANDLE, &internal::CloseFindHandle>;
// An open registry key.
using RegistryHandle = UniqueHandle<HKEY, &internal::CloseRegistryHandle>;

// `handle` as an owner, INVALID_HANDLE_VALUE taken as no handle.
inline HANDLE ValidOrNull(HANDLE handle) {
  return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

namespace internal {

struct RegistryKeyState {
  RegistryHandle key;
};

struct FileSearchState {
  FindHandle search;
};

struct ProcessState {
  KernelHandle process;
  KernelHandle thread;
};

}  // namespace internal

}  // namespace zeb::platform
