/*
 * Turns the values of one activity into a single fixed-column line and hands it to the text
 * writer. WriteActivityRecord assembles the line in a local buffer and lets the builders declared
 * in activity_code_fields.h fill its tail, so main part and code fields go out in one write. The
 * separate code-field writers put out only that tail and report failure to their caller.
 * SelectStartDate prepares the start date text and writes nothing.
 */
#include "convert/activities.h"

#include <charconv>
#include <cstring>

#include "convert/activity_code_fields.h"
#include "convert/activity_codes.h"
#include "convert/fields.h"
#include "host/host.h"

namespace zeb {
namespace {
constexpr std::size_t kMainPartWidth = activity_line::kMainWidth;
// A shorter template would leave columns of the line buffer unset and a longer one would be cut,
// so a mismatch stops the build.
static_assert(activity_line::kMainTemplate.size() == kMainPartWidth);
}  // namespace

// ---------------------------------------------------------------------------
// Code fields

int WriteDictionaryCodeFields(const CActivityCodeType& dictionary, std::string_view identifier,
                              std::string_view userTag, TextWriter& activityFile) {
  char fields[kDictionaryCodeFieldsWidth];
  // On -1 nothing is written, not even the line end, although the buffer already holds the blank
  // area with its bars.
  if (!BuildDictionaryCodeFields(dictionary, identifier, userTag, fields)) return -1;
  activityFile.WriteFixedLine(std::string_view(fields, sizeof fields));
  return 0;
}

int WriteListCodeFields(std::string_view identifier, std::string_view contractor,
                        std::string_view area, std::string_view userTag, TextWriter& activityFile) {
  return WriteListCodeFields(identifier, contractor, area,
                             FindListCodePositions(contractor, area, userTag), activityFile);
}

int WriteListCodeFields(std::string_view identifier, std::string_view contractor,
                        std::string_view area, const ListCodePositions& positions,
                        TextWriter& activityFile) {
  char fields[kListCodeFieldsWidth];
  if (!BuildListCodeFields(identifier, contractor, area, positions, fields)) return -1;
  activityFile.WriteFixedLine(std::string_view(fields, sizeof fields));
  return 0;
}

// ---------------------------------------------------------------------------
// Activity line

void WriteActivityRecord(const ActivityLine& activity, RunMode mode,
                         const ActivityCodeSource& codes, TextWriter& activityFile) {
  // The main part, then the code fields of the run mode; the line is
  // written once.
  static_assert(kListCodeFieldsWidth >= kDictionaryCodeFieldsWidth);
  // Sized for the wider Quorl area: 108 + 14 = 122 characters. A RUK line fills 120 of them.
  char line[kMainPartWidth + kListCodeFieldsWidth];
  // The template goes in first because the values are laid over it.
  activity_line::kMainTemplate.copy(line, kMainPartWidth);
  Lay(line, activity_line::kIdentifier, activity.identifier);
  Lay(line, activity_line::kOriginalDuration, activity.duration);
  Lay(line, activity_line::kRemainingDuration, activity.duration);
  Lay(line, activity_line::kDescription, activity.description);
  Lay(line, activity_line::kStartDate, activity.startDate);

  // An activity whose code fields cannot be derived keeps the blank
  // code-field area, so every line of the file has the same columns.
  char* fields = line + kMainPartWidth;
  std::size_t width = kMainPartWidth;
  if (mode == RunMode::kQuorl) {
    const ListCodePositions positions =
        codes.listPositions != nullptr
            ? *codes.listPositions
            : FindListCodePositions(activity.contractor, activity.area, activity.userTag);
    // Fields that cannot be derived stay blank.
    (void)BuildListCodeFields(activity.identifier, activity.contractor, activity.area, positions,
                              fields);
    width += kListCodeFieldsWidth;
  } else if (mode == RunMode::kRuk) {
    if (codes.dictionary != nullptr) {
      (void)BuildDictionaryCodeFields(*codes.dictionary, activity.identifier, activity.userTag,
                                      fields);
    } else {
      // No builder runs here, so the area must be blanked explicitly; the buffer behind the main
      // part is still uninitialised.
      BlankDictionaryCodeFields(fields);
    }
    width += kDictionaryCodeFieldsWidth;
  }
  // In a run of any other mode `width` still ends at the main part, which keeps the unset tail out
  // of the file.
  activityFile.WriteFixedLine(std::string_view(line, width));
}

bool SelectStartDate(std::string_view identifier, std::string* startDate,
                     std::string_view constraintDateText) {
  // Cleared before the test so that a reused string cannot keep an earlier activity's date. For
  // the same reason constraintDateText must not view *startDate.
  startDate->clear();
  if (!IsStartConstrained(UpToNul(identifier))) return false;
  startDate->assign(UpToNul(constraintDateText));
  return true;
}

}  // namespace zeb
