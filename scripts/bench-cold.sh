#!/usr/bin/env bash
# bench-cold.sh [-n RUNS] [DEVICES ...]
#   Times the forward translation and the archive open as fresh processes on the release build,
#   each side by side with its yardstick: pugixml's parse of the same XML, unzip of the same
#   archive. The runs are paired and interleaved (A B A B ...), so that a drift of the machine's
#   speed moves both sides of a pair; each ratio is the median of the pairs' ratios, with the
#   smallest and the largest beside it. Default: 9 pairs at 10, 50 and 100 devices.
#   Peak memory (the largest run's resident set) is shown when /usr/bin/time is installed.
#   BENCH_COLD_ONLY=translate or BENCH_COLD_ONLY=open times only that kind of work.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=9
if [ "${1:-}" = "-n" ]; then
  runs=$2
  shift 2
fi
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10 50 100)

bench="$top/build/release/bench"
only=${BENCH_COLD_ONLY:-}
case "$only" in
  "") programs=(tw4800_translate_config tw4800_translate_once tw4800_parse_xml tw4800_large_zcf tw4800_open_zcf) ;;
  translate) programs=(tw4800_translate_config tw4800_translate_once tw4800_parse_xml) ;;
  open) programs=(tw4800_large_zcf tw4800_open_zcf) ;;
  *) echo "bench-cold.sh: BENCH_COLD_ONLY is translate or open, not $only" >&2; exit 2 ;;
esac
missing=0
for p in "${programs[@]}"; do [ -x "$bench/$p" ] || missing=1; done
if [ "$missing" = 1 ] || [ "${BENCH_COLD_BUILD:-0}" = 1 ]; then
  "$top/scripts/build.sh" release -j"${BENCH_COLD_JOBS:-6}" "${programs[@]}" >&2
fi
if [ "$only" != translate ]; then
  command -v unzip >/dev/null || { echo "bench-cold.sh: unzip is not installed" >&2; exit 1; }
fi

work=$(mktemp -d /tmp/tw4800-cold-XXXXXX)
trap 'rm -rf "$work"' EXIT

# Wall milliseconds of one run of the command (its output thrown away).
wall_ms() {
  local start end
  start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || { echo "bench-cold.sh: failed: $*" >&2; return 1; }
  end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f\n", (b - a) * 1000 }'
}

# Peak resident MiB of one run, "-" without /usr/bin/time.
peak_mib() {
  [ -x /usr/bin/time ] || { echo "-"; return; }
  /usr/bin/time -f '%M' -o "$work/peak" "$@" >/dev/null 2>&1 || { echo "-"; return; }
  awk '{ printf "%.0f\n", $1 / 1024 }' "$work/peak"
}

# "median min max" of the numbers on standard input.
stats() {
  sort -g | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.2f %.2f %.2f\n", m, v[1], v[NR] }'
}

# compare LABEL DEVICES PREP_B -- A... -- B...: RUNS interleaved pairs after one warm-up of each
# (which fills the page cache, as a user's second start finds it). PREP_B runs before each B.
compare() {
  local label=$1 devices=$2 prep=$3
  shift 4
  local a=() b=()
  while [ "$1" != "--" ]; do a+=("$1"); shift; done
  shift
  b=("$@")
  : >"$work/a" ; : >"$work/b" ; : >"$work/r"
  wall_ms "${a[@]}" >/dev/null
  eval "$prep"
  wall_ms "${b[@]}" >/dev/null
  local i ta tb
  for ((i = 0; i < runs; i++)); do
    ta=$(wall_ms "${a[@]}")
    eval "$prep"
    tb=$(wall_ms "${b[@]}")
    echo "$ta" >>"$work/a"
    echo "$tb" >>"$work/b"
    awk -v x="$ta" -v y="$tb" 'BEGIN { printf "%.4f\n", x / y }' >>"$work/r"
  done
  local pa pb
  pa=$(peak_mib "${a[@]}")
  eval "$prep"
  pb=$(peak_mib "${b[@]}")
  read -r am amin amax < <(stats <"$work/a")
  read -r bm bmin bmax < <(stats <"$work/b")
  read -r rm rmin rmax < <(stats <"$work/r")
  printf "| %-9s | %7s | %4s | %21s | %21s | %20s | %14s |\n" "$label" "$devices" "$runs" \
    "$(printf "%.1f (%.0f-%.0f)" "$am" "$amin" "$amax")" "$(printf "%.1f (%.0f-%.0f)" "$bm" "$bmin" "$bmax")" \
    "$(printf "%.2fx (%.2f-%.2f)" "$rm" "$rmin" "$rmax")" "$pa / $pb"
}

echo "fresh processes, release build, $runs paired runs each; load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "| work      | devices | runs | A ms median (min-max) | B ms median (min-max) | A/B median (min-max) | peak MiB A / B |"
echo "|-----------|---------|------|-----------------------|-----------------------|----------------------|----------------|"
for n in "${sizes[@]}"; do
  if [ "$only" != open ]; then
    cfg="$work/xml$n"
    "$bench/tw4800_translate_config" "$cfg" "$n" >/dev/null
    compare translate "$n" ":" -- "$bench/tw4800_translate_once" "$cfg/panelsmith.xml" "$cfg/panelsmith.cf" \
      -- "$bench/tw4800_parse_xml" "$cfg/panelsmith.xml"
  fi
  if [ "$only" != translate ]; then
    zcf="$work/large$n.zcf"
    "$bench/tw4800_large_zcf" "$n" "$zcf"
    compare open "$n" "rm -rf '$work/unzip$n'" -- "$bench/tw4800_open_zcf" "$zcf" \
      -- unzip -q -o "$zcf" -d "$work/unzip$n"
  fi
done
[ "$only" = open ] || echo "translate: A = tw4800_translate_once (the library's export), B = pugixml parse of the same XML"
[ "$only" = translate ] || echo "open:      A = tw4800_open_zcf (the editor's document code), B = unzip -q -o of the same archive"
