#!/usr/bin/env bash
# Fails when a tracked C++ file of the product, its tests, benchmarks or fuzz
# targets differs from what .clang-format makes of it. Fix: scripts/format.sh
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -- '*.h' '*.cpp')
clang-format --dry-run --Werror "${files[@]}"
