// The host-side analysis of a check. It reads the records with the
// converter's own field parsers and says, record by record, what a load
// would take differently from what the user typed.
#include "harness/host/check/analysis.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <unordered_map>

#include "api/tools.h"
#include "harness/host/check/text_lines.h"
#include "text/number.h"
#include "text/text.h"

namespace zebhost::check {
namespace {

using zeb::Cut;

// The converter reads the interface file in pieces of this many characters.
constexpr std::size_t kPieceLength = 179;
// The start-constrained activity and the accounts of ENGACCTS.STD.
constexpr std::string_view kAccountPrefix = "0002";
// Each kind of finding is listed this many times, then counted.
constexpr int kListedPerKind = 20;

std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  quoted += text;
  quoted += '"';
  return quoted;
}

// The result is a copy, so it stays valid after the record or file text it was cut from is gone.
std::string TrimBoth(std::string_view text) { return std::string(zeb::Trim(text, " ")); }

// Collects warnings, listing each kind a limited number of times.
class Warnings {
 public:
  // Only a reference is kept, so the vector must outlive this object.
  explicit Warnings(std::vector<std::string>& out) : out_(out) {}
  void Add(const std::string& kind, std::string text) {
    // Counting goes on past the limit so that Finish can report the rest. With 25 findings of one
    // kind, 20 are listed and Finish adds "5 more of the kind", "25 in all".
    const int count = ++counts_[kind];
    if (count <= kListedPerKind) out_.push_back(std::move(text));
  }
  // Adds one line per kind that was listed only in part.
  void Finish() {
    // The map is ordered, so these closing lines come sorted by kind and not in the order of the
    // findings.
    for (const auto& [kind, count] : counts_) {
      if (count > kListedPerKind) {
        out_.push_back(std::to_string(count - kListedPerKind) + " more of the kind \"" + kind +
                       "\" (" + std::to_string(count) + " in all)");
      }
    }
  }

 private:
  std::vector<std::string>& out_;
  std::map<std::string, int> counts_;
};

// The code types of ZOCODES.STD as the converter reads them.
struct CodeType {
  // Kept apart from the title because a title line can carry a blank title and still count as
  // present.
  bool titled = false;
  std::string title;
  // Codes stay in file order with duplicates kept, since a code's index here is the position that
  // CheckDictionaryCodes compares with the field's limit.
  std::vector<std::string> codes;
};

void ReadCodeTypes(std::string_view text, CodeType types[4]) {
  for (const std::string_view line : SplitLines(text, 99)) {
    if (line.substr(0, 9) == "CDEF CODE") {
      // A line too short to have the digit reads as a blank and is skipped, like a digit outside 1
      // to 4. Digit '1' fills types[0].
      const char digit = line.size() > 11 ? line[11] : ' ';
      if (digit >= '1' && digit <= '4') {
        types[digit - '1'].titled = true;
        types[digit - '1'].title = TrimBoth(Cut(line, 21, 16));
      }
    } else if (line.substr(0, 4) == "COTL") {
      const char digit = line.size() > 7 ? line[7] : ' ';
      if (digit >= '1' && digit <= '4') types[digit - '1'].codes.emplace_back(Cut(line, 27, 4));
    }
  }
}

// The account lines of ENGACCTS.STD by key (first one wins): line number
// and text.
struct AccountLine {
  int line = 0;
  std::string_view text;
};
// The values are views into the given text, which must stay alive and unchanged as long as the map
// is used.
std::unordered_map<std::string, AccountLine> ReadAccounts(std::string_view text) {
  std::unordered_map<std::string, AccountLine> accounts;
  int number = 0;
  for (const std::string_view line : SplitLines(text, 250)) {
    // Counted before the length test, so lines too short for a key still advance the number shown
    // in messages.
    ++number;
    // 13 is the key's start 3 plus its length 10, so every stored key has its full ten characters.
    // A later line with the same key is ignored by emplace.
    if (line.size() >= 13)
      accounts.emplace(std::string(line.substr(3, 10)), AccountLine{number, line});
  }
  return accounts;
}

// Two decimals are shown only when they say something: 8 gives "8 h" and 7.2 gives "7.20 h".
std::string HoursText(double hours) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", hours);
  std::string result = text;
  if (result.size() > 3 && result.substr(result.size() - 3) == ".00")
    result.resize(result.size() - 3);
  return result + " h";
}

