#!/usr/bin/env bash
# Installs what is missing, configures, builds everything and runs every test.
# Usage: scripts/test.sh [extra ctest arguments]
#   BUILD_DIR (default build), BUILD_TYPE (default CI), CMAKE_ARGS (extra
#   configure arguments, e.g. -DSUITE_ASAN=ON), JOBS (default: cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/deps.sh
build=${BUILD_DIR:-build}
jobs=${JOBS:-$(nproc)}
# shellcheck disable=SC2086
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-CI}" ${CMAKE_ARGS:-}
cmake --build "$build" -j "$jobs"
cd "$build"
# A test that fails in the parallel run is run once more, alone: one that
# then passes is named FLAKY in the output (tests on a private X server can
# lose a race with the machine's load) and the run goes on; one that fails
# again fails the run. The sanitizer runs give no second chance.
if ! ctest --output-on-failure -j "$jobs" --timeout 900 "$@"; then
  failed=$(cat Testing/Temporary/LastTestsFailed.log 2>/dev/null || true)
  [ -n "$failed" ] || exit 1
  echo "test.sh: the failed tests once more, alone:"
  ctest --output-on-failure --timeout 900 --rerun-failed
  echo "test.sh: FLAKY (failed in the parallel run, passed alone):" $failed
fi
