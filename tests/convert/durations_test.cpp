// Activity durations in both run modes, the engineering account file,
// Resource.Tmp lines and the start date of the start-constrained activity.
#include "convert/durations.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "convert/activities.h"
#include "convert/engineering_accounts.h"
#include "convert/resource_assignments.h"
#include "platform/platform.h"
#include "tests/support/files.h"

namespace zeb {
namespace {

using zeb::testing::ReadBytes;
using zeb::testing::TempDirectory;

std::string DataFile(const std::string& name) {
  return std::string(ZEB_CONVERT_TEST_DATA) + "/conva/" + name;
}

// The duration area of a G record: 8 characters, cleared, then the record's
// duration characters (at most 8 here, without a terminator when 8).
struct DurationArea {
  explicit DurationArea(const std::string& text) {
    std::memset(chars, 0, sizeof chars);
    // Text longer than eight characters is cut here, so the zero at index 8 set by memset survives
    // whatever a case supplies. Shorter text keeps zeros behind it, as in the real area.
    std::memcpy(chars, text.data(), text.size() < 8 ? text.size() : 8);
  }
  // The length is bounded because a full area has no terminator among its first eight characters.
  // For the same reason Text() cannot reveal a write past the area; a test has to look at chars[8]
  // for that.
  std::string Text() const { return std::string(chars, strnlen(chars, 8)); }
  char chars[9];  // the ninth stays a terminator: any write past 8 shows
};

// ---------------------------------------------------------------------------
// Duration conversion without the engineering account file

struct DurationCase {
  const char* name;
  std::string mode;
  std::string text;
  std::string converted;
};

// Each case runs the converter once on a fresh area, with the run mode given as its keyword so
// that the parsing of the keyword is exercised too.
class DurationConversion : public ::testing::TestWithParam<DurationCase> {};

TEST_P(DurationConversion, RewritesTheText) {
  const DurationCase& c = GetParam();
  TempDirectory dir;  // no ENGACCTS.STD: no identifier here may look it up
  ConversionReport recorder;
  EngineeringAccounts accounts(dir.path(), recorder);
  DurationArea area(c.text);
  // The identifier begins 0001, which keeps a RUK run away from the account file. Were it to begin
  // 0002, the absent file would add a message and the empty-recorder check below would fail.
  ConvertActivityDuration(accounts, ParseRunMode(c.mode), "000100000001", area.chars);
  EXPECT_EQ(area.Text(), c.converted);
  // A result must fit the eight characters with its terminator, so it has at most seven: this is
  // why the out-of-range cases end in 9999999 and -999999, or 9999.99 and -999.99.
  EXPECT_EQ(area.chars[8], '\0');
  EXPECT_TRUE(recorder.messages().empty());
}

// RUK text counts tenths of a day. 0125 is 12.5 days, which goes up to 13 and gives 104 hours;
// 0013 stays at one day and gives 8, while 0014 goes up to two and gives 16. In the Quorl case
// 640.0062 the exact product is 512.00496, which would print as 512.00; single precision lands
// just above 512.005 and prints 512.01. Doing that arithmetic in double would change the output.
INSTANTIATE_TEST_SUITE_P(Tables, DurationConversion,
                         ::testing::Values(
                             // RUK: whole working days of eight hours, "%4d".
                             DurationCase{"RukHalfDay", "RUK", "0005", "   8"},
                             DurationCase{"RukThreeTenths", "RUK", "0003", "   8"},
                             DurationCase{"RukTwoTenths", "RUK", "0002", "   0"},
                             DurationCase{"RukOneDay", "RUK", "0010", "   8"},
                             DurationCase{"RukOnePointThree", "RUK", "0013", "   8"},
                             DurationCase{"RukOnePointFour", "RUK", "0014", "  16"},
                             DurationCase{"RukTwelvePointFive", "RUK", "0125", " 104"},
                             DurationCase{"RukLargestFourDigits", "RUK", "9999", "8000"},
                             DurationCase{"RukEmpty", "RUK", "", "   0"},
                             DurationCase{"RukNoDigits", "RUK", "ABCD", "   0"},
                             DurationCase{"RukNegative", "RUK", "-020", "  -8"},
                             DurationCase{"RukExponentTooLarge", "RUK", "9e99", "9999999"},
                             DurationCase{"RukFullAreaTooLarge", "RUK", "99999999", "9999999"},
                             DurationCase{"RukFullAreaTooSmall", "RUK", "-9999999", "-999999"},
                             // Quorl: the number times 0.8 in single precision, "%6.2f".
                             DurationCase{"QuorlTen", "Quorl", "0010", "  8.00"},
                             DurationCase{"QuorlOneTwentyFive", "Quorl", "0125", "100.00"},
                             DurationCase{"QuorlLargestFourDigits", "Quorl", "9999", "7999.20"},
                             DurationCase{"QuorlEmpty", "Quorl", "", "  0.00"},
                             DurationCase{"QuorlNoDigits", "Quorl", "ABCD", "  0.00"},
                             DurationCase{"QuorlLeadingBlank", "Quorl", " 12", "  9.60"},
                             DurationCase{"QuorlNegative", "Quorl", "-12", " -9.60"},
                             DurationCase{"QuorlPoint", "Quorl", "12.5", " 10.00"},
                             DurationCase{"QuorlNegativeZero", "Quorl", "-0", " -0.00"},
                             DurationCase{"QuorlRoundsToNegativeZero", "Quorl", "-.005", " -0.00"},
                             DurationCase{"QuorlRoundsAwayFromZero", "Quorl", "-.01", " -0.01"},
                             DurationCase{"QuorlRoundsUp", "Quorl", "1.0063", "  0.81"},
                             DurationCase{"QuorlSinglePrecision", "Quorl", "640.0062", "512.01"},
                             DurationCase{"QuorlExponentTooLarge", "Quorl", "9e99", "9999.99"},
                             DurationCase{"QuorlTooSmall", "Quorl", "-9e9", "-999.99"},
                             DurationCase{"QuorlFullAreaTooLarge", "Quorl", "99999999", "9999.99"},
                             // Another mode keyword leaves the text alone.
                             DurationCase{"OtherMode", "ruk", "0125", "0125"}),
                         [](const ::testing::TestParamInfo<DurationCase>& info) {
                           // The case name becomes part of the test's name, so googletest requires
                           // it to be unique within the table and free of blanks and punctuation.
                           return info.param.name;
                         });

// ---------------------------------------------------------------------------
// Engineering account file

class EngineeringAccountFile : public ::testing::Test {
 protected:
  // Every test gets its own copy of the account file under the name the converter looks for, so a
  // test may delete it without touching the shared test data.
  void SetUp() override {
    std::filesystem::copy_file(DataFile("engaccts.std"), dir_.Path("ENGACCTS.STD"));
  }
  // The caller passes the accounts object in, so several conversions in one test share whatever it
  // has read and report to the same recorder.
  std::string Convert(EngineeringAccounts& accounts, const std::string& mode,
                      const std::string& identifier, const std::string& text) {
    DurationArea area(text);
    ConvertActivityDuration(accounts, ParseRunMode(mode), identifier, area.chars);
    return area.Text();
  }
  std::string NotFound(const std::string& identifier) const {
    return "Activity ID " + identifier + " not found in file " + dir_.Path("ENGACCTS.STD") + ".";
  }

