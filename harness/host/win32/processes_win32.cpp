// The host's process utilities on Windows: the Toolhelp process list and
// CreateProcess.
#include <string>

#include "platform/win32/handles.h"
// windows.h first: the Toolhelp declarations need its types.
#include <tlhelp32.h>

#include "harness/host/processes.h"

namespace zebhost {
namespace {

using zeb::platform::KernelHandle;
using zeb::platform::ValidOrNull;

// The long, absolute form of `path` (itself where it cannot be resolved), so
// that a short or relative spelling matches the image path of a process.
std::string ComparableForm(const std::string& path) {
  char full[MAX_PATH * 4];
  DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  std::string result = length > 0 && length < sizeof full ? std::string(full, length) : path;
  char longForm[MAX_PATH * 4];
  length = GetLongPathNameA(result.c_str(), longForm, sizeof longForm);
  if (length > 0 && length < sizeof longForm) result.assign(longForm, length);
  return result;
}

// WaitForInputIdle from user32.dll, loaded when a program is first launched
// rather than with the library: a host that only converts never pays for
// user32's start (under Wine, tens of milliseconds). Null when it cannot be
// had.
decltype(&::WaitForInputIdle) InputIdleWait() {
  static const decltype(&::WaitForInputIdle) wait = [] {
    const HMODULE user32 = LoadLibraryA("user32.dll");
    // GetProcAddress returns a generic function pointer; the cast through
    // void* names the function's real type without a warning.
    return user32 == nullptr
               ? nullptr
               : reinterpret_cast<decltype(&::WaitForInputIdle)>(
                     reinterpret_cast<void*>(GetProcAddress(user32, "WaitForInputIdle")));
  }();
  return wait;
}

}  // namespace

int FindProcess(const std::string& path) {
  const std::string wanted = ComparableForm(path);
  KernelHandle snapshot(ValidOrNull(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0)));
  if (!snapshot.valid()) return 0;
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot.get(), &entry); more;
       more = Process32Next(snapshot.get(), &entry)) {
    KernelHandle process(
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
    if (!process.valid()) continue;
    char image[MAX_PATH * 4];
    DWORD size = sizeof image;
    if (!QueryFullProcessImageNameA(process.get(), 0, image, &size)) continue;
    if (lstrcmpiA(ComparableForm(std::string(image, size)).c_str(), wanted.c_str()) == 0) {
      return static_cast<int>(entry.th32ProcessID);
    }
  }
  return 0;
}

int Launch(const std::string& path, const std::string& directory) {
  std::string commandLine = "\"" + path + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      directory.empty() ? nullptr : directory.c_str(), &startup, &info)) {
    return 0;
  }
  KernelHandle process(info.hProcess);
  KernelHandle thread(info.hThread);
  // Give a windowed application a moment to come up, as a launcher does;
  // a program without a message loop returns at once.
  if (const auto wait = InputIdleWait(); wait != nullptr) wait(process.get(), 5000);
  return 1;
}

}  // namespace zebhost
