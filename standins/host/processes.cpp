// The host's process utilities, on real processes: finding a running
// program by its executable path and starting a program in a directory.
#include <string>

#include "host/host.h"

#ifdef _WIN32
#include <windows.h>
// windows.h first: the Toolhelp declarations need its types.
#include <tlhelp32.h>
#else
#include <dirent.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <thread>

extern char** environ;
#endif

namespace {

#ifdef _WIN32

// Owns a kernel handle; closes it on destruction.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (valid()) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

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

int FindProcess(const std::string& path) {
  const std::string wanted = ComparableForm(path);
  Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.valid()) return 0;
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot.get(), &entry); more;
       more = Process32Next(snapshot.get(), &entry)) {
    Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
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
  Handle process(info.hProcess);
  Handle thread(info.hThread);
  // Give a windowed application a moment to come up, as a launcher does;
  // a program without a message loop returns at once.
  WaitForInputIdle(process.get(), 5000);
  return 1;
}

#else

// The resolved form of `path` (itself where it cannot be resolved).
std::string ComparableForm(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

int FindProcess(const std::string& path) {
  const std::string wanted = ComparableForm(path);
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return 0;
  int found = 0;
  while (const dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    const std::string link = std::string("/proc/") + entry->d_name + "/exe";
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0) continue;
    if (std::string(target, static_cast<std::size_t>(length)) == wanted) {
      found = static_cast<int>(pid);
      break;
    }
  }
  ::closedir(proc);
  return found;
}

int Launch(const std::string& path, const std::string& directory) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return 0;
  if (!directory.empty() &&
      posix_spawn_file_actions_addchdir_np(&actions, directory.c_str()) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return 0;
  }
  std::string program = path;
  char* argv[] = {program.data(), nullptr};
  pid_t pid = 0;
  const int status = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (status != 0) return 0;
  // The application runs on its own; a waiter collects it when it ends so
  // that it leaves no zombie behind.
  std::thread([pid] {
    int ignored = 0;
    ::waitpid(pid, &ignored, 0);
  }).detach();
  return 1;
}

#endif

}  // namespace

int CzoAppUtils::FindProcessId(const char* executablePath) {
  if (executablePath == nullptr || executablePath[0] == '\0') return 0;
  return FindProcess(executablePath);
}

int CzoAppUtils::LaunchProcessWait(const char* executablePath, const char* directory) {
  if (executablePath == nullptr || executablePath[0] == '\0') return 0;
  return Launch(executablePath, directory == nullptr ? "" : directory);
}
