/*
 * Converts activity, relationship, assignment and cost records of the usual shape without going
 * through the general handlers. Each converter trims the record, tests its length and contents,
 * and answers false before it has written anything, so that the caller can still hand the record
 * over. After the tests, lines are built in space reserved from the output writer: the template is
 * copied, fields are written at their columns, CR LF is added and the same number of characters is
 * committed. Activity durations pass through a table that fills as values occur. It and the
 * references taken at construction are the state shared between calls.
 */
#include "convert/fast_records.h"

#include <cstring>

#include "convert/activity_code_fields.h"
#include "convert/activity_codes.h"
#include "convert/durations.h"
#include "convert/fields.h"

namespace zeb {
namespace {

constexpr bool AllDigits(const char* text, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (!IsDigit(text[i])) return false;
  }
  return true;
}

// Does no checking: callers must have tested the characters with AllDigits. The four and five
// digits used here stay well inside an int.
int DigitsValue(const char* text, std::size_t n) {
  int value = 0;
  for (std::size_t i = 0; i < n; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

bool AllBlanks(std::string_view text) {
  for (char c : text) {
    if (c != ' ') return false;
  }
  return true;
}

// Appends CR LF at `at`.
void EndLineAt(char* line, std::size_t at) {
  line[at] = '\r';
  line[at + 1] = '\n';
}

// The relationship type code of a type letter; blanks for any other.
const char* LinkType(char letter) {
  // The caller copies exactly two characters from the result, so each text here must have at least
  // two.
  switch (letter) {
    case ' ':
    case 'A':
    case 'B':
      return "FS";
    case 'F':
      return "FF";
    case 'S':
      return "SS";
    default:
      return "  ";
  }
}

}  // namespace

// One slot for each four-digit text, 0000 to 9999, indexed by its value. The text and length of a
// slot mean something only once its known flag is set.
struct FastRecords::DurationTable {
  static constexpr int kValues = 10000;
  char text[kValues][8];
  unsigned char length[kValues];
  bool known[kValues] = {};
};

// The accounts, the dictionary and both date texts are held by reference and must outlive this
// object. The mode is fixed here, which lets the duration table store results without recording
// the mode they belong to.
FastRecords::FastRecords(RunMode mode, EngineeringAccounts& accounts,
                         const CActivityCodeType& dictionary, const std::string& constraintDateText,
                         const std::string& projectDateText)
    : mode_(mode),
      accounts_(accounts),
      dictionary_(dictionary),
      constraintDateText_(constraintDateText),
      projectDateText_(projectDateText),
      durations_(std::make_unique<DurationTable>()) {}

// Defined here because the unique_ptr can only delete DurationTable where that type is complete.
FastRecords::~FastRecords() = default;

std::string_view FastRecords::Duration(const char* digits) {
  const int value = DigitsValue(digits, 4);
  DurationTable& table = *durations_;
  if (!table.known[value]) {
    // The general conversion of the same text, once per value and run.
    char area[8] = {};
    std::memcpy(area, digits, 4);
    // The empty identifier keeps the account file out of the conversion, so the result depends on
    // the digits and the mode alone and can serve other activities. In a Quorl run 0125 gives 125
    // * 0.8, stored as "100.00" with length 6.
    ConvertActivityDuration(accounts_, mode_, std::string_view(), area);
    std::memcpy(table.text[value], area, sizeof area);
    table.length[value] = static_cast<unsigned char>(AreaText(area, sizeof area).size());
    table.known[value] = true;
  }
  // The view points into the table; it stays valid for the life of this object, as a known slot is
  // not written again.
  return std::string_view(table.text[value], table.length[value]);
}

bool FastRecords::Activity(std::string_view record, bool collectListValues,
                           TextWriter& activityFile) {
  namespace g = activity_record;
  namespace line = activity_line;
  // Further down the code only tells Quorl from the rest, so the rest must mean RUK by then.
  if (mode_ == RunMode::kOther) return false;
  record = TrimTrailing(record);
  // The usual record reaches past its duration.
  if (record.size() < g::kDuration.at + g::kDuration.width) return false;
  const std::string_view identifier = Cut(record, g::kIdentifier);
  const char* durationDigits = record.data() + g::kDuration.at;
  if (!AllDigits(durationDigits, g::kDuration.width)) return false;
  // The last refusal. The steps below may show an account message or collect list values, and the
  // general handler would do so a second time if false were returned after them.
  if (IsRecordHeader(record)) return false;

  // An identifier that takes its duration from the engineering account file
  // converts as the general handler does; every other from the table.
  char accountDuration[8] = {};
  // May view accountDuration, which is therefore declared outside the branch that fills it.
  std::string_view duration;
  if (mode_ == RunMode::kRuk && TakesAccountValues(identifier)) {
    std::memcpy(accountDuration, durationDigits, g::kDuration.width);
    ConvertActivityDuration(accounts_, mode_, identifier, accountDuration);
    duration = AreaText(accountDuration, sizeof accountDuration);
  } else {
    duration = Duration(durationDigits);
  }
  std::string_view startDate;
  // The constraint is tested first, so a constrained identifier gets the constraint date even if a
  // Quorl record also has a B in its mark column.
  if (IsStartConstrained(identifier)) {
    startDate = UpToNul(constraintDateText_);
  } else if (mode_ == RunMode::kQuorl && CharAt(record, g::kStartMarkColumn) == 'B') {
    startDate = projectDateText_;
  }
  const std::string_view userTag = Cut(record, g::kUserTag);
  const std::string_view contractor = Cut(record, g::kContractor);
  const std::string_view area = Cut(record, g::kArea);
  ListCodePositions positions;
  // Done before any output is reserved, so the values are collected even when the activity file is
  // closed.
  if (mode_ == RunMode::kQuorl) {
    positions = collectListValues ? CollectDerivedCodeValues(record)
                                  : FindListCodePositions(contractor, area, userTag);
  }

  const std::size_t codeWidth =
      mode_ == RunMode::kQuorl ? kListCodeFieldsWidth : kDictionaryCodeFieldsWidth;
  // Main part, code fields and CR LF are reserved as one piece; the Commit at the end must name
  // the same sum.
  char* out = activityFile.Reserve(line::kMainWidth + codeWidth + 2);
  if (out == nullptr) return true;  // a closed file gets nothing
  line::kMainTemplate.copy(out, line::kMainWidth);
  std::memcpy(out + line::kIdentifier.at, identifier.data(), identifier.size());
  std::memcpy(out + line::kOriginalDuration.at, duration.data(), duration.size());
  std::memcpy(out + line::kRemainingDuration.at, duration.data(), duration.size());

  // The description: its head of 33 characters without trailing blanks,
  // " - ", its tail of 12; then the last asterisk and a "B", "E" or "I"
  // after it become two blanks.
  const char* description = record.data() + g::kDescription.at;
  std::size_t head = 33;
  while (head > 0 && description[head - 1] == ' ') --head;
  char* shaped = out + line::kDescription.at;
  std::memcpy(shaped, description, head);
  std::memcpy(shaped + head, " - ", 3);
  std::memcpy(shaped + head + 3, description + 33, g::kDescriptionChars - 33);
  const std::size_t shapedSize = head + 3 + g::kDescriptionChars - 33;
  // Searches from the end and stops at the first asterisk met, changed or not. Head "SET PUMP" and
  // tail "FOUNDATION*B" give 23 characters with the asterisk at index 21; the B at 22 follows it,
  // so both become blanks. An asterisk in the last position has no marker after it and stays.
  for (std::size_t i = shapedSize; i > 0; --i) {
    if (shaped[i - 1] != '*') continue;
    if (i < shapedSize) {
      const char marker = shaped[i];
      if (marker == 'B' || marker == 'E' || marker == 'I') {
        shaped[i - 1] = ' ';
        shaped[i] = ' ';
      }
    }
    break;
  }
  Lay(out, line::kStartDate, startDate);

  // The builder chosen here must fill the width that codeWidth was given by the same mode test,
  // since the line end is placed by that width.
  char* fields = out + line::kMainWidth;
  if (mode_ == RunMode::kQuorl) {
    (void)BuildListCodeFields(identifier, contractor, area, positions, fields);
  } else {
    (void)BuildDictionaryCodeFields(dictionary_, identifier, userTag, fields);
  }
  EndLineAt(out, line::kMainWidth + codeWidth);
  activityFile.Commit(line::kMainWidth + codeWidth + 2);
  return true;
}

bool FastRecords::Relationship(std::string_view record, TextWriter& relationshipFile) {
  namespace h = relationship_record;
  namespace line = relationship_line;
  record = TrimTrailing(record);
  // The usual record holds all three links, each lag five digits.
  constexpr std::size_t kLast = h::kLag.at + 2 * h::kLinkStride + h::kLag.width;
  if (record.size() < kLast) return false;
  // All three lags are tested before the first line is written. A refusal after one line was
  // committed would leave that line in the file, and the general handler would write it again.
  for (int k = 0; k < 3; ++k) {
    if (!AllDigits(record.data() + h::kLag.Nth(k, h::kLinkStride).at, h::kLag.width)) {
      return false;
    }
  }
  if (IsRecordHeader(record)) return false;
  constexpr std::size_t kLineSize = line::kTemplate.size() + 2;
  for (int k = 0; k < 3; ++k) {
    const std::string_view linked = Cut(record, h::kLinked.Nth(k, h::kLinkStride));
    // A blank link gives no line, though its lag still had to be digits.
    if (AllBlanks(linked)) continue;
    // Days with one implied decimal place to hours, as the general reading
    // does for digits only.
    const double days = static_cast<double>(DigitsValue(
                            record.data() + h::kLag.Nth(k, h::kLinkStride).at, h::kLag.width)) /
                        10.0;
    int hours = 0;
    // RUK cuts to whole days before multiplying, the other modes cut the hours. A lag of 00015 is
    // 1.5 days: RUK makes 2.1, then 2 days, then 16 hours; otherwise 12 hours become 12.6 and then
    // 12. The larger addend serves values up to 1.
    if (mode_ == RunMode::kRuk) {
      hours = static_cast<int>(days + (days > 1 ? 0.6 : 0.7)) * 8;
    } else {
      double rounded = days * 8;
      rounded += rounded > 1 ? 0.6 : 0.7;
      hours = static_cast<int>(rounded);
    }
    char* out = relationshipFile.Reserve(kLineSize);
    if (out == nullptr) return true;
    line::kTemplate.copy(out, line::kTemplate.size());
    std::memcpy(out + line::kIdentifier.at, record.data() + h::kIdentifier.at,
                h::kIdentifier.width);
    std::memcpy(out + line::kLinked.at, linked.data(), linked.size());
    std::memcpy(out + line::kType.at, LinkType(record[h::kType.Nth(k, h::kLinkStride).at]), 2);
    // The last four characters of the lag written as "%5d" (at most five
    // digits here).
    char lag[5];
    std::memset(lag, ' ', sizeof lag);
    // The test for i == 4 makes zero hours appear as "0" instead of blanks. For 16 hours the area
    // holds "   16" and "  16" is copied. The largest lag, 99999, gives 80000 hours in a RUK run,
    // so five places are enough.
    for (int i = 4, value = hours; i >= 0 && (value > 0 || i == 4); --i, value /= 10) {
      lag[i] = static_cast<char>('0' + value % 10);
    }
    std::memcpy(out + line::kLag.at, lag + 1, line::kLag.width);
    EndLineAt(out, line::kTemplate.size());
    relationshipFile.Commit(kLineSize);
  }
  return true;
}

bool FastRecords::Assignment(std::string_view record, TextWriter& resourceFile) {
  namespace k = assignment_record;
  namespace line = resource_line;
  record = TrimTrailing(record);
  // Zero items must be ruled out first, because the length test asks for the end of item items -
  // 1. Earlier items lie before that end and need no test of their own.
  const int items = CountAssignmentItems(record);
  // The usual record's last quantity is complete.
  if (items == 0 ||
      record.size() < k::kQuantity.Nth(items - 1, k::kItemStride).at + k::kQuantity.width) {
    return false;
  }
  if (IsRecordHeader(record)) return false;
  constexpr std::size_t kLineSize = line::kTemplate.size() + 2;
  for (int i = 0; i < items; ++i) {
    char* out = resourceFile.Reserve(kLineSize);
    if (out == nullptr) return true;
    line::kTemplate.copy(out, line::kTemplate.size());
    std::memcpy(out + line::kIdentifier.at, record.data() + k::kIdentifier.at,
                k::kIdentifier.width);
    std::memcpy(out + line::kCode.at, record.data() + k::kCode.Nth(i, k::kItemStride).at,
                k::kCode.width);
    // One implied decimal place: the point goes before the fourth digit.
    const char* quantity = record.data() + k::kQuantity.Nth(i, k::kItemStride).at;
    char* q = out + line::kQuantity.at;
    // The characters are moved as they stand, without a digit test: "0125" becomes "012.5" and "
    // 15" becomes "  1.5".
    std::memcpy(q, quantity, 3);
    q[3] = '.';
    q[4] = quantity[3];
    EndLineAt(out, line::kTemplate.size());
    resourceFile.Commit(kLineSize);
  }
  return true;
}

bool FastRecords::Cost(std::string_view record, TextWriter& costFile) {
  namespace n = cost_record;
  namespace line = cost_line;
  record = TrimTrailing(record);
  // The usual record holds both amounts whole, its identifier takes no
  // account values and its labour amount needs no warning.
  if (record.size() < n::kLabourAmount.at + n::kLabourAmount.width) return false;
  const std::string_view identifier = Cut(record, n::kIdentifier);
  if (TakesAccountValues(identifier) || IsRecordHeader(record)) return false;
  // Must equal the limit in WriteCostLines, which shows the warning. An amount of exactly 21000000
  // is still converted here.
  constexpr long long kLabourWarningLimit = 21000000;
  const long long labour = ReadInteger(Cut(record, n::kLabourAmount)).value;
  if (labour > kLabourWarningLimit) return false;
  // Unlike the other converters, a closed file is refused here, which leaves it to WriteCostLines
  // to report it with -1.
  if (!costFile.is_open()) return false;
  const long long first = ReadInteger(Cut(record, n::kFirstAmount)).value;

  // Stays "JUNK" when no procurement resource applies, since the mapping then leaves the area
  // unchanged.
  char resource[9] = "JUNK";
  bool mapped = false;
  char image[line::kTemplate.size()];
  line::kTemplate.copy(image, sizeof image);
  constexpr std::size_t kLineSize = line::kTemplate.size() + 2;
  const auto write = [&](std::string_view type, std::string_view amount) {
    Lay(image, line::kIdentifier, identifier);
    Lay(image, line::kType, type);
    Lay(image, line::kAmount, amount);
    // Mapped at most once per record, as both lines share the identifier. For 0001000412 the tail
    // from the eighth character is 412, above 100, so its 4 selects PRCCIVIL; for 0001003050 the
    // tail is only 50, and the seventh character, 3, selects PRCPIPE.
    if (!mapped) (void)costs_.MapProcurementResource(identifier, resource);
    mapped = true;
    Lay(image, line::kResource, AreaText(resource, sizeof resource));
    char* out = costFile.Reserve(kLineSize);
    if (out == nullptr) return;
    std::memcpy(out, image, sizeof image);
    EndLineAt(out, sizeof image);
    costFile.Commit(kLineSize);
  };
  if (first > 0) {
    // The curve of an identifier that takes no account values.
    image[line::kCurveColumn] = 'C';
    write(Cut(record, n::kFirstType), Cut(record, n::kFirstAmount));
  }
  // When no first line was written, the curve column still holds the template's character.
  if (labour > 0) {
    // The labour line reuses the first line's image: its curve code stays.
    for (const Column field : {line::kIdentifier, line::kResource, line::kType, line::kAmount}) {
      std::memset(image + field.at, ' ', field.width);
    }
    write(Cut(record, n::kLabourType), Cut(record, n::kLabourAmount));
  }
  return true;
}

}  // namespace zeb
