#!/usr/bin/env bash
# Builds and runs the test programs of the folders where outside input enters
# and threads meet, once under AddressSanitizer with UndefinedBehaviorSanitizer
# (its vptr check included) and once under ThreadSanitizer.
# Usage: scripts/sanitize.sh [asan|tsan|both, default both]
#   JOBS (default: cores), ASAN_EXTRA (more folders for the ASan run),
#   CMAKE_ARGS (extra configure arguments, e.g. -DSUITE_PCH=ON).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
which=${1:-both}
jobs=${JOBS:-$(nproc)}

# Folders covered by each run (their test programs are <folder>_tests).
asan_folders=(utility tradeapi platform_base platform_mfc platform_mfc_ui sim formulary_engine quotation_datalink quotation_foundation)
tsan_folders=(utility tradeapi formulary_engine quotation_datalink)

# The quote library: its receive scanner, proxy handshakes and tunnel take
# bytes from the network, and its status window meets the session's reports.
asan_folders+=(quotecomm)
tsan_folders+=(quotecomm)

# The market program's calculation and alarm threads.
tsan_folders+=(quotation_indicators)
# The chart panes read the quote server's trend and K-line answers.
asan_folders+=(quotation_trend quotation_kline)

# The trading client's packets and server answers, and its worker and
# broadcast threads.
asan_folders+=(client_messages client_trade)
# The trade handling's worker, timer, delayed re-query and broadcast threads
# and the business caches they share with the window thread.
tsan_folders+=(client_trade client_business)
# The client's files and settings, and its windows end to end: the login
# road, the main window and the order panels against the simulated server
# (about nine minutes more on two cores, building and running).
asan_folders+=(client_foundation client_panels client_shell)
# The settings, pledge and fixing-price windows start no threads of their
# own (their transactions run on the UI thread through the trade handling
# above) and stay out; the fixing-price tables that producer threads fill
# are locked per table, which the folder's own test exercises.
# The control toolkit and the business caches pass as well but stay out of
# the default run for their time (about seven and eight minutes on two
# cores): ASAN_EXTRA="client_controls client_business" adds them (or any
# other folders).
read -r -a asan_extra <<<"${ASAN_EXTRA:-}"
asan_folders+=("${asan_extra[@]}")

run() {  # run <build dir> <cmake option> <folders...>
  local dir=$1 option=$2
  shift 2
  local targets=() pattern=""
  for f in "$@"; do
    targets+=("${f}_tests")
    pattern+="${pattern:+|}^${f}\\."
  done
  # shellcheck disable=SC2086
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=CI "-D$option=ON" ${CMAKE_ARGS:-} >/dev/null
  # The end-to-end tests need the programs and libraries they start or load.
  cmake --build "$dir" -j "$jobs" --target "${targets[@]}" tradesrv VeltraApi
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 900 -R "$pattern")
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
case "$which" in
  asan | both) run build-asan SUITE_ASAN "${asan_folders[@]}" ;;
esac
case "$which" in
  tsan | both) run build-tsan SUITE_TSAN "${tsan_folders[@]}" ;;
esac
