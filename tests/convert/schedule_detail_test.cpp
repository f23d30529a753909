// The schedule detail file: its fields, the completion of missing dates and
// the numeric form of a date.
#include "convert/schedule_detail.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "tests/support/files.h"

namespace zeb {
namespace {

// Today is 10 July 2024 in every test here.
class ScheduleDetailTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetFixedDateForTesting(platform::LocalDate{10, 7, 2024}); }
  void TearDown() override { platform::SetFixedDateForTesting(std::nullopt); }
};

// The eight values joined by "/" for compact comparison.
std::string Joined(const ScheduleDetail& d) {
  return d.weekStartDay + "/" + d.daysPerWeek + "/" + d.constraintDay + " " + d.constraintMonth +
         " " + d.constraintYear + "/" + d.projectDay + " " + d.projectMonth + " " + d.projectYear;
}

TEST_F(ScheduleDetailTest, FieldsAndCompletedDates) {
  struct Case {
    const char* line;
    int costs;
    const char* values;
  } cases[] = {
      // Both dates given: the day texts lose their leading zeros.
      {"x\ty\tz\tFRIDAY\t6\t15\tJUN\t24\t01\tMAR\t24", 0, "FRIDAY/6/15 JUN 24/1 MAR 24"},
      {"x\ty\tz\tfriday\t6\t15\tJUN\t24\t01\tMAR\t24", 1, "FRIDAY/6/15 JUN 24/1 MAR 24"},
      // Only the constraint date: the project date is three months earlier
      // with costs, the same date without.
      {"x\ty\tz\tMONDAY\t5\t31\tMAY\t24", 1, "MONDAY/5/31 MAY 24/29 FEB 24"},
      {"x\ty\tz\tMONDAY\t5\t31\tMAY\t24", 0, "MONDAY/5/31 MAY 24/31 MAY 24"},
      {"x\ty\tz\tMONDAY\t5\t31\tMAY\t23", 1, "MONDAY/5/31 MAY 23/28 FEB 23"},
      {"x\ty\tz\tMONDAY\t5\t15\tFEB\t24", 1, "MONDAY/5/15 FEB 24/15 NOV 23"},
      {"x\ty\tz\tMONDAY\t5\t31\tMAR\t24", 1, "MONDAY/5/31 MAR 24/31 DEC 23"},
      {"x\ty\tz\tMONDAY\t5\t31\tJUL\t24", 1, "MONDAY/5/31 JUL 24/30 APR 24"},
      // Only the project date (the constraint fields are blanks): the
      // constraint date is three months later with costs.
      {"x\ty\tz\tMONDAY\t5\t \t \t \t30\tNOV\t24", 1, "MONDAY/5/28 FEB 25/30 NOV 24"},
      {"x\ty\tz\tMONDAY\t5\t \t \t \t15\tNOV\t24", 1, "MONDAY/5/15 FEB 25/15 NOV 24"},
      {"x\ty\tz\tMONDAY\t5\t \t \t \t31\tOCT\t24", 1, "MONDAY/5/31 JAN 25/31 OCT 24"},
      {"x\ty\tz\tMONDAY\t5\t \t \t \t31\tOCT\t24", 0, "MONDAY/5/31 OCT 24/31 OCT 24"},
      // No date at all: the constraint date is today.
      {"x\ty\tz\tMONDAY\t5", 0, "MONDAY/5/10 JUL 24/10 JUL 24"},
      {"x\ty\tz\tMONDAY\t5", 1, "MONDAY/5/10 JUL 24/10 APR 24"},
      {"", 0, "MONDAY/5/10 JUL 24/10 JUL 24"},
      // Parts of a date missing are today's; the day is clamped.
      {"x\ty\tz\tMONDAY\t5\t \tSEP", 0, "MONDAY/5/10 SEP 24/10 SEP 24"},
      {"x\ty\tz\tMONDAY\t5\t31\tSEP", 0, "MONDAY/5/30 SEP 24/30 SEP 24"},
      {"x\ty\tz\tMONDAY\t5\t31", 0, "MONDAY/5/31 JUL 24/31 JUL 24"},
      {"x\ty\tz\tMONDAY\t5\t30\tFEB\t23", 0, "MONDAY/5/28 FEB 23/28 FEB 23"},
      {"x\ty\tz\tMONDAY\t5\t30\tFEB\t00", 0, "MONDAY/5/29 FEB 00/29 FEB 0"},
      {"x\ty\tz\tMONDAY\t5\t29\tFEB\t2024", 0, "MONDAY/5/29 FEB 2024/29 FEB 2024"},
      {"x\ty\tz\tMONDAY\t5\t29\tFEB\t2100", 0, "MONDAY/5/28 FEB 2100/28 FEB 2100"},
      // Days are clamped only from above and only in the named months.
      {"x\ty\tz\tMONDAY\t5\t0\tJAN\t24", 0, "MONDAY/5/0 JAN 24/0 JAN 24"},
      {"x\ty\tz\tMONDAY\t5\t32\tMAR\t24", 0, "MONDAY/5/32 MAR 24/32 MAR 24"},
      // A month in lower case is month 13: no clamping, no name when
      // derived without costs, October or next April with costs.
      {"x\ty\tz\tMONDAY\t5\t31\tjun\t24", 0, "MONDAY/5/31 jun 24/31  24"},
      {"x\ty\tz\tMONDAY\t5\t31\tjun\t24", 1, "MONDAY/5/31 jun 24/31 OCT 24"},
      {"x\ty\tz\tMONDAY\t5\t \t \t \t31\tjun\t24", 1, "MONDAY/5/30 APR 25/31 jun 24"},
      // A run of tabs is one separator: the following fields move left.
      {"x\ty\tz\tTUESDAY\t\t15\tJUN\t24", 0, "TUESDAY/15/0 24 24/0  24"},
      {"\t\tx\ty\tz\tSUNDAY\t7", 0, "SUNDAY/7/10 JUL 24/10 JUL 24"},
      // Fields are trimmed of blanks, tabs, carriage returns and line feeds.
      {"x\ty\tz\t  saturday \t 6 \t 15 \t JUN \t 24 \r\n", 0, "SATURDAY/6/15 JUN 24/15 JUN 24"},
      // Fields after the eleventh are ignored.
      {"x\ty\tz\tMONDAY\t5\t1\tJAN\t24\t2\tFEB\t24\tEXTRA\t99", 0, "MONDAY/5/1 JAN 24/2 FEB 24"},
      // Junk numbers read as the C library reads them.
      {"x\ty\tz\tMONDAY\t5\t3X\tJAN\tabc", 0, "MONDAY/5/3 JAN abc/3 JAN 0"},
      {"x\ty\tz\tMONDAY\t5\t31\tFEB\tabc", 0, "MONDAY/5/29 FEB abc/29 FEB 0"},
  };
  for (const Case& c : cases) {
    ScheduleDetail detail;
    ParseScheduleDetailLine(c.line, &detail, c.costs);
    EXPECT_EQ(Joined(detail), c.values) << '"' << c.line << "\" costs " << c.costs;
  }
}

