// Activity.Tmp: one line per activity record.
#pragma once

#include <string_view>

#include "convert/textio.h"

namespace zeb {

class CActivityCodeType;

// Writes the activity's line: the 108-character main part and the code
// fields of the run mode, then the line end.
void WriteActivityRecord(std::string_view identifier, std::string_view duration,
                         std::string_view description, std::string_view startDate,
                         std::string_view contractor, std::string_view area,
                         std::string_view userTag, std::string_view runMode,
                         TextWriter& activityFile);

// RUK code fields (positions in the code dictionary's four types) and the
// line end. 0 when written, -1 when the identifier does not allow them.
int WriteDictionaryCodeFields(const CActivityCodeType& dictionary, std::string_view identifier,
                              std::string_view userTag, TextWriter& activityFile);

// Quorl code fields (values from the three host lists) and the line end.
// 0 when written, -1 when the identifier does not allow them.
int WriteListCodeFields(std::string_view identifier, std::string_view contractor,
                        std::string_view area, std::string_view userTag,
                        TextWriter& activityFile);

}  // namespace zeb
