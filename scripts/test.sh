#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: the normal
# build, the sanitizer build, then every fuzz target for a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release asan
export QT_QPA_PLATFORM=offscreen
ctest --preset release -j "$(nproc)"
ctest --preset asan -j "$(nproc)"
scripts/fuzz.sh "${PELORIN_FUZZ_SECONDS:-60}"
