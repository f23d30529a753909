/*
 * Keeps one slot per message kind, indexed by the enum's value: Report fills it from the first
 * message and then only counts, and ReportRepeatCounts turns the counts into closing messages in
 * enum order.
 */
#include "convert/repeated_messages.h"

namespace zeb {
namespace {

// The closing message of a kind that was counted `repeats` times.
std::string CountText(RepeatedMessage kind, long long repeats, const std::string& subject) {
  const std::string count = std::to_string(repeats);
  const bool one = repeats == 1;
  switch (kind) {
    case RepeatedMessage::kAccountFileUnreadable:
      return "Could not open file " + subject + " for reading: " + count +
             (one ? " more lookup" : " more lookups") + " failed the same way.";
    case RepeatedMessage::kAccountNotFound:
      return count + (one ? " more activity ID" : " more activity IDs") + " not found in file " +
             subject + ".";
    case RepeatedMessage::kLabourAmountTooLarge:
      return count + (one ? " more amount" : " more amounts") + " (labor) > 21000000 in RESR Card";
  }
  return {};
}

}  // namespace

void RepeatedMessages::Report(RepeatedMessage kind, const std::string& text, const char* caption,
                              std::string_view subject) {
  // A new enumerator needs kKinds raised with it, or this index runs past the array.
  Kind& entry = kinds_[static_cast<int>(kind)];
  if (entry.shown) {
    ++entry.repeats;
    return;
  }
  entry.shown = true;
  // Only the pointer is kept, so the caption must stay valid until ReportRepeatCounts; the subject
  // is copied.
  entry.caption = caption;
  entry.subject.assign(subject);
  report_.Add(text, caption);
}

void RepeatedMessages::ReportRepeatCounts() {
  for (int i = 0; i < kKinds; ++i) {
    Kind& entry = kinds_[i];
    // The first message is not in the count: five alike give "4 more", a single one no closing
    // message.
    if (entry.repeats > 0) {
      report_.Add(CountText(static_cast<RepeatedMessage>(i), entry.repeats, entry.subject),
                  entry.caption);
    }
    // Clears `shown` even without repeats, so the kind's next message appears in full.
    entry = Kind();
  }
}

void ReportRepeatable(ConversionReport& report, RepeatedMessages* repeats, RepeatedMessage kind,
                      const std::string& text, const char* caption, std::string_view subject) {
  if (repeats != nullptr) {
    repeats->Report(kind, text, caption, subject);
  } else {
    report.Add(text, caption);
  }
}

}  // namespace zeb
