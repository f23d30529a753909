// Structural checks of the network files: every line has its layout's
// length and its separators at the layout's columns, and ends with CR LF.
#pragma once

#include <string>

namespace zeb::testing {

// Problems found in the network files of `directory` for a run in `mode`
// ("RUK" or "Quorl"); empty when every present file is well formed. Misc.Tmp
// lines must hold exactly `miscSeparators` separators "| " (0: at least 14).
std::string NetworkFileProblems(const std::string& directory, const std::string& mode,
                                int miscSeparators = 14);

}  // namespace zeb::testing
