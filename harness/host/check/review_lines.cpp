// Telling the importer's schedule review in the user's terms.
#include "harness/host/check/review_lines.h"

#include <cstdlib>

namespace zebhost::check {
namespace {

constexpr std::string_view kHealth = "health: ";
constexpr std::string_view kCompare = "compare: ";
constexpr std::string_view kWhy = "why: ";
// This prefix itself begins with kHealth, so an offender line counts as a review line in
// IsReviewLine without a test of its own.
constexpr std::string_view kOffender = "health:   Activity.Tmp line ";

// The n-th (from 1) activity record, header lines excluded.
const InterfaceRecord* NthActivity(const Analysis& analysis, long n) {
  // The counter drops only at records of letter G that are not headers, so other records in
  // between do not shift the count. With n = 2 the second such record takes it to 0 and is
  // returned. An n of 0 goes to -1 at the first one and never matches, which gives null like a
  // number past the end.
  for (const InterfaceRecord& record : analysis.records) {
    if (record.letter == 'G' && !record.header && --n == 0) return &record;
  }
  return nullptr;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "health:   Activity.Tmp line N: ID REST" as "health:   PLACE: REST" when
// the N-th activity record holds ID; the line as it stands otherwise.
std::string DescribeOffender(std::string_view line, const Analysis& analysis,
                             std::string_view interfaceName) {
  std::string_view rest = line.substr(kOffender.size());
  std::size_t digits = 0;
  while (digits < rest.size() && IsDigit(rest[digits])) ++digits;
  // At most nine digits are taken, so the value fits a 32-bit long and strtol cannot overflow.
  if (digits == 0 || digits > 9 || rest.substr(digits, 2) != ": ") return std::string(line);
  const long n = std::strtol(std::string(rest.substr(0, digits)).c_str(), nullptr, 10);
  rest = rest.substr(digits + 2);
  const InterfaceRecord* record = NthActivity(analysis, n);
  if (record == nullptr) return std::string(line);
  // The identifier may be padded with blanks in the record, while the report's text is compared
  // from its first character, so both ends are trimmed first.
  std::string_view id = record->Identifier();
  while (!id.empty() && id.back() == ' ') id.remove_suffix(1);
  while (!id.empty() && id.front() == ' ') id.remove_prefix(1);
  // The identifier in the line must agree with the record found by counting. If it does not, the
  // line keeps its Activity.Tmp number instead of naming a wrong place.
  if (id.empty() || !rest.starts_with(id)) return std::string(line);
  rest.remove_prefix(id.size());
  if (rest.starts_with(" ")) rest.remove_prefix(1);
  return "health:   " + RecordPlace(interfaceName, *record) + ": " + std::string(rest);
}

// A change of one activity or relationship, or a cost line, of the comparison.
bool IsCompareDetail(std::string_view line) {
  // The line must already be known to start with kCompare: substr throws on a line shorter than
  // the prefix.
  for (const std::string_view kind : {"activity ", "relationship ", "cost "}) {
    if (line.substr(kCompare.size()).starts_with(kind)) return true;
  }
  return false;
}

}  // namespace

bool IsReviewLine(std::string_view line) {
  return line.starts_with(kHealth) || line.starts_with(kCompare) || line.starts_with(kWhy);
}

std::vector<std::string> DescribeReview(const std::vector<std::string>& lines,
                                        const Analysis& analysis, std::string_view interfaceName,
                                        std::size_t listed) {
  std::vector<std::string> described;
  std::size_t details = 0;
  for (const std::string& line : lines) {
    if (line.starts_with(kOffender)) {
      described.push_back(DescribeOffender(line, analysis, interfaceName));
    } else if (line.starts_with(kCompare) && IsCompareDetail(line)) {
      // The counter rises for dropped details too, so that the closing line can tell how many were
      // left out: 23 details with `listed` 20 give "and 3 more changes".
      if (details++ < listed) described.push_back(line);
    } else {
      described.push_back(line);
    }
  }
  if (details > listed) {
    described.push_back("compare: ... and " + std::to_string(details - listed) +
                        " more changes (xmlimport.Projects compare lists all after the load)");
  }
  return described;
}

std::optional<std::string> HealthWarning(const std::vector<std::string>& lines) {
  std::string failed;
  int failing = 0;
  int applicable = 0;
  for (const std::string& line : lines) {
    // A metric's line: "health: N NAME: ..., threshold ...: pass|fail[; note]".
    if (!line.starts_with(kHealth) || line.size() <= kHealth.size() ||
        !IsDigit(line[kHealth.size()])) {
      // Offender lines have a blank, not a digit, after "health: " and so are passed over here, as
      // are headings and summaries without a number.
      continue;
    }
    const std::string_view metric = std::string_view(line).substr(kHealth.size());
    const std::size_t threshold = metric.find(", threshold ");
    // A metric line without a threshold has no verdict and stays out of the "of N" total.
    if (threshold == std::string_view::npos) continue;
    ++applicable;
    const std::string_view verdict = metric.substr(threshold);
    // The search starts at the threshold, so a ": fail" in the metric's name or value is not taken
    // for the verdict.
    const std::size_t fail = verdict.find(": fail");
    if (fail == std::string_view::npos) continue;
    const std::size_t end = fail + 6;
    // ": fail" has 6 characters, and the word must end there or be followed by ";". A longer word
    // such as "failing" is not counted.
    if (end != verdict.size() && verdict[end] != ';') continue;
    ++failing;
    // The text before the first colon names the metric: "1 Logic: 12%, threshold 5%: fail" adds "1
    // Logic" to the list.
    failed += (failed.empty() ? "" : ", ") + std::string(metric.substr(0, metric.find(':')));
  }
  if (failing == 0) return std::nullopt;
  return "schedule health: " + std::to_string(failing) + " of " + std::to_string(applicable) +
         " metrics fail (" + failed + "); see the health lines";
}

}  // namespace zebhost::check
