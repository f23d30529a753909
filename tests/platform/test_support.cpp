/*
 * Gives each test a directory of its own, deletes it afterwards and finds the path of the running
 * program. The constructor settles path_, and the other members only read it. WriteFile and
 * MakeDirectory build their targets through Path, so plain names land in the directory that the
 * destructor removes.
 */
#include "test_support.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "platform/platform.h"

namespace zeb::platform::testing {
namespace fs = std::filesystem;

TemporaryDirectory::TemporaryDirectory() {
  static std::atomic<int> counter{0};
#ifdef _WIN32
  const unsigned long process = ::GetCurrentProcessId();
#else
  const unsigned long process = static_cast<unsigned long>(::getpid());
#endif
  // Together with the process id and the counter this keeps names apart between parallel runs and
  // within one run.
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  const fs::path dir =
      fs::temp_directory_path() / ("zeb-platform-" + std::to_string(process) + "-" +
                                   std::to_string(stamp) + "-" + std::to_string(counter++));
  fs::create_directories(dir);
  path_ = dir.string();
  while (path_.size() > 1 && (path_.back() == '/' || path_.back() == '\\')) path_.pop_back();
}

TemporaryDirectory::~TemporaryDirectory() {
  // With an error code remove_all reports failures here, so the destructor does not throw for
  // them.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string TemporaryDirectory::Path(const std::string& name) const {
  return JoinPath(path_, name);
}

void TemporaryDirectory::WriteFile(const std::string& name, const std::string& contents) const {
  // Binary mode keeps line ends as given; text mode on Windows would turn "\r\n" into "\r\r\n".
  std::ofstream out(Path(name), std::ios::binary);
  out << contents;
  if (!out) throw std::runtime_error("cannot write " + Path(name));
}

void TemporaryDirectory::MakeDirectory(const std::string& name) const {
  fs::create_directory(Path(name));
}

std::string TestProgramPath() {
#ifdef _WIN32
  char buffer[MAX_PATH * 4];
  const DWORD length = ::GetModuleFileNameA(nullptr, buffer, sizeof(buffer));
  return std::string(buffer, length);
#else
  return fs::canonical("/proc/self/exe").string();
#endif
}

}  // namespace zeb::platform::testing
