#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for a
# bounded time, JOBS (default: cores) targets at a time.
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

# The converted copy, refreshed file by file: the files newer than their copy
# (or without one) are found first, then copied a batch at a time, since a
# process or three for each of the tree's thousands of files took most of a
# minute of a warm run on two cores.
src=$out/src
mkdir -p "$src"
stale=()
declare -A folders=()
while IFS= read -r -d '' f; do
  if [ -e "$src/$f" ] && [ "$src/$f" -nt "$f" ]; then continue; fi
  stale+=("$f")
  [[ "$f" == */* ]] && folders["$src/${f%/*}"]=1
done < <(git ls-files -z --cached --others --exclude-standard)
if [ ${#folders[@]} -gt 0 ]; then printf '%s\0' "${!folders[@]}" | xargs -0 mkdir -p; fi
sources=() others=()
for f in "${stale[@]}"; do
  case "$f" in
    *.c | *.cc | *.cpp | *.h | *.hpp) sources+=("$f") ;;
    *) others+=("$f") ;;
  esac
done
if [ ${#others[@]} -gt 0 ]; then printf '%s\0' "${others[@]}" | xargs -0 cp -p --parents -t "$src"; fi
if [ ${#sources[@]} -gt 0 ]; then
  # the sources that hold non-ASCII text are converted, the others copied
  declare -A text=()
  while IFS= read -r -d '' f; do text["$f"]=1; done < <(printf '%s\0' "${sources[@]}" |
    LC_ALL=C xargs -0 grep -lZ '[^[:print:][:space:]]' || true)
  plain=()
  for f in "${sources[@]}"; do
    if [ -n "${text[$f]:-}" ]; then
      iconv -f UTF-8 -t GBK "$f" >"$src/$f"
    else
      plain+=("$f")
    fi
  done
  if [ ${#plain[@]} -gt 0 ]; then printf '%s\0' "${plain[@]}" | xargs -0 cp --parents -t "$src"; fi
fi

CC=clang CXX=clang++ cmake -S "$src" -B "$out/build" -G Ninja -DCMAKE_BUILD_TYPE=CI -DSUITE_FUZZ=ON >/dev/null
cmake --build "$out/build" -j "$jobs" --target suite_fuzzers

# The targets' temporary folders (TMPDIR), the lock files of the profiles
# they write (XDG_RUNTIME_DIR) and their user configuration (the registry,
# XDG_CONFIG_HOME) go to a folder of the run, removed when the script ends.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/suite-fuzz-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/runtime"
export TMPDIR=$scratch XDG_RUNTIME_DIR=$scratch/runtime XDG_CONFIG_HOME=$scratch/runtime/config

# Each target runs on one core for its seconds, JOBS targets at a time.
run_one() {
  local target=$1 name seeds corpus
  name=$(basename "$target")
  seeds=$(cat "$out/build/fuzz-seeds/$name" 2>/dev/null || true)
  corpus=$out/corpus/$name
  mkdir -p "$corpus"
  [ -n "$seeds" ] && [ -d "$src/$seeds" ] && cp -n "$src/$seeds"/* "$corpus"/ 2>/dev/null || true
  if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$out/crash-$name-" "$corpus" >"$out/$name.log" 2>&1; then
    {
      echo "fuzz.sh: $name found a failure; see $out/$name.log and $out/crash-$name-*"
      tail -n 40 "$out/$name.log"
    } >&2
    return 1
  fi
  echo "== $name: $seconds s, $(grep -E '^stat::number_of_executed_units' "$out/$name.log" || echo 'no count')"
}
export -f run_one
export out src seconds

targets=()
for target in "$out"/build/fuzz/*; do
  name=$(basename "$target")
  [ -f "$target" ] && [ -x "$target" ] || continue
  case "$name" in *"$filter"*) ;; *) continue ;; esac
  targets+=("$target")
done
echo "fuzz.sh: ${#targets[@]} targets, $seconds s each, $jobs at a time"
status=0
[ ${#targets[@]} -gt 0 ] || exit 0
printf '%s\0' "${targets[@]}" | xargs -0 -r -n 1 -P "$jobs" bash -c 'run_one "$1"' _ || status=1
exit $status