// What a duration text loads as.
std::string DurationHours(bool ruk, std::string_view text) {
  if (ruk) return HoursText(text.empty() ? 0 : zeb::tools::fields::DaysToWholeDayHours(text));
  // Outside ruk mode a day counts 0.8 hours here, calculated in single precision: the text "10"
  // gives "8 h" and "9" gives "7.20 h".
  const float days = static_cast<float>(zeb::ReadDecimal(text).value);
  return HoursText(static_cast<float>(days * 0.8f));
}

// Judges the duration that would really be used: the G record's own, or in ruk mode the one from
// the matching account line for identifiers beginning with 0002. A null accounts pointer means the
// file was not read, and the G record's duration is judged instead.
void CheckDuration(const AnalysisInput& input, const std::string& place,
                   const InterfaceRecord& record,
                   const std::unordered_map<std::string, AccountLine>* accounts,
                   Warnings& warnings) {
  const std::string_view id = record.Identifier();
  char duration[8] = {};
  zeb::CopyField(duration, Cut(record.text, 72, 4), 4);
  std::string source = "duration";
  if (input.ruk && id.substr(0, kAccountPrefix.size()) == kAccountPrefix && accounts != nullptr) {
    // The first ten characters of the identifier are compared exactly with the ten-character keys
    // of ReadAccounts, blanks included.
    const auto found = accounts->find(std::string(Cut(id, 0, 10)));
    if (found == accounts->end()) {
      // There is no return after this warning, so the G record's duration, still in the buffer,
      // goes through the checks below as well.
      warnings.Add("account not in ENGACCTS.STD",
                   place + ": no line of " + input.accounts.name + " has the account " +
                       std::string(Cut(id, 0, 10)) +
                       ": the module shows a message and keeps the G record's duration");
    } else {
      // Replaces the G record's duration, and the source text changes with it so that a later
      // warning names the account line.
      zeb::CopyField(duration, Cut(found->second.text, 70, 4), 4);
      source =
          "duration from " + input.accounts.name + " line " + std::to_string(found->second.line);
    }
  }
  // Taken only now, because the view's length is measured from the buffer's final content.
  const std::string_view text(duration);
  // Blank text must be tested first: IsDigitText rejects it too, and it would otherwise be
  // reported as not a number.
  if (zeb::AllSpaces(text)) {
    warnings.Add("no duration", place + ": no " + source +
                                    " (columns 72-75 are blank): it loads as " +
                                    DurationHours(input.ruk, text));
  } else if (!IsDigitText(text)) {
    warnings.Add("duration not a number", place + ": " + source + " " + Quoted(text) +
                                              " is not a number of days: it loads as " +
                                              DurationHours(input.ruk, text));
  }
}

