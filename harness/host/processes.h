// The host's process utilities, each system's part: finding a running
// program by its executable path and starting a program in a directory.
// Implemented in win32/processes_win32.cpp and posix/processes_posix.cpp.
#pragma once

#include <string>

namespace zebhost {

// The id of a running process whose executable is `path` (compared in its
// long, absolute form); 0 when none runs.
int FindProcess(const std::string& path);
// Starts `path` in `directory` (the current directory when empty) without
// waiting for it to end. 1 when it was started, else 0.
int Launch(const std::string& path, const std::string& directory);

}  // namespace zebhost
