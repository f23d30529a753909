#include "convert/fast_records.h"

#include <cstdint>
#include <cstring>

#include "convert/activity_code_fields.h"
#include "convert/activity_codes.h"
#include "convert/durations.h"
#include "convert/engineering_accounts.h"
#include "convert/fields.h"

namespace zeb {
namespace {

constexpr bool AllDigits(const char* text, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (!IsDigit(text[i])) return false;
  }
  return true;
}

constexpr int DigitsValue(const char* text, std::size_t n) {
  int value = 0;
  for (std::size_t i = 0; i < n; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

bool AllBlanks(const char* text, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (text[i] != ' ') return false;
  }
  return true;
}

// True when one of the first `n` characters is an asterisk, looked at eight
// at a time.
bool HasAsterisk(const char* text, std::size_t n) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  std::size_t at = 0;
  for (; at + 8 <= n; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text + at, 8);
    word ^= kOnes * '*';
    if (((word - kOnes) & ~word & kHighs) != 0) return true;
  }
  for (; at < n; ++at) {
    if (text[at] == '*') return true;
  }
  return false;
}

// Appends CR LF at `at`.
void EndLineAt(char* line, std::size_t at) {
  line[at] = '\r';
  line[at + 1] = '\n';
}

// The relationship type code of a type letter; blanks for any other.
const char* LinkType(char letter) {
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

// A field's text of at most `N` characters, blanks after it: laid over a
// line with one copy.
template <std::size_t N>
struct FieldText {
  char text[N];
  bool known = false;
};

// Lays a position as the code fields do: left-aligned digits, nothing when
// it is negative or wider than `width`.
void PutPosition(char* field, std::size_t width, int position) {
  if (position < 0) return;
  char digits[12];
  std::size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + position % 10);
    position /= 10;
  } while (position > 0);
  if (n > width) return;
  for (std::size_t i = 0; i < n; ++i) field[i] = digits[n - 1 - i];
}

// Learns the text of a lag of `value` tenths of a day.
[[gnu::noinline]] void LearnLag(RunMode mode, int value, FieldText<4>* lag) {
  // Days with one implied decimal place to hours, as the general reading
  // does for digits only.
  const double days = static_cast<double>(value) / 10.0;
  int hours = 0;
  if (mode == RunMode::kRuk) {
    hours = static_cast<int>(days + (days > 1 ? 0.6 : 0.7)) * 8;
  } else {
    double rounded = days * 8;
    rounded += rounded > 1 ? 0.6 : 0.7;
    hours = static_cast<int>(rounded);
  }
  // The last four characters of "%5d" (at most five digits here).
  char text[5];
  std::memset(text, ' ', sizeof text);
  for (int i = 4, rest = hours; i >= 0 && (rest > 0 || i == 4); --i, rest /= 10) {
    text[i] = static_cast<char>('0' + rest % 10);
  }
  std::memcpy(lag->text, text + 1, 4);
  lag->known = true;
}

}  // namespace

struct FastRecords::Tables {
  // Durations by their four digits.
  static constexpr int kDurations = 10000;
  char durationText[kDurations][8];
  unsigned char durationLength[kDurations];
  bool durationKnown[kDurations] = {};

  // Lags by their five digits: the four characters written.
  static constexpr int kLags = 100000;
  FieldText<4> lags[kLags];

  // The RUK code fields of twelve-digit identifiers, in four parts: the
  // category by character 7 and whether the area number is 0; the area by
  // the area number and whether character 3 is a "9"; the third code by
  // the area number's class and character 3, or by the user tag's first
  // three characters; the account by the account number (and character 6
  // or the area number where it is below 100).
  FieldText<2> category[20];
  FieldText<2> area[200];
  FieldText<2> thirdFixed[5];
  struct TagSlot {
    std::uint32_t key = 0;  // the tag's three characters and a 1 above them
    char text[2];
  };
  static constexpr std::size_t kTagSlots = 4096;
  TagSlot thirdByTag[kTagSlots];
  FieldText<3> account[1010];

