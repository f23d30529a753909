// The importer's process on POSIX systems: java below JAVA_HOME or on PATH,
// and standard output set aside while it runs (the child inherits the
// descriptor, so it points at /dev/null meanwhile).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "api/tools.h"
#include "harness/host/check/importer_process.h"
#include "platform/platform.h"

namespace zebhost::check {

std::optional<std::string> FindJavaProgram() {
  std::error_code error;
  if (const auto home = zeb::platform::GetEnvironmentVariable(zeb::tools::kJavaHomeVariable)) {
    const std::string java = *home + "/bin/java";
    if (std::filesystem::is_regular_file(java, error)) return java;
  }
  const auto path = zeb::platform::GetEnvironmentVariable("PATH");
  std::string_view rest = path ? std::string_view(*path) : std::string_view();
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string directory(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (directory.empty()) continue;
    const std::string java = directory + "/java";
    if (std::filesystem::is_regular_file(java, error)) return java;
  }
  return std::nullopt;
}

char ClassPathSeparator() { return ':'; }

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
