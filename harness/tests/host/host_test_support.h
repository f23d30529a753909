// Helpers of the stand-in host's and the entry tests: the stand-in host's
// recorded events and a project loaded from INI text. Temporary folders and
// file reading come from tests/support/files.h.
#pragma once

#include <string>
#include <vector>

namespace zeb::testing {

// The stand-in host's recorded events, oldest first.
std::vector<std::string> HostEvents();
// Loads INI text as the current project; the error text, empty on success.
std::string LoadProject(const std::string& text, const std::string& baseDirectory);

}  // namespace zeb::testing
