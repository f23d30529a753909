// Helpers of the stand-in host's and the entry tests: temporary folders,
// the test program's folder and the stand-in host's recorded events.
#pragma once

#include <string>
#include <vector>

namespace zebtest {

// A new empty folder below the system's temporary folder, removed with its
// contents on destruction. Paths are in the system's own form.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // `relative` below the folder.
  std::string Path(const std::string& relative) const;
  // Creates a folder (with its parents); its path.
  std::string MakeDirectory(const std::string& relative) const;
  // Writes a file (creating its folders); its path.
  std::string WriteFile(const std::string& relative, const std::string& content) const;

 private:
  std::string path_;
};

// The folder of the running test program.
std::string ProgramDirectory();
// The whole contents of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// The stand-in host's recorded events, oldest first.
std::vector<std::string> HostEvents();
// Loads INI text as the current project; the error text, empty on success.
std::string LoadProject(const std::string& text, const std::string& baseDirectory);

}  // namespace zebtest
