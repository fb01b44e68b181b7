#!/usr/bin/env bash
# Builds and runs the test programs of the folders where outside input enters
# and threads meet, once under AddressSanitizer with UndefinedBehaviorSanitizer
# (its vptr check included) and once under ThreadSanitizer.
# Usage: scripts/sanitize.sh [asan|tsan|both|suite|all, default both]
#   suite: the whole tree built under AddressSanitizer and
#   UndefinedBehaviorSanitizer and every test program run there (the whole
#   suite, once); all: suite, then the ThreadSanitizer run (what CI runs).
#   JOBS (default: cores; build jobs), TEST_JOBS (test programs at a time,
#   default one and a half times JOBS), ASAN_EXTRA (more folders for the ASan run),
#   CMAKE_ARGS (extra configure arguments, e.g. -DSUITE_PCH=ON),
#   ASAN_CMAKE_ARGS, TSAN_CMAKE_ARGS (more, after those, for one tree),
#   PER_TEST (folders whose tests run one process each through CTest, or
#   "all"; by default each test program runs once with all its tests).
#
# A sanitized program's start costs about 0.3 processor seconds or more
# (the runtime's set-up and the loader's relocations), so each program runs
# whole, TEST_JOBS at a time, instead of once per test; every test program passes
# so, in the plain build too. A failing program's output is printed.
# In the whole suite's run, a program outside the folders above whose tests
# fail (an assertion, no sanitizer report) runs its failed tests once more,
# each alone, as scripts/test.sh does in the plain build: tests on a private
# X server can lose a race with the machine's load. One that then passes is
# named FLAKY; a sanitizer report, a crash or a second failure fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
which=${1:-both}
jobs=${JOBS:-$(nproc)}
# The test programs wait on their servers, X servers and children about half
# their wall time under the sanitizers, so half as many again as the cores
# keep the cores busy.
test_jobs=${TEST_JOBS:-$(((jobs * 3 + 1) / 2))}
# The test programs this script runs share one runtime folder, as the
# programs of a user's session do (the lock files of their profiles and
# named mutexes meet there), removed when the script ends; the tests CTest
# runs have their build folder's own. Their user configuration (the
# registry) lies inside it, so that the user's stays as it was.
runtime=$(mktemp -d "${TMPDIR:-/tmp}/suite-runtime-XXXXXX")
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime XDG_CONFIG_HOME=$runtime/config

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

read -r -a per_test <<<"${PER_TEST:-}"
# Programs whose tests cannot share one process under ThreadSanitizer: a test
# forks after others have started threads, which the runtime does not allow.
tsan_per_test=(client_business)
# Started first, the programs that take longest, so that no long one is left
# running alone at the end.
long_first=(quotation_shell client_shell quotecomm tradeapi client_panels quotation_views sim quotation_datalink
  client_business)
# Programs split into that many processes (GoogleTest's shards), so that a
# long one, mostly waiting on its servers, does not hold the end alone. The
# market program's tests of the real program take 25 to 100 s each under
# AddressSanitizer (36 of them, about half an hour in one process).
shards=(quotation_shell:4 client_shell:3 quotecomm:2 tradeapi:2 client_panels:2 quotation_views:2)

# run_program <build dir> <folder> <shard index> <shards> <log> [gtest arguments]:
# one test program, where and as CTest runs its tests: in its folder's build
# directory, with the test environment the suite sets.
run_program() {
  local dir=$1 f=$2 index=$3 total=$4 log=$5 include
  shift 5
  include=$(find "$dir" -name "${f}_tests\[1\]_include.cmake" -print -quit)
  (cd "$(dirname "$include")" && PLATFORM_HEADLESS=1 SUITE_SOURCE_DIR=$root SUITE_BINARY_DIR=$dir \
    GTEST_TOTAL_SHARDS=$total GTEST_SHARD_INDEX=$index timeout 3600 "$dir/bin/${f}_tests" "$@") >"$log" 2>&1
}
export -f run_program

# second_chance <log>: the failed tests' names, when the program ran to its
# end and only assertions failed (no sanitizer report, no crash, no timeout).
second_chance() {
  grep -q '^\[==========\] .* ran\.' "$1" || return 1
  if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:|WARNING: ThreadSanitizer|^SUMMARY: [A-Za-z]*Sanitizer' "$1"; then
    return 1
  fi
  sed -n 's/^\[  FAILED  \] \([A-Za-z0-9_/]*\.[A-Za-z0-9_/.]*\).*/\1/p' "$1" | sort -u
}

