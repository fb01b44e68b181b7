#!/usr/bin/env bash
# The sanitizer runs. asan: the whole suite, every program and every test,
# built and run under AddressSanitizer with UndefinedBehaviorSanitizer (its
# vptr check included). tsan: the test programs of scripts/tsan-folders.txt,
# the folders where threads meet, under ThreadSanitizer.
# Usage: scripts/sanitize.sh [asan|tsan|both, default both] [extra ctest arguments]
#   JOBS (default: cores), ASAN_DIR (default build-asan), TSAN_DIR (default
#   build-tsan).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
which=${1:-both}
[ $# -gt 0 ] && shift
jobs=${JOBS:-$(nproc)}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

asan() {
  BUILD_DIR=${ASAN_DIR:-build-asan} CMAKE_ARGS="-DSUITE_ASAN=ON ${CMAKE_ARGS:-}" bash scripts/test.sh "$@"
}

tsan() {
  local dir=${TSAN_DIR:-build-tsan} targets=() pattern="" name
  bash scripts/check-sanitize.sh
  # shellcheck disable=SC2086
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=CI -DSUITE_TSAN=ON ${CMAKE_ARGS:-} >/dev/null
  local known
  known=$(ninja -C "$dir" -t targets all | sed -n 's/^\([A-Za-z0-9_]*_tests\): .*/\1/p')
  while IFS= read -r name; do
    case "$name" in "" | \#* | -*) continue ;; esac
    # folders still to come are skipped until their program exists
    grep -qx "${name}_tests" <<<"$known" || continue
    targets+=("${name}_tests")
    pattern+="${pattern:+|}^${name}\\."
  done <scripts/tsan-folders.txt
  # The end-to-end tests need the programs and libraries they start or load.
  cmake --build "$dir" -j "$jobs" --target "${targets[@]}" tradesrv VeltraApi
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 900 -R "$pattern" "$@")
}

case "$which" in
  asan | both) asan "$@" ;;
esac
case "$which" in
  tsan | both) tsan "$@" ;;
esac
