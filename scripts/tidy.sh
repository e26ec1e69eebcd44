#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy) over every tracked source of core/ io/
# render/ actions/ ui/, in parallel, against the release build's
# compile_commands.json; fails on any finding. Build the release preset first.
# Usage: scripts/tidy.sh [jobs]   (default: 8)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${1:-8}"
database=build/release/compile_commands.json
if [ ! -f "$database" ]; then
  echo "tidy: $database: missing; build the release preset first" >&2
  exit 2
fi
tidy=$(command -v clang-tidy-14 || command -v clang-tidy)
mapfile -t files < <(git ls-files -- 'core/*.cpp' 'io/*.cpp' 'render/*.cpp' 'actions/*.cpp' 'ui/*.cpp')
# One process per file; a header's findings show once per file including it.
# The findings go to stdout; stderr holds clang-tidy's counts of the warnings
# it suppressed, shown only when something failed.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! printf '%s\0' "${files[@]}" |
  xargs -0 -P "$jobs" -n 1 "$tidy" -p build/release --quiet 2>"$log"; then
  grep -v -E 'warnings? (and [0-9]+ errors? )?generated\.$' "$log" >&2 || true
  echo "tidy: findings above (.clang-tidy says which checks run and why)" >&2
  exit 1
fi
echo "tidy: ${#files[@]} files clean"
