// How the check starts the importer on this system: the Java program it
// runs, the class path's separator, and the check's own standard output kept
// clear of the importer's. One implementation per platform.
#pragma once

#include <optional>
#include <string>

namespace zebhost::check {

// The Java program that runs the importer: javaw.exe of the Java runtime the
// module finds (Windows), else java below JAVA_HOME or on PATH. Nullopt when
// there is none.
std::optional<std::string> FindJavaProgram();

// The separator of the class path entries that this Java program takes
// (";" for javaw.exe, ":" natively).
char ClassPathSeparator();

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
