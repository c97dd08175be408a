#!/usr/bin/env bash
# build.sh release|test|notests [ninja targets...]
#   release: optimised build in build/release
#   test:    build with AddressSanitizer and UndefinedBehaviorSanitizer in build/test
#   notests: optimised build without tests and benchmarks in build/notests
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}
shift || true
case "$kind" in
  release) opts=(-DCMAKE_BUILD_TYPE=Release -DTW4800_SANITIZE=OFF) ;;
  test) opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTW4800_SANITIZE=ON) ;;
  notests) opts=(-DCMAKE_BUILD_TYPE=Release -DTW4800_SANITIZE=OFF -DTW4800_TESTS=OFF -DTW4800_BENCHMARKS=OFF) ;;
  *) echo "usage: build.sh release|test|notests" >&2; exit 2 ;;
esac
dir="$top/build/$kind"
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$top" -B "$dir" -G Ninja "${opts[@]}"
fi
cmake --build "$dir" -- "$@"
