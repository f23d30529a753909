// zebhost check's reading of the importer's schedule review: the review lines
// kept apart from the other report lines, a health finding traced to the
// interface record of its activity, the changes counted beyond the first few,
// and the warning that failing metrics give.
#include "harness/host/check/review_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/host/check/analysis.h"
#include "harness/host/check/importer_report.h"

namespace {

using zebhost::check::Analyse;
using zebhost::check::AnalysisInput;
using zebhost::check::DescribeReview;
using zebhost::check::HealthWarning;
using zebhost::check::ParseCheckReport;

// The lines are sorted by their first word: health, compare and why go to the review with their
// CRLF endings removed, while the table line is known and so lands in neither list.
TEST(CheckReviewTest, ReviewLinesAreKeptApartInTheirOrder) {
  const auto report = ParseCheckReport(
      "table: activities 2 2\r\n"
      "health: P (the files): 2 activities\r\n"
      "compare: P revision 1 -> the files\r\n"
      "why: finish +3 working days: A lengthened from 2 to 5 days on the driving path\r\n");
  EXPECT_EQ(report.review,
            (std::vector<std::string>{
                "health: P (the files): 2 activities", "compare: P revision 1 -> the files",
                "why: finish +3 working days: A lengthened from 2 to 5 days on the driving path"}));
  EXPECT_TRUE(report.unknownLines.empty());
}

TEST(CheckReviewTest, OffendersAreNamedByTheirRecordAndChangesCounted) {
  AnalysisInput input;
  input.interfaceName = "PUMPSTN.NET";
  input.interfaceText =
      "B      02SEP24 16SEP24 TITLE\n"
      "G    *\n"
      "G     010000040010 WORK A\n"
      "G     010000040020 WORK B\n";
  const auto analysis = Analyse(input);
  const std::vector<std::string> lines = {
      "health: 1 Logic: 1 of 2 activities without predecessor or successor (50.0%), threshold "
      "at most 5%: fail",
      // Activity.Tmp line 2 is the second G record: interface line 4.
      "health:   Activity.Tmp line 2: 010000040020 WORK B: no predecessor",
      // A line number no record has, or another identifier: left as it stands.
      "health:   Activity.Tmp line 9: 010000040099 GONE: no successor",
      "health:   Activity.Tmp line 1: 010000040020 WORK B: no successor",
      "compare: finish 2024-09-20 -> 2024-09-23, +1 working days",
      "compare: activity 010000040010 changed: duration 2 -> 3 days (+1)",
      "compare: activity 010000040020 moved: early start +1",
      "compare: relationship 010000040010 -> 010000040020 FS removed",
      "why: finish +1 working days: 010000040010 WORK A lengthened from 2 to 3 days on the "
      "driving path"};
  // The limit of 2 covers activity and relationship changes, not the finish line: lines[5] and
  // lines[6] stay, lines[7] is the "1 more", and the count follows the why line at the very end.
  // The two health lines that match no record by number and identifier together come back
  // unchanged.
  EXPECT_EQ(DescribeReview(lines, analysis, "PUMPSTN.NET", 2),
            (std::vector<std::string>{
                lines[0],
                "health:   PUMPSTN.NET line 4 (G, activity 010000040020): WORK B: no predecessor",
                lines[2], lines[3], lines[4], lines[5], lines[6], lines[8],
                "compare: ... and 1 more changes (xmlimport.Projects compare lists all after the "
                "load)"}));
}

TEST(CheckReviewTest, FailingMetricsGiveOneWarning) {
  // A metric is a health line with a number and a name before its verdict. Metrics 1, 2 and 12 are
  // judged and 1 and 12 fail, which makes 2 of 3. Metric 9 is not applicable and stays out of the
  // count even though its text contains "fail", and words after the verdict, as in metric 1, do
  // not hide it.
  const std::vector<std::string> lines = {
      "health: P revision 2: 3 activities",
      "health: 1 Logic: 1 of 3 activities (33.3%), threshold at most 5%: fail; the first excepted",
      "health:   Activity.Tmp line 1: A: no predecessor",
      "health: 2 Leads: 0 of 2 relationships (0.0%), threshold 0: pass",
      "health: 9 Invalid dates: not applicable: needs progress: fail of a kind",
      "health: 12 Critical path test: A started 600 working days later moves the finish by 0, "
      "threshold the same (600): fail"};
  EXPECT_EQ(HealthWarning(lines),
            "schedule health: 2 of 3 metrics fail (1 Logic, 12 Critical path test); see the "
            "health lines");
  // One passed metric and one that is not applicable give no value at all, not an empty text.
  EXPECT_FALSE(HealthWarning({lines[0], lines[3], lines[4]}).has_value());
}

}  // namespace