  // Procurement resources of twelve-digit identifiers: by the account
  // tail's first digit when the tail reads above 100, else by character 6.
  struct Resource {
    char text[8];
    unsigned char length = 0;
    bool known = false;
  };
  Resource resources[20];
};

FastRecords::FastRecords(RunMode mode, EngineeringAccounts& accounts,
                         const CActivityCodeType& dictionary, const std::string& constraintDateText,
                         const std::string& projectDateText)
    : mode_(mode),
      accounts_(accounts),
      dictionary_(dictionary),
      constraintDateText_(constraintDateText),
      projectDateText_(projectDateText),
      tables_(std::make_unique<Tables>()) {}

FastRecords::~FastRecords() = default;

std::string_view FastRecords::Duration(const char* digits) {
  const int value = DigitsValue(digits, 4);
  Tables& t = *tables_;
  if (!t.durationKnown[value]) {
    // The general conversion of the same text, once per value and run.
    char area[8] = {};
    std::memcpy(area, digits, 4);
    ConvertActivityDuration(accounts_, mode_, std::string_view(), area);
    std::memcpy(t.durationText[value], area, sizeof area);
    t.durationLength[value] = static_cast<unsigned char>(AreaText(area, sizeof area).size());
    t.durationKnown[value] = true;
  }
  return std::string_view(t.durationText[value], t.durationLength[value]);
}

bool FastRecords::AccountDuration(std::string_view identifier, const char* digits, char* area,
                                  std::string_view* duration) {
  const EngineeringAccounts::Account* account = accounts_.Find(identifier);
  if (account == nullptr) return false;
  // The account's characters over the record's, as the lookup copies them.
  std::memcpy(area, digits, activity_record::kDuration.width);
  if (account->durationSize > 0) std::memcpy(area, account->duration, account->durationSize);
  if (AllDigits(area, activity_record::kDuration.width)) {
    *duration = Duration(area);
  } else {
    ConvertActivityDuration(accounts_, mode_, std::string_view(), area);
    *duration = AreaText(area, 8);
  }
  return true;
}

void FastRecords::LayDictionaryCodeFields(const char* id, const char* userTag, char* fields) {
  Tables& t = *tables_;
  const int areaNumber = DigitsValue(id, 2);
  BlankDictionaryCodeFields(fields);
  // Area numbers above 91 have no area code: the fields stay blank.
  if (areaNumber > 91) return;
  const std::string_view identifier(id, activity_record::kIdentifier.width);
  const std::string_view tag(userTag, activity_record::kUserTag.width);
  // A part not seen before: all four codes derived as the general fields
  // are, the part's position looked up and laid as they lay it.
  DictionaryCodes codes;
  bool derived = false;
  const auto learn = [&](int type, std::size_t width, char* text) {
    if (!derived) derived = DeriveDictionaryCodes(identifier, tag, &codes);
    std::memset(text, ' ', width);
    PutPosition(text, width, dictionary_.FindCode(type, codes.codes[type - 1].view()));
  };

  const int c7 = id[7] - '0';
  FieldText<2>& category = t.category[c7 * 2 + (areaNumber == 0)];
  if (!category.known) {
    learn(1, 2, category.text);
    category.known = true;
  }
  std::memcpy(fields, category.text, 2);

  FieldText<2>& area = t.area[areaNumber * 2 + (id[3] == '9')];
  if (!area.known) {
    learn(2, 2, area.text);
    area.known = true;
  }
  std::memcpy(fields + 3, area.text, 2);

  // The third code: fixed for area 0 (by character 3), area 91 and
  // identifiers "..99991..."; else the user tag's first three characters.
  int fixed = -1;
  if (areaNumber == 0) {
    fixed = static_cast<unsigned char>(id[3]) < '3' ? 0 : 1;
  } else if (areaNumber == 91) {
    fixed = 2;
  } else if (std::memcmp(id + 2, "99991", 5) == 0) {
    fixed = 3;
  }
  if (fixed >= 0) {
    FieldText<2>& third = t.thirdFixed[fixed];
    if (!third.known) {
      learn(3, 2, third.text);
      third.known = true;
    }
    std::memcpy(fields + 6, third.text, 2);
  } else {
    const std::uint32_t key =
        static_cast<std::uint32_t>(static_cast<unsigned char>(userTag[0])) |
        static_cast<std::uint32_t>(static_cast<unsigned char>(userTag[1])) << 8 |
        static_cast<std::uint32_t>(static_cast<unsigned char>(userTag[2])) << 16 | 1u << 24;
    Tables::TagSlot& slot = t.thirdByTag[(key * 2654435761u) >> 20 & (Tables::kTagSlots - 1)];
    if (slot.key != key) {
      learn(3, 2, slot.text);
      slot.key = key;
    }
    std::memcpy(fields + 6, slot.text, 2);
  }

  const int accountNumber = DigitsValue(id + 7, 5);
  if (accountNumber >= 1000) return;  // a five-character code: never in the dictionary
  const int accountKey =
      accountNumber >= 100 || areaNumber == 91 ? accountNumber : 1000 + (id[6] - '0');
  FieldText<3>& account = t.account[accountKey];
  if (!account.known) {
    learn(4, 3, account.text);
    account.known = true;
  }
  std::memcpy(fields + 9, account.text, 3);
}

