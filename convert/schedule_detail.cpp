#include "convert/schedule_detail.h"

#include <climits>
#include <string>

#include "convert/fields.h"
#include "convert/textio.h"
#include "platform/platform.h"

namespace zeb {
namespace {

constexpr const char* kMonthNames[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// The first line is read as at most this many characters.
constexpr std::size_t kDetailLineLimit = 255;

// A field is trimmed of blanks, tabs, carriage returns and line feeds.
std::string_view TrimSpace(std::string_view text) { return Trim(text, " \t\r\n"); }

// A decimal number as the C library's atoi reads it, kept one step inside
// the range of int so that a year can be moved by one without overflow.
int ReadNumber(std::string_view text) {
  long long value = ReadInteger(text).value;
  if (value > INT_MAX - 1) return INT_MAX - 1;
  if (value < INT_MIN + 1) return INT_MIN + 1;
  return static_cast<int>(value);
}

std::string Decimal(int value) { return std::to_string(value); }

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = ToUpperAscii(c);
  return result;
}

// Today's date with the year in two-digit form.
struct Today {
  int day;
  int month;
  int year;
};

Today CurrentDate() {
  platform::LocalDate date = platform::CurrentLocalDate();
  return {date.day, date.month, date.year - 2000};
}

// One date of the file in its three texts and the numbers it completes to.
struct DateTexts {
  std::string* day;
  std::string* month;
  std::string* year;
};
struct DateNumbers {
  int day = 0;
  int month = 0;
  int year = 0;
};

bool AnyGiven(const DateTexts& date) {
  return !date.day->empty() || !date.month->empty() || !date.year->empty();
}

// Fills the missing parts of a partly given date from today and clamps its
// day to its month.
DateNumbers CompleteDate(const DateTexts& date, const Today& today) {
  DateNumbers numbers;
  if (date.month->empty()) {
    numbers.month = today.month;
    *date.month = MonthName(numbers.month);
  } else {
    numbers.month = MonthNumber(*date.month);
  }
  if (date.year->empty()) {
    numbers.year = today.year;
    *date.year = Decimal(numbers.year);
  } else {
    numbers.year = ReadNumber(*date.year);
  }
  numbers.day = date.day->empty() ? today.day : ReadNumber(*date.day);
  ClampDayToMonth(*date.month, numbers.year, &numbers.day);
  *date.day = Decimal(numbers.day);
  return numbers;
}

// Sets a date from month and year numbers and a day clamped to that month.
void SetDate(const DateTexts& date, int month, int year, int day) {
  *date.month = MonthName(month);
  *date.year = Decimal(year);
  ClampDayToMonth(*date.month, year, &day);
  *date.day = Decimal(day);
}

}  // namespace

const char* MonthName(int month) {
  if (month < 1 || month > 12) return "";
  return kMonthNames[month - 1];
}

int MonthNumber(std::string_view name) {
  for (int i = 0; i < 12; ++i) {
    if (name == kMonthNames[i]) return i + 1;
  }
  return 13;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

void ClampDayToMonth(std::string_view monthName, int year, int* day) {
  if (monthName == "FEB") {
    if (*day > 28) *day = IsLeapYear(year) ? 29 : 28;
  } else if (monthName == "APR" || monthName == "JUN" || monthName == "SEP" || monthName == "NOV") {
    if (*day > 30) *day = 30;
  }
}

void ParseScheduleDetailLine(std::string_view line, ScheduleDetail* detail, int costsEnabled) {
  const Today today = CurrentDate();

  std::string* targets[11] = {nullptr,
                              nullptr,
                              nullptr,
                              &detail->weekStartDay,
                              &detail->daysPerWeek,
                              &detail->constraintDay,
                              &detail->constraintMonth,
                              &detail->constraintYear,
                              &detail->projectDay,
                              &detail->projectMonth,
                              &detail->projectYear};
  // Fields are separated by runs of tabs; leading tabs are skipped.
  std::size_t pos = 0;
  for (int field = 0; field < 11; ++field) {
    while (pos < line.size() && line[pos] == '\t') ++pos;
    if (pos >= line.size()) break;
    std::size_t end = line.find('\t', pos);
    if (end == std::string_view::npos) end = line.size();
    std::string_view value = TrimSpace(line.substr(pos, end - pos));
    pos = end;
    if (targets[field] == nullptr || value.empty()) continue;
    *targets[field] = field == 3 ? UpperCase(value) : std::string(value);
  }

  const DateTexts constraint{&detail->constraintDay, &detail->constraintMonth,
                             &detail->constraintYear};
  const DateTexts project{&detail->projectDay, &detail->projectMonth, &detail->projectYear};
  DateNumbers first;
  DateNumbers second;
  if (AnyGiven(constraint)) first = CompleteDate(constraint, today);
  if (AnyGiven(project)) second = CompleteDate(project, today);
  if (!detail->constraintDay.empty() && !detail->projectDay.empty()) return;

  if (detail->projectDay.empty()) {
    if (detail->constraintDay.empty()) {
      first = {today.day, today.month, today.year};
      SetDate(constraint, first.month, first.year, first.day);
    }
    if (costsEnabled) {
      first.month -= 3;
      if (first.month <= 0) {
        first.month += 12;
        first.year -= 1;
      }
    }
    SetDate(project, first.month, first.year, first.day);
  } else {
    if (costsEnabled) {
      second.month += 3;
      if (second.month > 12) {
        second.month -= 12;
        second.year += 1;
      }
    }
    SetDate(constraint, second.month, second.year, second.day);
  }
}

bool ReadScheduleDetail(const std::string& path, ScheduleDetail* detail, int costsEnabled,
                        ConversionReport& report) {
  LineReader reader;
  if (!reader.Open(path)) {
    report.Add("Could not open file " + path + " for reading", nullptr);
    return false;
  }
  std::string_view piece;
  if (reader.ReadPiece(kDetailLineLimit, &piece)) {
    // The line ends at its first NUL, as a C text does.
    ParseScheduleDetailLine(piece.substr(0, piece.find('\0')), detail, costsEnabled);
  }
  return true;
}

void DatePartsToNumeric(std::string* day, std::string* month, std::string* year) {
  if (day->empty() || month->size() < 3 || year->empty()) return;
  int n = ReadNumber(*year);
  if (n > 0) *year = Decimal(n <= 79 ? n + 100 : n);
  int number = MonthNumber(*month);
  if (number == 13) {
    *month = "0-1";
  } else {
    const char text[3] = {static_cast<char>('0' + (number - 1) / 10),
                          static_cast<char>('0' + (number - 1) % 10), '\0'};
    *month = text;
  }
}

}  // namespace zeb
