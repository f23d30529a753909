// The run driver: one call is one complete run of an export.
#include "entry/driver.h"

#include "convert/converter.h"
#include "host/host.h"
#include "load/import_run.h"
#include "load/login_file.h"
#include "platform/platform.h"
#include "settings/p3project.h"

namespace zeb {

int RunScheduleImport(CzoProject* project, const char* runMode, int costFlag) {
  P3Project settings(project, runMode, costFlag);
  status_init("Loading Data Into P6 Database", 0, 0);
  status_write(1, kStatusMessageLine, "");
  status_write(1, kStatusWaitLine, "Please Wait...");

  int result = 0;
  try {
    result = ConvertInterfaceFile(settings);
    if (result != 0) result = LoadIntoP6(settings);
  } catch (...) {
    // A failure that escaped the conversion or the loading fails the run;
    // the status window is still cleared and closed.
    result = 0;
  }
  // The importer has ended, or will not run: the password in the project
  // lines has served its purpose, whatever the result.
  const std::string projectLines = platform::JoinPath(settings.networkDir, kProjectLineFile);
  if (!BlankPasswords(projectLines)) {
    platform::ShowMessage("The password could not be removed from " + projectLines + ".", "Error",
                          platform::MessageIcon::kError, platform::MessageOwner::kFocusWindow);
  }

  status_write(100, kStatusMessageLine, "");
  status_write(100, kStatusWaitLine, "");
  status_close();
  return result;
}

}  // namespace zeb