  // Both members outlive the EngineeringAccounts object a test builds locally, which still reports
  // to the recorder during later lookups.
  TempDirectory dir_;
  ConversionReport recorder_;
};

TEST_F(EngineeringAccountFile, PathIsTheDataDirectoryAndTheFileName) {
  EngineeringAccounts accounts(dir_.path(), recorder_);
  EXPECT_EQ(accounts.path(), platform::JoinPath(dir_.path(), "ENGACCTS.STD"));
}

struct AccountDurationCase {
  const char* name;
  std::string identifier;
  std::string converted;
};

// The parameter comes through WithParamInterface rather than TestWithParam: the fixture already
// derives from testing::Test, and a second copy of that base would make the class ambiguous.
class AccountDurations : public EngineeringAccountFile,
                         public ::testing::WithParamInterface<AccountDurationCase> {};

// The characters found in the file are laid over the record's 0125 before the conversion to hours.
// A result of 104 therefore means that nothing was copied, and a partial copy mixes both sources:
// a single 4 makes 4125, whose 412.5 days go up to 413, or 3304 hours.
TEST_P(AccountDurations, ReplaceTheStartOfTheRecordsDuration) {
  const AccountDurationCase& c = GetParam();
  EngineeringAccounts accounts(dir_.path(), recorder_);
  // The G record's duration is 0125 (12.5 days, 104 hours).
  EXPECT_EQ(Convert(accounts, "RUK", c.identifier, "0125"), c.converted);
  EXPECT_TRUE(recorder_.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, AccountDurations,
    ::testing::Values(
        // 0040 of the first of two lines for the account: 4 days, 32 hours.
        AccountDurationCase{"FirstMatchWins", "000200000199", "  32"},
        // A matching line that ends before column 70 gives nothing to copy.
        AccountDurationCase{"LineEndsBeforeTheDuration", "000200000299", " 104"},
        AccountDurationCase{"LineEndsBeforeTheCurve", "000200000399", " 104"},
        // One character before the line feed: 4125, 412.5 days.
        AccountDurationCase{"DurationStopsAtTheLineFeed", "000200000499", "3304"},
        // The rest of a line longer than 250 characters is tested as a line.
        AccountDurationCase{"PieceOfALongLine", "000200000699", " 120"}),
    [](const ::testing::TestParamInfo<AccountDurationCase>& info) { return info.param.name; });

// An unknown account leaves the record's own duration in force, so the conversion still gives 104
// and 8. Both identifiers share the ten-character key 0002000099, which shows that a repeated miss
// is reported again and not suppressed.
TEST_F(EngineeringAccountFile, UnknownAccountShowsItsMessageForEveryLookup) {
  EngineeringAccounts accounts(dir_.path(), recorder_);
  EXPECT_EQ(Convert(accounts, "RUK", "000200009999", "0125"), " 104");
  EXPECT_EQ(Convert(accounts, "RUK", "0002000099  ", "0010"), "   8");
  // This has to stop the test on failure, since the lines below index both messages.
  ASSERT_EQ(recorder_.messages().size(), 2u);
  EXPECT_EQ(recorder_.messages()[0].text, NotFound("000200009999"));
  // The identifier as the caller holds it, trailing blanks included.
  EXPECT_EQ(recorder_.messages()[1].text, NotFound("0002000099  "));
  for (const platform::ShownMessage& shown : recorder_.messages()) {
    EXPECT_FALSE(shown.caption.has_value());
    EXPECT_EQ(shown.icon, platform::MessageIcon::kError);
    EXPECT_EQ(shown.owner, platform::MessageOwner::kNone);
  }
}

TEST_F(EngineeringAccountFile, MissingFileShowsItsMessageForEveryLookup) {
  // The fixture's own directory already holds the account file, so the missing-file case needs a
  // second, empty one.
  TempDirectory empty;
  EngineeringAccounts accounts(empty.path(), recorder_);
  EXPECT_EQ(Convert(accounts, "RUK", "000200000199", "0125"), " 104");
  EXPECT_EQ(Convert(accounts, "RUK", "000200000199", "0014"), "  16");
  // Only identifiers beginning 0002 in RUK runs look the file up.
  EXPECT_EQ(Convert(accounts, "RUK", "000300000199", "0014"), "  16");
  EXPECT_EQ(Convert(accounts, "Quorl", "000200000199", "0010"), "  8.00");
  const std::string text =
      "Could not open file " + platform::JoinPath(empty.path(), "ENGACCTS.STD") + " for reading.";
  // Four conversions ran, but two messages are expected: the identifier beginning 0003 and the
  // Quorl run must not have tried the file.
  ASSERT_EQ(recorder_.messages().size(), 2u);
  for (const platform::ShownMessage& shown : recorder_.messages()) {
    EXPECT_EQ(shown.text, text);
    EXPECT_FALSE(shown.caption.has_value());
    EXPECT_EQ(shown.icon, platform::MessageIcon::kError);
    EXPECT_EQ(shown.owner, platform::MessageOwner::kNone);
  }
}

TEST_F(EngineeringAccountFile, FileIsReadOnceForTheRun) {
  EngineeringAccounts accounts(dir_.path(), recorder_);
  EXPECT_EQ(Convert(accounts, "RUK", "000200000199", "0125"), "  32");
  // The second lookup asks for a different account after the file is gone. It succeeds only if the
  // whole file was kept, not just the line found first, and a new attempt to open it would leave a
  // message.
  std::filesystem::remove(dir_.Path("ENGACCTS.STD"));
  EXPECT_EQ(Convert(accounts, "RUK", "000200000699", "0125"), " 120");
  EXPECT_TRUE(recorder_.messages().empty());
}

// The result tells whether the account was found, not whether a curve was stored: 0 with the
// character untouched means that the matching line is too short. Callers must therefore set a
// default beforehand. 1 means no line matched.
TEST_F(EngineeringAccountFile, CurveLookupStoresColumn60) {
  EngineeringAccounts accounts(dir_.path(), recorder_);
  struct Case {
    std::string identifier;
    int result;
    char curve;
  } cases[] = {
      {"000200000199", 0, 'A'},                            // first of two lines
      {"000200000299", 0, 'D'}, {"000200000399", 0, '-'},  // line ends before column 60: untouched
      {"000200000599", 0, '-'},                            // column 60 is the line feed: untouched
      {"000200000699", 0, 'F'}, {"000200009999", 1, '-'},
  };
  for (const Case& c : cases) {
    // The second element guards against a lookup that writes more than the one curve character,
    // such as an added terminator.
    char curve[2] = {'-', '\0'};
    EXPECT_EQ(accounts.LookupEngineeringAccount(c.identifier, "CURV", curve), c.result)
        << c.identifier;
    EXPECT_EQ(curve[0], c.curve) << c.identifier;
    EXPECT_EQ(curve[1], '\0') << c.identifier;
  }
  // Lines that are found but too short stay silent; the one message belongs to the account with no
  // line.
  ASSERT_EQ(recorder_.messages().size(), 1u);
  EXPECT_EQ(recorder_.messages()[0].text, NotFound("000200009999"));
}

TEST_F(EngineeringAccountFile, DurationLookupKeepsTheCharactersItDoesNotCopy) {
  EngineeringAccounts accounts(dir_.path(), recorder_);
  // The lookup overwrites at most four characters and adds no terminator, so X and Y must survive.
  // The first call copies just the 4 before the line feed, giving 4999XY; the second copies all
  // four of 0040 over the same buffer.
  char duration[8] = {'9', '9', '9', '9', 'X', 'Y', '\0', '\0'};
  EXPECT_EQ(accounts.LookupEngineeringAccount("000200000499", "DURATION", duration), 0);
  EXPECT_EQ(std::string(duration), "4999XY");
  EXPECT_EQ(accounts.LookupEngineeringAccount("000200000199", "DURATION", duration), 0);
  EXPECT_EQ(std::string(duration), "0040XY");
}

// The last two characters of a twelve-character identifier play no part: 0002000001 finds the same
// line as 000200000199 in the tests above. Nine characters are not treated as a prefix and give 1.
TEST_F(EngineeringAccountFile, KeyIsTheIdentifiersFirstTenCharacters) {
  EngineeringAccounts accounts(dir_.path(), recorder_);
  char curve = '-';
  EXPECT_EQ(accounts.LookupEngineeringAccount("0002000001", "CURV", &curve), 0);
  EXPECT_EQ(curve, 'A');
  // Shorter than the key: no line's ten key characters equal it.
  EXPECT_EQ(accounts.LookupEngineeringAccount("000200000", "CURV", &curve), 1);
}

// ---------------------------------------------------------------------------
// Resource assignments

std::string Field(std::string value, std::size_t width) {
  // resize works both ways: it pads short values with blanks and cuts long ones, so ABCDEFGHIJ in
  // a width of 7 becomes ABCDEFG.
  value.resize(width, ' ');
  return value;
}

// A Resource.Tmp line from its layout: identifier (12), bar, code (7), bar,
// blank, quantity (7), bar.
std::string ResourceLine(const std::string& id, const std::string& code,
                         const std::string& quantity) {
  // The widths add up to 32 bytes with the line end: 12 + 1 + 7 + 1 + 1 + 7 + 1 + 2. The literal
  // check on the first line relies on this, and it guards against a mistake shared by this helper
  // and the writer.
  return Field(id, 12) + "|" + Field(code, 7) + "|" + " " + Field(quantity, 7) + "|" + "\r\n";
}

TEST(WriteResourceAssignment, WritesOneLinePerAssignment) {
  TempDirectory dir;
  {
    // The writer lives in an inner block so that it is destroyed before the file is read back.
    TextWriter out;
    ASSERT_TRUE(out.Create(dir.Path("Resource.Tmp")));
    WriteResourceAssignment("000200500001", "LAB1", "012.5", out);
    WriteResourceAssignment("000200500001", "CR", "3.", out);
    WriteResourceAssignment("000200500001", "", "", out);
    // Values wider than their fields keep to them; the bars stay.
    WriteResourceAssignment("000200500001XYZ", "ABCDEFGHIJ", "123456789", out);
    // A line feed inside a value ends it, and the rest of the field is blank: AB is kept and C
    // dropped. Copying it through would split the record over two lines.
    WriteResourceAssignment("SHORT", "AB\nC", "1\n2", out);
  }
  const std::string bytes = ReadBytes(dir.Path("Resource.Tmp"));
  EXPECT_EQ(bytes, ResourceLine("000200500001", "LAB1", "012.5") +
                       ResourceLine("000200500001", "CR", "3.") +
                       ResourceLine("000200500001", "", "") +
                       ResourceLine("000200500001", "ABCDEFG", "1234567") +
                       ResourceLine("SHORT", "AB", "1"));
  // LAB1 in columns 13-16, 012.5 in columns 22-26.
  EXPECT_EQ(bytes.substr(0, 32), "000200500001|LAB1   | 012.5  |\r\n");
}

TEST(WriteResourceAssignment, ClosedFileGetsNothing) {
  // Create is not called on this writer, so the assignment must be dropped without opening
  // anything.
  TextWriter closed;
  WriteResourceAssignment("000200500001", "LAB1", "012.5", closed);
  EXPECT_FALSE(closed.is_open());
}

// ---------------------------------------------------------------------------
// Start date

TEST(SelectStartDate, GivesTheConstraintDateToTheStartConstrainedActivity) {
  struct Case {
    std::string identifier;
    bool constrained;
  } cases[] = {
      {"000900010700", true},  {"0009000107XY", true},  {"0009000107", true}, {"000900010", false},
      {"000900010800", false}, {"100900010700", false}, {"", false},
  };
  // The first ten characters, 0009000107, decide: anything may follow them, but nine characters or
  // a different first digit do not match.
  for (const Case& c : cases) {
    // The start holds a value beforehand so that a call which leaves it alone is noticed.
    // Activities that do not match must have it cleared, not kept.
    std::string start = "EARLIER";
    EXPECT_EQ(SelectStartDate(c.identifier, &start, "15-00-105"), c.constrained) << c.identifier;
    EXPECT_EQ(start, c.constrained ? "15-00-105" : "") << c.identifier;
  }
}

// The return value depends on the identifier alone. An empty start date therefore does not tell a
// caller whether the activity was the constrained one; the result does.
TEST(SelectStartDate, EmptyConstraintDateGivesAnEmptyStartDate) {
  std::string start = "EARLIER";
  EXPECT_TRUE(SelectStartDate("000900010700", &start, ""));
  EXPECT_EQ(start, "");
}

}  // namespace
}  // namespace zeb
