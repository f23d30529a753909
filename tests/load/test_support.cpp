#include "tests/load/test_support.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#undef GetEnvironmentVariable
#undef SetEnvironmentVariable
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/memory_registry.h"
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "host/host.h"
#include "tests/support/files.h"

namespace zeb::testing {

namespace fs = std::filesystem;

namespace {

// Written by ChildFolder and read by ChildMode. Child processes inherit it, so a copy started by
// another child enters child mode as well.
constexpr char kChildFolderVariable[] = "ZEBLOAD_CHILD_DIR";

int ProcessNumber() {
#ifdef _WIN32
  return static_cast<int>(::GetCurrentProcessId());
#else
  return static_cast<int>(::getpid());
#endif
}

// The child's arguments after its program name.
std::vector<std::string> OwnArguments() {
  std::vector<std::string> arguments;
#ifdef _WIN32
  // main has not been entered yet, so the arguments come from the C runtime's globals. Index 0 is
  // the program name.
  for (int i = 1; i < __argc; ++i) arguments.emplace_back(__argv[i]);
#else
  // Each argument ends with a zero byte here, so "prog\0a\0\0b\0" is read as prog, a, an empty
  // argument and b; the first is dropped and the empty one is kept.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string argument;
  bool first = true;
  while (std::getline(in, argument, '\0')) {
    if (!first) arguments.push_back(argument);
    first = false;
  }
#endif
  return arguments;
}

// "/x/bin/java" with folder "/t" gives "/t/java.plan". Programs with the same file name in
// different folders share one plan and one report.
std::string PlanPath(const std::string& folder, const std::string& programPath) {
  return (fs::path(folder) / (fs::path(programPath).filename().string() + ".plan")).string();
}

std::string ReportPath(const std::string& folder, const std::string& programPath) {
  return (fs::path(folder) / (fs::path(programPath).filename().string() + ".report")).string();
}

void WriteText(const std::string& path, const std::string& text) {
  // Binary mode keeps "\n" as it is on Windows. When the file cannot be opened nothing is written
  // and the caller is not told.
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
}

// The value of "key=value" lines.
std::optional<std::string> PlanValue(const std::string& plan, const std::string& key) {
  std::istringstream lines(plan);
  std::string line;
  while (std::getline(lines, line)) {
    // The "=" is part of the prefix, so a key does not match a longer key that starts with it. The
    // value is all that follows, further "=" included: "exit=3" gives "3". The first matching line
    // wins.
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return std::nullopt;
}

// Child mode: when the program starts with ZEBLOAD_CHILD_DIR set it is a
// child. It follows the plan of its file name in that folder, or does
// nothing without one, and ends before any test runs.
struct ChildMode {
  ChildMode() {
    const char* folder = std::getenv(kChildFolderVariable);
    if (folder == nullptr || *folder == '\0') return;
    const std::string self = TestProgramPath();
    const std::string planPath = PlanPath(folder, self);
    // A child without a plan (its test has ended) does nothing at all.
    if (!Exists(planPath)) std::_Exit(3);
    const std::string plan = ReadBytes(planPath);

    std::string text;
    if (auto probe = PlanValue(plan, "probe")) {
      text += std::string("probe=") + (Exists(*probe) ? "present" : "absent") + "\n";
    }
    if (auto variable = PlanValue(plan, "variable")) {
      // In any spelling: a Windows program reads each as the variable.
      const bool set = !platform::EnvironmentVariablesNamed(*variable).empty();
      text += std::string("variable=") + (set ? "set" : "unset") + "\n";
    }
    std::error_code ignored;
    text += "cwd=" + fs::current_path(ignored).string() + "\n";
#ifdef _WIN32
    text += std::string("command=") + ::GetCommandLineA() + "\n";
#endif
    for (const std::string& argument : OwnArguments()) text += "arg=" + argument + "\n";
    if (auto pause = PlanValue(plan, "pause")) {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(pause->c_str())));
    }
    if (auto create = PlanValue(plan, "create")) WriteText(*create, "created by the child\n");
    if (auto spawn = PlanValue(plan, "spawn")) {
      platform::Process process;
      (void)process.Start(*spawn, "\"" + *spawn + "\"");
    }
    // Written whole under another name first, so a reader never sees half.
    const std::string report = ReportPath(folder, self);
    WriteText(report + ".part", text);
    fs::rename(fs::path(report + ".part"), fs::path(report), ignored);
    const std::optional<std::string> exitCode = PlanValue(plan, "exit");
    std::_Exit(exitCode ? std::atoi(exitCode->c_str()) : 0);
  }
};
// Exists for its constructor, which runs during static initialization and so comes before the test
// runner.
const ChildMode childMode;

void EndProcess(int pid) {
#ifdef _WIN32
  // Termination and waiting each need their own access right on the handle.
  HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return;
  ::TerminateProcess(process, 1);
  ::WaitForSingleObject(process, 5000);
  ::CloseHandle(process);
#else
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);  // reaps it when it is this program's child
  // waitpid returns at once for a process that is not this program's child, such as one started by
  // a child. The pause gives the kill time to take effect before the caller looks again.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
#endif
}

