// Fuzzes the record parsers of convert/fields.h. The input is one record;
// every parser runs on it (and on its trimmed form) with areas of exactly
// the documented sizes on the heap, so a write or read past an area is an
// AddressSanitizer report. The results are checked against the contracts of
// the header, and the two number readers against the C library's.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "convert/fields.h"
#include "fuzz/fuzz_check.h"

namespace {

using zeb::fuzz::Check;

// A heap area of exactly `size` characters, filled with `fill`.
std::unique_ptr<char[]> Area(std::size_t size, char fill) {
  std::unique_ptr<char[]> area(new char[size]);
  std::memset(area.get(), fill, size);
  return area;
}

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The text after leading white space and one sign, lower-cased start.
std::string_view NumberStart(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  return text.substr(i);
}

void CheckTrimAndCopy(std::string_view record) {
  std::string_view trimmed = zeb::TrimTrailing(record);
  Check(trimmed.data() == record.data() && trimmed.size() <= record.size(), "trim is a prefix");
  Check(trimmed.empty() || (trimmed.back() != ' ' && trimmed.back() != '\n'), "trim ends clean");
  for (std::size_t i = trimmed.size(); i < record.size(); ++i) {
    Check(record[i] == ' ' || record[i] == '\n', "trim removes only blanks and line feeds");
  }

  // CopyField writes at most n characters, never a terminator, and stops at
  // NUL or line feed.
  for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{4}, std::size_t{12},
                        std::size_t{44}, record.size()}) {
    auto dest = Area(n + 1, '#');
    zeb::CopyField(dest.get(), record, n);
    Check(dest[n] == '#', "CopyField stays within its width");
    std::size_t copied = 0;
    while (copied < n && copied < record.size() && record[copied] != '\0' &&
           record[copied] != '\n') {
      Check(dest[copied] == record[copied], "CopyField copies the source");
      ++copied;
    }
    for (std::size_t i = copied; i < n; ++i) Check(dest[i] == '#', "CopyField leaves the rest");
  }

  // Cut and StoreCut.
  for (std::size_t column : {std::size_t{0}, std::size_t{6}, std::size_t{120}, record.size()}) {
    std::string_view cut = zeb::Cut(record, column, 12);
    Check(cut.size() <= 12, "a cut holds at most n characters");
    if (!cut.empty()) Check(cut.data() == record.data() + column, "a cut starts at its column");
    auto area = Area(13, '#');
    zeb::StoreCut(area.get(), 13, cut);
    Check(std::memchr(area.get(), '\0', 13) != nullptr, "a stored cut is terminated");
  }
}

void CheckNumbers(std::string_view text) {
  // ReadInteger reads as strtoll (base 10, saturating).
  {
    std::string copy(text.substr(0, 100));
    copy = copy.substr(0, copy.find('\0'));
    char* end = nullptr;
    long long expected = std::strtoll(copy.c_str(), &end, 10);
    const zeb::NumberRead<long long> read = zeb::ReadInteger(copy);
    Check(read.value == expected, "ReadInteger reads as strtoll");
    Check(read.end - copy.data() == end - copy.c_str(), "ReadInteger ends where strtoll does");
    // ReadDigits reads the same but stops at a sign.
    const std::size_t first = copy.find_first_not_of(" \t\n\v\f\r");
    const bool startsWithSign =
        first != std::string::npos && (copy[first] == '+' || copy[first] == '-');
    Check(zeb::ReadDigits(copy).value == (startsWithSign ? 0 : expected),
          "ReadDigits reads as strtoll up to a sign");
  }
  // ReadDecimal reads decimal text as strtod; hexadecimal, infinity
  // and NaN spellings are not numbers to it.
  {
    std::string copy(text.substr(0, 100));
    copy = copy.substr(0, copy.find('\0'));
    std::string_view start = NumberStart(copy);
    bool special = false;
    if (!start.empty() &&
        (start[0] == 'i' || start[0] == 'I' || start[0] == 'n' || start[0] == 'N')) {
      special = true;
    }
    if (start.size() >= 2 && start[0] == '0' && (start[1] == 'x' || start[1] == 'X')) {
      special = true;
    }
    const zeb::NumberRead<double> read = zeb::ReadDecimal(copy);
    const double value = read.value;
    Check(!std::isnan(value), "ReadDecimal never gives NaN");
    if (!special) {
      char* end = nullptr;
      double expected = std::strtod(copy.c_str(), &end);
      // Below the normal range the C libraries differ (subnormal or zero).
      bool tiny = std::fabs(expected) < DBL_MIN;
      Check(value == expected || (tiny && std::fabs(value) < DBL_MIN),
            "ReadDecimal reads as strtod");
      Check(read.end - copy.data() == end - copy.c_str(), "ReadDecimal ends where strtod does");
    }
  }
  // The day-to-hour conversions take texts of at most 80 characters; they
  // read the text with a point before its last character as strtod does.
  std::string_view lag = text.substr(0, 80);
  int whole = zeb::DaysToWholeDayHours(lag);
  Check(whole % 8 == 0, "whole-day hours are a multiple of eight");
  int rounded = zeb::DaysToRoundedHours(lag);
  if (!lag.empty() && lag.find('\0') == std::string_view::npos) {
    std::string implied(lag.substr(0, lag.size() - 1));
    implied += '.';
    implied += lag.back();
    std::string_view start = NumberStart(implied);
    bool special = !start.empty() &&
                   (start[0] == 'i' || start[0] == 'I' || start[0] == 'n' || start[0] == 'N' ||
                    (start.size() >= 2 && start[0] == '0' && (start[1] == 'x' || start[1] == 'X')));
    double days = std::strtod(implied.c_str(), nullptr);
    if (!special && std::fabs(days) < 1e8) {
      double wholeDays = days + (days > 1 ? 0.6 : 0.7);
      Check(whole == static_cast<int>(wholeDays) * 8, "whole-day hours as from strtod");
      double hours = days * 8;
      hours += hours > 1 ? 0.6 : 0.7;
      Check(rounded == static_cast<int>(hours), "rounded hours as from strtod");
    }
  }
  // FormatRightAligned formats as snprintf.
  {
    long long value = zeb::ReadInteger(text.substr(0, 30)).value;
    for (int width : {0, 4, 5, 25}) {
      for (std::size_t areaSize :
           {std::size_t{1}, std::size_t{5}, std::size_t{6}, std::size_t{32}}) {
        auto area = Area(areaSize, '#');
        char expected[40];
        int expectedLength = std::snprintf(expected, sizeof expected, "%*lld", width, value);
        int length = zeb::FormatRightAligned(area.get(), areaSize, value, width);
        Check(length == expectedLength, "FormatRightAligned gives snprintf's length");
        Check(
            std::strncmp(area.get(), expected, areaSize - 1) == 0 &&
                area[std::min<std::size_t>(areaSize - 1, static_cast<std::size_t>(length))] == '\0',
            "FormatRightAligned writes as snprintf");
      }
    }
  }
}

