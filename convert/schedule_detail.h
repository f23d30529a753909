// The schedule detail file (sch0000.tmp) of a RUK run and the dates of a
// run: completion of missing dates and their numeric form.
#pragma once

#include <string>
#include <string_view>

#include "convert/conversion_report.h"

namespace zeb {

// The eight values the schedule detail file gives. Dates are a day of the
// month, a three-letter month name ("JAN" to "DEC") and a two-digit year.
struct ScheduleDetail {
  std::string weekStartDay = "MONDAY";
  std::string daysPerWeek = "5";
  std::string constraintDay;
  std::string constraintMonth;
  std::string constraintYear;
  std::string projectDay;
  std::string projectMonth;
  std::string projectYear;
};

// Reads the first line of the file at `path` into `detail` and completes
// its dates. False (its message added to `report`) when the file cannot be
// opened.
[[nodiscard]] bool ReadScheduleDetail(const std::string& path, ScheduleDetail* detail,
                                      int costsEnabled, ConversionReport& report);

// Fills `detail` from the tab-separated fields of `line` and completes the
// two dates from each other and from today's date; with `costsEnabled` a
// derived date lies three months from the other one.
void ParseScheduleDetailLine(std::string_view line, ScheduleDetail* detail, int costsEnabled);

// Rewrites a date's month as its zero-based number in two digits ("0-1"
// for an unknown name) and its two-digit year as years since 1900. Leaves
// the date alone when a part is missing.
void DatePartsToNumeric(std::string* day, std::string* month, std::string* year);

// "JAN" to "DEC" for 1 to 12; "" otherwise.
const char* MonthName(int month);
// 1 to 12 for "JAN" to "DEC" (exact, case-sensitive); 13 otherwise.
int MonthNumber(std::string_view name);
// Lowers a day above the length of February (by `year`), April, June,
// September or November to that length; other months leave it unchanged.
void ClampDayToMonth(std::string_view monthName, int year, int* day);
// The Gregorian leap year rule applied to `year` as it is.
bool IsLeapYear(int year);

}  // namespace zeb
