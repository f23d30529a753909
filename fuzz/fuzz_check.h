// Checks of the fuzz targets: a failed check is a crash that the fuzzer
// reports with its input.
#pragma once

#include <sanitizer/common_interface_defs.h>

#include <cstdio>
#include <cstdlib>

namespace zeb::fuzz {

inline void Check(bool condition, const char* what) {
  if (condition) return;
  // Also through the sanitizers' report channel, which stays open when the
  // fuzzer silences the target's standard error.
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  char summary[256];
  std::snprintf(summary, sizeof summary, "fuzz check failed: %s", what);
  __sanitizer_report_error_summary(summary);
  std::abort();
}

}  // namespace zeb::fuzz
