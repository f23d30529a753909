// The module library of a native build: zebexport.so beside zebhost.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "harness/host/zebhost/module_library.h"

namespace zebhost {

std::string ProgramDirectory() {
  char path[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length. It is -1
  // on failure, which leads to an empty path and then to ".".
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  const std::string program = length > 0 ? std::string(path, static_cast<std::size_t>(length)) : "";
  const std::size_t slash = program.find_last_of('/');
  // For "/zebhost" this gives an empty string, and the caller's "/zebexport.so" is still a correct
  // path.
  return slash == std::string::npos ? std::string(".") : program.substr(0, slash);
}

void* FindModuleExport(const char* name) {
  const std::string library = ProgramDirectory() + "/zebexport.so";
  // RTLD_NOW resolves the library's function references at loading, so an unresolved one is
  // reported here rather than in the middle of a run.
  void* module = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::fprintf(stderr, "zebhost: cannot load %s (%s)\n", library.c_str(), ::dlerror());
    return nullptr;
  }
  void* symbol = ::dlsym(module, name);
  if (symbol == nullptr) {
    std::fprintf(stderr, "zebhost: %s has no export %s\n", library.c_str(), name);
    return nullptr;
  }
  return symbol;
}

}  // namespace zebhost
