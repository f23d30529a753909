/*
 * Keeps a run of like errors from opening one box per record. Show displays the first message of a
 * kind and only counts later ones. ShowRepeatCounts reports the counts and clears every entry;
 * without that call, the next conversion's first error would be counted instead of shown.
 */
#include "convert/repeated_messages.h"

#include "platform/platform.h"

namespace zeb {
namespace {

void ShowError(const std::string& text, const char* caption) {
  platform::ShowMessage(text, caption, platform::MessageIcon::kError,
                        platform::MessageOwner::kNone);
}

// The closing message of a kind that was counted `repeats` times.
std::string CountText(RepeatedMessage kind, long long repeats, const std::string& subject) {
  // The count leaves out the message already shown: three failed lookups give "2 more lookups".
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

void RepeatedMessages::Show(RepeatedMessage kind, const std::string& text, const char* caption,
                            std::string_view subject) {
  Kind& entry = kinds_[static_cast<int>(kind)];
  if (entry.shown) {
    ++entry.repeats;
    return;
  }
  entry.shown = true;
  // Only the pointer is kept, so the caption must outlive the ShowRepeatCounts call; the subject
  // is copied.
  entry.caption = caption;
  entry.subject.assign(subject);
  ShowError(text, caption);
}

void RepeatedMessages::ShowRepeatCounts() {
  // The index doubles as the enum value, so kKinds must match the number of enumerators.
  for (int i = 0; i < kKinds; ++i) {
    Kind& entry = kinds_[i];
    if (entry.repeats > 0) {
      ShowError(CountText(static_cast<RepeatedMessage>(i), entry.repeats, entry.subject),
                entry.caption);
    }
    entry = Kind();
  }
}

void ShowRepeatable(RepeatedMessages* messages, RepeatedMessage kind, const std::string& text,
                    const char* caption, std::string_view subject) {
  if (messages != nullptr) {
    messages->Show(kind, text, caption, subject);
  } else {
    ShowError(text, caption);
  }
}

}  // namespace zeb
