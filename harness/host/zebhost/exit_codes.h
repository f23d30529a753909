// The exit statuses of every zebhost command.
#pragma once

namespace zebhost {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

}  // namespace zebhost
