// Helpers of the loader's tests: environment variables that are restored
// afterwards, registry keys the tests write (the in-memory registry natively,
// the real one on Windows), and the test program itself started as a child
// process. Temporary folders and file reading come from tests/support/files.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace zeb::testing {

// Sets (or, with nullopt, removes) an environment variable; restores it.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::optional<std::string>& value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

// Sets environment variables whose names may differ only in case, each as a
// variable of its own, in this order (on Windows, where the usual calls take
// two such names for one variable, as a new environment block); removes
// every spelling of their names afterwards.
class ScopedSpellings {
 public:
  explicit ScopedSpellings(std::vector<std::pair<std::string, std::string>> variables);
  ~ScopedSpellings();
  ScopedSpellings(const ScopedSpellings&) = delete;
  ScopedSpellings& operator=(const ScopedSpellings&) = delete;

 private:
  std::vector<std::pair<std::string, std::string>> variables_;
};

// Registry keys written by a test below one root. Natively the in-memory
// registry is cleared before and after; on Windows the keys below `base`
// are removed before and after. Paths use "\" between levels.
class TestRegistry {
 public:
  TestRegistry(platform::RegistryRoot root, std::string base);
  ~TestRegistry();
  TestRegistry(const TestRegistry&) = delete;
  TestRegistry& operator=(const TestRegistry&) = delete;

  platform::RegistryRoot root() const { return root_; }
  // `relative` below the base ("" is the base itself).
  std::string Path(const std::string& relative) const;
  void CreateKey(const std::string& relative) const;
  // Stores `data` as given (a text with or without its terminator).
  void SetValue(const std::string& relative, const std::string& name, std::uint32_t type,
                const std::string& data) const;
  // A REG_SZ or REG_EXPAND_SZ value stored with its terminator.
  void SetString(const std::string& relative, const std::string& name, const std::string& text,
                 std::uint32_t type = platform::kRegSz) const;

 private:
  void RemoveBase() const;
  platform::RegistryRoot root_;
  std::string base_;
};

// Whether HKEY_CLASSES_ROOT holds `className` (natively: never, the
// in-memory registry starts empty).
bool ClassIsRegistered(const std::string& className);

// A unique name for this test program's registry keys.
std::string UniqueKeyName();

// The test program as a stand-in for another program (the Java runtime, the
// scheduling application): copied to that program's path, it runs in child
// mode when ZEBLOAD_CHILD_DIR names a folder. It then follows the plan that
// the folder holds for its file name, writes a report there and ends before
// any test runs.
struct ChildPlan {
  int pauseMilliseconds = 0;              // before creating, spawning, reporting
  std::optional<std::string> probe;       // a path whose existence at start is reported
  std::optional<std::string> createFile;  // created after the pause
  std::optional<std::string> spawn;       // a program started (not waited for)
  std::optional<std::string> variable;    // an environment variable whose presence is reported
  int exitCode = 0;                       // the status it ends with
};

// What a child reported: its arguments after the program name, its command
// line (Windows only), its current directory and whether the probe path
// existed when it started.
struct ChildReport {
  std::vector<std::string> arguments;
  std::string commandLine;
  std::string currentDirectory;
  std::optional<bool> probeExisted;
  std::optional<bool> variableSet;
};

// The folder of the children's plans and reports; sets ZEBLOAD_CHILD_DIR
// while it lives.
class ChildFolder {
 public:
  explicit ChildFolder(std::string folder);
  const std::string& path() const { return folder_; }
  // Copies this test program to `programPath` with `plan`.
  void Install(const std::string& programPath, const ChildPlan& plan = {}) const;
  // The report of the program installed at `programPath`; nullopt when it
  // has not reported.
  std::optional<ChildReport> Report(const std::string& programPath) const;
  // Waits (up to 20 s) for that report.
  std::optional<ChildReport> AwaitReport(const std::string& programPath) const;

 private:
  std::string folder_;
  ScopedEnvironment variable_;
};

// A program installed as a child and kept running (its plan pauses for a
// minute); ended when this object goes.
class RunningProgram {
 public:
  RunningProgram(const ChildFolder& folder, const std::string& programPath);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  // Whether the host sees the program running.
  bool running() const;

 private:
  std::string path_;
};

// Waits (up to 20 s) until the host sees a process of `programPath`; its id.
int AwaitProcess(const std::string& programPath);
// Ends every process of `programPath` that the host sees.
void EndProcesses(const std::string& programPath);

// Keeps an existing file from being removed while it lives: on Windows by
// holding it open without delete sharing, natively by making its folder
// read-only. `active()` is false where that does not stop this process
// (natively when it runs with the superuser's rights).
class RemovalBlocker {
 public:
  explicit RemovalBlocker(const std::string& path);
  ~RemovalBlocker();
  RemovalBlocker(const RemovalBlocker&) = delete;
  RemovalBlocker& operator=(const RemovalBlocker&) = delete;
  bool active() const { return active_; }

 private:
  std::string folder_;
  void* handle_ = nullptr;
  bool active_ = false;
};

// Holds an existing file open for reading, sharing reading, writing and
// deletion, as a viewer of a log may: on Windows (and under Wine) the file
// then stays in place after a successful removal until it is closed.
class SharedReader {
 public:
  explicit SharedReader(const std::string& path);
  ~SharedReader();
  SharedReader(const SharedReader&) = delete;
  SharedReader& operator=(const SharedReader&) = delete;
  bool open() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;
};

}  // namespace zeb::testing
