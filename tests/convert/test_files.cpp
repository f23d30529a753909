/*
 * Gives each test its own folder under the system's temporary path and moves whole files in and
 * out of it through binary streams, so that line ends are not converted and expected bytes can be
 * compared exactly.
 */
#include "tests/convert/test_files.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>

namespace zeb::testing {

TempFolder::TempFolder() {
  // Shared by the whole process and atomic, so folders made on the same clock tick still get
  // different names.
  static std::atomic<int> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  path_ = std::filesystem::temp_directory_path() /
          ("convb-" + std::to_string(stamp) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  // With an error_code, a failed removal does not throw from the destructor.
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

std::string TempFolder::File(const std::string& name) const { return (path_ / name).string(); }

std::string TempFolder::Write(const std::string& name, const std::string& bytes) const {
  const std::string file = File(name);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

}  // namespace zeb::testing
