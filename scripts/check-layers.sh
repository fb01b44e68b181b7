#!/usr/bin/env bash
# Checks that each program's folders form a stack (includes and links go
# only downward); see scripts/check-layers.py.
set -euo pipefail
exec python3 "$(dirname "$0")/check-layers.py"
