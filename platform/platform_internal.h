// Pieces shared by platform_common.cpp and the system-specific files of the
// platform layer. Not for use outside platform/.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace zeb::platform::internal {

// Shows a modal OK message box. False when no box could be shown (native
// builds, a session without a desktop); the caller then writes the line.
[[nodiscard]] bool ShowSystemMessageBox(const std::string& text, const char* caption,
                                        MessageIcon icon, MessageOwner owner);

// The standard-error form of a message: "message [CAPTION]: TEXT", every
// line break of TEXT written as the two characters "\n"; CAPTION is empty
// for the system's default caption.
std::string MessageLine(std::string_view text, const char* caption);

// One line of `in` without its line end ("\n" or "\r\n"); nullopt at the end
// of the input before any character.
std::optional<std::string> ReadLine(std::FILE* in);

// Today's date from the system's local time.
LocalDate SystemLocalDate();

}  // namespace zeb::platform::internal
