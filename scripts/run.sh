#!/usr/bin/env bash
# Installs what is missing, builds the suite (Release) and starts a program of
# it from build-release/bin. Usage: scripts/run.sh [program [arguments...]]
#   The program defaults to the trading client, Corvane. Programs that are not
#   built yet are reported, with the list of what the build has produced.
#   BUILD_DIR (default build-release), JOBS (default: cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/deps.sh
build=${BUILD_DIR:-build-release}
jobs=${JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$jobs"
program=${1:-Corvane}
[ $# -gt 0 ] && shift
if [ -x "$build/bin/$program" ]; then
  exec "$build/bin/$program" "$@"
fi
echo "$program is not built yet. Built so far in $build/bin:" >&2
find "$build/bin" -maxdepth 1 -type f \( -perm -u+x -o -name '*.so' \) ! -name '*_tests' -printf '  %f\n' | sort >&2
exit 1
