#include "tests/host/host_test_support.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "standins/host/standin_host.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>

#include <climits>
#endif

namespace zebtest {

namespace fs = std::filesystem;

namespace {

// The process id separates programs running at once, the counter calls within one process. Process
// 412 at tick 5123456789 gets "zh412_23456789_2" on its third call.
std::string UniqueName() {
  static std::atomic<int> counter{0};
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
#ifdef _WIN32
  const unsigned long process = GetCurrentProcessId();
#else
  const unsigned long process = static_cast<unsigned long>(::getpid());
#endif
  return "zh" + std::to_string(process) + "_" + std::to_string(now % 100000000) + "_" +
         std::to_string(counter++);
}

}  // namespace

TempDir::TempDir() {
  fs::path dir = fs::temp_directory_path() / UniqueName();
  fs::create_directories(dir);
  dir.make_preferred();
  path_ = dir.string();
  while (path_.size() > 1 && (path_.back() == '/' || path_.back() == '\\')) path_.pop_back();
}

TempDir::~TempDir() {
  // With an error code remove_all does not throw on a file it cannot delete; an exception leaving
  // a destructor would end the program.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string TempDir::Path(const std::string& relative) const {
  // An absolute `relative` replaces path_ instead of extending it.
  fs::path full = fs::path(path_) / relative;
  full.make_preferred();
  return full.string();
}

std::string TempDir::MakeDirectory(const std::string& relative) const {
  const std::string full = Path(relative);
  fs::create_directories(full);
  return full;
}

std::string TempDir::WriteFile(const std::string& relative, const std::string& content) const {
  const std::string full = Path(relative);
  fs::create_directories(fs::path(full).parent_path());
  // Binary mode keeps "\r\n" as given, where Windows text mode would write "\r\r\n".
  std::ofstream out(full, std::ios::binary);
  out << content;
  return full;
}

std::string ProgramDirectory() {
#ifdef _WIN32
  char path[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  const std::string program(path, length);
  return program.substr(0, program.find_last_of("\\/"));
#else
  char path[PATH_MAX];
  // readlink adds no terminator, so the returned length bounds the string; on failure the result
  // is empty.
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  const std::string program(path, length > 0 ? static_cast<std::size_t>(length) : 0);
  return program.substr(0, program.find_last_of('/'));
#endif
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<std::string> HostEvents() {
  std::vector<std::string> events;
  for (int i = 0; i < zebhost_EventCount(); ++i) events.emplace_back(zebhost_EventAt(i));
  return events;
}

std::string LoadProject(const std::string& text, const std::string& baseDirectory) {
  char error[512] = {};
  if (zebhost_LoadProjectText(text.c_str(), baseDirectory.c_str(), error, sizeof error) != 0) {
    return "";
  }
  // An empty result means success, so a failure without text needs a substitute.
  return error[0] != '\0' ? std::string(error) : std::string("failed without a reason");
}

}  // namespace zebtest
