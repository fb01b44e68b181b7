#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for a
# bounded time, JOBS of them at once.
# Usage: scripts/fuzz.sh [seconds per target, default 60] [target name filter]
#
# clang takes no -fexec-charset=GBK, so the targets are built from a copy of
# the tree in which every C and C++ source that holds non-ASCII text has been
# converted from UTF-8 to GBK: clang keeps the bytes of narrow string literals
# as they are, so the literals reach the program as GBK, as they do in the
# g++ build. Resource scripts stay UTF-8 (their compiler reads UTF-8).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
filter=${2:-}
out=${FUZZ_DIR:-$root/build-fuzz}
jobs=${JOBS:-$(nproc)}
cd "$root"
bash scripts/deps.sh
if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ is not installed" >&2
  exit 1
fi

# The converted copy, refreshed file by file.
src=$out/src
mkdir -p "$src"
git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' f; do
  dest=$src/$f
  if [ -e "$dest" ] && [ "$dest" -nt "$f" ]; then continue; fi
  mkdir -p "$(dirname "$dest")"
  case "$f" in
    *.c | *.cc | *.cpp | *.h | *.hpp)
      if LC_ALL=C grep -q '[^[:print:][:space:]]' "$f"; then
        iconv -f UTF-8 -t GBK "$f" >"$dest"
      else
        cp "$f" "$dest"
      fi
      ;;
    *) cp -p "$f" "$dest" ;;
  esac
done

CC=clang CXX=clang++ cmake -S "$src" -B "$out/build" -G Ninja -DCMAKE_BUILD_TYPE=CI -DSUITE_FUZZ=ON >/dev/null
cmake --build "$out/build" -j "$jobs" --target suite_fuzzers

# Each target runs for its full time; as many run side by side as there are
# jobs, each on one core. A run leaves its exit status in $out/<name>.status.
# shellcheck disable=SC2317  # run through xargs below
fuzz_one() {  # fuzz_one <target>
  local target=$1 name seeds corpus rc=0
  name=$(basename "$target")
  seeds=$(cat "$out/build/fuzz-seeds/$name" 2>/dev/null || true)
  corpus=$out/corpus/$name
  mkdir -p "$corpus"
  [ -n "$seeds" ] && [ -d "$src/$seeds" ] && cp -n "$src/$seeds"/* "$corpus"/ 2>/dev/null || true
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$out/crash-$name-" "$corpus" >"$out/$name.log" 2>&1 || rc=$?
  echo "$rc" >"$out/$name.status"
}

names=()
for target in "$out"/build/fuzz/*; do
  name=$(basename "$target")
  [ -x "$target" ] || continue
  case "$name" in *"$filter"*) ;; *) continue ;; esac
  rm -f "$out/$name.status"
  names+=("$name")
done
export -f fuzz_one
export out src seconds
if [ ${#names[@]} -gt 0 ]; then
  # shellcheck disable=SC2016  # expanded by the bash that xargs starts
  printf '%s\0' "${names[@]}" | xargs -0 -n 1 -P "$jobs" bash -c 'fuzz_one "$out/build/fuzz/$1"' fuzz_one
fi

status=0
for name in "${names[@]}"; do
  rc=$(cat "$out/$name.status" 2>/dev/null || echo "no status")
  if [ "$rc" != 0 ]; then
    echo "fuzz.sh: $name found a failure ($rc); see $out/$name.log and $out/crash-$name-*" >&2
    tail -n 40 "$out/$name.log" >&2
    status=1
  else
    echo "== $name: $seconds s, $(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$name.log") runs"
  fi
done
exit $status
