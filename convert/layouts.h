// The record layouts of the schedule interface file and the line layouts
// of the network files, as data: every column the conversion reads or
// writes is named here once. Columns count from 0.
#pragma once

#include <cstddef>
#include <string_view>

#include "text/text.h"

namespace zeb {

// A field: its first column and its width.
struct Column {
  std::size_t at;
  std::size_t width;
  // The same field `k` places further on, places `stride` columns apart.
  constexpr Column Nth(int k, std::size_t stride) const {
    return {at + static_cast<std::size_t>(k) * stride, width};
  }
};

// The field of `record` (shorter where the record ends, empty beyond it).
inline std::string_view Cut(std::string_view record, Column column) {
  return Cut(record, column.at, column.width);
}

// Lays `value` over the field of `line` as CopyField does.
inline void Lay(char* line, Column column, std::string_view value) {
  CopyField(line + column.at, value, column.width);
}

// The run modes; every other text is neither.
enum class RunMode { kOther, kRuk, kQuorl };
// "RUK" and "Quorl", exactly; anything else is kOther.
constexpr RunMode ParseRunMode(std::string_view text) {
  return text == "RUK" ? RunMode::kRuk : text == "Quorl" ? RunMode::kQuorl : RunMode::kOther;
}

// ---------------------------------------------------------------------------
// The schedule interface file

namespace interface_file {
// Records are read in pieces of at most this many characters; a longer
// line continues as a record of its own.
inline constexpr std::size_t kRecordPieceLimit = 179;
// The Quorl code lists come from the file read in pieces of this many.
inline constexpr std::size_t kCodeListPieceLimit = 190;
// A record header line: a letter, four blanks and an asterisk.
inline constexpr std::string_view kHeaderMark = "    *";
inline constexpr std::size_t kHeaderMarkColumn = 1;
// The identifier every record but B and D carries.
inline constexpr Column kIdentifier{6, 12};
}  // namespace interface_file

// True when `text` begins with `prefix`: a short comparison of known
// length, written out so that it compiles to a few compares rather than a
// call of the C runtime's memcmp (slow in some runtimes).
constexpr bool BeginsWith(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  bool same = true;
  for (std::size_t i = 0; i < prefix.size(); ++i) same &= text[i] == prefix[i];
  return same;
}

// True for a record's header line ("G    *"): column 1 on holds the mark.
constexpr bool IsRecordHeader(std::string_view record) {
  return record.size() > interface_file::kHeaderMarkColumn &&
         BeginsWith(record.substr(interface_file::kHeaderMarkColumn), interface_file::kHeaderMark);
}

namespace header_record {  // B
inline constexpr Column kFirstDate{7, 7};
inline constexpr Column kSecondDate{15, 7};
inline constexpr Column kTitle{23, 44};
// The parts of a date text DDMMMYY.
inline constexpr Column kDay{0, 2};
inline constexpr Column kMonth{2, 3};
inline constexpr Column kYear{5, 2};
}  // namespace header_record

namespace dictionary_record {  // D: up to three resources, 26 columns apart
inline constexpr std::size_t kItemStride = 26;
inline constexpr Column kCode{2, 4};
inline constexpr Column kDescription{7, 21};
}  // namespace dictionary_record

namespace activity_record {  // G
inline constexpr Column kIdentifier = interface_file::kIdentifier;
inline constexpr Column kDescription{19, 54};
inline constexpr std::size_t kDescriptionChars = 45;
inline constexpr Column kUserTag{52, 12};
// Quorl: a "B" here starts the activity on the project date.
inline constexpr std::size_t kStartMarkColumn = 70;
inline constexpr Column kDuration{72, 4};
inline constexpr Column kContractor{120, 20};
inline constexpr Column kArea{140, 20};
}  // namespace activity_record

namespace relationship_record {  // H: up to three links, 20 columns apart
inline constexpr Column kIdentifier = interface_file::kIdentifier;
inline constexpr std::size_t kLinkStride = 20;
inline constexpr Column kLinked{19, 12};
inline constexpr Column kType{32, 1};
inline constexpr Column kLag{33, 5};
}  // namespace relationship_record

namespace assignment_record {  // K: up to four assignments, 10 columns apart
inline constexpr Column kIdentifier = interface_file::kIdentifier;
inline constexpr std::size_t kItemStride = 10;
inline constexpr Column kCode{20, 4};
inline constexpr Column kQuantity{25, 4};
}  // namespace assignment_record

namespace cost_record {  // N
inline constexpr Column kIdentifier = interface_file::kIdentifier;
inline constexpr Column kFirstType{20, 1};
inline constexpr Column kFirstAmount{24, 8};
inline constexpr Column kLabourType{34, 1};
inline constexpr Column kLabourAmount{38, 8};
}  // namespace cost_record

// ---------------------------------------------------------------------------
// Identifier rules

namespace identifier_rules {
// RUK activities whose identifier begins so take their duration and their
// spending curve from the engineering account file.
inline constexpr std::string_view kAccountPrefix = "0002";
// The start-constrained activity: its first ten characters.
inline constexpr std::string_view kStartConstrainedActivity = "0009000107";
// Activities numbered from this on (their first ten characters read as a
// number) take the Quorl code fields of the high-numbered activities.
inline constexpr long long kFirstHighNumberedActivity = 9000100;
}  // namespace identifier_rules

// True when the identifier takes its account values from the engineering
// account file (RUK runs).
constexpr bool TakesAccountValues(std::string_view identifier) {
  return BeginsWith(identifier, identifier_rules::kAccountPrefix);
}
// True for the start-constrained activity.
constexpr bool IsStartConstrained(std::string_view identifier) {
  return BeginsWith(identifier, identifier_rules::kStartConstrainedActivity);
}

// ---------------------------------------------------------------------------
// Network file lines: templates and the fields laid over them

namespace activity_line {  // Activity.Tmp
inline constexpr std::string_view kMainTemplate =
    "            |3 |        |        |999|                      "
    "                           |                   |";
inline constexpr std::size_t kMainWidth = 108;
inline constexpr Column kIdentifier{0, 12};
inline constexpr Column kOriginalDuration{16, 8};
inline constexpr Column kRemainingDuration{25, 8};
// 48 characters, so column 86 stays blank.
inline constexpr Column kDescription{38, 48};
inline constexpr Column kStartDate{88, 19};
}  // namespace activity_line

namespace relationship_line {  // Relationship.Tmp
inline constexpr std::string_view kTemplate = "            |            |  |    ";
inline constexpr Column kIdentifier{0, 12};
inline constexpr Column kLinked{13, 12};
inline constexpr Column kType{26, 2};
// The last four characters of a "%5d" lag.
inline constexpr Column kLag{29, 4};
}  // namespace relationship_line

namespace resource_line {  // Resource.Tmp
inline constexpr std::string_view kTemplate = "            |       |        |";
inline constexpr Column kIdentifier{0, 12};
inline constexpr Column kCode{13, 7};
inline constexpr Column kQuantity{22, 7};
}  // namespace resource_line

namespace cost_line {  // Cost.Tmp
inline constexpr std::string_view kTemplate = "            |        | |        | ";
inline constexpr Column kIdentifier{0, 12};
inline constexpr Column kResource{13, 8};
inline constexpr Column kType{22, 1};
inline constexpr Column kAmount{24, 8};
inline constexpr std::size_t kCurveColumn = 33;
}  // namespace cost_line

namespace retl_line {  // Retl.Tmp
inline constexpr std::size_t kWidth = 73;
inline constexpr std::size_t kBars[] = {0, 9, 14};
inline constexpr Column kCode{1, 8};
inline constexpr Column kUnit{10, 4};
inline constexpr Column kDescription{15, 40};
}  // namespace retl_line

namespace code_lines {  // Code.Tmp
inline constexpr std::size_t kTitleWidth = 31;
inline constexpr std::size_t kTitleColumn = 4;
inline constexpr std::size_t kDictionaryValueWidth = 40;
inline constexpr std::size_t kListValueWidth = 28;
inline constexpr Column kValueCode{2, 4};
inline constexpr Column kValueNumber{2, 5};
inline constexpr std::size_t kValueDescriptionColumn = 8;
}  // namespace code_lines

// Misc.Tmp's project line: contract/network_files.h.

}  // namespace zeb
