// Number readers with the C library's rules for decimal text, returning the
// value and where the reading stopped, as std::from_chars does.
#pragma once

#include <string_view>

namespace zeb {

// The result of a reading: the value, and the character after the number
// (the start of the text when there is no number).
template <typename T>
struct NumberRead {
  T value;
  const char* end;
};

// Reads a leading decimal number as strtod does for decimal text: white
// space, one sign, digits with at most one point, an exponent when a digit
// follows it. A number too large gives infinity, one too small zero (with
// its sign). No number gives 0. Hexadecimal, "inf" and "nan" are not
// numbers here.
NumberRead<double> ReadDecimal(std::string_view text);

// Reads a leading decimal integer as atoi does (white space, one sign,
// digits) but saturating at the limits of long long instead of overflowing.
NumberRead<long long> ReadInteger(std::string_view text);
// Reads leading digits as a decimal number after white space; a sign is
// not a digit and ends the reading. Saturates at LLONG_MAX.
NumberRead<long long> ReadDigits(std::string_view text);

}  // namespace zeb
