// The run driver behind both exports: one call is one complete run.
#pragma once

class CzoProject;

namespace zeb {

// Builds the settings, shows the status window, converts the schedule
// interface file, shows what the conversion reported and, when it
// succeeded, loads the network files, showing each of the loading step's
// messages when it happens; closes the status window and returns the
// result (0: failure).
int RunScheduleImport(CzoProject* project, const char* runMode, int costFlag);

}  // namespace zeb
