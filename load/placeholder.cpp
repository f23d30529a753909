// Stands in for the loader until it exists: a run ends after the conversion.
#include "load/import_run.h"

namespace zeb {
int LoadIntoP6(const P3Project&) {
  return 1;
}
}  // namespace zeb
