#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers (and once without tests) and runs every
# test with CTest.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" test
# The tree also configures and builds without its tests and benchmarks.
"$top/scripts/build.sh" notests
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
cd "$top/build/test"
ctest --output-on-failure -j"$(nproc)" --timeout 600
