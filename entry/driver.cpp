// The run driver: one call is one complete run of an export.
#include "entry/driver.h"

#include <string>

#include "convert/converter.h"
#include "host/host.h"
#include "load/import_run.h"
#include "load/login_file.h"
#include "platform/platform.h"
#include "settings/p3project.h"

namespace zeb {

namespace {

// Blanks the password fields of the project lines in `directory`, if any;
// says so when they cannot be blanked.
void BlankProjectLinePasswords(const std::string& directory) {
  if (directory.empty()) return;
  const std::string projectLines = platform::JoinPath(directory, kProjectLineFile);
  if (!BlankPasswords(projectLines)) {
    platform::ShowMessage("The password could not be removed from " + projectLines + ".", "Error",
                          platform::MessageIcon::kError, platform::MessageOwner::kFocusWindow);
  }
}

}  // namespace

int RunScheduleImport(CzoProject* project, const char* runMode, int costFlag) {
  P3Project settings(project, runMode, costFlag);
  // An earlier run that was ended before it could blank its password (a
  // host killed while the importer ran) left it in the project lines: it
  // goes first, also when this run is refused.
  BlankProjectLinePasswords(settings.projectDirectory);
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
  // lines has served its purpose, whatever the result. They lie in the
  // project's directory, which a refused run's network directory
  // ("UNTITLED.ZEB") is not.
  BlankProjectLinePasswords(settings.projectDirectory.empty() ? std::string(settings.networkDir)
                                                              : settings.projectDirectory);

  status_write(100, kStatusMessageLine, "");
  status_write(100, kStatusWaitLine, "");
  status_close();
  return result;
}

}  // namespace zeb
