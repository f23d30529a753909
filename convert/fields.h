// Small pure operations that take the schedule interface file's records
// apart: the record parsers and length rules,
// the day-to-hour conversions and the relationship type mapping. None does
// input or output, keeps state or allocates.
//
// Records are std::string_view values that end where the C text would end
// (the caller cuts a piece at its first NUL byte). Columns count from 0.
#pragma once

#include <cstddef>
#include <string_view>

#include "text/number.h"
#include "text/text.h"

namespace zeb {

// The text without its trailing blanks and line feeds (tabs and carriage
// returns stay).
inline std::string_view TrimTrailing(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\n')) --end;
  return text.substr(0, end);
}

// Writes `value` in decimal, right-aligned with blanks in at least `width`
// characters, exactly as snprintf(area, areaSize, "%*lld", width, value)
// does: at most areaSize - 1 characters and a terminator. The length of the
// whole text. (Used where durations and lags are formatted per record.)
int FormatRightAligned(char* area, std::size_t areaSize, long long value, int width);

// Header record (B): the two dates (7 characters each, cut; areas of at
// least 8) and the title laid over `title` (44 characters, no terminator).
void ParseHeaderRecord(std::string_view record, char* firstDate, char* secondDate, char* title);

// Number of items (0 to 3) of a trimmed resource dictionary record (D).
int CountDictionaryItems(std::string_view record);

// The values of an activity record (G). Reset() prepares them as the
// converter does for every record; ParseActivityRecord fills them.
struct ActivityFields {
  char identifier[13];
  char description[54];  // 45 characters, 48 after ShapeDescription
  char duration[8];
  char contractor[21];
  char area[21];
  char userTag[13];
  void Reset();
};
void ParseActivityRecord(std::string_view record, ActivityFields* fields);

// Reshapes a description of 45 characters in an area of at least 49:
// head (33 characters, trailing blanks removed), " - ", tail; then the last
// asterisk and a "B", "E" or "I" after it become two blanks.
void ShapeDescription(char* description);

// How many linked identifiers, types and lags a trimmed relationship record
// (H) gives. Records of 71 characters or more give all three of each.
struct LinkSlots {
  int identifiers = 0;
  int types = 0;
  int lags = 0;
};
LinkSlots CountLinkSlots(std::string_view record);

// Number of assignments (0 to 4) of a trimmed resource assignment record (K).
int CountAssignmentItems(std::string_view record);

// Days with one implied decimal place ("00015" is 1.5 days) to hours.
// Whole working days of eight hours (RUK lags and durations).
int DaysToWholeDayHours(std::string_view text);
// Hours rounded from days times eight (Quorl lags).
int DaysToRoundedHours(std::string_view text);

// Relationship type letter to "FS", "FF" or "SS" written into `code` (area
// of 3); any other letter leaves the area unchanged.
void LinkTypeCode(char letter, char* code);

}  // namespace zeb