void CheckLags(const AnalysisInput& input, const std::string& place, const InterfaceRecord& record,
               Warnings& warnings) {
  const zeb::tools::fields::LinkSlots slots = zeb::tools::fields::CountLinkSlots(record.text);
  // At most three links are looked at, 20 characters apart: the lags start at offsets 33, 53 and
  // 73, the linked identifiers at 19, 39 and 59.
  for (int k = 0; k < slots.lags && k < 3; ++k) {
    const std::string_view lag = Cut(record.text, 33 + 20 * static_cast<std::size_t>(k), 5);
    if (zeb::AllSpaces(lag)) break;  // this and every later lag load as blank
    const std::string linked =
        TrimBoth(Cut(record.text, 19 + 20 * static_cast<std::size_t>(k), 12));
    const std::string link = "the link to " + (linked.empty() ? std::string("(blank)") : linked);
    const int hours = input.ruk ? zeb::tools::fields::DaysToWholeDayHours(lag)
                                : zeb::tools::fields::DaysToRoundedHours(lag);
    // A lag that is not a number gets this one warning; the width test below is skipped for it.
    if (!IsDigitText(lag)) {
      warnings.Add("lag not a number", place + ": lag " + Quoted(lag) + " of " + link +
                                           " is not a number of days: it loads as " +
                                           HoursText(hours));
      continue;
    }
    // Five characters and a terminator. The number is formatted one character wider than the lag
    // field, so that an overflow shows up in the first character.
    char formatted[6];
    zeb::tools::fields::FormatRightAligned(formatted, sizeof formatted, hours, 5);
    const std::string_view written = std::string_view(formatted).substr(1, 4);
    // 800 hours format as "  800" and fit. 12000 hours format as "12000", of which the field keeps
    // "2000", so the lag would load as 2000 h. The length test also catches numbers too long for
    // the five characters, and counts a minus sign as one of them.
    if (formatted[0] != ' ' || std::to_string(hours).size() > 4) {
      warnings.Add("lag cut", place + ": lag " + Quoted(lag) + " of " + link + " is " +
                                  std::to_string(hours) +
                                  " h, more than the 4 digits of the lag field: it is written as " +
                                  Quoted(written) + " and loads as " +
                                  std::to_string(zeb::ReadInteger(written).value) + " h");
    }
  }
}

// The first position of `code` among the values, -1 when absent.
int FindCode(const CodeType& type, std::string_view code) {
  // The scan runs in file order, so a code listed twice is found at its first position. Positions
  // count from 0.
  for (std::size_t i = 0; i < type.codes.size(); ++i) {
    if (type.codes[i] == code) return static_cast<int>(i);
  }
  return -1;
}

void CheckDictionaryCodes(const AnalysisInput& input, const std::string& place,
                          const InterfaceRecord& record, const CodeType types[4],
                          Warnings& warnings) {
  const auto codes =
      zeb::tools::fields::DictionaryCodes(record.Identifier(), Cut(record.text, 52, 12));
  // Without derived codes there is nothing to look up, so this one warning stands for all four
  // types.
  if (!codes) {
    warnings.Add("no code fields", place +
                                       ": no activity codes can be derived from this identifier: "
                                       "the activity loads without codes");
    return;
  }
  // The highest zero-based position each field can hold. For the first three types position 99,
  // the hundredth code, still fits and position 100 does not.
  static constexpr int kLimit[] = {99, 99, 99, 999};
  for (int i = 0; i < 4; ++i) {
    const std::string_view code = (*codes)[i];
    // A code longer than a dictionary code (an account of five digits) can
    // match no dictionary line; its blank field is what any dictionary gives.
    if (code.size() > 4) continue;
    const int position = FindCode(types[i], code);
    const std::string what = "code " + Quoted(code) + " of code type " + std::to_string(i + 1);
    if (position < 0) {
      warnings.Add("code not in ZOCODES.STD", place + ": " + what + " is on no COTL line of " +
                                                  input.codes.name +
                                                  ": its code field is left blank");
    } else if (position > kLimit[i]) {
      warnings.Add("code position too large",
                   place + ": " + what + " is value " + std::to_string(position) +
                       ", beyond what the code field holds (" + std::to_string(kLimit[i]) +
                       "): the field is left blank");
    }
  }
}

// The three lists of the Quorl code types, as the converter fills them.
struct QuorlLists {
  // Each list numbers its distinct values in order of first appearance. The values A, B, A give A
  // position 0 and B position 1.
  std::vector<std::string> items[3];  // contractor, scheduling area, user tag
  std::unordered_map<std::string, int> positions[3];
  void Add(int list, std::string_view value) {
    // An empty value gets no position, so Find returns -1 for it. A field of blanks is not empty
    // and is numbered like any other value.
    if (value.empty()) return;
    // The position is the list's size before the value is appended, which keeps the map and the
    // list in step. A repeated value is not inserted and leaves both unchanged.
    if (positions[list].emplace(std::string(value), static_cast<int>(items[list].size())).second) {
      items[list].emplace_back(value);
    }
  }
  int Find(int list, std::string_view value) const {
    const auto found = positions[list].find(std::string(value));
    return found == positions[list].end() ? -1 : found->second;
  }
};

