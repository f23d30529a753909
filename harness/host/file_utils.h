// Path and file helpers of the stand-in host (its own, not the module's).
#pragma once

#include <string>

namespace zebhost {

// True for a path that does not depend on the current directory: "/..." on
// every system, and "X:\...", "X:/..." or "\..." on Windows.
bool IsAbsolutePath(const std::string& path);
// `path` when it is absolute or empty, else `baseDirectory` joined with it,
// in the system's separators, "." and ".." resolved.
std::string ResolvePath(const std::string& path, const std::string& baseDirectory);
// `directory` made absolute from the current directory (an empty one is the
// current directory itself).
std::string AbsoluteDirectory(const std::string& directory);
// The folder part of a file path ("." when it has none).
std::string ParentDirectoryOf(const std::string& path);
// True when `path` names an existing file that is not a directory.
bool IsExistingFile(const std::string& path);

}  // namespace zebhost
