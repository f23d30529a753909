// Activity.Tmp: one line per activity record.
#pragma once

#include <string>
#include <string_view>

#include "convert/activity_code_fields.h"
#include "convert/layouts.h"
#include "convert/textio.h"

namespace zeb {

class CActivityCodeType;

// The values of one Activity.Tmp line, each cut to its field as it is laid
// down (CopyField).
struct ActivityLine {
  std::string_view identifier;
  std::string_view duration;     // in hours, as ConvertActivityDuration wrote it
  std::string_view description;  // as ShapeDescription shaped it
  std::string_view startDate;
  std::string_view contractor;
  std::string_view area;
  std::string_view userTag;
};

// Where the line's code fields come from: the code dictionary (RUK runs)
// and, in Quorl runs, the list positions of contractor, area and user tag
// when already known (else they are looked up in the module's lists).
struct ActivityCodeSource {
  const CActivityCodeType* dictionary = nullptr;
  const ListCodePositions* listPositions = nullptr;
};

// Writes the activity's line: the 108-character main part and the code
// fields of the run mode (none in a run of another mode), then the line
// end. A RUK line without a dictionary keeps its code fields blank.
void WriteActivityRecord(const ActivityLine& activity, RunMode mode,
                         const ActivityCodeSource& codes, TextWriter& activityFile);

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
