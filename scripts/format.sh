#!/usr/bin/env bash
# Formats every tracked C++ file in place with .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z -- '*.h' '*.cpp' | xargs -0 clang-format -i
