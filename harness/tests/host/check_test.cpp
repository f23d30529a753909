// zebhost check's own findings: what the interface file and the host's data
// files say before any importer sees them, and the importer's report traced
// back to the interface records.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness/host/check/analysis.h"
#include "harness/host/check/importer_report.h"
#include "harness/host/check/verdict.h"

namespace {

using zebhost::check::Analyse;
using zebhost::check::Analysis;
using zebhost::check::AnalysisInput;
using zebhost::check::DescribeProblem;
using zebhost::check::ImporterReport;
using zebhost::check::NetworkTexts;
using zebhost::check::ParseCheckReport;

// A record of `letter` with `fields` laid at their columns.
std::string Record(char letter, std::vector<std::pair<std::size_t, std::string>> fields) {
  // The letter takes column 0, so columns count from 0: an identifier at 6 fills columns 6 to 17.
  std::string line(1, letter);
  for (const auto& [column, text] : fields) {
    // Grows the line with blanks only when the field reaches past its end. After a field ending at
    // column 22, {52, "WRK"} first widens the line to 55 characters. Fields may thus be given in
    // any order.
    if (line.size() < column + text.size()) line.resize(column + text.size(), ' ');
    line.replace(column, text.size(), text);
  }
  return line + "\n";
}

// An H record from `id` to `linked`. The lag has five digits, the last of them tenths of a day, so
// "00020" is 2 days and the default is no lag.
std::string Link(const std::string& id, const std::string& linked,
                 const std::string& lag = "00000") {
  return Record('H', {{6, id}, {19, linked}, {33, lag}});
}

// ZOCODES.STD with one value per code type that the activities below derive.
constexpr char kCodes[] =
    "CDEF CODE  1         CATEGORY\n"
    "COTL   1                   ECIV CIVIL\n"
    "CDEF CODE  2         AREA\n"
    "COTL   2                   AR01 AREA 01\n"
    "CDEF CODE  3         THIRD\n"
    "COTL   3                   WRK\n"
    "CDEF CODE  4         ACCOUNT\n"
    "COTL   4                    054 CIVIL\n";

// Null for `accounts` leaves the text unset, which stands for an ENGACCTS.STD that cannot be read.
// The default "" is a readable file without lines.
Analysis AnalyseRuk(const std::string& interface, const char* codes = kCodes,
                    const char* accounts = "") {
  AnalysisInput input;
  input.ruk = true;
  input.interfaceName = "PUMPSTN.NET";
  input.interfaceText = "G    *\n" + interface;
  input.codes.text = codes;
  if (accounts != nullptr) input.accounts.text = accounts;
  return Analyse(input);
}

// Joining the warnings lets one comparison check their number, order and wording together; an
// empty result means that there were none.
std::string AllWarnings(const Analysis& analysis) {
  std::string all;
  for (const std::string& warning : analysis.warnings) all += warning + "\n";
  return all;
}

// Activities of area 01, account 054 (identifier characters 6-7 "04"), user
// tag "WRK": all four code fields are found in kCodes.
constexpr char kA[] = "010000040010";
// Differs from kA only in its last four characters, so the same area and account codes apply to
// it.
constexpr char kB[] = "010000040020";
constexpr char kC[] = "010000040030";

// A G record that raises no warning about its codes or duration as long as `id` has the area and
// account of kA. The duration fills columns 72 to 75, which a test can spoil through the second
// parameter.
std::string Tagged(const std::string& id, const std::string& duration = "0050") {
  return Record('G', {{6, id}, {19, "WORK"}, {52, "WRK"}, {72, duration}});
}

TEST(CheckAnalysisTest, AWellFormedNetworkHasNoWarnings) {
  // The chain kA, kB, kC gives every activity at least one link, since an unlinked one would be
  // reported.
  const Analysis analysis =
      AnalyseRuk(Tagged(kA) + Tagged(kB) + Tagged(kC) + Link(kA, kB) + Link(kB, kC, "00020"));
  EXPECT_EQ(AllWarnings(analysis), "");
  // Three, not four: the opening "G    *" line is not counted as an activity.
  EXPECT_EQ(analysis.recordCounts.at('G'), 3);
  EXPECT_EQ(analysis.recordCounts.at('H'), 2);
}

TEST(CheckAnalysisTest, EachSilentLossIsNamedWithItsRecord) {
  struct Case {
    const char* what;
    std::string records;  // from line 5, after kA, kC and their link
    std::string expected;
  };
  // Each case spoils one thing. Where links are not the subject, kB stays linked to kC so that no
  // second warning appears. The lag "12500" is 1250.0 days, which at 8 hours a day makes the 10000
  // h named. In the loop case kA leads into the ring but is not part of it, so it is not named.
  const Case cases[] = {
      {"a duration with a letter O", Tagged(kB, "0O60") + Link(kB, kC),
       "PUMPSTN.NET line 5 (G, activity 010000040020): duration \"0O60\" is not a number of "
       "days: it loads as 0 h"},
      {"no duration", Tagged(kB, "    ") + Link(kB, kC),
       "PUMPSTN.NET line 5 (G, activity 010000040020): no duration (columns 72-75 are blank): "
       "it loads as 0 h"},
      {"a lag with a letter", Tagged(kB) + Link(kB, kC, "00A15"),
       "PUMPSTN.NET line 6 (H, activity 010000040020): lag \"00A15\" of the link to "
       "010000040030 is not a number of days: it loads as 0 h"},
      {"a lag of 10000 hours", Tagged(kB) + Link(kB, kC, "12500"),
       "PUMPSTN.NET line 6 (H, activity 010000040020): lag \"12500\" of the link to "
       "010000040030 is 10000 h, more than the 4 digits of the lag field: it is written as "
       "\"0000\" and loads as 0 h"},
      {"a code missing from the dictionary",
       Record('G', {{6, kB}, {52, "XYZ"}, {72, "0050"}}) + Link(kB, kC),
       "PUMPSTN.NET line 5 (G, activity 010000040020): code \"XYZ\" of code type 3 is on no "
       "COTL line of ZOCODES.STD: its code field is left blank"},
      {"an activity without relationships", Tagged(kB),
       "PUMPSTN.NET line 5 (G, activity 010000040020): no H record links this activity: it "
       "has neither a predecessor nor a successor"},
      {"a loop", Tagged(kB) + Link(kC, kB) + Link(kB, kC),
       "PUMPSTN.NET lines 6, 7 (H): relationship loop through the activities 010000040020, "
       "010000040030: none of them can be scheduled"},
  };
  for (const Case& c : cases) {
    const Analysis analysis = AnalyseRuk(Tagged(kA) + Tagged(kC) + Link(kA, kC) + c.records);
    // Comparing the whole text also proves that the spoiled record causes no further warning.
    EXPECT_EQ(AllWarnings(analysis), c.expected + "\n") << c.what;
  }
}

TEST(CheckAnalysisTest, DictionaryAndAccountFilesThatLoseCodesOrDurations) {
  // Two linked activities that raise no warning with kCodes, so what is reported below comes from
  // the dictionary alone.
  const std::string network = Tagged(kA) + Tagged(kB) + Link(kA, kB);
  // Without code values there is one warning for the file, not one for each activity and code
  // field.
  EXPECT_EQ(AllWarnings(AnalyseRuk(network, "ZOCODES\n")),
            "ZOCODES.STD holds no code values (COTL lines): no activity gets codes\n");
  // The COTL line of type 2 is present but its CDEF line is not. The missing title is the sole
  // warning, so AR01 still counts as found.
  EXPECT_EQ(AllWarnings(AnalyseRuk(network,
                                   "CDEF CODE  1         CATEGORY\n"
                                   "COTL   1                   ECIV CIVIL\n"
                                   "COTL   2                   AR01 AREA 01\n"
                                   "CDEF CODE  3         THIRD\n"
                                   "COTL   3                   WRK\n"
                                   "CDEF CODE  4         ACCOUNT\n"
                                   "COTL   4                    054 CIVIL\n")),
            "ZOCODES.STD: code type 2 has no title line (CDEF CODE): its values are not loaded\n");

  // Two activities whose duration comes from ENGACCTS.STD: one account is
  // there, with a duration typed with a letter; the other is not.
  const std::string accounts = "   0002004000" + std::string(57, ' ') + "00X0\n";
  // The first ten characters of an identifier are the account looked up: 000200400010 gives
  // 0002004000, which the line above holds, and 000200500010 gives 0002005000, which it does not.
  // The account begins at column 3 of that line and the duration at column 70 (3 + 10 + 57).
  const std::string engineering = Record('G', {{6, "000200400010"}, {72, "0050"}}) +
                                  Record('G', {{6, "000200500010"}, {72, "0050"}}) +
                                  Link("000200400010", "000200500010");
  // Searched for a part rather than compared whole, so other warnings about these activities do
  // not disturb the test.
  const std::string found = AllWarnings(AnalyseRuk(engineering, kCodes, accounts.c_str()));
  EXPECT_NE(found.find("PUMPSTN.NET line 2 (G, activity 000200400010): duration from "
                       "ENGACCTS.STD line 1 \"00X0\" is not a number of days: it loads as 0 h"),
            std::string::npos)
      << found;
  EXPECT_NE(found.find("PUMPSTN.NET line 3 (G, activity 000200500010): no line of ENGACCTS.STD "
                       "has the account 0002005000: the module shows a message and keeps the G "
                       "record's duration"),
            std::string::npos)
      << found;
  // Null makes the accounts file unreadable. The 2 lookups are those of the two activities,
  // gathered into one warning.
  EXPECT_NE(AllWarnings(AnalyseRuk(engineering, kCodes, nullptr))
                .find("ENGACCTS.STD cannot be read: the module shows a message for each of its 2 "
                      "lookups"),
            std::string::npos);
}

TEST(CheckAnalysisTest, QuorlValuesBeyondTheirFieldsAreNamed) {
  // 101 contractors: the 100th and 101st have values 100 and 101, more than
  // the field's two digits.
  AnalysisInput input;
  // Built by hand because AnalyseRuk sets the other mode and adds an opening line.
  input.ruk = false;
  input.interfaceName = "SPANNET";
  std::string previous;
  for (int i = 1; i <= 101; ++i) {
    // Twelve characters and the terminating zero. For i = 100 the format gives 010000000100, the
    // identifier expected below.
    char id[13];
    std::snprintf(id, sizeof id, "0100%08d", i);
    // The contractor starts at column 120 and the area at 140. The longest name, "CONTRACTOR 101",
    // has 14 characters and ends before the area.
    input.interfaceText += Record('G', {{6, id},
                                        {52, "TAG"},
                                        {72, "0050"},
                                        {120, "CONTRACTOR " + std::to_string(i)},
                                        {140, "AREA"}});
    // Links each activity to the one before it, so none is reported as having no relationship.
    if (!previous.empty()) input.interfaceText += Link(previous, id);
    previous = id;
  }
  const std::string found = AllWarnings(Analyse(input));
  EXPECT_NE(found.find("(G, activity 010000000100): Project Contractor \"CONTRACTOR 100\" is "
                       "value 100, more than the field holds (99): the field is left blank"),
            std::string::npos)
      << found;
  // One warning each for the values 100 and 101. Value 99 still fits the two digits, and the
  // shared tag and area add nothing.
  EXPECT_EQ(Analyse(input).warnings.size(), 2u) << found;
}

TEST(CheckAnalysisTest, ALongLoopIsNamedByItsFirstActivities) {
  // 12 activities linked in a ring: lines 2-13 hold the G records, 14-25
  // the H records.
  std::string interface;
  for (int i = 0; i < 12; ++i) {
    char id[13];
    std::snprintf(id, sizeof id, "0100000400%02d", i);
    interface += Tagged(id);
  }
  for (int i = 0; i < 12; ++i) {
    char id[13], next[13];
    std::snprintf(id, sizeof id, "0100000400%02d", i);
    // The remainder closes the ring: activity 11 is linked to activity 0.
    std::snprintf(next, sizeof next, "0100000400%02d", (i + 1) % 12);
    interface += Link(id, next);
  }
  // Both lists stop after ten entries and count the rest, 12 - 10 = 2, so a long loop still gives
  // a single warning of limited length.
  EXPECT_EQ(AllWarnings(AnalyseRuk(interface)),
            "PUMPSTN.NET lines 14, 15, 16, 17, 18, 19, 20, 21, 22, 23 and 2 more (H): "
            "relationship loop through the activities 010000040000, 010000040001, 010000040002, "
            "010000040003, 010000040004, 010000040005, 010000040006, 010000040007, "
            "010000040008, 010000040009 and 2 more: none of them can be scheduled\n");
}

TEST(CheckAnalysisTest, ManyFindingsOfOneKindAreCounted) {
  std::string interface;
  for (int i = 0; i < 25; ++i) {
    char id[13];
    std::snprintf(id, sizeof id, "0100000400%02d", i);
    // Spoils the duration and adds no link, so each of the 25 activities falls under two kinds of
    // finding.
    interface += Tagged(id, "0O60");
  }
  const Analysis analysis = AnalyseRuk(interface);
  // 20 durations and 20 activities without links listed, then two counts.
  ASSERT_EQ(analysis.warnings.size(), 42u);
  // The limit of 20 applies to each kind separately, and 25 - 20 leaves 5. The counts follow the
  // listed warnings, with the one for relationships last. The assertion above keeps back() from
  // being called on an empty list.
  EXPECT_EQ(analysis.warnings.back(), "5 more of the kind \"no relationship\" (25 in all)");
}

TEST(CheckAnalysisTest, TheExampleIsClean) {
  const std::string examples = ZEB_EXAMPLES_DIR;
  // Binary mode keeps the line ends as they are in the file, so the analysis gets the same bytes
  // on every platform.
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  };
  AnalysisInput input;
  input.interfaceName = "PUMPSTN.NET";
  input.interfaceText = read(examples + "/demo/project/PUMPSTN.NET");
  input.codes.text = read(examples + "/demo/hostdata/ZOCODES.STD");
  input.accounts.text = read(examples + "/demo/hostdata/ENGACCTS.STD");
  input.costs = true;
  // The same files go through both modes, which read the records by different rules; the costs
  // stay switched on for both.
  for (const bool ruk : {true, false}) {
    input.ruk = ruk;
    EXPECT_EQ(AllWarnings(Analyse(input)), "") << (ruk ? "RUK" : "Quorl");
  }
}

