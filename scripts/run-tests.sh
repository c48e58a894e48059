#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite
# (under a virtual X display when there is none). Exits non-zero on failure.
#   SANITIZE=1 scripts/run-tests.sh   builds with ASan and UBSan instead
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh

jobs=$(nproc)
build=build
opts=()
if [ "${SANITIZE:-0}" = 1 ]; then
  build=build-asan
  opts+=(-DSANITIZE=ON)
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
cmake -S . -B "$build" "${opts[@]}" >/dev/null
cmake --build "$build" -j "$jobs"

# The line readers' fuzz targets, built with clang, replay their seeds.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DFUZZ=ON >/dev/null
cmake --build build-fuzz -j "$jobs"

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  source scripts/virtual-display.sh
  start_virtual_display || { echo "cannot start a virtual X display (Xvfb)" >&2; exit 1; }
fi
# GTK wants a session bus only for accessibility; keep it quiet.
export NO_AT_BRIDGE=1
# Settings of the toolkit itself stay in memory: no session bus here.
export GSETTINGS_BACKEND=memory

status=0
(cd "$build" && ctest --output-on-failure -j "$jobs") || status=1
(cd build-fuzz && ctest --output-on-failure -j "$jobs") || status=1
exit $status