// Expects the lists to be filled from the G records beforehand; it only looks values up.
void CheckListCodes(const std::string& place, const InterfaceRecord& record,
                    const QuorlLists& lists, Warnings& warnings) {
  const std::string_view id = record.Identifier();
  const bool low = zeb::tools::fields::ActivityNumber(id) < 9000100;
  // Identifiers with an activity number of 9000100 or more need a digit at offset 7. The length is
  // tested first so that the character exists.
  if (!low && !(id.size() > 7 && id[7] >= '0' && id[7] <= '9')) {
    warnings.Add("no code fields",
                 place +
                     ": no activity codes can be derived from this identifier (character 7 is not "
                     "a digit): the activity loads without codes");
    return;
  }
  struct Field {
    const char* name;
    std::string_view value;
    int list;
    int offset;  // added to the position
    int limit;
  };
  // Contractors are numbered from 1 and the other two lists from 0. The hundredth contractor
  // becomes 100 and no longer fits, while the hundredth scheduling area becomes 99 and does.
  const Field fields[] = {{"Project Contractor", Cut(record.text, 120, 20), 0, 1, 99},
                          {"Scheduling Area", Cut(record.text, 140, 20), 1, 0, 99},
                          {"User tag", Cut(record.text, 52, 12), 2, 0, 9999}};
  for (const Field& field : fields) {
    const int position = lists.Find(field.list, field.value);
    // A value that is not in its list takes the bare offset for low activity numbers and -1 for
    // the others. Both are below every limit, so an absent value causes no warning.
    const long long number = position >= 0 ? position + field.offset : (low ? field.offset : -1);
    if (number > field.limit) {
      warnings.Add("code value too large",
                   place + ": " + field.name + " " + Quoted(TrimBoth(field.value)) + " is value " +
                       std::to_string(number) + ", more than the field holds (" +
                       std::to_string(field.limit) + "): the field is left blank");
    }
  }
}

// Strongly connected parts of the link graph with more than one activity,
// or one activity linked to itself (Tarjan's algorithm, without recursion).
std::vector<std::vector<int>> FindLoops(const std::vector<std::vector<int>>& next) {
  // Takes the links as lists of target numbers for each activity. For 0 to 1, 1 to 2 and 2 to 0,
  // the activities get indexes 0, 1 and 2. The link back to 0 lowers low[2] to 0, which passes on
  // to low[1]. Activity 0 keeps low equal to its index and closes the part {0, 1, 2}.
  const int n = static_cast<int>(next.size());
  // An index of -1 marks an activity not yet visited. The vector named stack holds visited
  // activities whose part is still open, and onStack answers that question without a search.
  std::vector<int> index(n, -1), low(n, 0), stack;
  std::vector<bool> onStack(n, false);
  std::vector<std::vector<int>> loops;
  int counter = 0;
  for (int start = 0; start < n; ++start) {
    if (index[start] >= 0) continue;
    // Each entry is an activity and the number of its next link to follow. This replaces the call
    // stack, so a chain of thousands of activities cannot exhaust it.
    std::vector<std::pair<int, std::size_t>> work{{start, 0}};
    index[start] = low[start] = counter++;
    stack.push_back(start);
    onStack[start] = true;
    while (!work.empty()) {
      // These are references into the work vector. The emplace_back below may move its storage, so
      // the link counter is advanced before it and neither reference is used after it.
      auto& [v, edge] = work.back();
      if (edge < next[v].size()) {
        const int w = next[v][edge++];
        if (index[w] < 0) {
          index[w] = low[w] = counter++;
          stack.push_back(w);
          onStack[w] = true;
          work.emplace_back(w, 0);
        } else if (onStack[w]) {
          // Only activities still on the stack count. One that has left it belongs to a finished
          // part and cannot be in a loop with v.
          low[v] = std::min(low[v], index[w]);
        }
        continue;
      }
      // Copied because pop_back destroys the entry that v refers to.
      const int done = v;
      work.pop_back();
      // Hands the result to the activity from which this one was reached, as a returning recursive
      // call would.
      if (!work.empty()) low[work.back().first] = std::min(low[work.back().first], low[done]);
      // A lower value means that an earlier activity can be reached from here. This one stays on
      // the stack until that activity closes the part.
      if (low[done] != index[done]) continue;
      std::vector<int> part;
      int w = -1;
      do {
        w = stack.back();
        stack.pop_back();
        onStack[w] = false;
        part.push_back(w);
      } while (w != done);
      // Every activity outside a loop forms a part of its own, so a part of one counts only when
      // the activity links to itself.
      const bool selfLink =
          std::find(next[done].begin(), next[done].end(), done) != next[done].end();
      if (part.size() > 1 || selfLink) {
        std::sort(part.begin(), part.end());
        loops.push_back(std::move(part));
      }
    }
  }
  // Sorted members and sorted loops make the order of the warnings independent of the search.
  // Activity numbers follow the G records, so the loop with the earliest activity comes first.
  std::sort(loops.begin(), loops.end());
  return loops;
}

}  // namespace

