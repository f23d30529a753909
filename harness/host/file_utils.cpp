#include "harness/host/file_utils.h"

#include <filesystem>
#include <system_error>

namespace zebhost {

namespace fs = std::filesystem;

bool IsAbsolutePath(const std::string& path) {
  if (path.empty()) return false;
  if (path[0] == '/') return true;
#ifdef _WIN32
  if (path[0] == '\\') return true;
  // A drive without a separator, as in "C:file", depends on that drive's current directory and is
  // therefore not absolute.
  if (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) return true;
#endif
  return false;
}

std::string ResolvePath(const std::string& path, const std::string& baseDirectory) {
  if (path.empty() || IsAbsolutePath(path)) return path;
  fs::path joined = fs::path(baseDirectory) / fs::path(path);
  // Purely textual, so the path need not exist and links are not followed: "../x/./a" on "/p"
  // becomes "/x/a".
  joined = joined.lexically_normal();
  joined.make_preferred();
  std::string text = joined.string();
  // "dir/." normalises to "dir/"; the trailing separator adds nothing.
  while (text.size() > 1 && (text.back() == '/' || text.back() == '\\') &&
         !(text.size() == 3 && text[1] == ':')) {
    // A lone "/" and a drive root such as "C:\" keep their separator, because without it they
    // would name something else.
    text.pop_back();
  }
  return text;
}

std::string AbsoluteDirectory(const std::string& directory) {
  std::error_code error;
  const fs::path absolute =
      fs::absolute(directory.empty() ? fs::path(".") : fs::path(directory), error);
  if (error) return directory;
  fs::path normal = absolute.lexically_normal();
  normal.make_preferred();
  std::string text = normal.string();
  while (text.size() > 1 && (text.back() == '/' || text.back() == '\\') &&
         !(text.size() == 3 && text[1] == ':')) {
    text.pop_back();
  }
  return text;
}

std::string ParentDirectoryOf(const std::string& path) {
#ifdef _WIN32
  const std::size_t slash = path.find_last_of("/\\");
#else
  const std::size_t slash = path.find_last_of('/');
#endif
  if (slash == std::string::npos) return ".";
  // For "/file" the parent is the root itself, not an empty string.
  if (slash == 0) return path.substr(0, 1);
  return path.substr(0, slash);
}

bool IsExistingFile(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  return !error && fs::exists(status) && !fs::is_directory(status);
}

}  // namespace zebhost
