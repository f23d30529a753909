#include "text/text.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "text/scan.h"

namespace zeb {
namespace {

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

}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
  }
  return true;
}

namespace {

// True when `c` is one of `chars` (a few characters: a plain loop, not a
// call of the C library per character).
bool IsOneOf(char c, std::string_view chars) {
  for (char x : chars) {
    if (x == c) return true;
  }
  return false;
}

}  // namespace

std::string_view Trim(std::string_view text, std::string_view chars) {
  std::size_t first = 0;
  while (first < text.size() && IsOneOf(text[first], chars)) ++first;
  return TrimEnd(text.substr(first), chars);
}

std::string_view TrimEnd(std::string_view text, std::string_view chars) {
  std::size_t end = text.size();
  while (end > 0 && IsOneOf(text[end - 1], chars)) --end;
  return text.substr(0, end);
}

std::string_view UpToNul(std::string_view text) {
  return text.substr(0, FindByte(text.data(), text.size(), '\0'));
}

std::string_view AreaText(const char* area, std::size_t size) {
  return std::string_view(area, FindByte(area, size, '\0'));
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
      const std::uint64_t ends = ZeroBytes(word) | ZeroBytes(word ^ (kEveryByte * '\n'));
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

std::string JoinPath(std::string_view directory, std::string_view name, char separator) {
  std::string result(directory);
  if (!result.empty() && result.back() != separator && result.back() != '/') {
    result += separator;
  }
  result += name;
  return result;
}

std::string JoinWithSeparator(std::string_view directory, std::string_view name, char separator) {
  std::string result;
  result.reserve(directory.size() + 1 + name.size());
  result.append(directory);
  result += separator;
  result.append(name);
  return result;
}

}  // namespace zeb
