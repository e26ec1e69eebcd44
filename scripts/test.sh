#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds, runs clang-tidy
# over the product (scripts/tidy.sh), and runs the whole test suite: the
# normal build (its window tests also on a virtual X display), the sanitizer
# build, then every fuzz target for a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test release asan
scripts/check-format.sh
scripts/tidy.sh "$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --preset release -j "$(nproc)"
# The window tests once more on an X server (a virtual one), where input and
# painting go through a real display connection.
for t in tests/ui/ui_tests tests/ui/ui_everyday_tests tests/faults/fault_window_tests; do
  QT_QPA_PLATFORM=xcb xvfb-run -a "build/release/$t" -silent
done
ctest --preset asan -j "$(nproc)"
scripts/fuzz.sh "${PELORIN_FUZZ_SECONDS:-60}"
