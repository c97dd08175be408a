#!/usr/bin/env bash
# fuzz.sh [SECONDS]: installs what is missing (clang among it), builds the tree with clang,
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer in build/fuzz, and runs every fuzz
# target from its seeds for SECONDS each (default 60), four at a time. Prints per target the
# executions, the coverage reached and what it found; ends non-zero when a target found a
# crash, a leak or a time-out (the inputs and logs are in build/fuzz/fuzz-runs/<target>/).
# TW4800_JOBS sets the build's parallel jobs (default: every processor).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
case "$seconds" in
  '' | *[!0-9]* | 0) echo "usage: fuzz.sh [SECONDS]" >&2; exit 2 ;;
esac

"$top/scripts/install-deps.sh"
"$top/scripts/install-deps.sh" "$top/scripts/packages-fuzz.txt"

dir="$top/build/fuzz"
if [ ! -f "$dir/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTW4800_SANITIZE=ON -DTW4800_LIBFUZZER=ON \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
cmake --build "$dir" -- -j"${TW4800_JOBS:-$(nproc)}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
runs="$dir/fuzz-runs"
rm -rf "$runs"
mkdir -p "$runs"

# One target: a fresh corpus folder that libFuzzer fills, the seeds beside it.
run_one() {
  local name=$1 seeds=$2 out="$runs/$1" rc=0
  mkdir -p "$out/corpus"
  "$dir/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$out/" "$out/corpus" ${seeds:+"$seeds"} >"$out/log" 2>&1 || rc=$?
  echo "$rc" >"$out/status"
}

names=()
while IFS=$'\t' read -r name seeds; do
  [ -n "$name" ] || continue
  names+=("$name")
  while [ "$(jobs -rp | wc -l)" -ge 4 ]; do wait -n || true; done
  run_one "$name" "$seeds" &
done <"$dir/fuzz-targets.txt"
wait

found=0
printf '%-26s %12s %8s %8s %8s  %s\n' target executions exec/s cov ft findings
for name in "${names[@]}"; do
  out="$runs/$name"
  log="$out/log"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  findings=""
  for kind in crash leak timeout oom; do
    if compgen -G "$out/$kind-*" >/dev/null; then findings+="$kind "; fi
  done
  status=$(cat "$out/status")
  if [ -z "$findings" ] && [ "$status" != 0 ]; then findings="failed (exit $status) "; fi
  findings=${findings% }
  [ -z "$findings" ] || found=1
  printf '%-26s %12s %8s %8s %8s  %s\n' "$name" "${execs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" \
    "${findings:-none}"
done
if [ "$found" != 0 ]; then
  echo "fuzz.sh: findings above; inputs and logs in $runs" >&2
  exit 1
fi
