#!/usr/bin/env bash
# Fails when a C++ source or header of the tree drifts from .clang-format.
# With --fix, formats them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
                                  'fuzz/*.cpp' 'fuzz/*.h')
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! clang-format --dry-run -Werror "${files[@]}" 2>"$report"; then
  grep -E "^[^ ]+:[0-9]+:[0-9]+: error" "$report" | cut -d: -f1 | sort -u | sed 's/^/  /' >&2
  echo "These files drift from .clang-format; scripts/check-format.sh --fix formats them." >&2
  exit 1
fi
