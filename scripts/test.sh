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
ctest --output-on-failure -j "$jobs" --timeout 900 "$@"