// The importer's findings, traced back through the network files to the
// interface records.
TEST(CheckReportTest, ImporterProblemsNameTheInterfaceRecords) {
  // The interface lines are: 1 the B record, 2 the D record, 3 to 5 the activities kA, kB and kA
  // again, 6 and 7 the links, 8 the K record. The repeated kA, the link to an undefined activity
  // and the undefined resource ZZ99 are deliberate.
  AnalysisInput input;
  input.interfaceName = "PUMPSTN.NET";
  input.codes.text = kCodes;
  input.accounts.text = "";
  input.interfaceText = "B      02SEP24 16SEP24 TITLE\n" +
                        Record('D', {{2, "CW01"}, {7, "CIVIL WORKER"}}) + Tagged(kA) + Tagged(kB) +
                        Tagged(kA) + Link(kA, kB) + Link(kB, "000900099999") +
                        Record('K', {{6, kB}, {20, "ZZ99"}, {25, "0010"}});
  const Analysis analysis = Analyse(input);
  // The network files end their lines with CR LF, unlike the interface text above.
  auto line = [](std::string text) { return text + "\r\n"; };
  NetworkTexts network;
  network["Activity.Tmp"] = line(std::string(kA) + "|...") + line(std::string(kB) + "|...") +
                            line(std::string(kA) + "|...");
  network["Relationship.Tmp"] = line(std::string(kA) + "|" + kB + "|FS|   0") +
                                line(std::string(kB) + "|000900099999|FS|   0");
  network["Resource.Tmp"] = line(std::string(kB) + "|ZZ99   | 001.0  |");
  // The first three problems are reworded in terms of the interface. The fourth gets its record's
  // place but keeps the importer's words. The fifth names no line of a network file and comes back
  // unchanged.
  const struct {
    const char* problem;
    const char* expected;
  } cases[] = {
      {"Activity.Tmp line 3: activity identifier \"010000040010\" is already on line 1",
       "PUMPSTN.NET line 5 (G, activity 010000040010): activity 010000040010 is defined twice "
       "(first on line 3)"},
      {"Relationship.Tmp line 2: columns 13-24: activity \"000900099999\" is not in "
       "Activity.Tmp",
       "PUMPSTN.NET line 7 (H, activity 010000040020): links to 000900099999, which no G record "
       "defines"},
      {"Resource.Tmp line 1: columns 13-19: resource \"ZZ99\" is not in Retl.Tmp",
       "PUMPSTN.NET line 8 (K, activity 010000040020): assigns resource ZZ99, which no D record "
       "defines"},
      {"Activity.Tmp line 2: columns 16-23: the duration is blank",
       "PUMPSTN.NET line 4 (G, activity 010000040020): the importer: Activity.Tmp line 2: "
       "columns 16-23: the duration is blank"},
      {"settings: the project is owned by \"bob\"", "settings: the project is owned by \"bob\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DescribeProblem(c.problem, network, analysis, "PUMPSTN.NET"), c.expected);
  }
}

TEST(CheckReportTest, ReadsEveryLineOfTheReport) {
  // One line of each form, ended by CR LF. The comparisons below would fail if a CR stayed at the
  // end of a value.
  const ImporterReport report = ParseCheckReport(
      "problem: Misc.Tmp line 1: login failed for user \"admin\" (fields 6 and 7)\r\n"
      "project: PUMP STN owner bob mode Quorl revision 3 loaded 2026-12-01 10:15\r\n"
      "table: activities 32 1\r\n"
      "table: relationships 30 0\r\n"
      "activity: added 000900010710\r\n"
      "activity: removed 0100 0014 0010\r\n"
      "activity: changed 010000140020\r\n"
      "something else\r\n");
  ASSERT_EQ(report.problems.size(), 1u);
  // Stops the test here when the value is missing, since the lines below dereference it.
  ASSERT_TRUE(report.existing.has_value());
  EXPECT_EQ(report.existing->name, "PUMP STN");
  EXPECT_EQ(report.existing->owner, "bob");
  EXPECT_EQ(report.existing->mode, "Quorl");
  EXPECT_EQ(report.existing->revision, "3");
  EXPECT_EQ(report.existing->loaded, "2026-12-01 10:15");
  ASSERT_EQ(report.tables.size(), 2u);
  EXPECT_EQ(report.tables[0].table, "activities");
  // The first number is the count now in the database and the second the count after a load: 32
  // and 1.
  EXPECT_EQ(report.tables[0].now, 32);
  EXPECT_EQ(report.tables[0].after, 1);
  EXPECT_EQ(report.added, std::vector<std::string>{"000900010710"});
  // An identifier may contain blanks, so it is the whole rest of the line, not just the next word.
  EXPECT_EQ(report.removed, std::vector<std::string>{"0100 0014 0010"});
  EXPECT_EQ(report.changed, std::vector<std::string>{"010000140020"});
  // A line of no known form is kept rather than dropped, and does not stop the reading.
  EXPECT_EQ(report.unknownLines, std::vector<std::string>{"something else"});
  // A new project has no existing data, yet projectKnown is true. The two together tell it from a
  // report without a project line.
  EXPECT_FALSE(ParseCheckReport("project: new\r\n").existing.has_value());
  EXPECT_TRUE(ParseCheckReport("project: new\r\n").projectKnown);
}

}  // namespace

