#include "convert/durations.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "convert/fields.h"
#include "convert/terminated_text.h"
#include "platform/platform.h"

namespace zeb {
namespace {

constexpr std::size_t kAccountPieceChars = 250;
constexpr std::size_t kAccountKeyColumn = 3;
constexpr std::size_t kAccountKeyChars = 10;
constexpr std::size_t kCurveColumn = 60;
constexpr std::size_t kDurationColumn = 70;
constexpr std::size_t kDurationChars = 4;
constexpr std::size_t kDurationArea = 8;

// Hours that "%4d" writes in at most seven characters, so the text keeps its
// terminator inside the duration area.
constexpr int kMaxWholeDayHours = 9999999;
constexpr int kMinWholeDayHours = -999999;
// Hours that "%6.2f" writes in at most seven characters.
constexpr float kMaxQuorlHours = 9999.99f;
constexpr float kMinQuorlHours = -999.99f;

// The text of the duration area: up to its terminator, at most 8 characters.
std::string_view DurationText(const char* duration) { return AreaText(duration, kDurationArea); }

// Replaces the duration area's text by `text` (at most 7 characters).
void StoreDuration(char* duration, const char* text, int length) {
  std::size_t n = length > 0 ? static_cast<std::size_t>(length) : 0;
  if (n > kDurationArea - 1) n = kDurationArea - 1;
  std::memset(duration, 0, kDurationArea);
  std::memcpy(duration, text, n);
}

// Writes `hours` as "%6.2f" does (two decimals, right-aligned in six
// characters) into `text` of `size` characters, without a terminator. The
// length of the text; hours within the bounds always fit.
int FormatHours(char* text, std::size_t size, float hours) {
  // A float times 100 is exact in double precision (24 significant bits
  // times 7 bits), so rounding that to a whole number (to nearest, ties to
  // even) rounds the exact value to two decimals as the C library does.
  const long long cents =
      static_cast<long long>(std::nearbyint(std::fabs(static_cast<double>(hours)) * 100.0));
  char number[32];
  std::size_t length = 0;
  if (std::signbit(hours)) number[length++] = '-';  // also for values that round to 0
  const auto whole = std::to_chars(number + length, number + sizeof number - 3, cents / 100);
  length = static_cast<std::size_t>(whole.ptr - number);
  number[length++] = '.';
  number[length++] = static_cast<char>('0' + cents % 100 / 10);
  number[length++] = static_cast<char>('0' + cents % 10);
  const std::size_t pad = length < 6 ? 6 - length : 0;
  if (pad + length > size) return 0;
  std::memset(text, ' ', pad);
  std::memcpy(text + pad, number, length);
  return static_cast<int>(pad + length);
}

}  // namespace

// ---------------------------------------------------------------------------
// EngineeringAccounts

// What a scan of the file yields for one account key: the first matching
// line's duration characters and spending curve character.
struct EngineeringAccounts::Index {
  struct Account {
    char duration[kDurationChars];
    unsigned char durationSize = 0;
    char curve = '\0';
    bool hasCurve = false;
  };
  bool loaded = false;
  bool opened = false;
  std::unordered_map<std::string, Account> accounts;

