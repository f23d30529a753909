// Keeps a child program's standard output out of the check's report.
#pragma once

namespace zebhost::check {

// While an object lives, what is written to this process's standard output
// (by it or by a program it starts and waits for) is discarded. Where a
// started program gets a console of its own (Windows) nothing is changed.
class QuietStandardOutput {
 public:
  QuietStandardOutput();
  ~QuietStandardOutput();
  QuietStandardOutput(const QuietStandardOutput&) = delete;
  QuietStandardOutput& operator=(const QuietStandardOutput&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace zebhost::check