// Line counts of the verdict: line feeds counted eight bytes at a time, a
// last line without one counted too.
TEST(VerdictTest, CountsLinesOfEveryShape) {
  const std::string path = ::testing::TempDir() + "zeb_verdict_lines.txt";
  // The shapes aim at the edges of the eight-byte blocks. In the sixth, the line feeds are at
  // offsets 7, 16 and 26: the last byte of a block, the first byte of one, and the rest after the
  // last full block. The final text has 1000 line feeds and an unfinished line, which makes 1001.
  // Its bytes 8a and 0b differ from a line feed by the top bit and by one, and must not be
  // counted.
  const struct {
    std::string text;
    long lines;
  } cases[] = {
      {"", 0},
      {"a", 1},
      {"a\n", 1},
      {"\n\n", 2},
      {"a\r\nb", 2},
      {"0123456\n01234567\n012345678\n", 3},
      {std::string(7, '\n') + "x", 8},
      {std::string(1000, 'x') + "\n" + std::string(999, '\n') + "\x8a\x0b\xff", 1001},
  };
  for (const auto& c : cases) {
    // The stream is a temporary that closes at the end of this statement, so the file is
    // completely written before it is counted.
    std::ofstream(path, std::ios::binary) << c.text;
    EXPECT_EQ(zebhost::check::CountFileLines(path), c.lines) << c.text.size() << " bytes";
  }
  std::remove(path.c_str());
  // A missing file gives -1, distinct from the 0 of an empty one; the verdict of a failed run
  // depends on this to tell whether there is a log.
  EXPECT_EQ(zebhost::check::CountFileLines(path), -1);
}
