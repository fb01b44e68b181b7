#!/usr/bin/env bash
# Measures CI as it runs on a small machine: a clean clone of the committed
# tree, `.ci/run` pinned to two cores with two build jobs and the compiler
# cache off, and a summary of each step's time and of the whole, with the
# machine's load meanwhile and the processor time the run took: on a busy
# machine the pinned cores are shared, and the processor time over the number
# of cores is a floor of what the run takes on cores of its own (tests that
# wait on timers and the fuzz runs' fixed seconds add to it).
# Usage: scripts/ci-time.sh [cores, default 0,1]
#   CI_TIME_DIR (default: a new temporary folder), CI_TIME_CACHE=1 keeps the
#   compiler cache on (a warm run).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cores=${1:-0,1}
jobs=$(($(tr ',' '\n' <<<"$cores" | wc -l)))
dir=${CI_TIME_DIR:-$(mktemp -d /tmp/ci-time.XXXXXX)}
git clone -q "$root" "$dir/tree"
log=$dir/ci.log
cache=(CCACHE_DISABLE=1)
[ "${CI_TIME_CACHE:-0}" = 1 ] && cache=()
echo "ci-time: $(git -C "$dir/tree" log --oneline -1) on cores $cores, $jobs jobs, log $log"
started=$(date +%s)
# the one-minute load average, once a minute
(while :; do cut -d' ' -f1 /proc/loadavg; sleep 60; done) >"$dir/load.log" &
sampler=$!
status=0
TIMEFORMAT='%U %S'
{ time (cd "$dir/tree" && env JOBS="$jobs" "${cache[@]}" taskset -c "$cores" bash .ci/run >"$log" 2>&1); } \
  2>"$dir/cpu.txt" || status=$?
elapsed=$(($(date +%s) - started))
kill "$sampler" 2>/dev/null || true
grep -E '^ci(:| step:)' "$log" || true
load=$(awk '{s += $1; if ($1 > m) m = $1} END {if (NR) printf "mean %.1f, highest %.1f", s / NR, m}' "$dir/load.log")
cpu=$(awk '{printf "%d", $1 + $2}' "$dir/cpu.txt" 2>/dev/null || echo 0)
echo "ci-time: exit $status after $((elapsed / 60)) min $((elapsed % 60)) s; load over $(nproc --all) cores: $load"
echo "ci-time: processor time $((cpu / 60)) min $((cpu % 60)) s, over $jobs cores $((cpu / jobs / 60)) min"
exit "$status"
