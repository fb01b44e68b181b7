#!/usr/bin/env bash
# Checks that every folder's CMakeLists.txt compiles only the folder's own
# sources: a C, C++ or resource file named through the source root
# (${CMAKE_SOURCE_DIR}/..., ${PROJECT_SOURCE_DIR}/...) must lie below the
# folder, and no source is named through "..". The one exception is test
# support: a test program may compile a helper of another folder's tests/
# (the loopback peers, the private X server), which keeps one copy of each
# fixture and never reaches a library.
# Usage: scripts/check-build-graph.sh   (exit 1 and one line per source
# outside its folder, "<file>:<line>: <source> is outside <folder>/")
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

source_pattern='[^[:space:]()"]+\.(c|cc|cpp|cxx|rc)'
status=0
while IFS= read -r list; do
    folder=$(dirname "$list")
    [ "$folder" = "." ] && continue
    # Every source named in the file, with its line, comments left out: one
    # grep a file, not one a line (a process a line took minutes on a busy
    # machine).
    while IFS=: read -r line_number named; do
        [ -n "$named" ] || continue
        # The variables are matched as written, not expanded.
        # shellcheck disable=SC2016
        case "$named" in
        '${CMAKE_SOURCE_DIR}/'* | '${PROJECT_SOURCE_DIR}/'*)
            path=${named#*\}/}
            case "$path" in
            "$folder"/* | */tests/*) ;;
            *)
                echo "$list:$line_number: $path is outside $folder/"
                status=1
                ;;
            esac
            ;;
        *../*)
            echo "$list:$line_number: $named is outside $folder/"
            status=1
            ;;
        esac
    done < <(sed 's/#.*//' "$list" | grep -noE "$source_pattern" || true)
done < <(git ls-files --cached --others --exclude-standard -- 'CMakeLists.txt' '*/CMakeLists.txt' | sort -u)
exit $status
