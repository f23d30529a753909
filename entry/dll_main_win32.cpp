// The module library's entry point on Windows: the application object's start
// when the library is loaded and its exit when it is unloaded.
#include <windows.h>

#include "entry/app.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      return zeb::StartApplication() ? TRUE : FALSE;
    case DLL_PROCESS_DETACH:
      zeb::StopApplication();
      return TRUE;
    default:
      return TRUE;
  }
}
