// Files and folders of the tests: a temporary folder, the running test
// program's path, whole-file reading and existence.
#pragma once

#include <string>

namespace zeb::testing {

// A new empty folder below the system's temporary folder, removed with its
// contents on destruction. Its name holds the process id, a clock reading and
// a counter, so concurrently running test programs never share one.
class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  // The folder's path in the system's own form, without a trailing separator.
  const std::string& path() const { return path_; }
  // `relative` below the folder ('/' between levels, empty levels skipped),
  // in the system's own form; "" is the folder itself.
  std::string Path(const std::string& relative) const;
  // Creates the folder `relative` with its parents; its path.
  std::string MakeDirectory(const std::string& relative) const;
  // Writes `bytes` unchanged (binary) to the file `relative`, creating its
  // folders; its path. Throws std::runtime_error when it cannot be written.
  std::string WriteFile(const std::string& relative, const std::string& bytes) const;

 private:
  std::string path_;
};

// The full path of the running test program.
std::string TestProgramPath();
// The folder of the running test program, without a trailing separator.
std::string TestProgramDirectory();

// The whole file's bytes, unchanged; the text "<missing>" when the file
// cannot be opened, so a missing file never compares equal to expected
// contents, an empty file's included.
std::string ReadBytes(const std::string& path);

// Whether anything (a file or a folder) exists at `path`.
bool Exists(const std::string& path);

// What keeps the file at `path` from being its owner's alone, "" when
// nothing does: on Windows its access list read back from the system (one
// entry, allowing the current user), natively its mode (0600).
std::string OwnerOnlyProblem(const std::string& path);

}  // namespace zeb::testing