void FastRecords::LayListCodeFields(const char* id, std::string_view contractor,
                                    std::string_view area, int contractorPos, int areaPos,
                                    int userTagPos, char* fields) {
  // Offsets of the five fields: phase (1), contractor (2), account (1),
  // scheduling area (2), user tag (4).
  char* phase = fields;
  char* contractorField = fields + 2;
  char* account = fields + 5;
  char* areaField = fields + 7;
  char* userTagField = fields + 10;
  BlankListCodeFields(fields);
  long long number = 0;
  for (int i = 0; i < 10; ++i) number = number * 10 + (id[i] - '0');
  if (number < identifier_rules::kFirstHighNumberedActivity) {
    const int phaseNumber = id[3] - '0' + 1;
    // Only the first character of the number has room.
    *phase = phaseNumber == 10 ? '1' : static_cast<char>('0' + phaseNumber);
    PutPosition(contractorField, 2, contractorPos >= 0 ? contractorPos + 1 : 1);
    *account = id[6];
    PutPosition(areaField, 2, areaPos >= 0 ? areaPos : 0);
    PutPosition(userTagField, 4, userTagPos >= 0 ? userTagPos : 0);
    return;
  }
  const char c7 = id[7];
  if (c7 == '0') {
    *phase = id[0] == '0' && id[1] == '0' ? '3' : '5';
  } else {
    *phase = c7 == '1' ? '4' : '5';
  }
  if (contractorPos >= 0) {
    PutPosition(contractorField, 2, contractorPos + 1);
  } else {
    CopyField(contractorField, contractor, 2);
  }
  *account = c7;
  if (areaPos >= 0) {
    PutPosition(areaField, 2, areaPos);
  } else {
    CopyField(areaField, area, 2);
  }
  PutPosition(userTagField, 4, userTagPos);
}

const char* FastRecords::Lag(const char* digits) {
  const int value = DigitsValue(digits, relationship_record::kLag.width);
  FieldText<4>& lag = tables_->lags[value];
  if (!lag.known) LearnLag(mode_, value, &lag);
  return lag.text;
}

std::string_view FastRecords::ProcurementResource(std::string_view identifier) {
  const bool byTail = DigitsValue(identifier.data() + 7, 5) > 100;
  Tables::Resource& resource =
      tables_->resources[(byTail ? identifier[7] : identifier[6]) - '0' + (byTail ? 10 : 0)];
  if (!resource.known) {
    char text[9] = "JUNK";
    (void)costs_.MapProcurementResource(identifier, text);
    const std::string_view mapped = AreaText(text, sizeof text);
    std::memcpy(resource.text, mapped.data(), mapped.size());
    resource.length = static_cast<unsigned char>(mapped.size());
    resource.known = true;
  }
  return std::string_view(resource.text, resource.length);
}

