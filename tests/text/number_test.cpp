/*
 * Checks the three number readers for both the value and the place where reading stopped. The
 * integer readers are compared with tables of expected results, the decimal reader with strtod run
 * on the same text. Forms that strtod accepts but ReadDecimal refuses have a test of their own,
 * since the comparison would fail on them.
 */
#include "text/number.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

namespace zeb {
namespace {

// A sign without digits is no number, so "  -" ends at 0, before the blanks, not after them. On
// overflow the value stops at the limit, yet the end still lies past all digits: 23 of them, or 24
// characters with the minus.
TEST(ReadIntegerTest, AsTheCLibraryReadsIt) {
  struct Case {
    const char* text;
    long long value;
    std::size_t end;  // characters read
  } cases[] = {{"", 0, 0},
               {"  150", 150, 5},
               {"+12x", 12, 3},
               {"-7", -7, 2},
               {"--7", 0, 0},
               {"12 3", 12, 2},
               {"\t42", 42, 3},
               {"abc", 0, 0},
               {"  -", 0, 0},
               {"99999999999999999999999", LLONG_MAX, 23},
               {"-99999999999999999999999", LLONG_MIN, 24}};
  for (const Case& c : cases) {
    // `read.end` points into this view's characters, so subtracting data() gives the count of
    // characters read.
    const std::string_view text = c.text;
    const NumberRead<long long> read = ReadInteger(text);
    EXPECT_EQ(read.value, c.value) << c.text;
    EXPECT_EQ(static_cast<std::size_t>(read.end - text.data()), c.end) << c.text;
  }
}

// Unlike ReadInteger, a sign stops the reading at once: "+12" gives 0 with end 0. In " 0009 1" one
// blank and four digits make the end 5.
TEST(ReadDigitsTest, ReadsDigitsOnly) {
  struct Case {
    const char* text;
    long long value;
    std::size_t end;
  } cases[] = {{"", 0, 0},       {"  150", 150, 5},
               {"\t42x", 42, 3}, {"+12", 0, 0},
               {"-7", 0, 0},     {" 0009 1", 9, 5},
               {"abc", 0, 0},    {"99999999999999999999999", LLONG_MAX, 23}};
  for (const Case& c : cases) {
    const std::string_view text = c.text;
    const NumberRead<long long> read = ReadDigits(text);
    EXPECT_EQ(read.value, c.value) << c.text;
    EXPECT_EQ(static_cast<std::size_t>(read.end - text.data()), c.end) << c.text;
  }
}

// Decimal text reads as strtod reads it, value and end alike.
TEST(ReadDecimalTest, AgreesWithStrtod) {
  // The long cases pit digits against exponent: 1 with 400 zeros and e-10 is still infinite, 400
  // zeros after the point with 1e10 is still zero, and 300 zeros with 1e300 comes back to 0.1.
  const std::string cases[] = {"",
                               "1.5",
                               "  -2.25x",
                               "+.5",
                               ".",
                               "-",
                               "1e5",
                               "1e",
                               "1e+",
                               "2E-3z",
                               "007",
                               "1.2.3",
                               "1e999",
                               "-1e999",
                               "1e-999",
                               "\n\v\f\r 3",
                               "12 3",
                               "1" + std::string(400, '0') + "e-10",
                               "0." + std::string(400, '0') + "1e10",
                               "0." + std::string(300, '0') + "1e300",
                               std::string(30, '9') + ".5e-5"};
  for (const std::string& text : cases) {
    char* end = nullptr;
    // strtod follows the C locale in force, so the comparison relies on '.' being its decimal
    // point.
    const double expected = std::strtod(text.c_str(), &end);
    const NumberRead<double> read = ReadDecimal(text);
    // The comparison is exact, without tolerance. Equal infinities match, but 0.0 and -0.0 also
    // compare equal, so a zero's sign is not tested.
    EXPECT_EQ(read.value, expected) << text;
    EXPECT_EQ(read.end - text.data(), end - text.c_str()) << text;
  }
}

TEST(ReadDecimalTest, HexadecimalInfinityAndNanAreNoNumbers) {
  for (const char* text : {"inf", "nan", "infinity", "-inf"}) {
    const NumberRead<double> read = ReadDecimal(text);
    EXPECT_EQ(read.value, 0.0) << text;
    // Both sides are plain char pointers, so this compares addresses: for "-inf" the end must go
    // back to before the sign.
    EXPECT_EQ(read.end, text) << text;
  }
  // "0x1p3" reads as its leading 0 only.
  const std::string_view hex = "0x1p3";
  EXPECT_EQ(ReadDecimal(hex).value, 0.0);
  EXPECT_EQ(ReadDecimal(hex).end, hex.data() + 1);
}

}  // namespace
}  // namespace zeb
