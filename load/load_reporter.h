// Where the loading step's messages go. They interleave with the status
// lines that the step writes while the importer runs, so they cannot wait
// until the step returns: its caller passes a reporter, and the step hands
// it each message when it happens (the run driver's reporter shows it then).
#pragma once

#include "platform/platform.h"

namespace zeb {

class LoadReporter {
 public:
  // Takes one message of the loading step, in the step's order.
  virtual void Report(const platform::Message& message) = 0;

 protected:
  ~LoadReporter() = default;
};

}  // namespace zeb