run_whole() {  # run_whole <build dir> <folders...>: each test program once
  local dir
  dir=$(cd "$1" && pwd)
  shift
  local logs=$dir/sanitize-logs order=() f
  rm -rf "$logs"
  mkdir -p "$logs"
  for f in "${long_first[@]}"; do
    [[ " $* " == *" $f "* ]] && order+=("$f")
  done
  for f in "$@"; do
    [[ " ${order[*]} " == *" $f "* ]] || order+=("$f")
  done
  local jobs_list=() n entry i
  for f in "${order[@]}"; do
    n=1
    for entry in "${shards[@]}"; do
      [ "${entry%%:*}" = "$f" ] && n=${entry#*:}
    done
    for ((i = 0; i < n; i++)); do jobs_list+=("$f:$i:$n"); done
  done
  printf '%s\n' "${jobs_list[@]}" | DIR=$dir root=$root xargs -P "$test_jobs" -I{} bash -c '
    IFS=: read -r f index total <<<"{}"
    name=$f
    [ "$total" -gt 1 ] && name=$f.$index
    log=$DIR/sanitize-logs/$name.log
    start=$SECONDS
    if run_program "$DIR" "$f" "$index" "$total" "$log"; then
      echo "passed $name ($((SECONDS - start)) s, $(grep -o "^\[  PASSED  \] [0-9]* test" "$log" | tail -1 | grep -o "[0-9]*") tests)"
    else
      echo "FAILED $name ($((SECONDS - start)) s)"
      touch "$DIR/sanitize-logs/$name.failed"
    fi'
  local failed=0 name tests t again
  for f in "$logs"/*.failed; do
    [ -e "$f" ] || continue
    name=$(basename "$f" .failed)
    if [ "$retry" = 1 ] && [[ " ${asan_folders[*]} " != *" ${name%%.*} "* ]] &&
      tests=$(second_chance "${f%.failed}.log") &&
      [ -n "$tests" ]; then
      again=0
      for t in $tests; do
        run_program "$dir" "${name%%.*}" 0 1 "$logs/$name.again.log" --gtest_filter="$t" || again=1
        [ $again = 0 ] || break
      done
      if [ $again = 0 ]; then
        echo "sanitize.sh: FLAKY in $name (failed in the parallel run, passed alone):" $tests
        continue
      fi
      cat "$logs/$name.again.log" >>"${f%.failed}.log"
    fi
    echo "===== $name ====="
    cat "${f%.failed}.log"
    failed=1
  done
  return $failed
}

run() {  # run <build dir> <cmake option> <extra cmake arguments> <folders...|all>
  local dir=$1 option=$2 extra=$3
  shift 3
  local targets=() pattern="" whole=() folders=("$@") f
  # shellcheck disable=SC2086
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=CI "-D$option=ON" ${CMAKE_ARGS:-} $extra >/dev/null
  if [ "$*" = all ]; then
    # every target, and every test program of the tree
    cmake --build "$dir" -j "$jobs"
    mapfile -t folders < <(find "$dir" -name '*_tests\[1\]_include.cmake' -printf '%f\n' |
      sed 's/_tests\[1\]_include\.cmake$//' | sort)
  else
    for f in "$@"; do targets+=("${f}_tests"); done
    # The end-to-end tests need the programs and libraries they start or load.
    cmake --build "$dir" -j "$jobs" --target "${targets[@]}" tradesrv VeltraApi
  fi
  for f in "${folders[@]}"; do
    if [[ " ${per_test[*]} " == *" all "* || " ${per_test[*]} " == *" $f "* ]]; then
      pattern+="${pattern:+|}^${f}\\."
    else
      whole+=("$f")
    fi
  done
  local status=0
  if [ -n "$pattern" ]; then
    (cd "$dir" && ctest --output-on-failure -j "$test_jobs" --timeout 900 -R "$pattern") || status=1
  fi
  if [ ${#whole[@]} -gt 0 ]; then
    run_whole "$dir" "${whole[@]}" || status=1
  fi
  return $status
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
# retry=1: the second chance for the folders outside the ASan list
retry=0
case "$which" in
  asan | both) run build-asan SUITE_ASAN "${ASAN_CMAKE_ARGS:-}" "${asan_folders[@]}" ;;
  suite | all) retry=1 run build-asan SUITE_ASAN "${ASAN_CMAKE_ARGS:-}" all ;;
esac
case "$which" in
  tsan | both | all)
    per_test+=("${tsan_per_test[@]}")
    run build-tsan SUITE_TSAN "${TSAN_CMAKE_ARGS:-}" "${tsan_folders[@]}"
    ;;
esac
