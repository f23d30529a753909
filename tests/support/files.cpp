#include "tests/support/files.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace zeb::testing {

namespace fs = std::filesystem;

namespace {

constexpr char kSeparator = static_cast<char>(fs::path::preferred_separator);

unsigned long ProcessId() {
#ifdef _WIN32
  return static_cast<unsigned long>(::GetCurrentProcessId());
#else
  return static_cast<unsigned long>(::getpid());
#endif
}

// A short folder name (tests build long paths below it) that no other test
// program running at the same time makes.
std::string UniqueName() {
  static std::atomic<int> counter{0};
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  return "zt" + std::to_string(ProcessId()) + "_" + std::to_string(now % 100000000) + "_" +
         std::to_string(counter++);
}

}  // namespace

TempDirectory::TempDirectory() {
  const fs::path base = fs::temp_directory_path();
  fs::path folder = base / UniqueName();
  // A folder left by an earlier program of the same process id is not reused.
  while (!fs::create_directories(folder)) folder = base / UniqueName();
  folder.make_preferred();
  path_ = folder.string();
  while (path_.size() > 1 && (path_.back() == '/' || path_.back() == '\\')) path_.pop_back();
}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  fs::remove_all(fs::path(path_), ignored);
}

std::string TempDirectory::Path(const std::string& relative) const {
  std::string path = path_;
  std::string level;
  std::istringstream levels(relative);
  while (std::getline(levels, level, '/')) {
    if (!level.empty()) path += kSeparator + level;
  }
  return path;
}

std::string TempDirectory::MakeDirectory(const std::string& relative) const {
  const std::string path = Path(relative);
  fs::create_directories(fs::path(path));
  return path;
}

std::string TempDirectory::WriteFile(const std::string& relative, const std::string& bytes) const {
  const std::string path = Path(relative);
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
  return path;
}

std::string TestProgramPath() {
#ifdef _WIN32
  char buffer[MAX_PATH * 4] = {};
  const DWORD length = ::GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  return std::string(buffer, length);
#else
  return fs::read_symlink("/proc/self/exe").string();
#endif
}

std::string TestProgramDirectory() { return fs::path(TestProgramPath()).parent_path().string(); }

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool Exists(const std::string& path) {
  std::error_code error;
  return fs::exists(fs::path(path), error);
}

}  // namespace zeb::testing
