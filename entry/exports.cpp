// The module's two exports, one per run mode. No exception leaves them.
#include "entry/driver.h"
#include "settings/p3project.h"

#if defined(_WIN32)
// Exported by name through zebexport.def.
#define ZEB_EXPORT
#else
#define ZEB_EXPORT __attribute__((visibility("default")))
#endif

class CzoProject;

extern "C" {

// A run in the RUK mode; costs are converted when `costFlag` is non-zero.
ZEB_EXPORT int RUK_Create_Schedule_Import_init(CzoProject* project, int costFlag) {
  try {
    return zeb::RunScheduleImport(project, zeb::kModeRuk, costFlag);
  } catch (...) {
    return 0;
  }
}

// A run in the Quorl mode, always without costs.
ZEB_EXPORT int P3Project_Create_Schedule_Import_init(CzoProject* project) {
  try {
    return zeb::RunScheduleImport(project, zeb::kModeQuorl, 0);
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
