// Small text operations shared by every library of the module: character
// classes as the C library's "C" locale has them, case-insensitive
// comparison, trimming, fixed-area copies and path joining. None keeps state;
// only the path joining allocates.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zeb {

// '0' to '9'.
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// White space as isspace has it: blank, tab, line feed, vertical tab, form
// feed, carriage return.
constexpr bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
// A blank or a tab, as isblank has it.
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// True when every character of the text is a blank (' '); true for the empty
// text. Tabs and other white space count as characters, as in the fixed-column
// records, where only blanks fill an unused field.
constexpr bool AllSpaces(std::string_view text) {
  for (char c : text) {
    if (c != ' ') return false;
  }
  return true;
}
// The lower-case letter of an ASCII upper-case one; any other character as is.
constexpr char ToLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
// The upper-case letter of an ASCII lower-case one; any other character as is.
constexpr char ToUpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// True when the texts are equal with ASCII letters compared without case.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// Character sets for the trims below.
inline constexpr std::string_view kSpaceChars = " \t\n\v\f\r";
// The text without the leading and trailing characters found in `chars`.
std::string_view Trim(std::string_view text, std::string_view chars);
// The text without its trailing characters found in `chars`.
std::string_view TrimEnd(std::string_view text, std::string_view chars);

// Up to `n` characters of `text` from `column` (fewer where the text ends;
// empty when the column lies beyond it). An empty cut points at the text's
// end, so it can be copied like any other value.
inline std::string_view Cut(std::string_view text, std::size_t column, std::size_t n) {
  if (column >= text.size()) return text.substr(text.size());
  return text.substr(column, n);
}

// The character at `column`, or a NUL where the text ends (as a C text
// reads past its end).
constexpr char CharAt(std::string_view text, std::size_t column) {
  return column < text.size() ? text[column] : '\0';
}

// The text up to its first NUL byte, as C code would see it.
std::string_view UpToNul(std::string_view text);
// The text of a fixed area up to its first NUL, at most `size` characters.
std::string_view AreaText(const char* area, std::size_t size);

// Lays `source` over `dest` from its first character: stops at the end of
// the source, at a NUL or line feed, or after `n` characters. Writes no
// terminator; the destination's later characters stay as they were.
void CopyField(char* dest, std::string_view source, std::size_t n);

// Copies a value into a terminated area of `areaSize` characters
// (terminator included); longer values are cut to fit, the rest of the area
// is zeroed.
void StoreCut(char* area, std::size_t areaSize, std::string_view value);
// The same for an array.
template <std::size_t N>
void StoreCut(char (&area)[N], std::string_view value) {
  StoreCut(area, N, value);
}

// `directory`, `separator` and `name`; no separator is added when the
// directory is empty or already ends with `separator` or '/'.
std::string JoinPath(std::string_view directory, std::string_view name, char separator);
// `directory`, `separator` and `name`, the separator always added.
std::string JoinWithSeparator(std::string_view directory, std::string_view name, char separator);

}  // namespace zeb
