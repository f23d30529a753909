#include "text/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace zeb {
namespace {

TEST(CharacterClassTest, AsTheCLocaleHasThem) {
  // The counter is an int because a signed char could never reach 128 to end the loop.
  for (int i = -128; i < 128; ++i) {
    const char c = static_cast<char>(i);
    const bool inAscii = i >= 0;
    EXPECT_EQ(IsDigit(c), inAscii && c >= '0' && c <= '9') << i;
    // strchr also finds the ending NUL of its list, so '\0' has to be excluded by hand.
    EXPECT_EQ(IsSpace(c), inAscii && std::strchr(" \t\n\v\f\r", c) != nullptr && c != '\0') << i;
    EXPECT_EQ(IsBlank(c), c == ' ' || c == '\t') << i;
    if (c >= 'A' && c <= 'Z') {
      EXPECT_EQ(ToLowerAscii(c), c + 32) << i;
    } else {
      EXPECT_EQ(ToLowerAscii(c), c) << i;
    }
  }
}

TEST(AllSpacesTest, BlanksOnly) {
  EXPECT_TRUE(AllSpaces(""));
  EXPECT_TRUE(AllSpaces("    "));
  EXPECT_FALSE(AllSpaces("  \t "));
  EXPECT_FALSE(AllSpaces(std::string_view("  \0 ", 4)));
  EXPECT_FALSE(AllSpaces("   x"));
  static_assert(AllSpaces("  ") && !AllSpaces(" 0"));
}

// "[" and "{" differ by 32, just as "A" and "a" do, and so do 0xC4 and 0xE4. Ignoring that one bit
// for all characters would wrongly make these pairs equal.
TEST(EqualsIgnoreCaseTest, AsciiLettersOnly) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {{"", "", true},          {"JavaSoft", "javasoft", true},
               {"abc", "abd", false},   {"abc", "abcd", false},
               {"[", "{", false},       {"\xC4", "\xE4", false},
               {"Key 1", "KEY 1", true}};
  for (const Case& c : cases) EXPECT_EQ(EqualsIgnoreCase(c.a, c.b), c.equal) << c.a << "|" << c.b;
}

TEST(TrimTest, TheGivenCharactersOnly) {
  EXPECT_EQ(Trim("  a b \t", " \t"), "a b");
  EXPECT_EQ(Trim(" \t ", " \t"), "");
  // The line feed is not in the set, so trimming at the end stops there and the CR before it
  // stays.
  EXPECT_EQ(Trim("\ra\r\n", " \t\r"), "a\r\n");
  EXPECT_EQ(TrimEnd("  a  \n", " \n"), "  a");
  EXPECT_EQ(TrimEnd("a\t", " \n"), "a\t");
  EXPECT_EQ(TrimEnd("", " "), "");
}

TEST(FixedAreaTest, CutStoreAndCopy) {
  EXPECT_EQ(Cut("ABCDEF", 2, 3), "CDE");
  EXPECT_EQ(Cut("ABCDEF", 4, 9), "EF");
  const std::string_view record = "ABC";
  // Comparing addresses shows that a start past the end is pulled back to the end of the record, 3
  // here, instead of pointing outside it.
  EXPECT_EQ(Cut(record, 7, 2).data(), record.data() + 3);
  EXPECT_EQ(CharAt("AB", 1), 'B');
  EXPECT_EQ(CharAt("AB", 2), '\0');
  // The explicit length 5 carries the text past its NUL; without it the view would already end at
  // "ab".
  EXPECT_EQ(UpToNul(std::string_view("ab\0cd", 5)), "ab");
  EXPECT_EQ(AreaText("abcd", 2), "ab");

  char area[5];
  std::memset(area, 'x', sizeof area);
  // Five bytes hold four characters and a NUL, so "toolong" becomes "tool".
  StoreCut(area, "toolong");
  EXPECT_EQ(std::string(area, sizeof area), std::string("tool\0", 5));
  // The area still holds "tool" here, so the check below proves that the rest is cleared, not just
  // ended by one NUL.
  StoreCut(area, "a");
  EXPECT_EQ(std::string(area, sizeof area), std::string("a\0\0\0\0", 5));

  // CopyField stops at the source's end, a NUL, a line feed or n, whichever
  // comes first, and writes nothing after.
  struct Case {
    // A std::string rather than a char pointer, because one source contains a NUL with text after
    // it.
    std::string source;
    std::size_t n;
    std::string result;
  } cases[] = {{"abc", 10, "abc......................"},
               {"abcdefghijklmnopqrstuvwxyz", 20, "abcdefghijklmnopqrst....."},
               {"abcdefghij\nklm", 20, "abcdefghij..............."},
               {std::string("abcdefghijklm\0nop", 17), 20, "abcdefghijklm............"},
               {"abcdefgh", 8, "abcdefgh................."},
               {"", 5, "........................."}};
  for (const Case& c : cases) {
    std::string dest(25, '.');
    CopyField(dest.data(), c.source, c.n);
    EXPECT_EQ(dest, c.result) << c.source;
  }
}

TEST(JoinPathTest, OneSeparatorBetween) {
  EXPECT_EQ(JoinPath("C:\\net", "Activity.Tmp", '\\'), "C:\\net\\Activity.Tmp");
  EXPECT_EQ(JoinPath("C:\\net\\", "Activity.Tmp", '\\'), "C:\\net\\Activity.Tmp");
  // A '/' at the end also counts as a separator, even when the one asked for is '\\'.
  EXPECT_EQ(JoinPath("/tmp/", "a", '\\'), "/tmp/a");
  EXPECT_EQ(JoinPath("", "a", '\\'), "a");
  // JoinWithSeparator, unlike JoinPath, adds its separator even after an existing one or an empty
  // text.
  EXPECT_EQ(JoinWithSeparator("C:\\P6\\", "lib", '\\'), "C:\\P6\\\\lib");
  EXPECT_EQ(JoinWithSeparator("", "", '/'), "/");
}

}  // namespace
}  // namespace zeb
