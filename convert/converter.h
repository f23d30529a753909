// The converter: turns the schedule interface file into the network files.
#pragma once

#include "convert/conversion_report.h"

namespace zeb {

class P3Project;

// How a conversion does its work. The bytes and messages are the same
// whichever way; the defaults are the module's, and the differential checks,
// the fuzz targets and the benchmarks choose the others.
struct ConversionOptions {
  // The usual records converted in one pass each, rather than every record
  // by the general handlers.
  bool fastRecords = true;
  // The network files written on a helper thread of the conversion (a
  // machine without a thread to spare writes them on the caller's), rather
  // than on the caller's thread.
  bool backgroundWrites = true;
  // The interface file read ahead on a helper thread, rather than every block
  // on the caller's thread. The records are the same either way.
  bool readAhead = true;
};

// Creates the network files in the settings' network directory, performs
// the run mode's preliminary steps and converts every record of the
// schedule interface file. 1 when the whole file was read, 0 when the run
// must stop. Every network file is closed when it returns. Shows nothing:
// the messages of what failed, and the status line that follows them, are
// added to `report` as they happen (so a caller has them even when the
// conversion throws) for the caller to show in their order.
[[nodiscard]] int ConvertInterfaceFile(P3Project& settings, ConversionReport& report);
// The same, the work done as `options` say.
[[nodiscard]] int ConvertInterfaceFile(P3Project& settings, const ConversionOptions& options,
                                       ConversionReport& report);

}  // namespace zeb
