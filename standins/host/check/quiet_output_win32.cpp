// On Windows the importer runs in a console of its own: nothing to set aside.
#include "standins/host/check/quiet_output.h"

namespace zebhost::check {

QuietStandardOutput::QuietStandardOutput() = default;
QuietStandardOutput::~QuietStandardOutput() = default;

}  // namespace zebhost::check