bool FastRecords::Activity(std::string_view record, bool collectListValues,
                           TextWriter& activityFile) {
  namespace g = activity_record;
  namespace line = activity_line;
  if (mode_ == RunMode::kOther) return false;
  record = TrimTrailing(record);
  // The usual record reaches past its duration.
  if (record.size() < g::kDuration.at + g::kDuration.width) return false;
  const std::string_view identifier = Cut(record, g::kIdentifier);
  const char* durationDigits = record.data() + g::kDuration.at;
  if (!AllDigits(durationDigits, g::kDuration.width)) return false;
  if (IsRecordHeader(record)) return false;

  // An identifier that takes its duration from the engineering account file
  // gets its account's; every other the record's, from the table.
  char accountDuration[8] = {};
  std::string_view duration;
  if (mode_ == RunMode::kRuk && TakesAccountValues(identifier)) {
    if (!AccountDuration(identifier, durationDigits, accountDuration, &duration)) return false;
  } else {
    duration = Duration(durationDigits);
  }
  std::string_view startDate;
  if (IsStartConstrained(identifier)) {
    startDate = UpToNul(constraintDateText_);
  } else if (mode_ == RunMode::kQuorl && CharAt(record, g::kStartMarkColumn) == 'B') {
    startDate = projectDateText_;
  }
  const std::string_view userTag = Cut(record, g::kUserTag);
  const std::string_view contractor = Cut(record, g::kContractor);
  const std::string_view area = Cut(record, g::kArea);
  ListCodePositions positions;
  if (mode_ == RunMode::kQuorl) {
    positions = collectListValues ? CollectDerivedCodeValues(record)
                                  : FindListCodePositions(contractor, area, userTag);
  }

  const std::size_t codeWidth =
      mode_ == RunMode::kQuorl ? kListCodeFieldsWidth : kDictionaryCodeFieldsWidth;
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
  if (HasAsterisk(description, g::kDescriptionChars)) {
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
  }
  if (!startDate.empty()) Lay(out, line::kStartDate, startDate);

  char* fields = out + line::kMainWidth;
  if (mode_ == RunMode::kQuorl) {
    if (AllDigits(identifier.data(), 10)) {
      LayListCodeFields(identifier.data(), contractor, area, positions.contractor, positions.area,
                        positions.userTag, fields);
    } else {
      (void)BuildListCodeFields(identifier, contractor, area, positions, fields);
    }
  } else if (AllDigits(identifier.data(), identifier.size())) {
    LayDictionaryCodeFields(identifier.data(), userTag.data(), fields);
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
  for (int k = 0; k < 3; ++k) {
    if (!AllDigits(record.data() + h::kLag.Nth(k, h::kLinkStride).at, h::kLag.width)) {
      return false;
    }
  }
  if (IsRecordHeader(record)) return false;
  constexpr std::size_t kLineSize = line::kTemplate.size() + 2;
  char* out = relationshipFile.Reserve(3 * kLineSize);
  if (out == nullptr) return true;
  std::size_t written = 0;
  for (int k = 0; k < 3; ++k) {
    const char* linked = record.data() + h::kLinked.Nth(k, h::kLinkStride).at;
    if (AllBlanks(linked, h::kLinked.width)) continue;
    char* at = out + written;
    line::kTemplate.copy(at, line::kTemplate.size());
    std::memcpy(at + line::kIdentifier.at, record.data() + h::kIdentifier.at, h::kIdentifier.width);
    std::memcpy(at + line::kLinked.at, linked, h::kLinked.width);
    std::memcpy(at + line::kType.at, LinkType(record[h::kType.Nth(k, h::kLinkStride).at]), 2);
    std::memcpy(at + line::kLag.at, Lag(record.data() + h::kLag.Nth(k, h::kLinkStride).at),
                line::kLag.width);
    EndLineAt(at, line::kTemplate.size());
    written += kLineSize;
  }
  relationshipFile.Commit(written);
  return true;
}

bool FastRecords::Assignment(std::string_view record, TextWriter& resourceFile) {
  namespace k = assignment_record;
  namespace line = resource_line;
  record = TrimTrailing(record);
  const int items = CountAssignmentItems(record);
  // The usual record's last quantity is complete.
  if (items == 0 ||
      record.size() < k::kQuantity.Nth(items - 1, k::kItemStride).at + k::kQuantity.width) {
    return false;
  }
  if (IsRecordHeader(record)) return false;
  constexpr std::size_t kLineSize = line::kTemplate.size() + 2;
  char* out = resourceFile.Reserve(static_cast<std::size_t>(items) * kLineSize);
  if (out == nullptr) return true;
  for (int i = 0; i < items; ++i) {
    char* at = out + static_cast<std::size_t>(i) * kLineSize;
    line::kTemplate.copy(at, line::kTemplate.size());
    std::memcpy(at + line::kIdentifier.at, record.data() + k::kIdentifier.at, k::kIdentifier.width);
    std::memcpy(at + line::kCode.at, record.data() + k::kCode.Nth(i, k::kItemStride).at,
                k::kCode.width);
    // One implied decimal place: the point goes before the fourth digit.
    const char* quantity = record.data() + k::kQuantity.Nth(i, k::kItemStride).at;
    char* q = at + line::kQuantity.at;
    std::memcpy(q, quantity, 3);
    q[3] = '.';
    q[4] = quantity[3];
    EndLineAt(at, line::kTemplate.size());
  }
  resourceFile.Commit(static_cast<std::size_t>(items) * kLineSize);
  return true;
}

bool FastRecords::Cost(std::string_view record, TextWriter& costFile) {
  namespace n = cost_record;
  namespace line = cost_line;
  record = TrimTrailing(record);
  // The usual record holds both amounts whole, its identifier is twelve
  // digits, its account (where it takes account values) is in the file and
  // its labour amount needs no warning.
  if (record.size() < n::kLabourAmount.at + n::kLabourAmount.width) return false;
  const std::string_view identifier = Cut(record, n::kIdentifier);
  if (!AllDigits(identifier.data(), identifier.size()) || IsRecordHeader(record)) return false;
  const char* firstAmount = record.data() + n::kFirstAmount.at;
  const char* labourAmount = record.data() + n::kLabourAmount.at;
  const auto amount = [](const char* digits, std::size_t width) {
    return AllDigits(digits, width) ? DigitsValue(digits, width)
                                    : ReadInteger(std::string_view(digits, width)).value;
  };
  constexpr long long kLabourWarningLimit = 21000000;
  const long long labour = amount(labourAmount, n::kLabourAmount.width);
  if (labour > kLabourWarningLimit) return false;
  if (!costFile.is_open()) return false;
  const long long first = amount(firstAmount, n::kFirstAmount.width);
  // The first line's curve: the account's for identifiers that take account
  // values (an account line without one gives the default), else the
  // default.
  char curve = 'C';
  if (first > 0 && TakesAccountValues(identifier)) {
    const EngineeringAccounts::Account* account = accounts_.Find(identifier);
    if (account == nullptr) return false;
    if (account->hasCurve) curve = account->curve;
  }
  if (first <= 0 && labour <= 0) return true;

  const std::string_view resource = ProcurementResource(identifier);
  constexpr std::size_t kLineSize = line::kTemplate.size() + 2;
  char* out = costFile.Reserve(2 * kLineSize);
  if (out == nullptr) return true;
  std::size_t written = 0;
  const auto write = [&](char type, const char* digits, char curveCode) {
    char* at = out + written;
    line::kTemplate.copy(at, line::kTemplate.size());
    std::memcpy(at + line::kIdentifier.at, identifier.data(), identifier.size());
    std::memcpy(at + line::kResource.at, resource.data(), resource.size());
    at[line::kType.at] = type;
    std::memcpy(at + line::kAmount.at, digits, line::kAmount.width);
    at[line::kCurveColumn] = curveCode;
    EndLineAt(at, line::kTemplate.size());
    written += kLineSize;
  };
  // The labour line reuses the first line's image: its curve code stays.
  if (first > 0) write(record[n::kFirstType.at], firstAmount, curve);
  if (labour > 0) write(record[n::kLabourType.at], labourAmount, first > 0 ? curve : ' ');
  costFile.Commit(written);
  return true;
}

}  // namespace zeb
