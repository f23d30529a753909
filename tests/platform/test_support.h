// Helpers of the platform tests: a temporary directory and the path of the
// running test program.
#pragma once

#include <string>

namespace zeb::platform::testing {

// A fresh, empty directory removed with its contents on destruction.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::string& path() const { return path_; }
  // The path of `name` inside the directory.
  std::string Path(const std::string& name) const;
  // Creates a file `name` with `contents`.
  void WriteFile(const std::string& name, const std::string& contents) const;
  // Creates a subdirectory `name`.
  void MakeDirectory(const std::string& name) const;

 private:
  std::string path_;
};

// The full path of the running test program.
std::string TestProgramPath();

}  // namespace zeb::platform::testing
