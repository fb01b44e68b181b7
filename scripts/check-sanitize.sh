#!/usr/bin/env bash
# Checks that every test program (suite_add_tests in a CMakeLists.txt or
# .cmake file) is placed in scripts/tsan-folders.txt, either to run under
# ThreadSanitizer or left out with a reason, so no new folder's program is
# missed by the ThreadSanitizer run without anyone deciding so.
# Usage: scripts/check-sanitize.sh   (exit 1 and one line per program not
# placed, or placed twice, or left out without a reason)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
list=scripts/tsan-folders.txt

declare -A placed=()
status=0
line_number=0
while IFS= read -r line || [ -n "$line" ]; do
    line_number=$((line_number + 1))
    case "$line" in "" | \#*) continue ;; esac
    name=${line#-}
    name=${name%%:*}
    name=${name//[[:space:]]/}
    if [ "${line:0:1}" = "-" ] && [ -z "$(sed -n 's/^[^:]*:[[:space:]]*//p' <<<"$line")" ]; then
        echo "$list:$line_number: $name is left out without a reason"
        status=1
    fi
    if [ -n "${placed[$name]:-}" ]; then
        echo "$list:$line_number: $name stands here twice"
        status=1
    fi
    placed[$name]=1
done <"$list"

while IFS= read -r file; do
    while IFS= read -r name; do
        if [ -z "${placed[$name]:-}" ]; then
            echo "$file: the test program $name is not in $list (add it, or \"-$name: why\")"
            status=1
        fi
    done < <(sed -n 's/^[[:space:]]*suite_add_tests([[:space:]]*\([A-Za-z0-9_]*\).*/\1/p' "$file")
done < <(git ls-files --cached --others --exclude-standard -- 'CMakeLists.txt' '*/CMakeLists.txt' '*.cmake' |
    grep -v '^cmake/Helpers.cmake$' | sort -u)
exit $status
