#include "text/number.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "text/text.h"

namespace zeb {
namespace {

std::size_t SkipSpace(std::string_view text, std::size_t i) {
  while (i < text.size() && IsSpace(text[i])) ++i;
  return i;
}

// The digits of `text` from `i` as a number, saturating at LLONG_MAX; `i`
// moves past every digit.
long long DigitsFrom(std::string_view text, std::size_t* i, bool* saturated) {
  // value * 10 + digit overflows when value exceeds LLONG_MAX / 10, or
  // equals it and the digit exceeds LLONG_MAX % 10.
  constexpr long long kLastSafe = LLONG_MAX / 10;
  constexpr int kLastDigit = static_cast<int>(LLONG_MAX % 10);
  *saturated = false;
  long long value = 0;
  std::size_t at = *i;
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    const int digit = text[at] - '0';
    if (value > kLastSafe || (value == kLastSafe && digit > kLastDigit)) {
      *saturated = true;
      value = LLONG_MAX;
      continue;
    }
    if (!*saturated) value = value * 10 + digit;
  }
  *i = at;
  return value;
}

}  // namespace

NumberRead<double> ReadDecimal(std::string_view text) {
  const NumberRead<double> none{0.0, text.data()};
  std::size_t i = SkipSpace(text, 0);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // The decimal magnitude of the number (the place of its first significant
  // digit relative to the point) tells an overflow from an underflow.
  const std::size_t start = i;
  std::size_t digits = 0;
  long magnitude = 0;
  bool significant = false;
  for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) {
    significant = significant || text[i] != '0';
    if (significant) ++magnitude;
  }
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && IsDigit(text[i]); ++i, ++digits) {
      if (!significant && text[i] == '0') --magnitude;
      significant = significant || text[i] != '0';
    }
  }
  if (digits == 0) return none;
  // An exponent counts only when at least one digit follows it.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    const bool negativeExponent = j < text.size() && text[j] == '-';
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      long exponent = 0;
      for (; j < text.size() && IsDigit(text[j]); ++j) {
        if (exponent < 100000) exponent = exponent * 10 + (text[j] - '0');
      }
      magnitude += negativeExponent ? -exponent : exponent;
      i = j;
    }
  }
  double value = 0.0;
  const auto result =
      std::from_chars(text.data() + start, text.data() + i, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // As the C library: a number too large is infinite, one too small zero.
    value = magnitude > 0 ? HUGE_VAL : 0.0;
  }
  return {negative ? -value : value, text.data() + i};
}

NumberRead<long long> ReadInteger(std::string_view text) {
  std::size_t i = SkipSpace(text, 0);
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '+' || negative)) ++i;
  const std::size_t digitsStart = i;
  bool saturated = false;
  const long long value = DigitsFrom(text, &i, &saturated);
  if (i == digitsStart) return {0, text.data()};
  if (!negative) return {value, text.data() + i};
  return {saturated ? LLONG_MIN : -value, text.data() + i};
}

NumberRead<long long> ReadDigits(std::string_view text) {
  std::size_t i = SkipSpace(text, 0);
  const std::size_t digitsStart = i;
  bool saturated = false;
  const long long value = DigitsFrom(text, &i, &saturated);
  if (i == digitsStart) return {0, text.data()};
  return {value, text.data() + i};
}

}  // namespace zeb
