// The module's application object and the module's load and unload.
#include "entry/app.h"

namespace zeb {
namespace {

CWinApp* g_app = nullptr;

}  // namespace

CWinApp::CWinApp(const char* appName) : appName_(appName != nullptr ? appName : "") {
  g_app = this;
}

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

bool CWinApp::InitInstance() { return true; }

int CWinApp::ExitInstance() { return 0; }

CWinApp* CurrentApp() { return g_app; }

bool StartApplication() { return g_app != nullptr && g_app->InitInstance(); }

void StopApplication() {
  if (g_app != nullptr) g_app->ExitInstance();
}

CZEBApp::CZEBApp() : CWinApp(nullptr) {}

namespace {

// The one application object, constructed when the library is loaded.
CZEBApp theApp;

#ifndef _WIN32
// Native builds have no DllMain (dll_main_win32.cpp); an object constructed after the
// application (same file, later definition) runs its start and exit.
struct ModuleLifetime {
  ModuleLifetime() { StartApplication(); }
  ~ModuleLifetime() { StopApplication(); }
} moduleLifetime;
#endif

}  // namespace
}  // namespace zeb
