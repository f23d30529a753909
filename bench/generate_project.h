// Writes realistic export projects of any size for the benchmarks: a
// schedule interface file (RUK: one G, one H (two for some), one K and one N
// record per activity; Quorl: the SPANNET file without cost records), the
// host's data files and the stand-in host's project file that points at
// them. The same shape and seed always give the same bytes.
#pragma once

#include <cstdint>
#include <string>

namespace zeb::bench {

enum class ProjectMode { kRuk, kQuorl };

// The network of the activities: kChain, each activity linked to a few just before it (one
// long chain, for the conversion's benchmarks), or kRealistic, the network of a real estimate
// (bench/realistic_network.h; RUK identifiers, whose codes give areas and disciplines).
enum class ProjectNetwork { kChain, kRealistic };

// What to generate.
struct ProjectShape {
  ProjectMode mode = ProjectMode::kRuk;
  ProjectNetwork network = ProjectNetwork::kChain;
  std::uint64_t activities = 10000;
  std::uint64_t accounts = 10000;  // lines of the engineering account file
  std::uint64_t resources = 120;   // items of the resource dictionary
  std::uint64_t seed = 1;
};

// What was generated. Paths are absolute when `directory` was.
struct GeneratedProject {
  std::string projectFile;    // stand-in host project file (INI text)
  std::string networkDir;     // the project directory: outputs and sch0000.tmp
  std::string dataDir;        // the host data directory
  std::string interfaceFile;  // BENCH.NET (RUK) or SPANNET (Quorl)
  std::uint64_t records = 0;  // lines of the interface file
  std::uint64_t interfaceBytes = 0;
  std::uint64_t dataBytes = 0;  // the data files and sch0000.tmp together
};

// Creates `directory` (and its parents), with subdirectories "net" and
// "data", and writes the project into it, replacing earlier files. False
// and a reason in `error` when a directory or file cannot be written.
bool GenerateProject(const ProjectShape& shape, const std::string& directory,
                     GeneratedProject* project, std::string* error);

// The name of the run mode keyword of `mode` ("RUK" or "Quorl").
const char* ModeKeyword(ProjectMode mode);

}  // namespace zeb::bench
