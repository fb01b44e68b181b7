#!/usr/bin/env bash
# Measures CI as it runs for a submission: .ci/run on a clean clone of the
# committed tree (HEAD), pinned to two cores with two jobs and the compiler
# cache off, so every source is compiled. Prints each stage's wall and CPU
# seconds (user + system of everything the stage ran) and the total, and keeps
# the whole log.
# Usage: scripts/ci-time.sh [clone folder, default a new folder under /tmp]
#   CI_CPUS (default 0,1: the cores taskset pins the run to), JOBS (default 2).
#   On a machine others load, wall time is inflated; CPU seconds divided by
#   the number of cores estimate the wall time of the build stages on an idle
#   machine of that many cores.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cpus=${CI_CPUS:-0,1}
jobs=${JOBS:-2}
clone=${1:-$(mktemp -d /tmp/ci-time.XXXXXX)}
log=$clone.log

rm -rf "$clone"
git clone -q --no-hardlinks "$root" "$clone"
git -C "$clone" checkout -q --detach "$(git -C "$root" rev-parse HEAD)"
echo "ci-time: $(git -C "$clone" log -1 --format='%h %s') in $clone, cores $cpus, JOBS=$jobs, ccache off"
echo "ci-time: log in $log"

start=$SECONDS
rc=0
CCACHE_DISABLE=1 JOBS=$jobs taskset -c "$cpus" bash "$clone/.ci/run" >"$log" 2>&1 || rc=$?
wall=$((SECONDS - start))

grep '^ci: ' "$log" || true
echo "ci-time: .ci/run took $((wall / 60)) min $((wall % 60)) s wall, exit status $rc"
exit $rc