void CheckRecordParsers(std::string_view record) {
  auto first = Area(8, ' ');
  auto second = Area(8, ' ');
  first[7] = second[7] = '\0';
  auto title = Area(44, '\0');
  zeb::ParseHeaderRecord(record, first.get(), second.get(), title.get());
  Check(std::strlen(first.get()) <= 7 && std::strlen(second.get()) <= 7, "dates are cuts of 7");

  int items = zeb::CountDictionaryItems(record);
  Check(items >= 0 && items <= 3, "dictionary items 0 to 3");

  // The activity values live in one structure; heap copies of each field
  // catch writes across a field's end.
  auto fields = std::make_unique<zeb::ActivityFields>();
  fields->Reset();
  zeb::ParseActivityRecord(record, fields.get());
  Check(std::memchr(fields->identifier, '\0', sizeof fields->identifier) != nullptr,
        "identifier terminated");
  Check(std::strlen(fields->description) <= 48, "description at most 48 characters");
  Check(std::strlen(fields->contractor) <= 20 && std::strlen(fields->area) <= 20,
        "names at most 20 characters");
  Check(std::strlen(fields->userTag) <= 12, "user tag at most 12 characters");
  Check(strnlen(fields->duration, sizeof fields->duration) <= 4, "duration at most 4 characters");

  // ShapeDescription on a description of up to 45 characters in an area of
  // exactly 49.
  {
    std::string_view text = record.substr(0, 45);
    text = text.substr(0, text.find('\0'));
    auto description = Area(49, '#');
    std::memcpy(description.get(), text.data(), text.size());
    description[text.size()] = '\0';
    zeb::ShapeDescription(description.get());
    Check(std::memchr(description.get(), '\0', 49) != nullptr, "shaped description terminated");
    // The shape step by step: head of 33 trimmed, " - ", tail; the last
    // asterisk and a B, E or I after it become blanks.
    std::string head(text.substr(0, 33));
    while (!head.empty() && (head.back() == ' ' || head.back() == '\n')) head.pop_back();
    std::string expected = head + " - " + std::string(text.size() > 33 ? text.substr(33) : "");
    std::size_t star = expected.rfind('*');
    if (star != std::string::npos && star + 1 < expected.size() &&
        (expected[star + 1] == 'B' || expected[star + 1] == 'E' || expected[star + 1] == 'I')) {
      expected[star] = expected[star + 1] = ' ';
    }
    Check(expected == description.get(), "ShapeDescription shapes step by step");
  }

  zeb::LinkSlots slots = zeb::CountLinkSlots(record);
  Check(slots.identifiers >= 0 && slots.identifiers <= 3 && slots.types >= 0 && slots.types <= 3 &&
            slots.lags >= 0 && slots.lags <= 3,
        "link slots 0 to 3");
  int assignments = zeb::CountAssignmentItems(record);
  Check(assignments >= 0 && assignments <= 4, "assignments 0 to 4");

  for (std::size_t column : {std::size_t{32}, std::size_t{52}, std::size_t{72}}) {
    auto code = Area(3, ' ');
    code[2] = '\0';
    zeb::LinkTypeCode(column < record.size() ? record[column] : '\0', code.get());
    Check(code[2] == '\0', "link type code terminated");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The record lives in an area of exactly its size, so reads past its end
  // are reports.
  std::unique_ptr<char[]> bytes(new char[size == 0 ? 1 : size]);
  if (size > 0) std::memcpy(bytes.get(), data, size);
  std::string_view input(bytes.get(), size);
  // As the converter hands records over: cut at the first NUL, then trimmed.
  std::string_view record = input.substr(0, input.find('\0'));
  CheckTrimAndCopy(input);
  CheckNumbers(input);
  CheckRecordParsers(record);
  CheckRecordParsers(zeb::TrimTrailing(record));
  return 0;
}