TEST_F(ScheduleDetailTest, HugeNumbersDoNotOverflow) {
  ScheduleDetail detail;
  ParseScheduleDetailLine("x\ty\tz\tM\t5\t99999999999999\tMAR\t99999999999999", &detail, 1);
  EXPECT_EQ(detail.constraintDay, "2147483646");
  EXPECT_EQ(detail.projectMonth, "DEC");
  EXPECT_EQ(detail.projectYear, "2147483645");
  ScheduleDetail low;
  ParseScheduleDetailLine("x\ty\tz\tM\t5\t \t \t \t1\tNOV\t-99999999999999", &low, 1);
  EXPECT_EQ(low.constraintMonth, "FEB");
  EXPECT_EQ(low.constraintYear, "-2147483646");
}

TEST_F(ScheduleDetailTest, LongValuesAreKeptWhole) {
  const std::string longDay(300, '7');
  ScheduleDetail detail;
  ParseScheduleDetailLine("x\ty\tz\t" + std::string(200, 'w') + "\t" + longDay, &detail, 0);
  EXPECT_EQ(detail.weekStartDay, std::string(200, 'W'));
  EXPECT_EQ(detail.daysPerWeek, longDay);
}

TEST_F(ScheduleDetailTest, ReadsOnlyTheFirstLineAndAtMost255Characters) {
  testing::TempDirectory folder;
  // The project year would start at character 256: it is not read, so it
  // comes from today.
  std::string line = "x\ty\t" + std::string(223, 'z') + "\tWEDNESDAY\t4\t1\tAPR\t24\t2\tAPR\t";
  ASSERT_EQ(line.size(), 255u);
  line += "19\r\nx\ty\tz\tTHURSDAY\t3\r\n";
  const std::string path = folder.WriteFile("sch0000.tmp", line);
  ScheduleDetail detail;
  ConversionReport messages;
  ASSERT_TRUE(ReadScheduleDetail(path, &detail, 0, messages));
  EXPECT_TRUE(messages.messages().empty());
  EXPECT_EQ(Joined(detail), "WEDNESDAY/4/1 APR 24/2 APR 24");
}

TEST_F(ScheduleDetailTest, LineEndsAtItsFirstNul) {
  testing::TempDirectory folder;
  const std::string path =
      folder.WriteFile("sch0000.tmp", std::string("x\ty\tz\tFRIDAY\t6\0\t1\tJAN\t24\n", 25));
  ScheduleDetail detail;
  ConversionReport report;
  ASSERT_TRUE(ReadScheduleDetail(path, &detail, 0, report));
  EXPECT_EQ(Joined(detail), "FRIDAY/6/10 JUL 24/10 JUL 24");
}

TEST_F(ScheduleDetailTest, EmptyFileKeepsTheInitialValues) {
  testing::TempDirectory folder;
  const std::string path = folder.WriteFile("sch0000.tmp", "");
  ScheduleDetail detail;
  ConversionReport report;
  ASSERT_TRUE(ReadScheduleDetail(path, &detail, 1, report));
  EXPECT_EQ(Joined(detail), "MONDAY/5/  /  ");
}

