// Activity durations: the G record's duration text in hours by the run mode.
#pragma once

#include <string_view>

#include "convert/engineering_accounts.h"
#include "convert/layouts.h"

namespace zeb {

// Rewrites the duration text (area of 8) in hours of an eight-hour day, by
// the run mode; RUK identifiers that take account values (TakesAccountValues)
// take their duration from the engineering account file.
void ConvertActivityDuration(EngineeringAccounts& accounts, RunMode mode,
                             std::string_view identifier, char* duration);

}  // namespace zeb
