// The importer's process on Windows: javaw.exe of the Java runtime the module
// finds; it runs in a console of its own, so standard output stays as it is.
#include "api/tools.h"
#include "harness/host/check/importer_process.h"
#include "host/host.h"

namespace zebhost::check {

std::optional<std::string> FindJavaProgram() {
  std::string javaHome;
  const std::string javaw = zeb::tools::LocateJavaRuntime(javaHome);
  if (ffile_exists(javaw.c_str()) != 0) return javaw;
  return std::nullopt;
}

char ClassPathSeparator() { return ';'; }

QuietStandardOutput::QuietStandardOutput() = default;
QuietStandardOutput::~QuietStandardOutput() = default;

}  // namespace zebhost::check
