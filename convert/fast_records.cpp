#include "convert/fast_records.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "convert/activity_code_fields.h"
#include "convert/activity_codes.h"
#include "convert/background_list_fields.h"
#include "convert/durations.h"
#include "convert/engineering_accounts.h"
#include "convert/fields.h"
#include "text/scan.h"
#include "text/text.h"

namespace zeb {
namespace {

// Eight characters as a word whose most significant byte is the first.
std::uint64_t ReadingOrderWord(const char* text) {
  const std::uint64_t word = LoadWord(text);
  return std::endian::native == std::endian::little ? __builtin_bswap64(word) : word;
}

// True when the eight bytes of `word` are all digits: each has the high
// half 3, and adding 6 to it keeps it so.
constexpr bool AllDigitBytes(std::uint64_t word) {
  constexpr std::uint64_t kHighHalves = 0xF0F0F0F0F0F0F0F0ull;
  return ((word & kHighHalves) | ((word + 0x0606060606060606ull) & kHighHalves) >> 4) ==
         0x3333333333333333ull;
}

bool AllDigits(const char* text, std::size_t n) {
  std::size_t at = 0;
  for (; at + 8 <= n; at += 8) {
    if (!AllDigitBytes(LoadWord(text + at))) return false;
  }
  for (; at < n; ++at) {
    if (!IsDigit(text[at])) return false;
  }
  return true;
}

constexpr int DigitsValue(const char* text, std::size_t n) {
  int value = 0;
  for (std::size_t i = 0; i < n; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// The length of the first `n` characters without their trailing blanks,
// found eight at a time from the end where the machine's byte order lets
// the last marked byte be told.
std::size_t LengthWithoutTrailingBlanks(const char* text, std::size_t n) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kHighBits = kEveryByte * 0x80;
    for (; n >= 8; n -= 8) {
      const std::uint64_t nonblank =
          ~ZeroBytes(LoadWord(text + n - 8) ^ (kEveryByte * ' ')) & kHighBits;
      if (nonblank != 0) {
        return n - 8 + static_cast<std::size_t>(63 - std::countl_zero(nonblank)) / 8 + 1;
      }
    }
  }
  while (n > 0 && text[n - 1] == ' ') --n;
  return n;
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

// A field's text of at most `N` characters, blanks after it: laid over a
// line with one copy.
template <std::size_t N>
struct FieldText {
  char text[N];
  bool known = false;
};

// The four characters of a lag of `value` tenths of a day.
[[gnu::noinline]] std::uint32_t LearnLag(RunMode mode, int value) {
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
  std::uint32_t lag;
  std::memcpy(&lag, text + 1, 4);
  return lag;
}

}  // namespace

struct FastRecords::Tables {
  // Duration fields (the text, blanks after it) by their four digits.
  static constexpr int kDurations = 10000;
  FieldText<8> durations[kDurations];

