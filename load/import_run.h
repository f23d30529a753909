// Loading the network files into the scheduling database: run the importer
// on the network directory, judge its result, open the application.
#pragma once

namespace zeb {

class P3Project;

// Runs the importer on the settings' network directory and, when it loaded
// the schedule, starts the scheduling application. 1 on success.
int LoadIntoP6(const P3Project& settings);

}  // namespace zeb
