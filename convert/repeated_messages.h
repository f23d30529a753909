// Messages that a conversion would otherwise report once per record (a
// missing engineering account file fails every lookup): the first of each
// kind is reported as it is, the later ones are counted and reported as one
// message at the end of the conversion.
#pragma once

#include <string>
#include <string_view>

#include "convert/conversion_report.h"

namespace zeb {

enum class RepeatedMessage {
  kAccountFileUnreadable,  // the engineering account file cannot be opened
  kAccountNotFound,        // an identifier's account is not in the file
  kLabourAmountTooLarge,   // a cost record's labour amount above the limit
};

class RepeatedMessages {
 public:
  // The messages go to `report`.
  explicit RepeatedMessages(ConversionReport& report) : report_(report) {}

  // Reports `text` (an error box with `caption`, may be null) when it is the
  // first message of `kind` since the last ReportRepeatCounts; counts it
  // otherwise. `subject` is what the count message names (a file's path).
  void Report(RepeatedMessage kind, const std::string& text, const char* caption,
              std::string_view subject = {});
  // Reports one message for every kind that was counted, with the count,
  // and starts afresh.
  void ReportRepeatCounts();

 private:
  ConversionReport& report_;
  static constexpr int kKinds = 3;
  struct Kind {
    bool shown = false;
    long long repeats = 0;
    const char* caption = nullptr;
    std::string subject;
  };
  Kind kinds_[kKinds];
};

// Reports a message through `repeats`, or to `report` every time when there
// is none.
void ReportRepeatable(ConversionReport& report, RepeatedMessages* repeats, RepeatedMessage kind,
                      const std::string& text, const char* caption, std::string_view subject = {});

}  // namespace zeb