#ifdef _WIN32
HKEY RootKey(platform::RegistryRoot root) {
  switch (root) {
    case platform::RegistryRoot::kClassesRoot:
      return HKEY_CLASSES_ROOT;
    case platform::RegistryRoot::kCurrentUser:
      return HKEY_CURRENT_USER;
    case platform::RegistryRoot::kLocalMachine:
      break;
  }
  return HKEY_LOCAL_MACHINE;
}

// Opens the key if it exists and otherwise creates it with its missing parent levels. The caller
// has to close the returned key.
HKEY CreateWritableKey(platform::RegistryRoot root, const std::string& path) {
  HKEY key = nullptr;
  if (::RegCreateKeyExA(RootKey(root), path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
    throw std::runtime_error("cannot create registry key " + path);
  }
  return key;
}
#endif

}  // namespace

// The old value is saved in the initializer list, before the body overwrites it. If the variable
// was unset, nullopt is saved and the destructor removes the variable again.
ScopedEnvironment::ScopedEnvironment(const char* name, const std::optional<std::string>& value)
    : name_(name), saved_(platform::GetEnvironmentVariable(name)) {
  platform::SetEnvironmentVariable(name, value);
}

ScopedEnvironment::~ScopedEnvironment() { platform::SetEnvironmentVariable(name_.c_str(), saved_); }

namespace {

void RemoveEverySpelling(const std::string& name) {
  for (const auto& entry : platform::EnvironmentVariablesNamed(name)) {
    platform::SetEnvironmentVariable(entry.first.c_str(), std::nullopt);
  }
}

}  // namespace

ScopedSpellings::ScopedSpellings(std::vector<std::pair<std::string, std::string>> variables)
    : variables_(std::move(variables)) {
  for (const auto& entry : variables_) RemoveEverySpelling(entry.first);
#ifdef _WIN32
  // The block as it is, the new entries after it, and the closing NUL.
  std::wstring block;
  LPWCH current = ::GetEnvironmentStringsW();
  for (const wchar_t* entry = current; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
    block.append(entry).push_back(L'\0');
  }
  ::FreeEnvironmentStringsW(current);
  for (const auto& [name, value] : variables_) {
    const std::string text = name + "=" + value;
    block.append(text.begin(), text.end()).push_back(L'\0');
  }
  block.push_back(L'\0');
  if (!::SetEnvironmentStringsW(block.data())) {
    throw std::runtime_error("SetEnvironmentStringsW failed");
  }
#else
  for (const auto& [name, value] : variables_) ::setenv(name.c_str(), value.c_str(), 1);
#endif
}

ScopedSpellings::~ScopedSpellings() {
  for (const auto& entry : variables_) RemoveEverySpelling(entry.first);
}

TestRegistry::TestRegistry(platform::RegistryRoot root, std::string base)
    : root_(root), base_(std::move(base)) {
  // Clears what an earlier run may have left when it ended before its destructor.
  RemoveBase();
}

TestRegistry::~TestRegistry() { RemoveBase(); }

std::string TestRegistry::Path(const std::string& relative) const {
  if (relative.empty()) return base_;
  if (base_.empty()) return relative;
  return base_ + "\\" + relative;
}

