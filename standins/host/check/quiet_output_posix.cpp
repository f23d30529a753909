// Standard output set aside for a child program on POSIX systems: the child
// inherits the descriptor, so it points at /dev/null meanwhile.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "standins/host/check/quiet_output.h"

namespace zebhost::check {

QuietStandardOutput::QuietStandardOutput() {
  std::fflush(stdout);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return;
  saved_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (saved_ >= 0) ::dup2(null, STDOUT_FILENO);
  ::close(null);
}

QuietStandardOutput::~QuietStandardOutput() {
  if (saved_ < 0) return;
  ::dup2(saved_, STDOUT_FILENO);
  ::close(saved_);
}

}  // namespace zebhost::check
