// The record field parsers: trimming, fixed-width copying, the length rules
// of the records, the description shape, the day-to-hour conversions and
// the relationship type letters.
#include "convert/fields.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace zeb {
namespace {

// A record of `length` characters: its letter, then digits by column so
// that a cut shows where it came from.
std::string RecordOfLength(char letter, std::size_t length) {
  // The digit at column i is i % 10, so the text never ends in a blank and its trimmed length is
  // the length asked for; length 0 gives an empty record.
  std::string record(length, ' ');
  if (length > 0) record[0] = letter;
  for (std::size_t i = 1; i < length; ++i) record[i] = static_cast<char>('0' + i % 10);
  return record;
}

TEST(TrimTrailingTest, RemovesOnlyBlanksAndLineFeeds) {
  struct Case {
    const char* text;
    const char* trimmed;
  } cases[] = {
      {"", ""},
      {" \n \n\n  ", ""},
      {"G 12  \n", "G 12"},
      {"G 12 \t", "G 12 \t"},
      {"G 12\r\n", "G 12\r"},
      {"  lead", "  lead"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimTrailing(c.text), c.trimmed) << '"' << c.text << '"';
  }
}

// CopyField writes no terminator and leaves the rest of the destination alone. Copying AB over
// five dashes gives AB---, and the dashes left show where the copy stopped.
TEST(CopyFieldTest, StopsAtWidthTerminatorOrLineFeed) {
  struct Case {
    std::string source;
    std::size_t width;
    const char* result;  // over the destination "-----"
  } cases[] = {
      {"ABC", 2, "AB---"}, {"A\n", 5, "A----"},     {std::string("AB\0CD", 5), 5, "AB---"},
      {"", 5, "-----"},    {"ABCDEFG", 5, "ABCDE"}, {"AB", 0, "-----"},
  };
  for (const Case& c : cases) {
    char dest[6] = "-----";
    CopyField(dest, c.source, c.width);
    EXPECT_STREQ(dest, c.result) << c.source << " width " << c.width;
  }
}

TEST(CutTest, HoldsOnlyTheCharactersPresent) {
  EXPECT_EQ(Cut("ABCDEF", 2, 3), "CDE");
  EXPECT_EQ(Cut("ABCDEF", 4, 3), "EF");
  EXPECT_EQ(Cut("ABCDEF", 6, 3), "");
  EXPECT_EQ(Cut("ABCDEF", 60, 3), "");
}

// Five bytes hold four characters and the NUL. The first store leaves D at index 3, so the NUL
// found there after storing AB shows that more than the one terminator at index 2 is written.
TEST(StoreCutTest, TerminatesAndCutsToTheArea) {
  char area[5];
  std::memset(area, 'x', sizeof area);
  StoreCut(area, sizeof area, "ABCDEFG");
  EXPECT_STREQ(area, "ABCD");
  StoreCut(area, sizeof area, "AB");
  EXPECT_STREQ(area, "AB");
  EXPECT_EQ(area[3], '\0');
}

TEST(CountDictionaryItemsTest, ByTrimmedLength) {
  struct Case {
    std::size_t length;
    int items;
  } cases[] = {{0, 0}, {1, 0}, {7, 0}, {8, 1}, {33, 1}, {34, 2}, {59, 2}, {60, 3}, {179, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(CountDictionaryItems(RecordOfLength('D', c.length)), c.items) << c.length;
  }
}

// An identifier counts 10 characters before its type and lag do: 41 characters give a second
// identifier, but only 51 give the second type and lag. The first identifier is counted even for
// an empty record.
TEST(CountLinkSlotsTest, ByTrimmedLength) {
  struct Case {
    std::size_t length;
    int identifiers, types, lags;
  } cases[] = {
      {0, 1, 0, 0},
      {30, 1, 0, 0},
      {31, 1, 1, 1},
      {40, 1, 1, 1},
      {41, 2, 1, 1},
      {50, 2, 1, 1},
      {51, 2, 2, 2},
      {60, 2, 2, 2},
      {61, 3, 2, 2},
      {70, 3, 2, 2},
      {71, 3, 3, 3},
      {79, 3, 3, 3},
      // Beyond the layout: a record of 80 characters or more still gives
      // all three links, never the counts of an earlier record.
      {80, 3, 3, 3},
      {179, 3, 3, 3},
  };
  for (const Case& c : cases) {
    LinkSlots slots = CountLinkSlots(RecordOfLength('H', c.length));
    EXPECT_EQ(slots.identifiers, c.identifiers) << c.length;
    EXPECT_EQ(slots.types, c.types) << c.length;
    EXPECT_EQ(slots.lags, c.lags) << c.length;
  }
}

// Unlike the link slots, the count falls back to 0 from 71 characters on, while an empty record
// still counts one item.
TEST(CountAssignmentItemsTest, ByTrimmedLength) {
  struct Case {
    std::size_t length;
    int items;
  } cases[] = {{0, 1},  {30, 1}, {31, 2}, {40, 2}, {41, 3}, {50, 3},
               {51, 4}, {70, 4}, {71, 0}, {80, 0}, {179, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(CountAssignmentItems(RecordOfLength('K', c.length)), c.items) << c.length;
  }
}

// The last digit is a tenth of a day and a day has 8 hours. The rounded hours fit adding 0.7 and
// cutting: 00013 is 1.3 days or 10.4 hours, 11.1 with the addition, so 11; -0005 is -4 hours, then
// -3.3, so -3. In whole days 0.3 already gives one day, yet 1.3 still gives one and 1.4 gives two.
TEST(DayConversionTest, TableOfDaysToHours) {
  struct Case {
    const char* text;
    int wholeDayHours;
    int roundedHours;
  } cases[] = {
      {"00000", 0, 0},
      {"00001", 0, 1},
      {"00002", 0, 2},
      {"00003", 8, 3},
      {"00005", 8, 4},
      {"00010", 8, 8},
      {"00011", 8, 9},
      {"00013", 8, 11},
      {"00014", 16, 11},
      {"00015", 16, 12},
      {"00125", 104, 100},
      {"-0005", 0, -3},
      {"-0020", -8, -15},
      // Durations of the activity records have four characters.
      {"0005", 8, 4},
      {"0003", 8, 3},
      {"0002", 0, 2},
      {"0014", 16, 11},
      {"0013", 8, 11},
      {"0125", 104, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DaysToWholeDayHours(c.text), c.wholeDayHours) << c.text;
    EXPECT_EQ(DaysToRoundedHours(c.text), c.roundedHours) << c.text;
  }
}

TEST(DayConversionTest, TextsWithoutANumberReadAsZeroDays) {
  // Zero days take 0.7: nothing in whole days, 0 hours rounded.
  for (const char* text : {"", "  ", "ABCDE", "-", " +"}) {
    EXPECT_EQ(DaysToWholeDayHours(text), 0) << '"' << text << '"';
    EXPECT_EQ(DaysToRoundedHours(text), 0) << '"' << text << '"';
  }
}

// The point goes before the last character, whatever stands ahead of it. A lone 9 is 0.9 day or
// 7.2 hours, and 7.2 + 0.7 cut gives 7.
TEST(DayConversionTest, BlanksSignsAndJunkStopTheNumber) {
  EXPECT_EQ(DaysToWholeDayHours("   15"), 16);  // "   1.5"
  EXPECT_EQ(DaysToRoundedHours("  +20"), 16);   // "  +2.0"
  EXPECT_EQ(DaysToWholeDayHours("1X015"), 8);   // "1X01.5" reads 1 day
  EXPECT_EQ(DaysToRoundedHours("9"), 7);        // ".9" is 0.9 day
}

// The minus sign replaces one digit to stay at 80 characters. In the last check the 5 is the 80th
// character: read as tenths it is 0.5 day, which counts as one day of 8 hours, and the three nines
// behind it have no effect.
TEST(DayConversionTest, HugeTextsDoNotOverflow) {
  const std::string huge(80, '9');
  EXPECT_GT(DaysToWholeDayHours(huge), 0);
  EXPECT_GT(DaysToRoundedHours(huge), 0);
  EXPECT_LT(DaysToWholeDayHours("-" + huge.substr(1)), 0);
  // Only the first 80 characters count.
  EXPECT_EQ(DaysToWholeDayHours(std::string(79, '0') + "5" + "999"), 8);
}

// A blank, A and B all give FS; lower case and unknown letters end with two blanks, the value the
// buffer is prepared with.
TEST(LinkTypeCodeTest, LettersToCodes) {
  struct Case {
    char letter;
    const char* code;
  } cases[] = {{' ', "FS"}, {'A', "FS"}, {'B', "FS"}, {'F', "FF"},  {'S', "SS"},
               {'f', "  "}, {'s', "  "}, {'X', "  "}, {'\0', "  "}, {'\t', "  "}};
  for (const Case& c : cases) {
    char code[3] = "  ";
    LinkTypeCode(c.letter, code);
    EXPECT_STREQ(code, c.code) << static_cast<int>(c.letter);
  }
}

// A 45-character description from a 33-character head and a 12-character
// tail, shaped.
std::string Shaped(const std::string& head, const std::string& tail) {
  // The head must not exceed 33 characters, or the unsigned padding count wraps around. The zeroed
  // area ends the text and leaves room for the three characters that shaping can add to the 45.
  std::string text = head + std::string(33 - head.size(), ' ') + tail;
  char area[64] = {};
  std::memcpy(area, text.data(), text.size());
  ShapeDescription(area);
  return area;
}

TEST(ShapeDescriptionTest, JoinsHeadAndTailAndDropsTheLastMarker) {
  struct Case {
    const char* head;
    const char* tail;  // 12 characters
    const char* shaped;
  } cases[] = {
      {"FOUNDATIONS", "AREA 100 *B ", "FOUNDATIONS - AREA 100    "},
      {"FOUNDATIONS", "AREA 100 *E ", "FOUNDATIONS - AREA 100    "},
      {"FOUNDATIONS", "AREA 100 *I ", "FOUNDATIONS - AREA 100    "},
      {"FOUNDATIONS", "AREA 100 *X ", "FOUNDATIONS - AREA 100 *X "},
      {"FOUNDATIONS", "AREA 100 *b ", "FOUNDATIONS - AREA 100 *b "},
      // Only the last asterisk is looked at.
      {"PIPE *B", "AREA 1 *X   ", "PIPE *B - AREA 1 *X   "},
      {"PIPE *X", "AREA 1 *B   ", "PIPE *X - AREA 1      "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Shaped(c.head, c.tail), c.shaped) << c.head << "|" << c.tail;
  }
  // An asterisk at the very end has nothing after it.
  EXPECT_EQ(Shaped("PIPE", std::string(11, ' ') + "*"), "PIPE - " + std::string(11, ' ') + "*");
  EXPECT_EQ(Shaped("", std::string(12, ' ')), " - " + std::string(12, ' '));
}

TEST(ShapeDescriptionTest, FullDescriptionGrowsToFortyEight) {
  std::string head(33, 'H');
  std::string tail(12, 'T');
  std::string shaped = Shaped(head, tail);
  EXPECT_EQ(shaped.size(), 48u);
  EXPECT_EQ(shaped, head + " - " + tail);
}

TEST(ParseActivityRecordTest, ShortRecordLeavesLateFieldsEmpty) {
  // 76 characters: identifier, description, duration; nothing from column
  // 120 on.
  std::string record = "G     000100001010 " + std::string("EXCAVATION");
  // Padding to 72 puts the duration at columns 72 to 75 and also fills the tag columns 52 to 63,
  // which is why the tag comes back as 12 blanks and not empty.
  record.resize(72, ' ');
  record += "0125";
  ASSERT_EQ(record.size(), 76u);
  ActivityFields fields;
  fields.Reset();
  ParseActivityRecord(record, &fields);
  EXPECT_STREQ(fields.identifier, "000100001010");
  EXPECT_STREQ(fields.duration, "0125");
  EXPECT_STREQ(fields.contractor, "");
  EXPECT_STREQ(fields.area, "");
  EXPECT_STREQ(fields.userTag, "            ");
  EXPECT_EQ(std::string(fields.description), "EXCAVATION - " + std::string(12, ' '));
}

// Columns 52 to 63 are used twice, as the user tag and as the tail of the description. The
// contractor is padded to 20 characters so that the area starts at column 140.
TEST(ParseActivityRecordTest, FullRecordGivesEveryField) {
  std::string record = "G     000100001010 ";
  record += "CONCRETE FOUNDATIONS AREA 1";
  record.resize(52, ' ');
  record += "TAG-A1      ";
  record.resize(70, ' ');
  record += "B 0040";
  record.resize(120, ' ');
  record += "CONTRACTOR ONE      ";
  record += "AREA NORTH";
  ActivityFields fields;
  fields.Reset();
  ParseActivityRecord(record, &fields);
  EXPECT_STREQ(fields.identifier, "000100001010");
  EXPECT_STREQ(fields.duration, "0040");
  EXPECT_STREQ(fields.contractor, "CONTRACTOR ONE      ");
  EXPECT_STREQ(fields.area, "AREA NORTH");
  EXPECT_STREQ(fields.userTag, "TAG-A1      ");
  EXPECT_STREQ(fields.description, "CONCRETE FOUNDATIONS AREA 1 - TAG-A1      ");
}

TEST(ParseActivityRecordTest, TinyRecordKeepsPreparedValues) {
  // Each length cuts the record at another column; the limit of 48 is a full shaped description,
  // 33 + 3 + 12.
  for (std::size_t length = 0; length < 80; ++length) {
    ActivityFields fields;
    fields.Reset();
    ParseActivityRecord(RecordOfLength('G', length), &fields);
    EXPECT_LE(std::strlen(fields.description), 48u);
    EXPECT_LE(std::strlen(fields.identifier), 12u);
    EXPECT_LE(std::strlen(fields.duration), 4u);
  }
}

// The dates stand at columns 7 and 15 and get a terminator, while the title from column 23 is
// copied without one: SHORT covers only LONG and its blank. The zeroed buffer supplies the end of
// the title.
TEST(ParseHeaderRecordTest, DatesAreCutTitleIsLaidOver) {
  char first[8] = "       ";
  char second[8] = "       ";
  char title[44];
  std::memset(title, 0, sizeof title);
  ParseHeaderRecord("B      15JAN05 01MAR05 LONG ESTIMATE TITLE", first, second, title);
  EXPECT_STREQ(first, "15JAN05");
  EXPECT_STREQ(second, "01MAR05");
  EXPECT_EQ(std::string(title), "LONG ESTIMATE TITLE");
  // A later, shorter title leaves the end of the earlier one.
  ParseHeaderRecord("B      16JAN05 02MAR05 SHORT", first, second, title);
  EXPECT_STREQ(first, "16JAN05");
  EXPECT_EQ(std::string(title), "SHORTESTIMATE TITLE");
  ParseHeaderRecord("B      1", first, second, title);
  EXPECT_STREQ(first, "1");
  EXPECT_STREQ(second, "");
}

}  // namespace
}  // namespace zeb
