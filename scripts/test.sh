#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds (the benchmarks
# too, so that their optimised build stays free of warnings), runs clang-tidy
# over the product (scripts/tidy.sh), and runs the whole test suite: the
# normal build (its window tests also on a virtual X display, its Python
# module with pytest), the sanitizer builds (address and undefined
# behaviour; threads, for the core and its tests), then every fuzz target for
# a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test release asan tsan bench
scripts/check-format.sh
scripts/tidy.sh "$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --preset release -j "$(nproc)"
# The Python module under Debian's Python (the one it is built for; a pyenv
# python3 earlier on PATH has no numpy or pybind11). CTest runs it too; here
# a module that was not built fails instead of being left out.
PYTHONPATH=build/release/python PELORIN_BATCH=build/release/cli/pelorin-batch \
  /usr/bin/python3 -m pytest -q -p no:cacheprovider tests/python
# The window tests once more on an X server (a virtual one), where input and
# painting go through a real display connection.
for t in tests/ui/ui_tests tests/ui/ui_everyday_tests tests/ui/ui_workbench_tests tests/faults/fault_window_tests; do
  QT_QPA_PLATFORM=xcb xvfb-run -a "build/release/$t" -silent
done
ctest --preset asan -j "$(nproc)"
ctest --preset tsan -j "$(nproc)"
scripts/fuzz.sh "${PELORIN_FUZZ_SECONDS:-60}"
