#!/usr/bin/env bash
# Runs the window tests of Windows test programs in a Wine prefix of their own whose display is
# Wine's null driver. Without an X server Wine cannot create windows at all, so in the shared
# test prefix these tests skip; with the null driver windows exist (nothing is drawn). Message
# boxes would wait for a click there, so only tests that show none run in this prefix.
#
#   null_display.sh PREFIX WINE_RUN PROGRAM FILTER [PROGRAM FILTER ...]
#
# PREFIX is created on the first run. WINE_RUN runs a Windows program (cmake/wine-run). Each
# PROGRAM runs with --gtest_filter=FILTER and ZEB_TEST_REQUIRE_WINDOWS=1, so a window that
# cannot be created fails the test instead of skipping it.
set -euo pipefail
# Wine without address space randomization, as cmake/wine-run runs it (its comment says why).
if (((0x$(</proc/self/personality) & 0x40000) == 0)) && setarch "$(uname -m)" -R true 2>/dev/null; then
  exec setarch "$(uname -m)" -R bash "$0" "$@"
fi
if (($# < 4 || $# % 2 != 0)); then
  echo "usage: $0 PREFIX WINE_RUN PROGRAM FILTER [PROGRAM FILTER ...]" >&2
  exit 2
fi
prefix=$1
run=$2
shift 2
export WINEPREFIX=$prefix WINEDEBUG=-all ZEB_TEST_REQUIRE_WINDOWS=1
stop_wine() { wineserver -k >/dev/null 2>&1 || true; }
trap stop_wine EXIT

if [[ ! -f $prefix/system.reg ]]; then
  mkdir -p -- "$prefix"
  wineboot --init >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /t REG_SZ /d null /f >/dev/null
  # The desktop takes its driver when it starts: stop everything so the next program starts it
  # anew (ending the server also writes the registry to the prefix).
  stop_wine
  timeout 60 wineserver -w || true
fi

status=0
while (($# > 0)); do
  "$run" "$1" "--gtest_filter=$2" || status=1
  shift 2
done
exit $status
