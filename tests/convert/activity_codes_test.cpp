// Code.Tmp: the RUK code dictionary read from ZOCODES.STD and the five Quorl
// code types built from the schedule interface file's activity records.
#include "convert/activity_codes.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"
#include "platform/platform.h"
#include "tests/support/files.h"

namespace zeb {
namespace {

using zeb::testing::ReadBytes;
using zeb::testing::TempDirectory;

std::string DataFile(const std::string& name) {
  // ZEB_CONVERT_TEST_DATA must be defined as text when this is compiled; it names the directory
  // above "conva".
  return std::string(ZEB_CONVERT_TEST_DATA) + "/conva/" + name;
}

// A line made of texts placed at their columns over blanks.
std::string Columns(std::initializer_list<std::pair<std::size_t, std::string>> parts) {
  // The line is extended before each replace, since replacing past the end would throw, and it
  // stops at the last part's end. The length matters to the tests: a record built up to {52,
  // "NEW-TAG"} has 59 characters and so ends before the columns of the contractor and area.
  std::string line;
  for (const auto& [column, text] : parts) {
    if (line.size() < column + text.size()) line.resize(column + text.size(), ' ');
    line.replace(column, text.size(), text);
  }
  return line;
}

std::string Field(std::string value, std::size_t width) {
  // Pads or cuts in one step, so a value that is too long is shortened silently here and does not
  // widen the expected line.
  value.resize(width, ' ');
  return value;
}

// A title line: T, bar, type digit, bar, title; 31 characters.
std::string TitleLine(char type, const std::string& title) {
  // The width is 2 + 1 + 1 + 27 = 31 before CR LF. Field does not apply the 16-character limit on
  // dictionary titles, so a test passes the title already cut, as with "ACTIVITY CATEGOR".
  return "T|" + std::string(1, type) + "|" + Field(title, 27) + "\r\n";
}

// A RUK value line: C, bar, code (4), blank, bar, description (32).
std::string RukValueLine(const std::string& code, const std::string& description) {
  // Comes to 40 characters before CR LF. A three-character code such as "ABC" gets a blank as its
  // fourth column here, which makes it look like "ABC " in the file although the dictionary keeps
  // the two apart.
  return "C|" + Field(code, 4) + " |" + Field(description, 32) + "\r\n";
}

// A Quorl value line: C, bar, number (5), bar, description (20).
std::string QuorlValueLine(const std::string& number, const std::string& description) {
  // Comes to 28 characters before CR LF: the number is left-aligned in five columns and the
  // description is cut at 20.
  return "C|" + Field(number, 5) + "|" + Field(description, 20) + "\r\n";
}

void ExpectErrorMessage(const ConversionReport& recorder, const std::string& text) {
  // Exactly one message may have been recorded, so loads made earlier with the same report must
  // have been silent. The ASSERT also protects the access to the first element below.
  ASSERT_EQ(recorder.messages().size(), 1u);
  const platform::ShownMessage& shown = recorder.messages()[0];
  EXPECT_EQ(shown.text, text);
  EXPECT_FALSE(shown.caption.has_value());
  EXPECT_EQ(shown.icon, platform::MessageIcon::kError);
  EXPECT_EQ(shown.owner, platform::MessageOwner::kNone);
}

// ---------------------------------------------------------------------------
// RUK dictionary

class CodeDictionary : public ::testing::Test {
 protected:
  // Loads `path` into a dictionary of its own and returns Code.Tmp's bytes.
  std::string Load(const std::string& path, int expectedResult = 1) {
    {
      // A fresh Code.Tmp is created for each load, and the inner block destroys the writer before
      // the file is read. The checks are EXPECT because a function that returns a string cannot
      // use ASSERT.
      TextWriter codeFile;
      EXPECT_TRUE(codeFile.Create(dir_.Path("Code.Tmp")));
      // The result is 1 for a completed load and 0 for a failed one; tests of a failure pass 0.
      EXPECT_EQ(dictionary_.LoadCodeDictionary(path, codeFile, report_), expectedResult);
    }
    return ReadBytes(dir_.Path("Code.Tmp"));
  }

