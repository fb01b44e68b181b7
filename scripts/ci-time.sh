#!/usr/bin/env bash
# Measures CI as it runs on a small machine: a clean clone of the committed
# tree, `.ci/run` pinned to two cores with two build jobs and the compiler
# cache off, and a summary of each step's time and of the whole.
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
status=0
(cd "$dir/tree" && env JOBS="$jobs" "${cache[@]}" taskset -c "$cores" bash .ci/run) >"$log" 2>&1 || status=$?
elapsed=$(($(date +%s) - started))
grep '^ci step:' "$log" || true
echo "ci-time: exit $status after $((elapsed / 60)) min $((elapsed % 60)) s"
exit "$status"
