#!/usr/bin/env bash
# Checks that C and C++ files follow the tree's .clang-format; prints each
# difference and exits 1 when a file would change.
# Usage: scripts/check-format.sh [file...]
#   without files: every C/C++ file git tracks or would track (build folders
#   are ignored, so never checked); with files: those files only, e.g.
#   scripts/check-format.sh $(git diff --name-only --diff-filter=d origin/main -- '*.cpp' '*.h')
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if [ $# -gt 0 ]; then
    files=("$@")
else
    mapfile -t files < <(git ls-files --cached --others --exclude-standard -- \
        '*.c' '*.cc' '*.cpp' '*.cxx' '*.h' '*.hh' '*.hpp' '*.inc' | sort -u)
fi
[ ${#files[@]} -gt 0 ] || exit 0
printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" clang-format --dry-run -Werror --style=file
