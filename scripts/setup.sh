#!/usr/bin/env bash
# Installs what is missing on a Debian 12 machine and builds the given presets.
# Usage: scripts/setup.sh run|test [preset ...]   (default preset: release)
#   run:  what building and running the program needs; the tests are not built.
#   test: that, and what the tests, benchmarks and fuzzing need (GoogleTest,
#         Google Benchmark, GEOS, clang with libFuzzer, Xvfb, a decimal-comma
#         locale, pybind11, numpy and pytest for Debian's /usr/bin/python3);
#         the tests and the Python module are built.
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-}"
case "$mode" in
  run|test) shift ;;
  *) echo "usage: scripts/setup.sh run|test [preset ...]" >&2; exit 2 ;;
esac

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev libjpeg62-turbo-dev libpng-dev libxcb1-dev libsleef-dev libboost-dev
  libfftw3-dev qt6-charts-dev libqt6opengl6-dev
)
if [ "$mode" = test ]; then
  packages+=(
    libgtest-dev libgmock-dev libbenchmark-dev libgeos-dev
    clang-14 libclang-rt-14-dev libomp-14-dev clang-format clang-tidy
    locales xvfb xauth
    python3-dev python3-pybind11 python3-numpy python3-pytest
  )
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A decimal-comma locale for the label-format tests.
if [ "$mode" = test ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  $sudo_cmd sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $sudo_cmd tee -a /etc/locale.gen >/dev/null
  $sudo_cmd locale-gen >/dev/null
fi

# The presets build the tests; without their packages they are left out.
options=()
[ "$mode" = run ] && options+=(-DPELORIN_BUILD_TESTS=OFF)
presets=("$@")
[ ${#presets[@]} -eq 0 ] && presets=(release)
for preset in "${presets[@]}"; do
  cmake --preset "$preset" "${options[@]}" >/dev/null
  cmake --build --preset "$preset"
done
