// The converter: turns the schedule interface file into the network files.
#pragma once

namespace zeb {

class P3Project;

// Creates the network files in the settings' network directory, performs
// the run mode's preliminary steps and converts every record of the
// schedule interface file. 1 when the whole file was read, 0 when the run
// must stop. Every network file is closed when it returns.
[[nodiscard]] int ConvertInterfaceFile(P3Project& settings);

// Whether the network files are written on a helper thread of the
// conversion (the default) or on the caller's thread, for the benchmarks'
// single-threaded figures. Either way the bytes and messages are the same.
void UseBackgroundWrites(bool enabled);

// Whether the usual records are converted in one pass each (the default) or
// every record by the general handlers; the bytes and messages are the
// same either way. For the differential checks and the benchmarks.
void UseFastRecords(bool enabled);

}  // namespace zeb
