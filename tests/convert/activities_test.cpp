// Activity.Tmp lines: the main part, the RUK code fields derived from the
// identifier and looked up in the code dictionary, and the Quorl code fields
// taken from the three host lists.
#include "convert/activities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "convert/activity_code_fields.h"
#include "convert/activity_codes.h"
#include "host/host.h"
#include "tests/support/files.h"

namespace zeb {
namespace {

using zeb::testing::ReadBytes;
using zeb::testing::TempDirectory;

// A line made of texts placed at their columns over blanks.
std::string Columns(std::initializer_list<std::pair<std::size_t, std::string>> parts) {
  // The line grows only when a part reaches past its end, so parts may come in any order, gaps
  // stay blank and a later part overwrites an earlier one at the same columns. Nothing is padded
  // after the last part: {0, "CDEF CODE"}, {11, "1"}, {21, "TITLE"} gives a line of 26 characters.
  std::string line;
  for (const auto& [column, text] : parts) {
    // The line must be long enough before the replace below, because std::string::replace throws
    // out_of_range when its start lies past the end of the string.
    if (line.size() < column + text.size()) line.resize(column + text.size(), ' ');
    line.replace(column, text.size(), text);
  }
  return line;
}

// A value left-aligned in a field of `width`, blank-padded, cut at the width.
std::string Field(std::string value, std::size_t width) {
  // One resize does both jobs: it appends blanks to a short value and drops the tail of a long
  // one. The value is taken by copy, so the caller's string keeps its length.
  value.resize(width, ' ');
  return value;
}

// An identifier from its characters 0-1, 2-6 and 7-11.
std::string Id(const std::string& c01, const std::string& c2to6, const std::string& c7to11) {
  // The parts are joined without padding, so only the last one that has text may be short; a short
  // earlier part would shift the characters after it. Id("01", "00000", "3") gives the 8
  // characters "01000003", whose character 7 is the '3'.
  return c01 + c2to6 + c7to11;
}

// The main part of an Activity.Tmp line, from its column layout.
std::string MainPart(const std::string& id, const std::string& duration, const std::string& desc,
                     const std::string& start) {
  // The columns add up to 108: identifier 0-11, duration at 16-23 and again at 25-32, description
  // at 38-86, start date at 88-106 and the closing bar at 107. The description is cut to 48
  // characters before it is padded to 49, so column 86 stays blank even for a long text. The code
  // fields follow from column 108.
  return Field(id, 12) + "|" + "3 " + "|" + Field(duration, 8) + "|" + Field(duration, 8) + "|" +
         "999" + "|" + Field(desc.substr(0, std::min<std::size_t>(desc.size(), 48)), 49) + "|" +
         Field(start, 19) + "|";
}

// ---------------------------------------------------------------------------
// RUK derivation tables

struct DerivationCase {
  // Becomes the suffix of the test's name through the generator at the end of the table, so it has
  // to be unique in the table and hold only characters that GoogleTest accepts in a name.
  const char* name;
  std::string identifier;
  std::string userTag;
  // False means that the identifier allows no codes at all; the four expected codes below are then
  // left empty and are not compared.
  bool derived;
  // The expected codes in the order of codes[0] to codes[3]. Blanks count: " 052" and "SDV " are
  // four characters each, while a third code taken from the user tag has no padding, so "P" stays
  // one character.
  std::string category, area, third, account;
};

class DictionaryDerivation : public ::testing::TestWithParam<DerivationCase> {};

TEST_P(DictionaryDerivation, GivesTheFourCodes) {
  const DerivationCase& c = GetParam();
  DictionaryCodes codes;
  // ASSERT rather than EXPECT, so that a wrong result ends the test here instead of adding
  // failures about codes that were not derived.
  ASSERT_EQ(DeriveDictionaryCodes(c.identifier, c.userTag, &codes), c.derived);
  // After an expected refusal there is nothing more to compare; the test puts no demand on what
  // the codes object then holds.
  if (!c.derived) return;
  EXPECT_EQ(codes.codes[0].view(), c.category);
  EXPECT_EQ(codes.codes[1].view(), c.area);
  EXPECT_EQ(codes.codes[2].view(), c.third);
  EXPECT_EQ(codes.codes[3].view(), c.account);
}

// Trace of Id("12", "00000", "00001") with the tag "PIPEWORK": character 7 is '0' and the
// identifier does not start with zeros, so the category is UPRJ; area number 12 gives AR12; the
// tag's first three characters give PIP; account number 1 is below 100 and character 6 is '0', so
// the account is " 052". From 100 to 999 the account is a blank and three digits, from 1000 on it
// is characters 7-11 as they stand. Character 6 must be a digit only below 100, and not for area
// 91.
INSTANTIATE_TEST_SUITE_P(
    Tables, DictionaryDerivation,
    ::testing::Values(
        // Category code by character 7.
        DerivationCase{"Char7ZeroWithLeadingZeros", Id("00", "02000", "00007"), "TAG", true, "APRC",
                       "ORDR", "PROC", " 052"},
        DerivationCase{"Char7ZeroOtherwise", Id("01", "00000", "00007"), "TAG", true, "UPRJ",
                       "AR01", "TAG", " 052"},
        DerivationCase{"Char7One", Id("01", "00000", "10000"), "TAG", true, "CSDV", "AR01", "TAG",
                       "10000"},
        DerivationCase{"Char7Two", Id("01", "00000", "20000"), "TAG", true, "ISET", "AR01", "TAG",
                       "20000"},
        DerivationCase{"Char7Three", Id("01", "00000", "3"), "TAG", true, "KPIP", "AR01", "TAG",
                       " 052"},
        DerivationCase{"Char7Four", Id("01", "00000", "4"), "TAG", true, "ECIV", "AR01", "TAG",
                       " 052"},
        DerivationCase{"Char7Five", Id("01", "00000", "5"), "TAG", true, "GSTL", "AR01", "TAG",
                       " 052"},
        DerivationCase{"Char7Six", Id("01", "00000", "6"), "TAG", true, "MINS", "AR01", "TAG",
                       " 052"},
        DerivationCase{"Char7Seven", Id("01", "00000", "7"), "TAG", true, "OELC", "AR01", "TAG",
                       " 052"},
        DerivationCase{"Char7Eight", Id("01", "00000", "8"), "TAG", true, "QINL", "AR01", "TAG",
                       " 052"},
        DerivationCase{"Char7Nine", Id("01", "00000", "9"), "TAG", true, "SPNT", "AR01", "TAG",
                       " 052"},
        DerivationCase{"Char7NotADigit", Id("01", "00000", "A0000"), "TAG", false, "", "", "", ""},
        DerivationCase{"IdentifierEndsBeforeChar7", "0100000", "TAG", false, "", "", "", ""},
        // Area and third codes by the area number.
        DerivationCase{"AreaZeroChar3Nine", Id("00", "09000", "00001"), "TAG", true, "APRC", "SDEV",
                       "SDV ", " 052"},
        DerivationCase{"AreaZeroChar3Two", Id("00", "02000", "00001"), "TAG", true, "APRC", "ORDR",
                       "PROC", " 052"},
        // A sign is not a digit: the area number reads as 0.
        DerivationCase{"SignedAreaIsZero", Id("+5", "00001", "40010"), "TAG", true, "ECIV", "ORDR",
                       "PROC", "40010"},
        DerivationCase{"AreaZeroChar3Three", Id("00", "03000", "00001"), "TAG", true, "APRC",
                       "ORDR", "SDV ", " 052"},
        DerivationCase{"AreaZeroChar3Blank", Id("00", "0 000", "00001"), "TAG", true, "APRC",
                       "ORDR", "PROC", " 052"},
        DerivationCase{"AreaNinety", Id("90", "00000", "00001"), "TAG", true, "UPRJ", "AR90", "TAG",
                       " 052"},
        DerivationCase{"AreaNinetyOne", Id("91", "00000", "00001"), "TAG", true, "UPRJ", "PROJ",
                       "PROJ", " 001"},
        DerivationCase{"AreaNinetyTwo", Id("92", "00000", "00001"), "TAG", false, "", "", "", ""},
        DerivationCase{"AreaNinetyFive", Id("95", "00000", "00001"), "TAG", false, "", "", "", ""},
        DerivationCase{"AreaLeadingBlank", Id(" 5", "00000", "00001"), "TAG", true, "UPRJ", "AR05",
                       "TAG", " 052"},
        DerivationCase{"AreaNotANumber", Id("AB", "09000", "00001"), "TAG", true, "UPRJ", "SDEV",
                       "SDV ", " 052"},
        DerivationCase{"ThirdArea", Id("12", "99991", "00001"), "TAG", true, "UPRJ", "AR12", "AREA",
                       " 052"},
        DerivationCase{"ThirdFromUserTag", Id("12", "99990", "00001"), "PIPEWORK", true, "UPRJ",
                       "AR12", "PIP", " 052"},
        DerivationCase{"ThirdFromShortUserTag", Id("12", "00000", "00001"), "P", true, "UPRJ",
                       "AR12", "P", " 052"},
        DerivationCase{"ThirdFromEmptyUserTag", Id("12", "00000", "00001"), "", true, "UPRJ",
                       "AR12", "", " 052"},
        // Account code by the account number.
        DerivationCase{"AccountBelow100Area91", Id("91", "0000X", "00007"), "TAG", true, "UPRJ",
                       "PROJ", "PROJ", " 007"},
        DerivationCase{"AccountBelow100Char6Five", Id("03", "00005", "00007"), "TAG", true, "UPRJ",
                       "AR03", "TAG", " 055"},
        DerivationCase{"AccountBelow100Char6One", Id("03", "00001", "00099"), "TAG", true, "UPRJ",
                       "AR03", "TAG", " 052"},
        DerivationCase{"AccountBelow100Char6Two", Id("03", "00002", "00099"), "TAG", true, "UPRJ",
                       "AR03", "TAG", " 052"},
        DerivationCase{"AccountBelow100Char6Three", Id("03", "00003", "00099"), "TAG", true, "UPRJ",
                       "AR03", "TAG", " 053"},
        DerivationCase{"AccountBelow100Char6Four", Id("03", "00004", "00099"), "TAG", true, "UPRJ",
                       "AR03", "TAG", " 054"},
        DerivationCase{"AccountBelow100Char6Six", Id("03", "00006", "00099"), "TAG", true, "UPRJ",
                       "AR03", "TAG", " 056"},
        DerivationCase{"AccountBelow100Char6Seven", Id("03", "00007", "00099"), "TAG", true, "UPRJ",
                       "AR03", "TAG", " 057"},
        DerivationCase{"AccountBelow100Char6Eight", Id("03", "00008", "00099"), "TAG", true, "UPRJ",
                       "AR03", "TAG", " 058"},
        DerivationCase{"AccountBelow100Char6Nine", Id("03", "00009", "00099"), "TAG", true, "UPRJ",
                       "AR03", "TAG", " 059"},
        DerivationCase{"AccountBelow100Char6NotADigit", Id("03", "0000X", "00099"), "TAG", false,
                       "", "", "", ""},
        DerivationCase{"Account100", Id("03", "0000X", "00100"), "TAG", true, "UPRJ", "AR03", "TAG",
                       " 100"},
        DerivationCase{"Account250", Id("03", "00000", "00250"), "TAG", true, "UPRJ", "AR03", "TAG",
                       " 250"},
        DerivationCase{"Account999", Id("03", "00000", "00999"), "TAG", true, "UPRJ", "AR03", "TAG",
                       " 999"},
        DerivationCase{"Account1000", Id("03", "00000", "01000"), "TAG", true, "UPRJ", "AR03",
                       "TAG", "01000"},
        DerivationCase{"AccountDigitsThenBlank", Id("03", "00000", "1000 "), "TAG", true, "CSDV",
                       "AR03", "TAG", "1000 "},
        DerivationCase{"AccountShortIdentifier", "03000000999", "TAG", true, "UPRJ", "AR03", "TAG",
                       " 999"}),
    [](const ::testing::TestParamInfo<DerivationCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// RUK code fields from a loaded dictionary

class DictionaryCodeFields : public ::testing::Test {
 protected:
  // Loads a dictionary file of the given lines into the module's dictionary.
  void Load(const std::vector<std::string>& lines) {
    // Loading also writes the Code.Tmp output, so an open writer is needed even though these tests
    // look only at the dictionary. The dictionary is the module-wide one, and a load replaces its
    // earlier content; a test therefore calls Load before it asks for fields, or it would see the
    // values of the test before it.
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    dir_.WriteFile("ZOCODES.STD", text);
    TextWriter codeFile;
    ASSERT_TRUE(codeFile.Create(dir_.Path("Code.Tmp")));
    ConversionReport report;
    // The load must return 1. A failed ASSERT leaves only this helper, not the test that called
    // it, so the test's own expectations still run afterwards.
    ASSERT_EQ(
        ActivityCodeDictionary().LoadCodeDictionary(dir_.Path("ZOCODES.STD"), codeFile, report), 1);
  }
  static std::string Title(char type) {
    // The columns are those that the loader reads: the type digit at 11 and the title from 21.
    return Columns({{0, "CDEF CODE"}, {11, std::string(1, type)}, {21, "TITLE"}});
  }
  // A value line; a code of fewer than four characters ends the line, as
  // the code is read from four columns.
  static std::string Value(char type, const std::string& code) {
    // The code occupies columns 27-30. Value('3', "PIP") ends at column 29 and is stored as "PIP";
    // with a description behind it the fourth column would be read as a blank and the code stored
    // as "PIP ". To get that second form a test passes "PIP " with its blank, which takes the
    // other branch.
    if (code.size() < 4) return Columns({{0, "COTL"}, {7, std::string(1, type)}, {27, code}});
    return Columns({{0, "COTL"}, {7, std::string(1, type)}, {27, code}, {32, "description"}});
  }
  // `count` filler values of a type, none of them a derived code.
  static void Fill(std::vector<std::string>* lines, char type, int count) {
    // The codes run "x0", "x1" and so on. Up to a count of 1000 they fit the four code columns
    // ("x999" is the last), so each filler takes one position and a value added after `count` of
    // them lands at position `count`.
    for (int i = 0; i < count; ++i) lines->push_back(Value(type, "x" + std::to_string(i)));
  }

  std::string Fields(const std::string& identifier, const std::string& userTag) {
    // The builder fills a plain character array, here 12 characters: three fields of two, one of
    // three and the three bars between them. The string is therefore made with an explicit length
    // and does not rely on a terminating NUL.
    char fields[kDictionaryCodeFieldsWidth];
    built_ = BuildDictionaryCodeFields(ActivityCodeDictionary(), identifier, userTag, fields);
    return std::string(fields, sizeof fields);
  }

  TempDirectory dir_;
  // Result of the latest Fields call. Check it after that call; before the first one it is false.
  bool built_ = false;
};

TEST_F(DictionaryCodeFields, PositionsOfTheDerivedCodes) {
  // Positions start at 0 and are counted separately for each type, and title lines take none. The
  // first '2' value is therefore at position 0 although four values of type '1' come before it in
  // the file.
  std::vector<std::string> lines = {Title('1'), Title('2'), Title('3'), Title('4')};
  Fill(&lines, '1', 3);
  lines.push_back(Value('1', "UPRJ"));  // position 3
  lines.push_back(Value('2', "AR12"));  // position 0
  Fill(&lines, '3', 11);
  lines.push_back(Value('3', "PIP"));  // position 11
  Fill(&lines, '4', 250);
  lines.push_back(Value('4', " 052"));  // position 250
  Load(lines);
  // The identifier and tag derive UPRJ, AR12, PIP and " 052", found at positions 3, 0, 11 and 250.
  // Each number is left-aligned in its field, two columns wide for the first three and three for
  // the account.
  EXPECT_EQ(Fields(Id("12", "00000", "00001"), "PIPEWORK"), "3 |0 |11|250");
  EXPECT_TRUE(built_);
}

TEST_F(DictionaryCodeFields, CodeMissingFromItsTypeLeavesOnlyThatFieldBlank) {
  // The derived area code is AR12 but the dictionary holds only AR11. A failed lookup blanks its
  // own field and the call still reports success, unlike an identifier from which no codes can be
  // derived.
  Load({Title('1'), Title('2'), Title('3'), Title('4'), Value('1', "UPRJ"), Value('2', "AR11"),
        Value('3', "PIP"), Value('4', " 052")});
  EXPECT_EQ(Fields(Id("12", "00000", "00001"), "PIPEWORK"), "0 |  |0 |0  ");
  EXPECT_TRUE(built_);
}

TEST_F(DictionaryCodeFields, ThreeCharacterThirdCodeDoesNotMatchCodeWithTrailingBlank) {
  // The derived third code is "PIP", three characters, and the stored one is "PIP ". The
  // comparison includes the length, so the field stays blank while its neighbours are found.
  Load({Value('1', "UPRJ"), Value('2', "AR12"), Value('3', "PIP "), Value('4', " 052")});
  EXPECT_EQ(Fields(Id("12", "00000", "00001"), "PIPEWORK"), "0 |0 |  |0  ");
}

TEST_F(DictionaryCodeFields, CodesWithBlanksMatchOnlyWithTheSameBlanks) {
  // Area 0 with '9' as character 3 derives "SDEV" and "SDV ", and the account is " 052". The
  // look-alikes "SDV" and "052" are loaded first, so a comparison that ignored blanks would give
  // position 0 in the last two fields instead of 1.
  Load({Value('1', "APRC"), Value('2', "SDEV"), Value('3', "SDV"), Value('3', "SDV "),
        Value('4', "052"), Value('4', " 052")});
  EXPECT_EQ(Fields(Id("00", "09000", "00001"), ""), "0 |0 |1 |1  ");
}

TEST_F(DictionaryCodeFields, FiveCharacterAccountCodeFindsNoValue) {
  // Dictionary codes hold at most four characters.
  Load({Value('1', "UPRJ"), Value('2', "AR03"), Value('3', "TAG"), Value('4', "0100"),
        Value('4', "01000")});
  EXPECT_EQ(Fields(Id("03", "00000", "01000"), "TAG"), "0 |0 |0 |   ");
}

TEST_F(DictionaryCodeFields, PositionsThatDoNotFitTheirFieldLeaveItBlank) {
  std::vector<std::string> lines;
  // Each number is one digit too long for its field except the area's 99. A position that does not
  // fit is left out whole: writing the first two digits of 100 would name position 10, which is
  // another value.
  Fill(&lines, '1', 100);
  lines.push_back(Value('1', "UPRJ"));  // position 100: three digits
  Fill(&lines, '2', 99);
  lines.push_back(Value('2', "AR12"));  // position 99
  Fill(&lines, '3', 100);
  lines.push_back(Value('3', "PIP"));  // position 100
  Fill(&lines, '4', 1000);
  lines.push_back(Value('4', " 052"));  // position 1000: four digits
  Load(lines);
  EXPECT_EQ(Fields(Id("12", "00000", "00001"), "PIPEWORK"), "  |99|  |   ");
}

TEST_F(DictionaryCodeFields, LargestPositionsThatFit) {
  std::vector<std::string> lines;
  // The counterpart of the test above: 99 is the last position for a two-column field and 999 the
  // last for the account's three columns.
  Fill(&lines, '1', 99);
  lines.push_back(Value('1', "UPRJ"));
  lines.push_back(Value('2', "AR12"));
  lines.push_back(Value('3', "PIP"));
  Fill(&lines, '4', 999);
  lines.push_back(Value('4', " 052"));
  Load(lines);
  EXPECT_EQ(Fields(Id("12", "00000", "00001"), "PIPEWORK"), "99|0 |0 |999");
}

TEST_F(DictionaryCodeFields, UnderivableIdentifierGivesTheBlankArea) {
  Load({Value('1', "UPRJ")});
  // Area 95 allows no codes, so the result is false even though the dictionary holds a category.
  // The array is filled all the same, with blanks and the bars in place, so a caller can put it
  // into a line as it is.
  EXPECT_EQ(Fields(Id("95", "00000", "00001"), "TAG"), "  |  |  |   ");
  EXPECT_FALSE(built_);
}

TEST_F(DictionaryCodeFields, WriterWritesNothingWhenTheIdentifierDoesNotAllowCodes) {
  Load({Value('1', "UPRJ")});
  {
    // The inner block destroys the writer before the file is read back, so the comparison below
    // sees the finished file.
    TextWriter out;
    ASSERT_TRUE(out.Create(dir_.Path("Activity.Tmp")));
    // Character 7 is 'X', so nothing can be derived: the call returns -1 and adds no line, not
    // even a blank one. The valid identifier after it returns 0 and writes its fields with CR LF,
    // which is why the file holds exactly one line.
    EXPECT_EQ(
        WriteDictionaryCodeFields(ActivityCodeDictionary(), Id("01", "00000", "X0001"), "TAG", out),
        -1);
    EXPECT_EQ(
        WriteDictionaryCodeFields(ActivityCodeDictionary(), Id("01", "00000", "00001"), "TAG", out),
        0);
  }
  EXPECT_EQ(ReadBytes(dir_.Path("Activity.Tmp")), "0 |  |  |   \r\n");
}

// ---------------------------------------------------------------------------
// Whole Activity.Tmp lines

class ActivityLines : public DictionaryCodeFields {
 protected:
  // Writes the activities with `write` and returns the file's bytes.
  template <typename Write>
  std::string Written(Write write) {
    {
      // EXPECT instead of ASSERT, because GoogleTest's ASSERT macros return without a value and
      // cannot be used in a function that returns a string.
      TextWriter out;
      EXPECT_TRUE(out.Create(dir_.Path("Activity.Tmp")));
      write(out);
    }
    return ReadBytes(dir_.Path("Activity.Tmp"));
  }
};

TEST_F(ActivityLines, RukLineHasMainPartAndCodeFields) {
  // UPRJ comes second among the type '1' values, so the category field shows 1 and a mix-up with a
  // default of 0 would be noticed.
  Load({Value('1', "APRC"), Value('1', "UPRJ"), Value('2', "AR01"), Value('3', "TAG"),
        Value('4', " 052")});
  const std::string id = Id("01", "00000", "00001");
  std::string bytes = Written([&](TextWriter& out) {
    // The record's values are identifier, duration, description, start, contractor, area and user
    // tag. In this mode the contractor and area do not appear in the line; the blank-padded tag
    // serves through its first three characters, "TAG".
    WriteActivityRecord(
        {id, " 104", "FOUNDATIONS - AREA 100", "", "CONTRACTOR", "AREA", "TAG         "},
        RunMode::kRuk, {&ActivityCodeDictionary()}, out);
  });
  const std::string expected = MainPart(id, " 104", "FOUNDATIONS - AREA 100", "") + "1 |0 |0 |0  ";
  // 108 characters of main part and 12 of code fields. Checking the expectation's own length
  // catches a slip in MainPart before it is used as the measure.
  ASSERT_EQ(expected.size(), 120u);
  EXPECT_EQ(bytes, expected + "\r\n");
}

TEST_F(ActivityLines, LongValuesAreCutAtTheirFields) {
  Load({Value('1', "UPRJ")});
  const std::string id = Id("01", "00000", "00001");
  const std::string description(60, 'D');
  const std::string start = "2005-01-15T08:00:00.000";  // 23 characters
  std::string bytes = Written([&](TextWriter& out) {
    // Each value is too long for its field: identifier 15 characters for 12, duration 9 for 8,
    // description 60 for 48 and start 23 for 19. The codes still come from the identifier's proper
    // characters, so the category is found at position 0.
    WriteActivityRecord({id + "XYZ", "123456789", description, start, "", "", "TAG"}, RunMode::kRuk,
                        {&ActivityCodeDictionary()}, out);
  });
  std::string expected = MainPart(id, "12345678", description, start) + "0 |  |  |   \r\n";
  EXPECT_EQ(bytes, expected);
  // The description's last column and the start date's 19 characters.
  EXPECT_EQ(bytes[85], 'D');
  EXPECT_EQ(bytes[86], ' ');
  EXPECT_EQ(bytes.substr(88, 19), start.substr(0, 19));
}

TEST_F(ActivityLines, ValuesStopAtALineFeed) {
  Load({Value('1', "UPRJ")});
  std::string bytes = Written([&](TextWriter& out) {
    // A line feed copied into a field would split the record into two lines. Each value therefore
    // ends before it and the rest of its field is blank: the identifier keeps 7 of its 12
    // characters.
    WriteActivityRecord({"0100000\n0001", "  8\n", "A\nB", "", "", "", "TAG"}, RunMode::kRuk,
                        {&ActivityCodeDictionary()}, out);
  });
  // Only the 108 characters of the main part are compared; the code fields are left to other
  // tests.
  EXPECT_EQ(bytes.substr(0, 108), MainPart("0100000", "  8", "A", ""));
}

TEST_F(ActivityLines, UnderivableRukCodesKeepTheBlankCodeArea) {
  Load({Value('1', "UPRJ")});
  const std::string first = Id("95", "00000", "00001");
  const std::string second = Id("01", "00000", "00001");
  std::string bytes = Written([&](TextWriter& out) {
    // Area 95 gives no codes, yet an activity line keeps its full width with blank code fields.
    // This differs from WriteDictionaryCodeFields, which writes nothing in that case. The second
    // record shows that the activity after it gets its own codes again.
    WriteActivityRecord({first, "   8", "FIRST", "", "", "", "TAG"}, RunMode::kRuk,
                        {&ActivityCodeDictionary()}, out);
    WriteActivityRecord({second, "   8", "SECOND", "", "", "", "TAG"}, RunMode::kRuk,
                        {&ActivityCodeDictionary()}, out);
  });
  EXPECT_EQ(bytes, MainPart(first, "   8", "FIRST", "") + "  |  |  |   \r\n" +
                       MainPart(second, "   8", "SECOND", "") + "0 |  |  |   \r\n");
}

TEST_F(ActivityLines, StartConstrainedActivityCarriesItsStartDate) {
  Load({Value('1', "APRC")});
  std::string bytes = Written([&](TextWriter& out) {
    WriteActivityRecord({"000900010700", "  16", "START", "15-00-105", "", "", ""}, RunMode::kRuk,
                        {&ActivityCodeDictionary()}, out);
  });
  // Columns 88-106 hold the start date and 107 its bar. The text is copied in the form it arrives,
  // without reformatting.
  EXPECT_EQ(bytes.substr(88, 20), Field("15-00-105", 19) + "|");
}

// ---------------------------------------------------------------------------
// Quorl code fields

class ListCodeFields : public ::testing::Test {
 protected:
  void SetUp() override {
    // TAG0 to TAG12 make thirteen tags, so that TAG12 has a two-digit position. The contractors
    // carry blanks up to 20 characters and the areas none, since a value is found only when it
    // matches with its trailing blanks.
    std::vector<std::string> tags;
    for (int i = 0; i < 13; ++i) tags.push_back("TAG" + std::to_string(i));
    Fill({"ALPHA CONSTRUCTION  ", "BETA WORKS          "}, {"NORTH", "SOUTH", "EAST", "WEST"},
         tags);
  }
  // The three lists belong to the module, not to this fixture, so values left in them would change
  // the positions seen by a later test.
  void TearDown() override { ClearDerivedCodeLists(); }
  // Fills the three lists as a run does.
  static void Fill(const std::vector<std::string>& contractors,
                   const std::vector<std::string>& areas, const std::vector<std::string>& tags) {
    // Collecting appends to what is already there. Without the clearing, a test that calls Fill
    // itself would find its values numbered after those from SetUp.
    ClearDerivedCodeLists();
    for (const std::string& item : contractors) {
      (void)CollectDerivedCodeValue(DerivedCodeList::kProjectContractor, item);
    }
    for (const std::string& item : areas) {
      (void)CollectDerivedCodeValue(DerivedCodeList::kSchedulingArea, item);
    }
    for (const std::string& item : tags)
      (void)CollectDerivedCodeValue(DerivedCodeList::kUserTag, item);
  }
  std::string Fields(const std::string& id, const std::string& contractor, const std::string& area,
                     const std::string& tag) {
    // Fourteen characters: phase 1, contractor 2, account 1, area 2 and user tag 4, with four bars
    // between them. As with the dictionary fields, the length is passed explicitly.
    char fields[kListCodeFieldsWidth];
    built_ = BuildListCodeFields(id, contractor, area, tag, fields);
    return std::string(fields, sizeof fields);
  }
  bool built_ = false;
};

struct ListCase {
  const char* name;
  std::string identifier, contractor, area, userTag;
  bool built;
  // The expected text with its padding. A found contractor shows its position plus 1, whereas
  // areas and tags show the position itself: the second contractor and the third area both appear
  // as 2.
  std::string fields;
};

class ListCodeFieldRules : public ListCodeFields, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListCodeFieldRules, FollowTheActivitysRule) {
  const ListCase& c = GetParam();
  // Must come before the check of built_, which this call sets.
  EXPECT_EQ(Fields(c.identifier, c.contractor, c.area, c.userTag), c.fields);
  EXPECT_EQ(built_, c.built);
}

// Spelled with its ten trailing blanks because that is how SetUp stores it; "BETA WORKS" alone
// counts as a different, unknown contractor.
const std::string kBeta = "BETA WORKS          ";

// The first ten characters decide the rule: "000900009901" reads as 9000099 and is low,
// "000900010001" as 9000100 and is high. A low one takes its phase from character 3 and its
// account from character 6; a high one takes both from character 7, which must be a digit. Values
// missing from their lists also differ: a low activity falls back to contractor 1, area 0 and tag
// 0, a high one to the first two letters of contractor and area and a blank tag.
INSTANTIATE_TEST_SUITE_P(
    Rules, ListCodeFieldRules,
    ::testing::Values(
        // Low-numbered activities (activity number below 9000100).
        ListCase{"LowFoundValues", "000200500001", kBeta, "EAST", "TAG12", true, "3|2 |5|2 |12  "},
        ListCase{"LowLastNumber", "000900009901", kBeta, "EAST", "TAG12", true, "1|2 |0|2 |12  "},
        ListCase{"LowChar3NotADigit", "000X00300001", kBeta, "EAST", "TAG1", true,
                 "1|2 |3|2 |1   "},
        ListCase{"LowValuesNotInLists", "000200400001", "GAMMA", "CENTRE", "OTHER", true,
                 "3|1 |4|0 |0   "},
        ListCase{"LowEmptyValues", "000200400001", "", "", "", true, "3|1 |4|0 |0   "},
        ListCase{"LowValueWithoutItsTrailingBlanks", "000200400001", "BETA WORKS", "NORTH", "TAG0",
                 true, "3|1 |4|0 |0   "},
        ListCase{"LowShortIdentifier", "00020", kBeta, "EAST", "TAG12", true, "3|2 | |2 |12  "},
        // High-numbered activities (9000100 or more).
        ListCase{"HighFirstNumber", "000900010001", kBeta, "EAST", "TAG12", true, "4|2 |1|2 |12  "},
        ListCase{"HighChar7ZeroLeadingZeros", "000910000001", kBeta, "EAST", "TAG12", true,
                 "3|2 |0|2 |12  "},
        ListCase{"HighChar7ZeroOtherwise", "010910000001", kBeta, "EAST", "TAG12", true,
                 "5|2 |0|2 |12  "},
        ListCase{"HighChar7Two", "000900020001", kBeta, "EAST", "TAG12", true, "5|2 |2|2 |12  "},
        ListCase{"HighChar7Nine", "000900090001", kBeta, "EAST", "TAG12", true, "5|2 |9|2 |12  "},
        ListCase{"HighValuesNotInLists", "000900010001", "GAMMA", "CENTRE", "OTHER", true,
                 "4|GA|1|CE|    "},
        ListCase{"HighEmptyValues", "000900010001", "", "", "", true, "4|  |1|  |    "},
        ListCase{"HighChar7NotADigit", "9000100 X001", kBeta, "EAST", "TAG12", false,
                 " |  | |  |    "}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return info.param.name; });

TEST_F(ListCodeFields, NumbersThatDoNotFitTheirFieldLeaveItBlank) {
  std::vector<std::string> names;
  for (int i = 0; i < 100; ++i) names.push_back("C" + std::to_string(i));
  std::vector<std::string> tags;
  // Runs to 10000 inclusive, so that T10000 is at position 10000, the first with five digits and
  // too wide for the four-column tag field.
  for (int i = 0; i <= 10000; ++i) tags.push_back("T" + std::to_string(i));
  Fill(names, {}, tags);
  // Contractor at position 98 is value 99; position 99 would be 100.
  EXPECT_EQ(Fields("000200400001", "C98", "", "T9999"), "3|99|4|0 |9999");
  EXPECT_EQ(Fields("000200400001", "C99", "", "T10000"), "3|  |4|0 |    ");
  // C99 is in the list, only its number 100 is too wide, so the field is blank. The letters "C9"
  // would appear only for a contractor that is not in the list. The area is empty, which for a
  // high activity gives blanks instead of the 0 above.
  EXPECT_EQ(Fields("000900010001", "C99", "", "T10000"), "4|  |1|  |    ");
}

TEST_F(ListCodeFields, QuorlLinesHaveMainPartAndCodeFields) {
  TempDirectory dir;
  {
    TextWriter out;
    ASSERT_TRUE(out.Create(dir.Path("Activity.Tmp")));
    // No dictionary is passed in this mode; the codes come from the lists that SetUp filled.
    WriteActivityRecord({"000200500001", "100.00", "PIPING", "", kBeta, "EAST", "TAG12"},
                        RunMode::kQuorl, {}, out);
    WriteActivityRecord({"9000100 X001", "  8.00", "MARKER", "15", kBeta, "EAST", "TAG12"},
                        RunMode::kQuorl, {}, out);
  }
  const std::string first = MainPart("000200500001", "100.00", "PIPING", "") + "3|2 |5|2 |12  ";
  // 108 characters of main part and 14 of code fields, two more than a RUK line.
  ASSERT_EQ(first.size(), 122u);
  EXPECT_EQ(
      ReadBytes(dir.Path("Activity.Tmp")),
      first + "\r\n" + MainPart("9000100 X001", "  8.00", "MARKER", "15") + " |  | |  |    \r\n");
}

TEST_F(ListCodeFields, WriterWritesNothingWhenTheIdentifierDoesNotAllowCodes) {
  TempDirectory dir;
  {
    TextWriter out;
    ASSERT_TRUE(out.Create(dir.Path("Activity.Tmp")));
    // Character 7 is a blank, so the high-numbered rule cannot be applied: the writer returns -1
    // and leaves the file untouched. Blank code fields for such an activity are therefore put in
    // by WriteActivityRecord, not by this function.
    EXPECT_EQ(WriteListCodeFields("9000100 X001", kBeta, "EAST", "TAG12", out), -1);
    EXPECT_EQ(WriteListCodeFields("000200500001", kBeta, "EAST", "TAG12", out), 0);
  }
  EXPECT_EQ(ReadBytes(dir.Path("Activity.Tmp")), "3|2 |5|2 |12  \r\n");
}

TEST(ActivityNumber, ReadsTheFirstTenCharacters) {
  // The first ten characters are "0009000099"; the last two digits take no part. The value is one
  // below 9000100, the first high number.
  EXPECT_EQ(ActivityNumber("000900009999"), 9000099);
  // Leading blanks are skipped and the reading ends at the first character that is not a digit;
  // with no digits at all the number is 0.
  EXPECT_EQ(ActivityNumber("  12AB"), 12);
  EXPECT_EQ(ActivityNumber("ABC"), 0);
  // Digits only: a sign ends the reading, so this is no high-numbered activity.
  EXPECT_EQ(ActivityNumber("+00900010000"), 0);
  EXPECT_EQ(ActivityNumber(" -12"), 0);
  EXPECT_EQ(ActivityNumber("123456789012"), 1234567890);
}

}  // namespace
}  // namespace zeb