  // Lags by their five digits: the four characters written (no lag is four
  // NULs, so zero marks one not learned yet).
  static constexpr int kLags = 100000;
  std::uint32_t lags[kLags] = {};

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
  FieldText<8> resources[20];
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

// Defined here because the unique_ptr can only delete DurationTable where that type is complete.
FastRecords::~FastRecords() = default;

const char* FastRecords::DurationField(const char* digits) {
  FieldText<8>& field = tables_->durations[DigitsValue(digits, 4)];
  if (!field.known) {
    // The general conversion of the same text, once per value and run.
    char area[8] = {};
    std::memcpy(area, digits, 4);
    ConvertActivityDuration(accounts_, mode_, std::string_view(), area);
    LayDurationField(area, field.text);
    field.known = true;
  }
  return field.text;
}

void FastRecords::LayDurationField(const char* area, char* field) {
  const std::string_view text = AreaText(area, 8);
  std::memset(field, ' ', 8);
  std::memcpy(field, text.data(), text.size());
}

const char* FastRecords::AccountDurationField(std::string_view identifier, const char* digits,
                                              char* field) {
  const EngineeringAccounts::Account* account = accounts_.Find(identifier);
  if (account == nullptr) return nullptr;
  // The account's characters over the record's, as the lookup copies them.
  char area[8] = {};
  std::memcpy(area, digits, activity_record::kDuration.width);
  for (std::size_t i = 0; i < account->durationSize; ++i) area[i] = account->duration[i];
  if (AllDigits(area, activity_record::kDuration.width)) return DurationField(area);
  ConvertActivityDuration(accounts_, mode_, std::string_view(), area);
  LayDurationField(area, field);
  return field;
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
    PutNumber(text, width, dictionary_.FindCode(type, codes.codes[type - 1].view()));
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
  } else if (BeginsWith(std::string_view(id + 2, 5), "99991")) {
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

std::uint32_t FastRecords::Lag(const char* digits) {
  const int value = DigitsValue(digits, relationship_record::kLag.width);
  std::uint32_t& lag = tables_->lags[value];
  if (lag == 0) lag = LearnLag(mode_, value);
  return lag;
}

const char* FastRecords::ProcurementResourceField(std::string_view identifier) {
  const bool byTail = DigitsValue(identifier.data() + 7, 5) > 100;
  FieldText<8>& resource =
      tables_->resources[(byTail ? identifier[7] : identifier[6]) - '0' + (byTail ? 10 : 0)];
  if (!resource.known) {
    char text[9] = "JUNK";
    (void)CActivityCost::MapProcurementResource(identifier, text);
    const std::string_view mapped = AreaText(text, sizeof text);
    std::memset(resource.text, ' ', sizeof resource.text);
    std::memcpy(resource.text, mapped.data(), mapped.size());
    resource.known = true;
  }
  return resource.text;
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
  char accountDuration[8];
  const char* duration = nullptr;
  if (mode_ == RunMode::kRuk && TakesAccountValues(identifier)) {
    duration = AccountDurationField(identifier, durationDigits, accountDuration);
    if (duration == nullptr) return false;
  } else {
    duration = DurationField(durationDigits);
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

  const std::size_t codeWidth =
      mode_ == RunMode::kQuorl ? kListCodeFieldsWidth : kDictionaryCodeFieldsWidth;
  const std::size_t lineWidth = line::kMainWidth + codeWidth + 2;
  // The code fields of lines queued behind are laid before their buffer,
  // held back one buffer, is written out.
  if (listsBehind_ != nullptr && !activityFile.HasRoom(lineWidth)) {
    listsBehind_->BeforeBufferOut();
  }
  char* out = activityFile.Reserve(lineWidth);
  if (out == nullptr) {
    // A closed file gets nothing; the lists still get the values, in
    // record order, on the thread that collects them.
    if (mode_ == RunMode::kQuorl && collectListValues) {
      if (listsBehind_ != nullptr) {
        listsBehind_->Queue(identifier, contractor, area, userTag, nullptr);
      } else {
        (void)CollectDerivedCodeValues(record);
      }
    }
    return true;
  }
  line::kMainTemplate.copy(out, line::kMainWidth);
  std::memcpy(out + line::kIdentifier.at, identifier.data(), g::kIdentifier.width);
  std::memcpy(out + line::kOriginalDuration.at, duration, line::kOriginalDuration.width);
  std::memcpy(out + line::kRemainingDuration.at, duration, line::kRemainingDuration.width);

  // The description: its head of 33 characters without trailing blanks,
  // " - ", its tail of 12; then the last asterisk and a "B", "E" or "I"
  // after it become two blanks.
  // All 33 head characters are copied (those after the kept ones are
  // blanks, as the line's own are), then " - " and the tail over them.
  constexpr std::size_t kHead = 33;
  constexpr std::size_t kTail = g::kDescriptionChars - kHead;
  const char* description = record.data() + g::kDescription.at;
  const std::size_t head = LengthWithoutTrailingBlanks(description, kHead);
  char* shaped = out + line::kDescription.at;
  std::memcpy(shaped, description, kHead);
  std::memcpy(shaped + head, " - ", 3);
  std::memcpy(shaped + head + 3, description + kHead, kTail);
  const std::size_t shapedSize = head + 3 + kTail;
  if (FindByte(description, g::kDescriptionChars, '*') < g::kDescriptionChars) {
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
    if (collectListValues && listsBehind_ != nullptr) {
      listsBehind_->Queue(identifier, contractor, area, userTag, fields);
    } else {
      const ListCodePositions positions = collectListValues
                                              ? CollectDerivedCodeValues(record)
                                              : FindListCodePositions(contractor, area, userTag);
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
  // The usual record ends with its first, second or third link's lag (or a
  // blank or two after it: the later links are then not read), each lag
  // five digits.
  const auto endsAfterLag = [&](int k) {
    const std::size_t end = h::kLag.Nth(k, h::kLinkStride).at + h::kLag.width;
    return record.size() >= end && record.size() <= end + 2;
  };
  int links = 0;
  if (record.size() >= h::kLag.Nth(2, h::kLinkStride).at + h::kLag.width) {
    links = 3;
  } else if (endsAfterLag(1)) {
    links = 2;
  } else if (endsAfterLag(0)) {
    links = 1;
  } else {
    return false;
  }
  for (int k = 0; k < links; ++k) {
    if (!AllDigits(record.data() + h::kLag.Nth(k, h::kLinkStride).at, h::kLag.width)) {
      return false;
    }
  }
  if (IsRecordHeader(record)) return false;
  constexpr std::size_t kLineSize = line::kTemplate.size() + 2;
  char* out = relationshipFile.Reserve(3 * kLineSize);
  if (out == nullptr) return true;
  std::size_t written = 0;
  for (int k = 0; k < links; ++k) {
    const char* linked = record.data() + h::kLinked.Nth(k, h::kLinkStride).at;
    if (AllSpaces({linked, h::kLinked.width})) continue;
    char* at = out + written;
    line::kTemplate.copy(at, line::kTemplate.size());
    std::memcpy(at + line::kIdentifier.at, record.data() + h::kIdentifier.at, h::kIdentifier.width);
    std::memcpy(at + line::kLinked.at, linked, h::kLinked.width);
    std::memcpy(at + line::kType.at, LinkType(record[h::kType.Nth(k, h::kLinkStride).at]), 2);
    const std::uint32_t lag = Lag(record.data() + h::kLag.Nth(k, h::kLinkStride).at);
    std::memcpy(at + line::kLag.at, &lag, line::kLag.width);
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
  // Eight digits compare as their numbers do; other amounts are read as
  // the general handler reads them.
  static_assert(n::kFirstAmount.width == 8 && n::kLabourAmount.width == 8);
  constexpr std::string_view kLabourWarningLimit = "21000000";
  const std::uint64_t firstWord = LoadWord(firstAmount);
  const std::uint64_t labourWord = LoadWord(labourAmount);
  bool firstPositive = false;
  bool labourPositive = false;
  if (AllDigitBytes(labourWord)) {
    // Eight digits compare as their numbers do when read as words with the
    // first character the most significant.
    if (ReadingOrderWord(labourAmount) > ReadingOrderWord(kLabourWarningLimit.data())) return false;
    labourPositive = labourWord != LoadWord("00000000");
  } else {
    const long long labour = ReadInteger(std::string_view(labourAmount, 8)).value;
    if (labour > 21000000) return false;
    labourPositive = labour > 0;
  }
  if (!costFile.is_open()) return false;
  firstPositive = AllDigitBytes(firstWord)
                      ? firstWord != LoadWord("00000000")
                      : ReadInteger(std::string_view(firstAmount, 8)).value > 0;
  // The first line's curve: the account's for identifiers that take account
  // values (an account line without one gives the default), else the
  // default.
  char curve = 'C';
  if (firstPositive && TakesAccountValues(identifier)) {
    const EngineeringAccounts::Account* account = accounts_.Find(identifier);
    if (account == nullptr) return false;
    if (account->hasCurve) curve = account->curve;
  }
  if (!firstPositive && !labourPositive) return true;

  const char* resource = ProcurementResourceField(identifier);
  constexpr std::size_t kLineSize = line::kTemplate.size() + 2;
  char* out = costFile.Reserve(2 * kLineSize);
  if (out == nullptr) return true;
  std::size_t written = 0;
  const auto write = [&](char type, const char* digits, char curveCode) {
    char* at = out + written;
    line::kTemplate.copy(at, line::kTemplate.size());
    std::memcpy(at + line::kIdentifier.at, identifier.data(), n::kIdentifier.width);
    std::memcpy(at + line::kResource.at, resource, line::kResource.width);
    at[line::kType.at] = type;
    std::memcpy(at + line::kAmount.at, digits, line::kAmount.width);
    at[line::kCurveColumn] = curveCode;
    EndLineAt(at, line::kTemplate.size());
    written += kLineSize;
  };
  // The labour line reuses the first line's image: its curve code stays.
  if (firstPositive) write(record[n::kFirstType.at], firstAmount, curve);
  if (labourPositive) write(record[n::kLabourType.at], labourAmount, firstPositive ? curve : ' ');
  costFile.Commit(written);
  return true;
}

}  // namespace zeb
