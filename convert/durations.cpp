#include "convert/durations.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "convert/fields.h"

namespace zeb {
namespace {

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

void ConvertActivityDuration(EngineeringAccounts& accounts, RunMode mode,
                             std::string_view identifier, char* duration) {
  char text[32];
  if (mode == RunMode::kRuk) {
    if (TakesAccountValues(UpToNul(identifier))) {
      // A failed lookup (its message shown) keeps the record's own duration.
      (void)accounts.LookupEngineeringAccount(identifier, "DURATION", duration);
    }
    int hours = DaysToWholeDayHours(DurationText(duration));
    if (hours > kMaxWholeDayHours) hours = kMaxWholeDayHours;
    if (hours < kMinWholeDayHours) hours = kMinWholeDayHours;
    StoreDuration(duration, text, FormatRightAligned(text, sizeof text, hours, 4));
  } else if (mode == RunMode::kQuorl) {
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

}  // namespace zeb