  TempDirectory dir_;
  // What the loads reported.
  ConversionReport report_;
  // Separate from the module-wide dictionary, so these tests neither see nor change what the
  // conversion code shares.
  CActivityCodeType dictionary_;
};

TEST_F(CodeDictionary, WritesTheTitledTypesWithTheirValues) {
  const std::string written = Load(DataFile("zocodes.std"));
  // Titles are cut at 16 characters; a later title of a type replaces the
  // earlier; type 3 has values but no title and is left out; lines of other
  // kinds, lower-case lines and type digits outside 1 to 4 are ignored.
  EXPECT_EQ(written, TitleLine('1', "ACTIVITY CATEGOR") + RukValueLine("APRC", "Procurement") +
                         RukValueLine("UPRJ", "Project") + TitleLine('2', "AREA") +
                         RukValueLine("AR01", "AREA ONE") +
                         RukValueLine("AR01", "Duplicate of AR01") +
                         RukValueLine("SDEV", "Site development of the whole pl") +
                         TitleLine('4', "ACCOUNTS") + RukValueLine(" 052", "General") +
                         RukValueLine("ABC", "") + RukValueLine("LONG", "Continued"));
}

TEST_F(CodeDictionary, TitleLineOfASixteenCharacterTitle) {
  const std::string path = dir_.WriteFile(
      "ZOCODES.STD", Columns({{0, "CDEF CODE"}, {11, "1"}, {21, "SIXTEEN CHARS 16"}}) + "\n" +
                         Columns({{0, "COTL"}, {7, "1"}, {27, "AR01"}, {32, "EIGHT CH"}}) + "\n");
  // The padding is spelled out instead of taken from the helpers: 16 + 11 makes the title's 27
  // columns and 8 + 24 the description's 32. A wrong width in TitleLine or RukValueLine would thus
  // show up here.
  EXPECT_EQ(Load(path), "T|1|SIXTEEN CHARS 16" + std::string(11, ' ') + "\r\n" +
                            "C|AR01 |EIGHT CH" + std::string(24, ' ') + "\r\n");
}

TEST_F(CodeDictionary, FindCodeReturnsTheFirstExactMatch) {
  Load(DataFile("zocodes.std"));
  struct Case {
    int type;
    std::string code;
    int position;
  } cases[] = {
      {1, "APRC", 0},   {1, "UPRJ", 1},  {2, "AR01", 0},  {2, "SDEV", 2},  {3, "SDV ", 0},
      {3, "SDV", -1},   {3, "PROC", 1},  {4, " 052", 0},  {4, "052", -1},  {4, "052 ", -1},
      {4, "ABC", 1},    {4, "ABC ", -1}, {4, "LONG", 2},  {4, "LOWR", -1}, {1, "apRC", -1},
      {1, "APRCX", -1}, {2, "APRC", -1}, {0, "APRC", -1}, {5, "XXXX", -1}, {1, "", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dictionary_.FindCode(c.type, c.code), c.position)
        << "type " << c.type << " code \"" << c.code << "\"";
  }
}

TEST_F(CodeDictionary, ValuesOfAnUntitledTypeCanStillBeFound) {
  Load(DataFile("zocodes.std"));
  // A missing title keeps the type out of Code.Tmp but its values stay in the dictionary, so
  // activities can still be given their positions.
  EXPECT_EQ(dictionary_.FindCode(3, "PROC"), 1);
}

TEST_F(CodeDictionary, TypeWithATitleButNoValuesIsNotWritten) {
  const std::string path = dir_.WriteFile("ZOCODES.STD",
                                          "CDEF CODE  1         CATEGORY\n"
                                          "CDEF CODE  2         AREA\n"
                                          "COTL   2                   AR01 Area one\n");
  // Type 1 has only a title, so not even its title line is written. The code types of a Quorl run
  // behave differently: there the titles appear with no values below them.
  EXPECT_EQ(Load(path), TitleLine('2', "AREA") + RukValueLine("AR01", "Area one"));
}

TEST_F(CodeDictionary, ValueLineThatEndsEarlyKeepsWhatItHas) {
  const std::string path = dir_.WriteFile("ZOCODES.STD",
                                          "CDEF CODE  1         CAT\n"
                                          "COTL   1                   AB\n"
                                          "COTL   1                   CD\r\n"
                                          "COTL   1\n"
                                          "COTL   1                   EFGH Descr");
  // The carriage return is not taken into the code "CD", and the last line counts although no line
  // feed follows it. The line that ends after its type digit still adds a value, with an empty
  // code and description.
  EXPECT_EQ(Load(path), TitleLine('1', "CAT") + RukValueLine("AB", "") + RukValueLine("CD", "") +
                            RukValueLine("", "") + RukValueLine("EFGH", "Descr"));
  EXPECT_EQ(dictionary_.FindCode(1, "AB"), 0);
  // The empty code was stored by the line that ends after the type digit, so it can be found like
  // another code. It holds position 2, and EFGH therefore comes at 3.
  EXPECT_EQ(dictionary_.FindCode(1, ""), 2);
}

TEST_F(CodeDictionary, ReloadingEmptiesTheEarlierContent) {
  Load(DataFile("zocodes.std"));
  const std::string path = dir_.WriteFile("ZOCODES.STD", "COTL   2                   AR02 Two\n");
  // The new file gives type 2 a value but no title. Nothing is written, which shows that the title
  // "AREA" of the first load was dropped together with the values.
  EXPECT_EQ(Load(path), "");
  EXPECT_EQ(dictionary_.FindCode(1, "APRC"), -1);
  EXPECT_EQ(dictionary_.FindCode(2, "AR01"), -1);
  EXPECT_EQ(dictionary_.FindCode(2, "AR02"), 0);
}

TEST_F(CodeDictionary, MissingFileShowsItsMessageAndEmptiesTheDictionary) {
  Load(DataFile("zocodes.std"));
  // No test step has written this file into the temporary directory, so opening it fails.
  const std::string missing = dir_.Path("ZOCODES.STD");
  const ConversionReport& recorder = report_;
  EXPECT_EQ(Load(missing, 0), "");
  ExpectErrorMessage(recorder, "Could not open file " + missing + " for reading");
  // The dictionary is emptied even when the new file cannot be opened, so codes from an earlier
  // load cannot be used for the failed one.
  EXPECT_EQ(dictionary_.FindCode(1, "APRC"), -1);
}

TEST_F(CodeDictionary, ClosedCodeFileFailsWithoutTouchingTheDictionary) {
  Load(DataFile("zocodes.std"));
  const ConversionReport& recorder = report_;
  // Never given a file by Create, so it is not open for writing.
  TextWriter closed;
  EXPECT_EQ(dictionary_.LoadCodeDictionary(dir_.Path("ZOCODES.STD"), closed, report_), 0);
  // The dictionary path does not exist either, and a missing file would have been reported. The
  // absence of a message shows that the writer is checked first, before the file is opened and
  // before the old content is dropped.
  EXPECT_TRUE(recorder.messages().empty());
  EXPECT_EQ(dictionary_.FindCode(1, "APRC"), 0);
}

TEST_F(CodeDictionary, WriteCodeTypeWritesOneType) {
  Load(DataFile("zocodes.std"));
  {
    TextWriter codeFile;
    ASSERT_TRUE(codeFile.Create(dir_.Path("One.Tmp")));
    // One type can be written on its own from a dictionary that is already loaded, and it gives
    // the same lines as the load does. A type without a title or outside 1 to 4 adds nothing to
    // the file.
    dictionary_.WriteCodeType(2, codeFile);
    dictionary_.WriteCodeType(3, codeFile);  // no title: nothing
    dictionary_.WriteCodeType(5, codeFile);  // no such type: nothing
  }
  EXPECT_EQ(ReadBytes(dir_.Path("One.Tmp")),
            TitleLine('2', "AREA") + RukValueLine("AR01", "AREA ONE") +
                RukValueLine("AR01", "Duplicate of AR01") +
                RukValueLine("SDEV", "Site development of the whole pl"));
}

TEST(ActivityCodeDictionary, IsOneModuleWideObject) {
  // Both calls must give the same object: the load fills it through one call and the activity
  // fields look codes up through another.
  EXPECT_EQ(&ActivityCodeDictionary(), &ActivityCodeDictionary());
  EXPECT_NE(&ProjectContractorList(), &SchedulingAreaList());
  EXPECT_NE(&SchedulingAreaList(), &UserTagList());
}

// ---------------------------------------------------------------------------
// Quorl code types

// The fixed parts of a Quorl Code.Tmp, around the three list types.
std::string QuorlCodeFile(const std::string& contractors, const std::string& areas,
                          const std::string& userTags) {
  // The five types come in the same order as the code fields of an activity line: phase,
  // contractor, account, area, user tag. The first four carry type digit 2 and the user tag 4.
  // Phases and accounts are fixed; callers supply the value lines of the other three.
  return TitleLine('2', "Activity phase") + QuorlValueLine("1", "Basic Engineering") +
         QuorlValueLine("2", "Detail Engineering") + QuorlValueLine("3", "Procurement") +
         QuorlValueLine("4", "Site Development") + QuorlValueLine("5", "Construction") +
         TitleLine('2', "Project Contractor") + contractors + TitleLine('2', "Project Account") +
         QuorlValueLine("0", "General/Project") + QuorlValueLine("1", "Site Development") +
         QuorlValueLine("2", "Process Equipment") + QuorlValueLine("3", "Piping") +
         QuorlValueLine("4", "Civil") + QuorlValueLine("5", "Steelwork") +
         QuorlValueLine("6", "Instrumentation") + QuorlValueLine("7", "Electrical") +
         QuorlValueLine("8", "Insulation") + QuorlValueLine("9", "Painting") +
         TitleLine('2', "Scheduling Area") + areas + TitleLine('4', "User tag") + userTags;
}

std::vector<std::string> Items(const CStrList& list) {
  std::vector<std::string> items;
  // Each text is copied into a string of its own, so the result stays valid when the lists are
  // cleared or refilled afterwards.
  for (int i = 0; i < list.GetLength(); ++i) items.emplace_back(list.GetTextAt(i, nullptr));
  return items;
}

class DerivedCodes : public ::testing::Test {
 protected:
  // The lists are module-wide and outlive the fixture; emptying them keeps one test's values out
  // of the next one's numbering.
  void TearDown() override { ClearDerivedCodeLists(); }
  std::string Derive(const std::string& interfaceFile) {
    {
      TextWriter codeFile;
      EXPECT_TRUE(codeFile.Create(dir_.Path("Code.Tmp")));
      // Fills the three lists from the interface file and writes Code.Tmp in one call, so tests
      // can check the lists after Derive returns.
      WriteDerivedCodeDictionaries(interfaceFile, codeFile);
    }
    return ReadBytes(dir_.Path("Code.Tmp"));
  }
  TempDirectory dir_;
};

TEST_F(DerivedCodes, ListsHoldTheDistinctValuesInOrderOfFirstAppearance) {
  Derive(DataFile("interface_quorl.txt"));
  // The record header line, the lower-case line and the H record give
  // nothing; a record that ends before column 120 gives only its user tag;
  // a record is read up to a NUL byte; a line of more than 190 characters
  // goes on as a piece of its own.
  EXPECT_EQ(Items(ProjectContractorList()),
            (std::vector<std::string>{"ALPHA CONSTRUCTION  ", "BETA WORKS          ",
                                      "GAMMA BUILDERS      "}));
  EXPECT_EQ(Items(SchedulingAreaList()),
            (std::vector<std::string>{"NORTH               ", "SOUTH", "EAST                "}));
  EXPECT_EQ(Items(UserTagList()),
            (std::vector<std::string>{"PIPE-01     ", std::string(12, ' '), "PIPE-02     ",
                                      "PIPE-03     ", "PIPE-04     ", "REMAINDER"}));
}

TEST_F(DerivedCodes, WritesTheFiveCodeTypes) {
  const std::string written = Derive(DataFile("interface_quorl.txt"));
  EXPECT_EQ(
      written,
      QuorlCodeFile(
          QuorlValueLine("1", "ALPHA CONSTRUCTION") + QuorlValueLine("2", "BETA WORKS") +
              QuorlValueLine("3", "GAMMA BUILDERS"),
          QuorlValueLine("0", "NORTH") + QuorlValueLine("1", "SOUTH") + QuorlValueLine("2", "EAST"),
          QuorlValueLine("0", "PIPE-01") + QuorlValueLine("1", "BLANK USER TAG") +
              QuorlValueLine("2", "PIPE-02") + QuorlValueLine("3", "PIPE-03") +
              QuorlValueLine("4", "PIPE-04") + QuorlValueLine("5", "REMAINDER")));
}

TEST_F(DerivedCodes, FileWithoutActivityRecordsGivesTheFixedValuesOnly) {
  const std::string path = dir_.WriteFile("interface.txt", "B      15JAN05 20JAN05 TITLE\n");
  // The titles of the three list types are written even though no values follow them.
  EXPECT_EQ(Derive(path), QuorlCodeFile("", "", ""));
}

TEST_F(DerivedCodes, UnreadableFileEmptiesTheListsAndWritesTheFixedValues) {
  // Entries put in beforehand stand for an earlier run. They must be gone although the new file
  // cannot be read, or activities would be numbered from values that Code.Tmp does not show.
  ProjectContractorList().AddTextList("EARLIER RUN", 10);
  UserTagList().AddTextList("EARLIER TAG", 10);
  EXPECT_EQ(Derive(dir_.Path("missing.txt")), QuorlCodeFile("", "", ""));
  EXPECT_EQ(ProjectContractorList().GetLength(), 0);
  EXPECT_EQ(UserTagList().GetLength(), 0);
}

TEST_F(DerivedCodes, EachRunRefillsTheLists) {
  Derive(DataFile("interface_quorl.txt"));
  const std::string path = dir_.WriteFile(
      "interface.txt",
      Columns({{0, "G"}, {6, "000200500001"}, {19, "ONLY"}, {52, "NEW-TAG"}}) + "\n");
  EXPECT_EQ(Derive(path), QuorlCodeFile("", "", QuorlValueLine("0", "NEW-TAG")));
  EXPECT_EQ(Items(UserTagList()), (std::vector<std::string>{"NEW-TAG"}));
  EXPECT_EQ(ProjectContractorList().GetLength(), 0);
}

TEST_F(DerivedCodes, ListPositionsAgreeWithTheHostsList) {
  using namespace std::string_view_literals;
  const DerivedCodeList list = DerivedCodeList::kUserTag;
  // The result is the value's position, whether it was added just now or was there already; hence
  // 0 again two lines below.
  EXPECT_EQ(CollectDerivedCodeValue(list, "PIPE-01"), 0);
  EXPECT_EQ(CollectDerivedCodeValue(list, "PIPE-01 "), 1);  // trailing blanks kept
  EXPECT_EQ(CollectDerivedCodeValue(list, "PIPE-01"), 0);
  EXPECT_EQ(CollectDerivedCodeValue(list, ""), -1);         // an empty value is not collected
  // The view literal keeps the NUL and the characters behind it, whereas a plain literal would end
  // at the NUL by itself. Only "AB" is stored, so collecting "AB" next finds the same position 2.
  EXPECT_EQ(CollectDerivedCodeValue(list, "AB\0CD"sv), 2);  // up to its NUL, as the host
  EXPECT_EQ(CollectDerivedCodeValue(list, "AB"), 2);
  EXPECT_EQ(Items(UserTagList()), (std::vector<std::string>{"PIPE-01", "PIPE-01 ", "AB"}));
  for (int i = 0; i < UserTagList().GetLength(); ++i) {
    const char* text = UserTagList().GetTextAt(i, nullptr);
    // Lookup goes through two routes, the module's own function and the list's FindPos. They must
    // agree for each stored value, or the numbers in the activity lines would not match the list.
    EXPECT_EQ(FindDerivedCodeValue(list, text), UserTagList().FindPos(text));
  }
  // A prefix of a stored value is no match, and the three lists are searched separately: the same
  // text is unknown among the contractors.
  EXPECT_EQ(FindDerivedCodeValue(list, "PIPE-0"), -1);
  EXPECT_EQ(FindDerivedCodeValue(list, ""), -1);
  EXPECT_EQ(FindDerivedCodeValue(DerivedCodeList::kProjectContractor, "PIPE-01"), -1);
  ClearDerivedCodeLists();
  // Clearing has to reset both the list and what the lookup function knows; otherwise it would
  // still report a position in an empty list.
  EXPECT_EQ(FindDerivedCodeValue(list, "PIPE-01"), -1);
  EXPECT_EQ(UserTagList().GetLength(), 0);
}

TEST_F(DerivedCodes, ListKeepsNoMoreValuesThanCanBeNumbered) {
  const DerivedCodeList list = DerivedCodeList::kSchedulingArea;
  for (int i = 0; i < kDerivedCodeListCap; ++i) {
    // ASSERT stops at the first wrong position instead of reporting a failure for each remaining
    // value of a long loop.
    ASSERT_EQ(CollectDerivedCodeValue(list, "AREA " + std::to_string(i)), i);
  }
  // A full list alone does not change the answer for an unknown value: it is still -1 until a
  // value has actually been turned away.
  EXPECT_EQ(FindDerivedCodeValue(list, "BEYOND"), -1);  // nothing beyond yet
  // The value is not stored, and its result differs from the -1 of an empty value. Repeating the
  // call gives the same result, while a value that is already in the list still returns its real
  // position.
  EXPECT_EQ(CollectDerivedCodeValue(list, "BEYOND"), kPastListCapPosition);
  EXPECT_EQ(CollectDerivedCodeValue(list, "BEYOND"), kPastListCapPosition);
  EXPECT_EQ(CollectDerivedCodeValue(list, "AREA 99999"), 99999);
  // Once a value has been refused, the lookup reports it as past the cap and no longer as unknown.
  // The empty value stays at -1.
  EXPECT_EQ(FindDerivedCodeValue(list, "BEYOND"), kPastListCapPosition);
  EXPECT_EQ(FindDerivedCodeValue(list, ""), -1);
  EXPECT_EQ(SchedulingAreaList().GetLength(), kDerivedCodeListCap);
  // A new run starts empty, with room for every value again.
  ClearDerivedCodeLists();
  // Clearing also forgets that a value was refused, so the same text is first unknown and then
  // collected at position 0.
  EXPECT_EQ(FindDerivedCodeValue(list, "BEYOND"), -1);
  EXPECT_EQ(CollectDerivedCodeValue(list, "BEYOND"), 0);
}

TEST(WriteCodeValueLine, LaysNumberAndDescriptionOverTheTemplate) {
  TempDirectory dir;
  {
    TextWriter codeFile;
    ASSERT_TRUE(codeFile.Create(dir.Path("Code.Tmp")));
    // The number is left-aligned in five columns and the description in twenty; "A DESCRIPTION OF
    // 25 CHARS" loses its last five characters.
    WriteCodeValueLine("7", "SHORT", codeFile);
    WriteCodeValueLine("99999", "A DESCRIPTION OF 25 CHARS", codeFile);
    // A number of six digits does not fit its five columns: no line.
    WriteCodeValueLine("100000", "TOO MANY VALUES", codeFile);
    // The description ends before the line feed, which would otherwise break the value line in
    // two.
    WriteCodeValueLine("12", "LINE\nFEED", codeFile);
  }
  EXPECT_EQ(ReadBytes(dir.Path("Code.Tmp")),
            "C|7    |SHORT               \r\n"
            "C|99999|A DESCRIPTION OF 25 \r\n"
            "C|12   |LINE                \r\n");
}

}  // namespace
}  // namespace zeb
