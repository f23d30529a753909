// Activity.Tmp: one line per activity record.
#pragma once

#include <string>
#include <string_view>

#include "convert/activity_code_fields.h"
#include "convert/layouts.h"
#include "convert/textio.h"

namespace zeb {

class CActivityCodeType;

// Writes the activity's line: the 108-character main part and the code
// fields of the run mode, then the line end. Quorl lines take the list
// positions of contractor, area and user tag from `listPositions` when
// given, else look them up.
void WriteActivityRecord(std::string_view identifier, std::string_view duration,
                         std::string_view description, std::string_view startDate,
                         std::string_view contractor, std::string_view area,
                         std::string_view userTag, RunMode mode, TextWriter& activityFile,
                         const ListCodePositions* listPositions = nullptr);

// RUK code fields (positions in the code dictionary's four types) and the
// line end. 0 when written, -1 when the identifier does not allow them.
[[nodiscard]] int WriteDictionaryCodeFields(const CActivityCodeType& dictionary,
                                            std::string_view identifier, std::string_view userTag,
                                            TextWriter& activityFile);

// Quorl code fields (values from the three host lists) and the line end.
// 0 when written, -1 when the identifier does not allow them.
[[nodiscard]] int WriteListCodeFields(std::string_view identifier, std::string_view contractor,
                                      std::string_view area, std::string_view userTag,
                                      TextWriter& activityFile);
// The same with the three list positions already known.
[[nodiscard]] int WriteListCodeFields(std::string_view identifier, std::string_view contractor,
                                      std::string_view area, const ListCodePositions& positions,
                                      TextWriter& activityFile);

// Sets the start date text: the constraint date text for the
// start-constrained activity (true), else empty (false).
[[nodiscard]] bool SelectStartDate(std::string_view identifier, std::string* startDate,
                                   std::string_view constraintDateText);

}  // namespace zeb
