#include "convert/fields.h"

#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "convert/layouts.h"

namespace zeb {
namespace {

constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;

std::uint64_t LoadWord(const char* text) {
  std::uint64_t word;
  std::memcpy(&word, text, 8);
  return word;
}

// Position of the last `c` among the first `n` characters of `text`, or n
// when there is none.
std::size_t LastIndexOf(const char* text, std::size_t n, char c) {
  for (std::size_t end = n; end > 0;) {
    if (text[--end] == c) return end;
  }
  return n;
}

// Truncates toward zero, saturating at the limits of int.
int TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT_MAX;
  if (value <= -2147483648.0) return INT_MIN;
  return static_cast<int>(value);
}

// The text with a decimal point put before its last character, read as a
// number of days.
double ReadImpliedDecimalDays(std::string_view text) {
  // The conversions take at most 80 characters.
  if (text.size() > 80) text = text.substr(0, 80);
  if (text.empty()) return 0.0;
  // The usual text, digits only after blanks and a sign: the number is the
  // digits' integer divided by ten. Below 2^53 both are exact doubles and
  // the division rounds as the decimal reading does, so the result is the
  // same double.
  {
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t digits = text.size() - i;
    if (digits >= 1 && digits <= 15) {
      long long tenths = 0;
      for (; i < text.size() && IsDigit(text[i]); ++i) tenths = tenths * 10 + (text[i] - '0');
      if (i == text.size()) {
        const double days = static_cast<double>(tenths) / 10.0;
        return negative ? -days : days;
      }
    }
  }
  char buffer[82];
  std::size_t head = text.size() - 1;
  std::memcpy(buffer, text.data(), head);
  buffer[head] = '.';
  buffer[head + 1] = text[head];
  return ReadDecimal(std::string_view(buffer, head + 2)).value;
}

}  // namespace

int FormatRightAligned(char* area, std::size_t areaSize, long long value, int width) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  const std::size_t size = static_cast<std::size_t>(result.ptr - digits);
  const std::size_t pad = width > 0 && static_cast<std::size_t>(width) > size
                              ? static_cast<std::size_t>(width) - size
                              : 0;
  const std::size_t total = pad + size;
  if (areaSize > 0) {
    const std::size_t room = areaSize - 1;
    const std::size_t blanks = pad < room ? pad : room;
    std::memset(area, ' ', blanks);
    const std::size_t shown = size < room - blanks ? size : room - blanks;
    if (shown > 0) std::memcpy(area + blanks, digits, shown);
    area[blanks + shown] = '\0';
  }
  return static_cast<int>(total);
}

void ParseHeaderRecord(std::string_view record, char* firstDate, char* secondDate, char* title) {
  StoreCut(firstDate, 8, Cut(record, header_record::kFirstDate));
  StoreCut(secondDate, 8, Cut(record, header_record::kSecondDate));
  CopyField(title, Cut(record, header_record::kTitle), header_record::kTitle.width);
}

int CountDictionaryItems(std::string_view record) {
  std::size_t length = record.size();
  if (length >= 60) return 3;
  if (length >= 34) return 2;
  if (length >= 8) return 1;
  return 0;
}

void ActivityFields::Reset() {
  std::memset(identifier, ' ', 12);
  identifier[12] = '\0';
  std::memset(description, ' ', 45);
  std::memset(description + 45, 0, sizeof description - 45);
  std::memset(duration, 0, sizeof duration);
  std::memset(contractor, ' ', 20);
  contractor[20] = '\0';
  std::memset(area, ' ', 20);
  area[20] = '\0';
  std::memset(userTag, ' ', 12);
  userTag[12] = '\0';
}

void ParseActivityRecord(std::string_view record, ActivityFields* fields) {
  CopyField(fields->description, Cut(record, activity_record::kDescription),
            activity_record::kDescription.width);
  fields->description[activity_record::kDescriptionChars] = '\0';
  ShapeDescription(fields->description);
  StoreCut(fields->identifier, sizeof fields->identifier,
           Cut(record, activity_record::kIdentifier));
  CopyField(fields->duration, Cut(record, activity_record::kDuration),
            activity_record::kDuration.width);
  StoreCut(fields->contractor, sizeof fields->contractor,
           Cut(record, activity_record::kContractor));
  StoreCut(fields->area, sizeof fields->area, Cut(record, activity_record::kArea));
  StoreCut(fields->userTag, sizeof fields->userTag, Cut(record, activity_record::kUserTag));
}

void ShapeDescription(char* description) {
  const std::size_t size = std::strlen(description);
  const std::size_t headSize = size < 33 ? size : 33;
  // A description holds 45 characters, so the result holds at most 48;
  // longer tails are cut so that it stays within 63.
  std::size_t tailSize = size - headSize;
  if (tailSize > 27) tailSize = 27;
  // The head without its trailing blanks and line feeds, whole blank words
  // first.
  std::size_t head = headSize;
  while (head >= 8 && LoadWord(description + head - 8) == kEveryByte * ' ') head -= 8;
  while (head > 0 && (description[head - 1] == ' ' || description[head - 1] == '\n')) --head;
  // Head, " - ", tail, in place (the area holds at least 49 characters).
  if (tailSize > 0) std::memmove(description + head + 3, description + headSize, tailSize);
  std::memcpy(description + head, " - ", 3);
  const std::size_t n = head + 3 + tailSize;
  description[n] = '\0';
  // The last asterisk and a "B", "E" or "I" after it become two blanks.
  const std::size_t star = LastIndexOf(description, n, '*');
  if (star + 1 < n) {
    const char marker = description[star + 1];
    if (marker == 'B' || marker == 'E' || marker == 'I') {
      description[star] = ' ';
      description[star + 1] = ' ';
    }
  }
}

LinkSlots CountLinkSlots(std::string_view record) {
  std::size_t length = record.size();
  if (length <= 30) return {1, 0, 0};
  if (length <= 40) return {1, 1, 1};
  if (length <= 50) return {2, 1, 1};
  if (length <= 60) return {2, 2, 2};
  if (length <= 70) return {3, 2, 2};
  return {3, 3, 3};
}

int CountAssignmentItems(std::string_view record) {
  std::size_t length = record.size();
  if (length <= 30) return 1;
  if (length <= 40) return 2;
  if (length <= 50) return 3;
  if (length <= 70) return 4;
  return 0;
}

int DaysToWholeDayHours(std::string_view text) {
  double days = ReadImpliedDecimalDays(text);
  days += days > 1 ? 0.6 : 0.7;
  int whole = TruncateToInt(days);
  if (whole > INT_MAX / 8) return INT_MAX / 8 * 8;
  if (whole < INT_MIN / 8) return INT_MIN / 8 * 8;
  return whole * 8;
}

int DaysToRoundedHours(std::string_view text) {
  double hours = ReadImpliedDecimalDays(text) * 8;
  hours += hours > 1 ? 0.6 : 0.7;
  return TruncateToInt(hours);
}

void LinkTypeCode(char letter, char* code) {
  const char* mapped = nullptr;
  switch (letter) {
    case ' ':
    case 'A':
    case 'B':
      mapped = "FS";
      break;
    case 'F':
      mapped = "FF";
      break;
    case 'S':
      mapped = "SS";
      break;
    default:
      return;
  }
  std::memcpy(code, mapped, 3);
}

}  // namespace zeb
