// The verdict of a zebhost command in the user's terms: which network files
// a conversion wrote, or why it failed where the module itself keeps quiet.
#pragma once

#include <string>
#include <vector>

class CzoProject;

namespace zeb {
class P3Project;
}

namespace zebhost::check {

// The network files of a run: one line per file, "NAME: N lines", the files
// a run without costs does not write left out; then "in FOLDER".
std::vector<std::string> NetworkFileLines(const zeb::P3Project& settings);

// Why a conversion of these settings cannot get going, for the failures the
// module reports to nobody: no project directory, no host data directory,
// the interface file missing (with the configuration item or fallback that
// named it). Empty when none of these applies.
std::vector<std::string> SilentFailureReasons(CzoProject* project, const zeb::P3Project& settings);

// The path of file `name` in the settings' network directory.
std::string NetworkFilePath(const zeb::P3Project& settings, const std::string& name);

// The number of lines of a text file (a last line without line end counts);
// -1 when it cannot be read.
long CountFileLines(const std::string& path);

// The name part of a path (after its last "\" or "/").
std::string FileNameOf(const std::string& path);

}  // namespace zebhost::check