  void Load(const std::string& path);
};

void EngineeringAccounts::Index::Load(const std::string& path) {
  loaded = true;
  LineReader reader;
  opened = reader.Open(path);
  if (!opened) return;
  std::string_view piece;
  while (reader.ReadPiece(kAccountPieceChars, &piece)) {
    std::string_view line = UpToNul(piece);
    // A piece too short to reach the key's first column holds no key.
    if (line.size() < kAccountKeyColumn) continue;
    std::string key(Cut(line, kAccountKeyColumn, kAccountKeyChars));
    auto [entry, inserted] = accounts.try_emplace(std::move(key));
    if (!inserted) continue;  // the first matching line wins
    Account& account = entry->second;
    // The duration stops early at a line feed or at the end of the piece; a
    // line that ends before column 70 has none to give.
    std::string_view duration = Cut(line, kDurationColumn, kDurationChars);
    std::size_t n = 0;
    while (n < duration.size() && duration[n] != '\n') ++n;
    if (n > 0) std::memcpy(account.duration, duration.data(), n);
    account.durationSize = static_cast<unsigned char>(n);
    // Column 60 counts only when the line reaches it with a character of its
    // own (not its line feed).
    if (line.size() > kCurveColumn && line[kCurveColumn] != '\n') {
      account.curve = line[kCurveColumn];
      account.hasCurve = true;
    }
  }
}

EngineeringAccounts::EngineeringAccounts(std::string dataDirectory, RepeatedMessages* messages)
    : path_(platform::JoinPath(dataDirectory, "ENGACCTS.STD")),
      messages_(messages),
      index_(std::make_unique<Index>()) {}

EngineeringAccounts::~EngineeringAccounts() = default;

int EngineeringAccounts::LookupEngineeringAccount(std::string_view identifier,
                                                  std::string_view item, char* destination) {
  if (!index_->loaded) index_->Load(path_);
  if (!index_->opened) {
    ShowRepeatable(messages_, RepeatedMessage::kAccountFileUnreadable,
                   "Could not open file " + path_ + " for reading.", nullptr, path_);
    return 1;
  }
  std::string_view id = UpToNul(identifier);
  // At most ten characters: no heap allocation for the key.
  std::string key(Cut(id, 0, kAccountKeyChars));
  auto found = index_->accounts.find(key);
  if (found == index_->accounts.end()) {
    std::string text = "Activity ID ";
    text.append(id);
    text.append(" not found in file ").append(path_).append(".");
    ShowRepeatable(messages_, RepeatedMessage::kAccountNotFound, text, nullptr, path_);
    return 1;
  }
  const Index::Account& account = found->second;
  if (item == "DURATION") {
    std::memcpy(destination, account.duration, account.durationSize);
  } else if (account.hasCurve) {
    destination[0] = account.curve;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Durations

void ConvertActivityDuration(EngineeringAccounts& accounts, std::string_view runMode,
                             std::string_view identifier, char* duration) {
  char text[32];
  if (runMode == "RUK") {
    if (UpToNul(identifier).starts_with("0002")) {
      accounts.LookupEngineeringAccount(identifier, "DURATION", duration);
    }
    int hours = DaysToWholeDayHours(DurationText(duration));
    if (hours > kMaxWholeDayHours) hours = kMaxWholeDayHours;
    if (hours < kMinWholeDayHours) hours = kMinWholeDayHours;
    StoreDuration(duration, text, FormatRightAligned(text, sizeof text, hours, 4));
  } else if (runMode == "Quorl") {
    double days = ReadDecimal(DurationText(duration)).value;
    // Bounded before the conversion to single precision (which must stay in
    // its range); the result's own bound lies far inside.
    days = std::isnan(days) ? 0.0 : std::clamp(days, -1e7, 1e7);
    float hours = static_cast<float>(days);
    hours = static_cast<float>(hours * 0.8f);
    if (hours > kMaxQuorlHours) hours = kMaxQuorlHours;
    if (hours < kMinQuorlHours) hours = kMinQuorlHours;
    StoreDuration(duration, text, FormatHours(text, sizeof text, hours));
  }
}

// ---------------------------------------------------------------------------
// Resource assignments

void WriteResourceAssignment(std::string_view identifier, std::string_view code,
                             std::string_view quantity, TextWriter& resourceFile) {
  char line[] = "            |       |        |";
  // The code and the quantity keep to their seven columns, so the bars at
  // columns 20 and 29 stay whatever the values are.
  CopyField(line, identifier, 12);
  CopyField(line + 13, code, 7);
  CopyField(line + 22, quantity, 7);
  resourceFile.WriteFixedLine(std::string_view(line, sizeof line - 1));
}

// ---------------------------------------------------------------------------
// Start date

bool SelectStartDate(std::string_view identifier, std::string* startDate,
                     std::string_view constraintDateText) {
  startDate->clear();
  if (UpToNul(identifier).substr(0, 10) != "0009000107") return false;
  startDate->assign(UpToNul(constraintDateText));
  return true;
}

}  // namespace zeb
