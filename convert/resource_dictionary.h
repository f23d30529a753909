// Retl.Tmp, the resource dictionary of the schedule.
#pragma once

#include <string_view>

#include "convert/textio.h"

namespace zeb {

// Writes the eight procurement cost resources that Cost.Tmp assigns.
void WriteProcurementResources(TextWriter& retlFile);

// Writes one resource line: code (8 columns), unit (4) and description (40).
void WriteResourceItem(std::string_view code, std::string_view unit, std::string_view description,
                       TextWriter& retlFile);

}  // namespace zeb