// The result is a view into the record's text, not trimmed, and must not outlive the record.
std::string_view InterfaceRecord::Identifier() const { return Cut(text, 6, 12); }

// Accepts leading blanks, one optional sign and then digits up to the end. " -5" passes; "5 ",
// "1.5", "+" and a blank text do not.
bool IsDigitText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  // Reached by empty text, blanks alone and a sign with nothing behind it.
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

std::vector<InterfaceRecord> ReadInterfaceRecords(std::string_view text) {
  std::vector<InterfaceRecord> records;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a line feed is still read, and a line feed at the very end adds no empty
    // record.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The body runs at least once, so an empty line still gives a record, with letter 0. A line of
    // 400 characters gives three records of 179, 179 and 42 characters that share one line number.
    do {
      const std::string_view piece = line.substr(0, kPieceLength);
      line = line.size() > kPieceLength ? line.substr(kPieceLength) : std::string_view();
      InterfaceRecord record;
      record.line = number;
      // Each piece of a long line is a record of its own, so its letter is whatever character the
      // piece happens to begin with.
      record.letter = piece.empty() ? '\0' : piece[0];
      record.text = std::string(zeb::tools::fields::TrimTrailing(piece));
      // The length test keeps the five compared characters within the text, which has already lost
      // its trailing blanks.
      record.header = record.text.size() >= 6 && record.text.compare(1, 5, "    *") == 0;
      records.push_back(std::move(record));
    } while (!line.empty());
  }
  return records;
}

std::string RecordPlace(std::string_view interfaceName, const InterfaceRecord& record) {
  std::string place = std::string(interfaceName) + " line " + std::to_string(record.line);
  if (record.letter == 'G' || record.letter == 'H' || record.letter == 'K' ||
      record.letter == 'N') {
    const std::string id = TrimBoth(record.Identifier());
    place +=
        " (" + std::string(1, record.letter) + ", activity " + (id.empty() ? "(blank)" : id) + ")";
  } else if (record.letter != 0) {
    place += " (" + std::string(1, record.letter) + ")";
  }
  return place;
}

