#!/usr/bin/env bash
# Usage: bench/korhpj_bench.sh BUILD_DIR [RUNS]  (a Release build with -DKORVAL_BENCH=ON; builds nothing)
#
# Speed of the raster-printer driver: a full A4 page of 100,000 random lines
# (a move and a draw each, colours changing now and then), written by the
# library itself as a VORMIX file, rasterised by korhpj at 300 dpi (PCL1)
# and at 16 colours (PCL4). The whole process is timed with /usr/bin/time
# -v, RUNS times (default 5), and the median counts. The limit is 0.5 s for
# the PCL1 page; exit status 1 when a step fails or PCL1 is over the limit.
set -euo pipefail

. "$(dirname "$0")/bench_lib.sh"
bench_start korhpj korval_bench_vormix_gen korhpj "$@"
lines=100000
limit=0.5

"$gen" page.met "$lines" lines >/dev/null
echo "input: page.met, $lines random lines on an A4 page, $(stat -c %s page.met) bytes"


# Times korhpj page.met DEVICE RUNS times; the median seconds go to $median.
bench() {
  local dev=$1 times=() r
  for ((r = 1; r <= runs; r++)); do
    rm -f kor00000.tmp kor000_*.tmp
    if ! /usr/bin/time -v -o "$dev.time" "$drv" page.met "$dev" >"$dev.out" 2>&1; then
      echo "$0: korhpj page.met $dev failed:" >&2
      cat "$dev.out" "$dev.time" >&2
      exit 1
    fi
    if ! grep -q "The '$dev' file 'kor00000.tmp' is created!" "$dev.out" || [[ ! -s kor00000.tmp ]]; then
      echo "$0: korhpj page.met $dev did not report or write kor00000.tmp:" >&2
      cat "$dev.out" >&2
      exit 1
    fi
    times+=("$(elapsed "$dev.time")")
  done
  echo "korhpj page.met $dev, seconds of $runs runs: ${times[*]}"
  echo "  output $(stat -c %s kor00000.tmp) bytes; $(resources "$dev.time")"
  median=$(printf '%s\n' "${times[@]}" | median)
}

bench PCL1
t1=$median
bench PCL4
t4=$median
# /usr/bin/time reports hundredths of a second: a run shorter than that
# counts as 0.01 s.
awk -v t1="$t1" -v t4="$t4" -v lim="$limit" 'BEGIN {
  if (t1 < 0.01) t1 = 0.01
  if (t4 < 0.01) t4 = 0.01
  printf "PCL1 (300 dpi):     median %.2f s, ratio to the limit of %.2f s: %.2f\n", t1, lim, t1 / lim
  printf "PCL4 (16 colours):  median %.2f s\n", t4
  if (t1 > lim) { print "PCL1 OVER THE LIMIT"; exit 1 }
  print "ok"
}'
