// A reporter for the loading step's messages that keeps them in their order,
// as a MessageRecorder keeps shown ones.
#pragma once

#include <vector>

#include "load/load_reporter.h"
#include "platform/platform.h"

namespace zeb::testing {

class ReportedMessages final : public LoadReporter {
 public:
  void Report(const platform::Message& message) override { messages_.push_back(message); }
  const std::vector<platform::Message>& messages() const { return messages_; }
  void Clear() { messages_.clear(); }

 private:
  std::vector<platform::Message> messages_;
};

}  // namespace zeb::testing