// Works in two stages: each record is checked by itself while activities and links are collected,
// then the collected links are searched for unlinked activities and loops. Files that could not be
// read have no text and lead to a warning or a skipped check.
Analysis Analyse(const AnalysisInput& input) {
  Analysis analysis;
  analysis.records = ReadInterfaceRecords(input.interfaceText);
  Warnings warnings(analysis.warnings);

  CodeType types[4];
  if (input.ruk && input.codes.text) ReadCodeTypes(*input.codes.text, types);
  std::unordered_map<std::string, AccountLine> accounts;
  if (input.ruk && input.accounts.text) accounts = ReadAccounts(*input.accounts.text);
  bool anyCode = false;
  // When the dictionary holds no code at all, the check of each activity is skipped, and one
  // warning near the end replaces a warning for every G record.
  for (const CodeType& type : types) anyCode = anyCode || !type.codes.empty();
  QuorlLists lists;
  if (!input.ruk) {
    // A pass of its own over the G records, so the lists are complete before CheckListCodes uses
    // them.
    for (const InterfaceRecord& record : analysis.records) {
      if (record.letter != 'G' || record.header) continue;
      lists.Add(0, Cut(record.text, 120, 20));
      lists.Add(1, Cut(record.text, 140, 20));
      lists.Add(2, Cut(record.text, 52, 12));
    }
  }

  // Activities by identifier (exact, as the importer compares them) and
  // the links between them.
  std::unordered_map<std::string, int> activity;
  // These pointers, like those in linkRecord, refer to elements of analysis.records. That vector
  // must not grow or be reordered from here on.
  std::vector<const InterfaceRecord*> activityRecord;
  // Entry i of links and entry i of linkRecord belong together, so both are appended in the same
  // step.
  std::vector<std::pair<std::string, std::string>> links;
  std::vector<const InterfaceRecord*> linkRecord;
  int accountLookups = 0;

  for (const InterfaceRecord& record : analysis.records) {
    const char letter = record.letter;
    if (std::string_view("BDGHKN").find(letter) == std::string_view::npos || letter == 0) continue;
    if (record.header) continue;
    // Without costs, N records are neither checked nor counted.
    if (letter == 'N' && !input.costs) continue;
    ++analysis.recordCounts[letter];
    const std::string place = RecordPlace(input.interfaceName, record);
    const std::string id = TrimBoth(record.Identifier());
    if (letter == 'G') {
      // An identifier that occurs again keeps the number and record of its first G record. The
      // repeated record is still counted and goes through the checks below.
      if (activity.emplace(id, static_cast<int>(activityRecord.size())).second) {
        activityRecord.push_back(&record);
      }
      if (input.ruk && record.Identifier().substr(0, kAccountPrefix.size()) == kAccountPrefix)
        ++accountLookups;
      CheckDuration(input, place, record, input.ruk && input.accounts.text ? &accounts : nullptr,
                    warnings);
      if (input.ruk && anyCode) CheckDictionaryCodes(input, place, record, types, warnings);
      if (!input.ruk) CheckListCodes(place, record, lists, warnings);
    } else if (letter == 'H') {
      const zeb::tools::fields::LinkSlots slots = zeb::tools::fields::CountLinkSlots(record.text);
      for (int k = 0; k < slots.identifiers && k < 3; ++k) {
        const std::string linked =
            TrimBoth(Cut(record.text, 19 + 20 * static_cast<std::size_t>(k), 12));
        // A blank slot between filled ones is passed over without ending the search.
        if (linked.empty()) continue;
        links.emplace_back(id, linked);
        linkRecord.push_back(&record);
      }
      CheckLags(input, place, record, warnings);
    } else if (letter == 'N' && input.ruk &&
               record.Identifier().substr(0, kAccountPrefix.size()) == kAccountPrefix) {
      // A cost record adds to the lookups only when the number at offset 24 is positive. The total
      // appears in the warning about an unreadable accounts file.
      if (zeb::ReadInteger(Cut(record.text, 24, 8)).value > 0) ++accountLookups;
    }
  }

  // Activities that no relationship names, and loops.
  const std::size_t count = activityRecord.size();
  std::vector<std::vector<int>> next(count);
  std::vector<bool> linkedAtAll(count, false);
  // Runs parallel to next: entry e of an activity is the H record behind its link e, which lets a
  // loop be reported with its line numbers.
  std::vector<std::vector<const InterfaceRecord*>> loopRecords(count);
  for (std::size_t i = 0; i < links.size(); ++i) {
    const auto from = activity.find(links[i].first);
    const auto to = activity.find(links[i].second);
    // A link to an identifier without a G record still counts as a relationship for the activity
    // that does exist, but it adds nothing to the graph.
    if (from != activity.end()) linkedAtAll[from->second] = true;
    if (to != activity.end()) linkedAtAll[to->second] = true;
    if (from != activity.end() && to != activity.end()) {
      next[from->second].push_back(to->second);
      loopRecords[from->second].push_back(linkRecord[i]);
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (!linkedAtAll[i]) {
      warnings.Add(
          "no relationship",
          RecordPlace(input.interfaceName, *activityRecord[i]) +
              ": no H record links this activity: it has neither a predecessor nor a successor");
    }
  }
  for (const std::vector<int>& loop : FindLoops(next)) {
    // The sets drop repeats and sort names by text and line numbers by value, so one H record with
    // two links inside the loop is named once.
    std::set<std::string> names;
    std::set<int> lines;
    const std::set<int> members(loop.begin(), loop.end());
    for (const int v : loop) {
      names.insert(TrimBoth(activityRecord[v]->Identifier()));
      for (std::size_t e = 0; e < next[v].size(); ++e) {
        // Links that leave the loop are passed over, so only records that keep it closed are
        // listed.
        if (members.count(next[v][e]) != 0) lines.insert(loopRecords[v][e]->line);
      }
    }
    // A loop through thousands of activities is named by its first ones.
    constexpr std::size_t kNamed = 10;
    // Names at most ten items: twelve give the first ten, followed by " and 2 more".
    auto list = [](const auto& items, auto text) {
      std::string joined;
      std::size_t count = 0;
      for (const auto& item : items) {
        if (count++ == kNamed) break;
        joined += (joined.empty() ? "" : ", ") + text(item);
      }
      if (items.size() > kNamed) {
        joined += " and " + std::to_string(items.size() - kNamed) + " more";
      }
      return joined;
    };
    const std::string nameList = list(names, [](const std::string& name) { return name; });
    const std::string lineList = list(lines, [](int line) { return std::to_string(line); });
    warnings.Add("relationship loop", input.interfaceName + " line" +
                                          (lines.size() > 1 ? "s " : " ") + lineList +
                                          " (H): relationship loop through the activities " +
                                          nameList + ": none of them can be scheduled");
  }

  if (input.ruk) {
    if (!input.codes.text) {
      // The conversion itself stops here; the problem says so.
    } else {
      bool anyValue = false;
      // With no values in any type, the single warning below replaces the separate ones for each
      // type.
      for (int i = 0; i < 4; ++i) anyValue = anyValue || !types[i].codes.empty();
      if (!anyValue) {
        warnings.Add(
            "code dictionary",
            input.codes.name + " holds no code values (COTL lines): no activity gets codes");
      } else {
        for (int i = 0; i < 4; ++i) {
          const std::string type = input.codes.name + ": code type " + std::to_string(i + 1);
          // The missing title is reported before missing values, so a type that lacks both gets
          // one warning that covers the two.
          if (!types[i].titled) {
            warnings.Add(
                "code dictionary",
                type + " has no title line (CDEF CODE): " +
                    (types[i].codes.empty() ? std::string("no activity gets a code of this type")
                                            : "its values are not loaded"));
          } else if (types[i].codes.empty()) {
            warnings.Add("code dictionary",
                         type + " (" + types[i].title +
                             ") has no values (COTL lines): no activity gets a code of this type");
          }
        }
      }
    }
    if (!input.accounts.text) {
      warnings.Add(
          "ENGACCTS.STD missing",
          input.accounts.name + " cannot be read: the module shows a message for each of its " +
              std::to_string(accountLookups) +
              " lookups (activities and costs whose identifier begins with 0002), their durations "
              "stay as the G records give them and their costs get no spending curve");
    }
  }
  // Must follow the last Add, because the totals for each kind are final only then.
  warnings.Finish();
  return analysis;
}

}  // namespace zebhost::check
