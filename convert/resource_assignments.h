// Resource.Tmp: the resource assignments of the K records.
#pragma once

#include <string_view>

#include "convert/textio.h"

namespace zeb {

// Writes one Resource.Tmp line.
void WriteResourceAssignment(std::string_view identifier, std::string_view code,
                             std::string_view quantity, TextWriter& resourceFile);

}  // namespace zeb