void TestRegistry::RemoveBase() const {
#ifdef _WIN32
  // An empty path would aim the deletion at the root key itself. The constructor already throws
  // here, so the destructor does not run for such an object.
  if (base_.empty()) throw std::runtime_error("test keys need a base key of their own");
  ::RegDeleteTreeA(RootKey(root_), base_.c_str());
  ::RegDeleteKeyA(RootKey(root_), base_.c_str());
#else
  // Clears the whole in-memory registry, not just the base, so creating or destroying a second
  // TestRegistry also wipes the keys of the first.
  platform::memory_registry::Clear();
#endif
}

void TestRegistry::CreateKey(const std::string& relative) const {
#ifdef _WIN32
  ::RegCloseKey(CreateWritableKey(root_, Path(relative)));
#else
  platform::memory_registry::CreateKey(root_, Path(relative));
#endif
}

void TestRegistry::SetValue(const std::string& relative, const std::string& name,
                            std::uint32_t type, const std::string& data) const {
#ifdef _WIN32
  HKEY key = CreateWritableKey(root_, Path(relative));
  // The status is kept so that the key is closed before a failure throws.
  const LONG status =
      ::RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                       static_cast<DWORD>(data.size()));
  ::RegCloseKey(key);
  if (status != ERROR_SUCCESS) throw std::runtime_error("cannot set registry value " + name);
#else
  platform::memory_registry::SetValue(root_, Path(relative), name, type, data);
#endif
}

void TestRegistry::SetString(const std::string& relative, const std::string& name,
                             const std::string& text, std::uint32_t type) const {
  // The size of a std::string leaves out its terminator, so one is appended: "abc" is stored as 4
  // bytes.
  SetValue(relative, name, type, text + std::string(1, '\0'));
}

bool ClassIsRegistered(const std::string& className) {
#ifdef _WIN32
  HKEY key = nullptr;
  // Any failure to open the key, denied access included, counts as not registered.
  if (::RegOpenKeyExA(HKEY_CLASSES_ROOT, className.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return false;
  }
  ::RegCloseKey(key);
  return true;
#else
  (void)className;
  return false;
#endif
}

// The process id keeps test programs running at the same time apart; within one process the name
// stays the same.
std::string UniqueKeyName() { return "ZebLoadTest-" + std::to_string(ProcessNumber()); }

// variable_ is built from the member folder_, since the parameter has been moved from. This relies
// on folder_ being declared before variable_.
ChildFolder::ChildFolder(std::string folder)
    : folder_(std::move(folder)), variable_(kChildFolderVariable, folder_) {
  fs::create_directories(fs::path(folder_));
}

void ChildFolder::Install(const std::string& programPath, const ChildPlan& plan) const {
  fs::create_directories(fs::path(programPath).parent_path());
  // copy_file without options fails on an existing target, so an earlier copy goes first. Removing
  // a missing file is no error.
  fs::remove(fs::path(programPath));
  // A copy, not a link: the host finds a running program by its resolved path.
  const fs::path own(TestProgramPath());
  fs::copy_file(own, fs::path(programPath));
  // The shared libraries beside the program go along (the host services).
  const fs::path target = fs::path(programPath).parent_path();
  for (const auto& entry : fs::directory_iterator(own.parent_path())) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".dll" && extension != ".so") continue;
    std::error_code ignored;
    // A library already in the target folder is kept, and one that cannot be copied does not stop
    // the installation.
    fs::copy_file(entry.path(), target / entry.path().filename(), fs::copy_options::skip_existing,
                  ignored);
  }
  // Optional entries are written only when set, so the child finds no value for the others. A
  // default plan is "pause=0" and "exit=0".
  std::string text = "pause=" + std::to_string(plan.pauseMilliseconds) + "\n";
  if (plan.probe) text += "probe=" + *plan.probe + "\n";
  if (plan.createFile) text += "create=" + *plan.createFile + "\n";
  if (plan.spawn) text += "spawn=" + *plan.spawn + "\n";
  if (plan.variable) text += "variable=" + *plan.variable + "\n";
  text += "exit=" + std::to_string(plan.exitCode) + "\n";
  WriteText(PlanPath(folder_, programPath), text);
  // Without this, AwaitReport could return the report of an earlier run of the same program name.
  fs::remove(fs::path(ReportPath(folder_, programPath)));
}

