// The converter: turns the schedule interface file into the network files.
#pragma once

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
};

// Creates the network files in the settings' network directory, performs
// the run mode's preliminary steps and converts every record of the
// schedule interface file. 1 when the whole file was read, 0 when the run
// must stop. Every network file is closed when it returns.
[[nodiscard]] int ConvertInterfaceFile(P3Project& settings);
// The same, the work done as `options` say.
[[nodiscard]] int ConvertInterfaceFile(P3Project& settings, const ConversionOptions& options);

}  // namespace zeb
