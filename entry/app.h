// The module's application object: the least of an application framework
// that the module needs to live as an extension library inside its host.
#pragma once

namespace zeb {

// An application: named, initialised when the module is loaded and exited
// when it is unloaded. One object exists per module; it registers itself as
// the module's application on construction.
class CWinApp {
 public:
  // `appName` null or empty: the application has no name of its own.
  explicit CWinApp(const char* appName = nullptr);
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // Runs when the module is loaded; false refuses the load. Default: true.
  virtual bool InitInstance();
  // Runs when the module is unloaded; the exit code. Default: 0.
  virtual int ExitInstance();

  // The application's name, "" when it has none.
  const char* appName() const { return appName_; }

 private:
  const char* appName_;
};

// The module's application object, null before it is constructed.
CWinApp* CurrentApp();

// Runs the application's initialisation at module load; false when it
// failed and the module must not be loaded.
bool StartApplication();
// Runs the application's exit at module unload.
void StopApplication();

// The export module's application; no behaviour beyond the defaults.
class CZEBApp : public CWinApp {
 public:
  CZEBApp();
};

}  // namespace zeb
