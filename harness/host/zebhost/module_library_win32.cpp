// The module library of a Windows build: zebexport.dll beside zebhost.exe.
#include <windows.h>

#include <cstdio>
#include <string>

#include "harness/host/zebhost/module_library.h"

namespace zebhost {

std::string ProgramDirectory() {
  char path[MAX_PATH * 4];
  // Returns 0 on failure and the buffer's size when the path was cut short. Both are refused
  // below, so a truncated path is not mistaken for the program's folder and "." is used.
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  const std::string program = length > 0 && length < sizeof path ? std::string(path, length) : "";
  // Accepts either separator, since Windows paths may hold both.
  const std::size_t slash = program.find_last_of("\\/");
  return slash == std::string::npos ? std::string(".") : program.substr(0, slash);
}

void* FindModuleExport(const char* name) {
  const std::string library = ProgramDirectory() + "\\zebexport.dll";
  HMODULE module = LoadLibraryA(library.c_str());
  if (module == nullptr) {
    // GetLastError must be read before another system call can replace its value.
    std::fprintf(stderr, "zebhost: cannot load %s (error %lu)\n", library.c_str(),
                 static_cast<unsigned long>(GetLastError()));
    return nullptr;
  }
  FARPROC symbol = GetProcAddress(module, name);
  if (symbol == nullptr) {
    std::fprintf(stderr, "zebhost: %s has no export %s\n", library.c_str(), name);
    return nullptr;
  }
  // Turned into void* so that both platforms share one signature; CallExport restores the function
  // type.
  return reinterpret_cast<void*>(symbol);
}

}  // namespace zebhost
