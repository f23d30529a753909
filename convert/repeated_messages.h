// Messages that a conversion would otherwise show once per record (a
// missing engineering account file fails every lookup): the first of each
// kind is shown as it is, the later ones are counted and shown as one
// message at the end of the conversion.
#pragma once

#include <string>
#include <string_view>

namespace zeb {

enum class RepeatedMessage {
  kAccountFileUnreadable,  // the engineering account file cannot be opened
  kAccountNotFound,        // an identifier's account is not in the file
  kLabourAmountTooLarge,   // a cost record's labour amount above the limit
};

class RepeatedMessages {
 public:
  // Shows `text` (an error box with `caption`, may be null) when it is the
  // first message of `kind` since the last ShowRepeatCounts; counts it
  // otherwise. `subject` is what the count message names (a file's path).
  void Show(RepeatedMessage kind, const std::string& text, const char* caption,
            std::string_view subject = {});
  // Shows one message for every kind that was counted, with the count, and
  // starts afresh.
  void ShowRepeatCounts();

 private:
  static constexpr int kKinds = 3;
  struct Kind {
    bool shown = false;
    long long repeats = 0;
    const char* caption = nullptr;
    std::string subject;
  };
  Kind kinds_[kKinds];
};

// Shows a message through `messages`, or every time when there is none.
void ShowRepeatable(RepeatedMessages* messages, RepeatedMessage kind, const std::string& text,
                    const char* caption, std::string_view subject = {});

}  // namespace zeb
