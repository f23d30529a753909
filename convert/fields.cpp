#include "convert/fields.h"

#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace zeb {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;

// Non-zero when one of the eight bytes of `word` is zero. The lowest marked
// byte is exact (false marks lie only above a true one).
std::uint64_t HasZeroByte(std::uint64_t word) {
  return (word - kEveryByte) & ~word & (kEveryByte * 0x80);
}

// The high bit of every byte of `word` that is zero, and of no other.
std::uint64_t ZeroBytes(std::uint64_t word) {
  const std::uint64_t low7 = kEveryByte * 0x7F;
  return ~(((word & low7) + low7) | word | low7);
}

std::uint64_t LoadWord(const char* text) {
  std::uint64_t word;
  std::memcpy(&word, text, 8);
  return word;
}

// Copies `n` characters; short copies in at most two moves of a word or
// half a word (they may overlap), none outside the `n` characters.
void CopyChars(char* dest, const char* source, std::size_t n) {
  if (n >= 16) {
    std::memcpy(dest, source, n);
  } else if (n >= 8) {
    const std::uint64_t first = LoadWord(source);
    const std::uint64_t last = LoadWord(source + n - 8);
    std::memcpy(dest, &first, 8);
    std::memcpy(dest + n - 8, &last, 8);
  } else if (n >= 4) {
    std::uint32_t first;
    std::uint32_t last;
    std::memcpy(&first, source, 4);
    std::memcpy(&last, source + n - 4, 4);
    std::memcpy(dest, &first, 4);
    std::memcpy(dest + n - 4, &last, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) dest[i] = source[i];
  }
}

// Position of the last `c` among the first `n` characters of `text`, or n
// when there is none.
std::size_t LastIndexOf(const char* text, std::size_t n, char c) {
  std::size_t end = n;
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint64_t pattern = kEveryByte * static_cast<unsigned char>(c);
    while (end >= 8) {
      const std::uint64_t found = ZeroBytes(LoadWord(text + end - 8) ^ pattern);
      if (found != 0) return end - 8 + (63 - static_cast<std::size_t>(std::countl_zero(found))) / 8;
      end -= 8;
    }
  }
  while (end > 0) {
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
  return ReadLeadingDecimal(std::string_view(buffer, head + 2));
}

}  // namespace

std::string_view TrimTrailing(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\n')) --end;
  return text.substr(0, end);
}

void CopyField(char* dest, std::string_view source, std::size_t n) {
  const std::size_t limit = n < source.size() ? n : source.size();
  const char* text = source.data();
  // The characters before the end (a NUL or a line feed), found eight at a
  // time, are copied in one move.
  std::size_t length = limit;
  if (std::endian::native == std::endian::little && limit >= 8) {
    // Words from the start, the last one ending at the limit (it may
    // overlap the one before).
    for (std::size_t at = 0;; at += 8) {
      if (at + 8 > limit) at = limit - 8;
      const std::uint64_t word = LoadWord(text + at);
      const std::uint64_t ends = HasZeroByte(word) | HasZeroByte(word ^ (kEveryByte * '\n'));
      if (ends != 0) {
        length = at + static_cast<std::size_t>(std::countr_zero(ends)) / 8;
        break;
      }
      if (at + 8 == limit) break;
    }
  } else {
    length = 0;
    while (length < limit && text[length] != '\0' && text[length] != '\n') ++length;
  }
  CopyChars(dest, text, length);
}

void StoreCut(char* area, std::size_t areaSize, std::string_view value) {
  if (areaSize == 0) return;
  std::size_t n = value.size() < areaSize - 1 ? value.size() : areaSize - 1;
  // An empty value may have no data at all.
  if (n > 0) std::memcpy(area, value.data(), n);
  std::memset(area + n, 0, areaSize - n);
}

namespace {

// The digits at the start of `text` as a number; `saturated` (with LLONG_MAX)
// when they do not fit.
long long ReadDigits(std::string_view text, bool* saturated) {
  // value * 10 + digit overflows when value exceeds LLONG_MAX / 10, or
  // equals it and the digit exceeds LLONG_MAX % 10.
  constexpr long long kLastSafe = LLONG_MAX / 10;
  constexpr int kLastDigit = static_cast<int>(LLONG_MAX % 10);
  *saturated = false;
  long long value = 0;
  std::size_t i = 0;
  if (text.size() <= 18) {
    // Eighteen digits cannot overflow.
    for (; i < text.size() && IsDigit(text[i]); ++i) value = value * 10 + (text[i] - '0');
    return value;
  }
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    const int digit = text[i] - '0';
    if (value > kLastSafe || (value == kLastSafe && digit > kLastDigit)) {
      *saturated = true;
      return LLONG_MAX;
    }
    value = value * 10 + digit;
  }
  return value;
}

std::string_view SkipSpace(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  return text.substr(i);
}

}  // namespace

long long ReadLeadingInteger(std::string_view text) {
  text = SkipSpace(text);
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '+' || negative)) text.remove_prefix(1);
  bool saturated = false;
  const long long value = ReadDigits(text, &saturated);
  if (!negative) return value;
  return saturated ? LLONG_MIN : -value;
}

long long ReadLeadingDigits(std::string_view text) {
  bool saturated = false;
  return ReadDigits(SkipSpace(text), &saturated);
}

double ReadLeadingDecimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::size_t start = i;
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0.0;
  // An exponent counts only when at least one digit follows it.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      i = j;
    }
  }
  double value = 0.0;
  auto [ptr, ec] =
      std::from_chars(text.data() + start, text.data() + i, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Too large gives infinity, too small zero, as the C library does.
    std::size_t e = start;
    while (e < i && text[e] != 'e' && text[e] != 'E') ++e;
    bool tiny = e < i && e + 1 < i && text[e + 1] == '-';
    value = tiny ? 0.0 : HUGE_VAL;
  }
  (void)ptr;
  return negative ? -value : value;
}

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
  StoreCut(firstDate, 8, Cut(record, 7, 7));
  StoreCut(secondDate, 8, Cut(record, 15, 7));
  CopyField(title, Cut(record, 23, 44), 44);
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
  CopyField(fields->description, Cut(record, 19, 54), 54);
  fields->description[45] = '\0';
  ShapeDescription(fields->description);
  StoreCut(fields->identifier, sizeof fields->identifier, Cut(record, 6, 12));
  CopyField(fields->duration, Cut(record, 72, 4), 4);
  StoreCut(fields->contractor, sizeof fields->contractor, Cut(record, 120, 20));
  StoreCut(fields->area, sizeof fields->area, Cut(record, 140, 20));
  StoreCut(fields->userTag, sizeof fields->userTag, Cut(record, 52, 12));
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
