// zebhost check: a dry run of the export. It builds the settings and
// converts as a run does, into a private temporary folder (the project's
// network directory is not touched), has the importer check the files
// without loading them and prints what it read, every problem, every
// warning and what a load would change.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class CzoProject;

namespace zebhost::check {

// Exit status of a check.
inline constexpr int kCheckClean = 0;
inline constexpr int kCheckProblems = 1;
inline constexpr int kCheckWarnings = 3;

// Checks the current project in `mode` ("RUK" or "Quorl"); `projectWarnings`
// are the project file's own (each "line N: ..."), named by
// `projectFileName`. Writes the report to `out`; the exit status.
int RunCheck(CzoProject* project, const std::string& mode, bool costs,
             const std::string& projectFileName, const std::vector<std::string>& projectWarnings,
             std::FILE* out);

}  // namespace zebhost::check