std::optional<ChildReport> ChildFolder::Report(const std::string& programPath) const {
  const std::string file = ReportPath(folder_, programPath);
  if (!Exists(file)) return std::nullopt;
  ChildReport report;
  std::istringstream lines(ReadBytes(file));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("arg=", 0) == 0) {
      report.arguments.push_back(line.substr(4));
    } else if (line.rfind("command=", 0) == 0) {
      report.commandLine = line.substr(8);
    } else if (line.rfind("cwd=", 0) == 0) {
      report.currentDirectory = line.substr(4);
    } else if (line.rfind("probe=", 0) == 0) {
      // Stays nullopt when the report has no probe line, which tells "not asked" from "absent".
      report.probeExisted = line.substr(6) == "present";
    } else if (line.rfind("variable=", 0) == 0) {
      report.variableSet = line.substr(9) == "set";
    }
  }
  return report;
}

std::optional<ChildReport> ChildFolder::AwaitReport(const std::string& programPath) const {
  // Looks before each sleep, so a report that is already there is returned without delay.
  for (int i = 0; i < 400; ++i) {
    if (auto report = Report(programPath)) return report;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

RunningProgram::RunningProgram(const ChildFolder& folder, const std::string& programPath)
    : path_(programPath) {
  ChildPlan plan;
  // The child pauses before it writes its report, so none appears if it is ended during the pause.
  // Left alone, it exits by itself afterwards.
  plan.pauseMilliseconds = 60000;
  folder.Install(programPath, plan);
  platform::Process process;
  if (!process.Start(programPath, "\"" + programPath + "\"")) {
    throw std::runtime_error("cannot start " + programPath);
  }
  // The new process may not be visible to the host at once; waiting here lets a test rely on
  // running() right after construction.
  AwaitProcess(programPath);
}

RunningProgram::~RunningProgram() { EndProcesses(path_); }

bool RunningProgram::running() const { return CzoAppUtils::FindProcessId(path_.c_str()) != 0; }

int AwaitProcess(const std::string& programPath) {
  for (int i = 0; i < 400; ++i) {
    if (const int pid = CzoAppUtils::FindProcessId(programPath.c_str())) return pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}

void EndProcesses(const std::string& programPath) {
  // The lookup gives one process id at a time, so each round ends one process and looks again. The
  // limit keeps a process that cannot be ended from holding the loop forever.
  for (int i = 0; i < 20; ++i) {
    const int pid = CzoAppUtils::FindProcessId(programPath.c_str());
    if (pid == 0) return;
    EndProcess(pid);
  }
}

RemovalBlocker::RemovalBlocker(const std::string& path) {
#ifdef _WIN32
  const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    handle_ = file;
    active_ = true;
  }
#else
  // The superuser is not bound by the write bits, so the folder is left alone and active_ stays
  // false.
  if (::geteuid() == 0) return;
  // Removing a file needs write permission on its folder, not on the file.
  folder_ = fs::path(path).parent_path().string();
  std::error_code error;
  fs::permissions(fs::path(folder_),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove, error);
  active_ = !error;
#endif
}

RemovalBlocker::~RemovalBlocker() {
#ifdef _WIN32
  // A failed open leaves handle_ null, since INVALID_HANDLE_VALUE is not stored.
  if (handle_ != nullptr) ::CloseHandle(static_cast<HANDLE>(handle_));
#else
  if (active_) {
    std::error_code ignored;
    fs::permissions(fs::path(folder_), fs::perms::owner_write, fs::perm_options::add, ignored);
  }
#endif
}

SharedReader::SharedReader(const std::string& path) {
#ifdef _WIN32
  const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) handle_ = file;
#else
  // handle_ holds a FILE pointer here and a HANDLE on Windows, so the destructor has to close it
  // with the matching call.
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) handle_ = file;
#endif
}

SharedReader::~SharedReader() {
  if (handle_ == nullptr) return;
#ifdef _WIN32
  ::CloseHandle(static_cast<HANDLE>(handle_));
#else
  std::fclose(static_cast<std::FILE*>(handle_));
#endif
}

}  // namespace zeb::testing
