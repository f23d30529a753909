// The module library beside the zebhost program: where it lies and how one of
// its exports is found. One implementation per platform.
#pragma once

#include <string>

namespace zebhost {

// The folder of the running program ("." when the system does not say).
std::string ProgramDirectory();

// Loads the module library beside this program (zebexport.dll, natively
// zebexport.so) and returns the address of its export `name`. Null after
// writing to standard error why the library or the export was not found.
// The library stays loaded until the program ends, as a host keeps its
// modules.
void* FindModuleExport(const char* name);

}  // namespace zebhost
