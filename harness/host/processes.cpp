// The host's process utilities on real processes; the work is each system's
// (processes.h).
#include "harness/host/processes.h"

#include "host/host.h"

int CzoAppUtils::FindProcessId(const char* executablePath) {
  if (executablePath == nullptr || executablePath[0] == '\0') return 0;
  return zebhost::FindProcess(executablePath);
}

int CzoAppUtils::LaunchProcessWait(const char* executablePath, const char* directory) {
  if (executablePath == nullptr || executablePath[0] == '\0') return 0;
  return zebhost::Launch(executablePath, directory == nullptr ? "" : directory);
}