TEST_F(ScheduleDetailTest, MissingFileShowsItsPath) {
  testing::TempDirectory folder;
  const std::string path = folder.Path("sch0000.tmp");
  ScheduleDetail detail;
  ConversionReport messages;
  EXPECT_FALSE(ReadScheduleDetail(path, &detail, 0, messages));
  ASSERT_EQ(messages.messages().size(), 1u);
  const platform::ShownMessage& shown = messages.messages()[0];
  EXPECT_EQ(shown.text, "Could not open file " + path + " for reading");
  EXPECT_FALSE(shown.caption.has_value());
  EXPECT_EQ(shown.icon, platform::MessageIcon::kError);
  EXPECT_EQ(shown.owner, platform::MessageOwner::kNone);
  EXPECT_EQ(Joined(detail), "MONDAY/5/  /  ");
}

TEST(DatePartsToNumericTest, MonthIndexAndYearsSince1900) {
  struct Case {
    const char* day;
    const char* month;
    const char* year;
    const char* numeric;  // day-month-year
  } cases[] = {
      {"15", "JUN", "24", "15-05-124"},
      {"1", "JAN", "99", "1-00-99"},
      {"1", "DEC", "2024", "1-11-2024"},
      {"1", "JAN", "00", "1-00-00"},
      {"1", "OCT", "79", "1-09-179"},
      {"1", "NOV", "80", "1-10-80"},
      {"1", "SEP", "05", "1-08-105"},
      {"1", "FEB", "-5", "1-01--5"},
      {"1", "MAR", "24x", "1-02-124"},
      {"1", "MAR", "abc", "1-02-abc"},
      {"1", "jun", "24", "1-0-1-124"},
      {"1", "JUNE", "24", "1-0-1-124"},
      // A part missing (or a month of fewer than three characters): unchanged.
      {"", "JUN", "24", "-JUN-24"},
      {"1", "JU", "24", "1-JU-24"},
      {"1", "", "24", "1--24"},
      {"1", "JUN", "", "1-JUN-"},
  };
  for (const Case& c : cases) {
    std::string day = c.day;
    std::string month = c.month;
    std::string year = c.year;
    DatePartsToNumeric(&day, &month, &year);
    EXPECT_EQ(day + "-" + month + "-" + year, c.numeric)
        << c.day << " " << c.month << " " << c.year;
  }
}

TEST(DatePartsToNumericTest, SecondConversionChangesNothing) {
  // The numeric month has fewer than three characters, or is the unknown
  // month again; the year is past 79 or not positive.
  struct Case {
    const char* month;
    const char* year;
  } cases[] = {{"JUN", "24"}, {"DEC", "80"}, {"jun", "05"}, {"JAN", "-3"}, {"JAN", "00"}};
  for (const Case& c : cases) {
    std::string day = "15";
    std::string month = c.month;
    std::string year = c.year;
    DatePartsToNumeric(&day, &month, &year);
    const std::string once = day + "-" + month + "-" + year;
    DatePartsToNumeric(&day, &month, &year);
    EXPECT_EQ(day + "-" + month + "-" + year, once) << c.month << " " << c.year;
  }
}

TEST(MonthTest, NamesAndNumbers) {
  const char* names[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  for (int m = 1; m <= 12; ++m) {
    EXPECT_STREQ(MonthName(m), names[m - 1]);
    EXPECT_EQ(MonthNumber(names[m - 1]), m);
  }
  for (int m : {0, 13, -1, 100}) EXPECT_STREQ(MonthName(m), "") << m;
  for (const char* name : {"", "jan", "Jan", "JANUARY", "JA", " JAN", "XYZ"}) {
    EXPECT_EQ(MonthNumber(name), 13) << name;
  }
}

TEST(LeapYearTest, GregorianRuleOnTheNumberItself) {
  struct Case {
    int year;
    bool leap;
  } cases[] = {{0, true},    {24, true},    {23, false},  {100, false},  {400, true},
               {2000, true}, {1900, false}, {2024, true}, {2100, false}, {-4, true}};
  for (const Case& c : cases) EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
}

TEST(ClampDayToMonthTest, ShortMonthsFromAbove) {
  struct Case {
    const char* month;
    int year;
    int day;
    int clamped;
  } cases[] = {
      {"FEB", 24, 31, 29}, {"FEB", 23, 29, 28}, {"FEB", 23, 28, 28}, {"FEB", 0, 30, 29},
      {"APR", 24, 31, 30}, {"JUN", 24, 31, 30}, {"SEP", 24, 31, 30}, {"NOV", 24, 31, 30},
      {"NOV", 24, 30, 30}, {"JAN", 24, 32, 32}, {"DEC", 24, 99, 99}, {"feb", 23, 31, 31},
      {"", 24, 31, 31},    {"FEB", 24, 0, 0},   {"APR", 24, -3, -3},
  };
  for (const Case& c : cases) {
    int day = c.day;
    ClampDayToMonth(c.month, c.year, &day);
    EXPECT_EQ(day, c.clamped) << c.month << " " << c.year << " " << c.day;
  }
}

}  // namespace
}  // namespace zeb
