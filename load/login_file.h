// The login's password in the project lines of Misc.Tmp: the importer needs
// it while it reads the network directory, and nobody after that.
#pragma once

#include <string>
#include <string_view>

#include "contract/network_files.h"

namespace zeb {

// The network file of the project lines and the field (counted from 1) of
// each line that holds the password.
inline constexpr const char* kProjectLineFile = network_files::kMiscFile;
inline constexpr int kPasswordField = network_files::kPasswordField;

// `text` with the password field of every line replaced by as many blanks
// as it has characters; the fields are separated by "| ". Lines with fewer
// fields stay as they are.
std::string WithPasswordsBlanked(std::string_view text);

// Blanks the password fields of the file at `path` in place (same length, so
// the lines keep their layout; the file keeps its access rights). True when
// the file holds no password any more, also when there is no such file.
[[nodiscard]] bool BlankPasswords(const std::string& path);

}  // namespace zeb
