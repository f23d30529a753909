// Reading the importer's check report and tracing its findings back.
#include "harness/host/check/importer_report.h"

#include <cstdlib>

#include "api/tools.h"
#include "contract/network_files.h"
#include "harness/host/check/review_lines.h"
#include "harness/host/check/text_lines.h"
#include "text/text.h"

namespace zebhost::check {
namespace {

using zeb::Cut;

// Removes blanks only, not tabs or line ends. Fixed-column fields are padded with blanks, so both
// sides of a comparison go through this before they are compared.
std::string Trim(std::string_view text) { return std::string(zeb::Trim(text, " ")); }

// The words of a line separated by single blanks.
std::vector<std::string> Words(std::string_view text) {
  // Empty pieces are dropped, so "a  b " gives "a" and "b". After a trailing blank `start` equals
  // the text's size; the search then finds nothing and the loop ends through the break.
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find(' ', start);
    const std::string_view word =
        text.substr(start, end == std::string_view::npos ? end : end - start);
    if (!word.empty()) words.emplace_back(word);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return words;
}

// The value between the first pair of double quotes after `marker`.
std::optional<std::string> QuotedAfter(std::string_view text, std::string_view marker) {
  // The marker chooses which quoted value is meant when a message may hold several: with the
  // marker "resource", the text `resource "R1" is not in Retl.Tmp` gives R1. Nullopt when the
  // marker or either quote is missing, which callers use as a test for the kind of message.
  const std::size_t at = text.find(marker);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t open = text.find('"', at + marker.size());
  if (open == std::string_view::npos) return std::nullopt;
  const std::size_t close = text.find('"', open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  return std::string(text.substr(open + 1, close - open - 1));
}

// The interface records of `letter` that `matches` accepts, in file order.
template <typename Match>
std::vector<const InterfaceRecord*> RecordsWhere(const Analysis& analysis, char letter,
                                                 Match matches) {
  // The pointers refer to elements of analysis.records, so the analysis must outlive the result
  // and its records must not change meanwhile.
  std::vector<const InterfaceRecord*> found;
  for (const InterfaceRecord& record : analysis.records) {
    if (record.letter == letter && !record.header && matches(record)) found.push_back(&record);
  }
  return found;
}

// The n-th (from 1) record of a letter, header lines excluded.
const InterfaceRecord* NthRecord(const Analysis& analysis, char letter, long n) {
  for (const InterfaceRecord& record : analysis.records) {
    // The order of the conditions matters: `n` is counted down only for a record that passes the
    // first two. With n = 2 the first match leaves 1 and the second reaches 0 and is returned. An
    // `n` of 0 never reaches 0 again, so the result is nullptr, as it is when there are too few
    // records.
    if (record.letter == letter && !record.header && --n == 0) return &record;
  }
  return nullptr;
}

std::string_view NetworkLine(const NetworkTexts& network, const std::string& file, long n) {
  const auto found = network.find(file);
  if (found == network.end() || n < 1) return {};
  std::string_view text = found->second;
  for (long i = 1; i < n; ++i) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return {};
    text = text.substr(end + 1);
  }
  std::string_view line = text.substr(0, text.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// True when one of an H record's links names `linked`. The 12-character identifiers start at
// columns 19, 39 and 59, and at most these three are looked at, however many slots are counted.
bool LinksTo(const InterfaceRecord& record, std::string_view linked) {
  const zeb::tools::fields::LinkSlots slots = zeb::tools::fields::CountLinkSlots(record.text);
  for (int k = 0; k < slots.identifiers && k < 3; ++k) {
    if (Trim(Cut(record.text, 19 + 20 * static_cast<std::size_t>(k), 12)) == linked) return true;
  }
  return false;
}

// True when a K record assigns the resource `code`. Items are 10 columns apart from column 20 on,
// with the code in the first four, so the third item's code is at columns 40-43.
bool Assigns(const InterfaceRecord& record, std::string_view code) {
  const int items = zeb::tools::fields::CountAssignmentItems(record.text);
  for (int i = 0; i < items; ++i) {
    if (Trim(Cut(record.text, 20 + 10 * static_cast<std::size_t>(i), 4)) == code) return true;
  }
  return false;
}

// True when a D record defines the resource `code`. Items are 26 columns apart from column 2 on,
// so their codes start at columns 2, 28, 54 and so on.
bool DefinesResource(const InterfaceRecord& record, std::string_view code) {
  const int items = zeb::tools::fields::CountDictionaryItems(record.text);
  for (int i = 0; i < items; ++i) {
    if (Trim(Cut(record.text, 2 + 26 * static_cast<std::size_t>(i), 4)) == code) return true;
  }
  return false;
}

// The place of the first record, and the lines of any further ones.
std::string Places(std::string_view interfaceName,
                   const std::vector<const InterfaceRecord*>& records) {
  std::string place = RecordPlace(interfaceName, *records.front());
  if (records.size() > 1) {
    std::string more;
    for (std::size_t i = 1; i < records.size(); ++i) {
      more += (more.empty() ? "" : ", ") + std::to_string(records[i]->line);
    }
    place += " (also line" + std::string(records.size() > 2 ? "s " : " ") + more + ")";
  }
  return place;
}

}  // namespace

// Each line is recognised by its prefix, and the number passed to substr is that prefix's length,
// so the two must change together. Lines that fit no form, or a known form badly, are kept whole
// in unknownLines, which RunCheck turns into warnings, so a change in the importer's report does
// not go unnoticed.
ImporterReport ParseCheckReport(std::string_view text) {
  ImporterReport report;
  for (const std::string_view line : SplitLines(text)) {
    if (line.empty()) continue;
    if (line.starts_with("problem: ")) {
      report.problems.emplace_back(line.substr(9));
    } else if (line == "project: new") {
      // The exact text has to be tested before the general "project: " prefix, which it also
      // matches. `existing` stays empty for a new project.
      report.projectKnown = true;
    } else if (line.starts_with("project: ")) {
      // NAME owner USER mode MODE revision N loaded DATE TIME; the name may
      // hold blanks, so the fixed words are found from the end.
      const std::string_view rest = line.substr(9);
      // Searching from the end keeps such words in the name intact: "Hall owner B owner ADMIN mode
      // RUK revision 4 loaded ..." gives the name "Hall owner B" and the owner "ADMIN".
      const std::size_t owner = rest.rfind(" owner ");
      const std::size_t mode = rest.rfind(" mode ");
      const std::size_t revision = rest.rfind(" revision ");
      const std::size_t loaded = rest.rfind(" loaded ");
      if (owner == std::string_view::npos || mode == std::string_view::npos ||
          revision == std::string_view::npos || loaded == std::string_view::npos ||
          !(owner < mode && mode < revision && revision < loaded)) {
        report.unknownLines.emplace_back(line);
        continue;
      }
      report.projectKnown = true;
      ExistingProject project;
      project.name = std::string(rest.substr(0, owner));
      // The numbers 7, 6, 10 and 8 here and below are the lengths of " owner ", " mode ", "
      // revision " and " loaded " with their blanks.
      project.owner = std::string(rest.substr(owner + 7, mode - owner - 7));
      project.mode = std::string(rest.substr(mode + 6, revision - mode - 6));
      project.revision = std::string(rest.substr(revision + 10, loaded - revision - 10));
      project.loaded = std::string(rest.substr(loaded + 8));
      report.existing = project;
    } else if (line.starts_with("table: ")) {
      // A table line is a name and two counts, as in "table: activities 120 118". Any other number
      // of words makes the line unknown; a count that is no number is read as 0.
      const std::vector<std::string> words = Words(line.substr(7));
      if (words.size() != 3) {
        report.unknownLines.emplace_back(line);
        continue;
      }
      report.tables.push_back(
          {words[0], std::atoll(words[1].c_str()), std::atoll(words[2].c_str())});
    } else if (line.starts_with("activity: added ")) {
      // The rest of the line is taken whole rather than split into words, so an identifier with
      // blanks inside is kept.
      report.added.emplace_back(line.substr(16));
    } else if (line.starts_with("activity: removed ")) {
      report.removed.emplace_back(line.substr(18));
    } else if (line.starts_with("activity: changed ")) {
      report.changed.emplace_back(line.substr(18));
    } else if (IsReviewLine(line)) {
      // Review lines are stored unparsed; HealthWarning and DescribeReview read them later.
      report.review.emplace_back(line);
    } else {
      report.unknownLines.emplace_back(line);
    }
  }
  return report;
}

// Turns a finding about a network file's line into one about the interface file, which is what the
// user can correct. The file name selects the record letter to search, the identifiers on the
// network line select the records, and the wording of the message selects the explanation.
// Whatever cannot be traced falls back to the importer's own text, so no problem is lost.
std::string DescribeProblem(std::string_view problem, const NetworkTexts& network,
                            const Analysis& analysis, std::string_view interfaceName) {
  // "FILE line N: TEXT"
  const std::size_t marker = problem.find(" line ");
  const std::size_t colon = problem.find(": ");
  // A " line " found only after the first ": " belongs to the message and not to a location, so
  // such a text is returned unchanged.
  if (marker == std::string_view::npos || colon == std::string_view::npos || marker > colon) {
    return std::string(problem);
  }
  const std::string file(problem.substr(0, marker));
  const std::string_view numberText = problem.substr(marker + 6, colon - marker - 6);
  char* end = nullptr;
  // strtol needs a terminated string, which a view does not promise. The test of `end` refuses
  // trailing characters, so "7x" counts as no line number.
  const std::string numberCopy(numberText);
  const long n = std::strtol(numberCopy.c_str(), &end, 10);
  if (numberCopy.empty() || *end != '\0' || n < 1) return std::string(problem);
  const std::string_view what = problem.substr(colon + 2);
  const std::string_view line = NetworkLine(network, file, n);
  const std::string id = Trim(Cut(line, 0, 12));
  const std::string importer = "the importer: " + std::string(problem);

  std::vector<const InterfaceRecord*> records;
  std::string described;
  if (file == zeb::network_files::kActivityFile) {
    // Line n of the activity file is first tried against the n-th G record, which singles out the
    // right one even when an identifier occurs twice. If the identifiers differ, the positions do
    // not correspond, and all G records with this identifier are taken.
    const InterfaceRecord* nth = NthRecord(analysis, 'G', n);
    if (nth != nullptr && Trim(nth->Identifier()) == id) {
      records.push_back(nth);
    } else {
      records = RecordsWhere(analysis, 'G',
                             [&](const InterfaceRecord& r) { return Trim(r.Identifier()) == id; });
    }
    if (const auto other = QuotedAfter(what, "activity identifier");
        other && what.find("is already on line") != std::string_view::npos) {
      const long first = std::atol(std::string(what.substr(what.rfind(' ') + 1)).c_str());
      const InterfaceRecord* firstRecord = NthRecord(analysis, 'G', first);
      described =
          "activity " + *other + " is defined twice" +
          (firstRecord != nullptr ? " (first on line " + std::to_string(firstRecord->line) + ")"
                                  : "");
    }
  } else if (file == zeb::network_files::kRelationshipFile) {
    // A relationship is traced by both of its ends, because one activity may have several H
    // records.
    const std::string linked = Trim(Cut(line, 13, 12));
    records = RecordsWhere(analysis, 'H', [&](const InterfaceRecord& r) {
      return Trim(r.Identifier()) == id && LinksTo(r, linked);
    });
    // The column range in the message tells which end is undefined: 13-24 is the linked activity,
    // 0-11 the one that the H record belongs to.
    if (const auto missing = QuotedAfter(what, "columns 13-24: activity");
        missing && what.find("is not in Activity.Tmp") != std::string_view::npos) {
      described = "links to " + *missing + ", which no G record defines";
    } else if (const auto source = QuotedAfter(what, "columns 0-11: activity");
               source && what.find("is not in Activity.Tmp") != std::string_view::npos) {
      described = "links " + *source + ", which no G record defines, to " + linked;
    }
  } else if (file == zeb::network_files::kResourceFile) {
    const std::string code = Trim(Cut(line, 13, 7));
    // With no resource code on the network line, every K record of the activity is accepted;
    // otherwise only those that assign this code.
    records = RecordsWhere(analysis, 'K', [&](const InterfaceRecord& r) {
      return Trim(r.Identifier()) == id && (code.empty() || Assigns(r, code));
    });
    if (const auto resource = QuotedAfter(what, "resource");
        resource && what.find("is not in Retl.Tmp") != std::string_view::npos) {
      described = "assigns resource " + *resource + ", which no D record defines";
    } else if (const auto missing = QuotedAfter(what, "columns 0-11: activity");
               missing && what.find("is not in Activity.Tmp") != std::string_view::npos) {
      described = "assigns resources to " + *missing + ", which no G record defines";
    }
  } else if (file == zeb::network_files::kCostFile) {
    records = RecordsWhere(analysis, 'N',
                           [&](const InterfaceRecord& r) { return Trim(r.Identifier()) == id; });
    if (const auto missing = QuotedAfter(what, "columns 0-11: activity");
        missing && what.find("is not in Activity.Tmp") != std::string_view::npos) {
      described = "gives costs for " + *missing + ", which no G record defines";
    }
  } else if (file == zeb::network_files::kRetlFile) {
    // Lines of this file carry no activity, so `id` is not used; the resource code in columns 1-8
    // leads to the D records that define it.
    const std::string code = Trim(Cut(line, 1, 8));
    records = RecordsWhere(analysis, 'D',
                           [&](const InterfaceRecord& r) { return DefinesResource(r, code); });
    if (what.find("is already on line") != std::string_view::npos) {
      described = "resource " + code + " is defined twice";
    }
  } else if (file == zeb::network_files::kMiscFile) {
    // The project line is the run's settings more than the B record: its
    // name, login and run mode come from the project's configuration.
    if (what.find("more than one line") != std::string_view::npos) {
      // Every B record is wanted, so that Places names the first and lists the lines of the
      // others.
      records = RecordsWhere(analysis, 'B', [](const InterfaceRecord&) { return true; });
      described = "more than one B record: the project line is written once for each";
    } else if (what.starts_with("login failed")) {
      // Returns directly because the cause lies in the settings and there is no interface record
      // to point to.
      return "the project line: " + std::string(problem) +
             " (the user is the UserName setting, else \"admin\"; the password the UserName "
             "setting in the RUK mode, SpPrimaveraUserPassword in the Quorl mode, else the "
             "module's default password)";
    } else {
      return "the project line: " + std::string(problem);
    }
  }
  // Without a record there is no place to name, so an explanation found above is dropped too and
  // the importer's text, with its own file and line, is given.
  if (records.empty()) return importer;
  return Places(interfaceName, records) + ": " + (described.empty() ? importer : described);
}

}  // namespace zebhost::check
