#!/usr/bin/env bash
# Usage: bench/koraps_bench.sh BUILD_DIR [RUNS]  (a Release build, e.g. with -DKORVAL_BENCH=ON; builds nothing)
#
# Speed of the text layout: a text of 100,000 lines, every 1000th line
# 5,000 characters long with a tab now and then, the others short with many
# tabs (the text of the large-input test of tests/tools/koraps_print_test),
# laid out by koraps on PostScript pages of form 1. The whole process is
# timed with /usr/bin/time -v, RUNS times (default 5), and the median counts.
# The limit is 2 s; exit status 1 when a run fails or the median is over it.
set -euo pipefail

. "$(dirname "$0")/bench_lib.sh"
bench_args "$@"
drv="$build/tools/koraps"
bench_need "build the target koraps" "$drv"
bench_tools /usr/bin/time
bench_runs
bench_enter koraps

lines=100000
limit=2
# Line i (from 0): "L" and i in six digits; every 1000th line goes on with
# ":" and letters, a tab at every 97th place, up to 5,000 characters; the
# others with fields of 0 to 8 "w", short words and 7 tabs.
awk -v n="$lines" 'BEGIN {
  alpha = "abcdefghijklmnopqrstuvwxyz"
  long = ":"
  for (k = 0; length(long) < 5000 - 7; k++)
    long = long (k % 97 == 0 ? "\t" : substr(alpha, k % 26 + 1, 1))
  for (i = 0; i < n; i++) {
    if (i % 1000 == 999)
      printf "L%06d%s\n", i, long
    else
      printf "L%06d\t%s\tab\t\tcd%d\tx\ty%d\t\tz\n", i, substr("wwwwwwww", 1, i % 9), i % 7, i % 13
  }
}' >big.txt
echo "input: big.txt, $lines lines (every 1000th 5,000 characters, tabs), $(stat -c %s big.txt) bytes"

times=()
for ((r = 1; r <= runs; r++)); do
  rm -f big.ps
  if ! /usr/bin/time -v -o koraps.time "$drv" big.txt >koraps.out 2>&1; then
    echo "$0: koraps big.txt failed:" >&2
    cat koraps.out koraps.time >&2
    exit 1
  fi
  if ! grep -qx "  The PostScript file big.ps is created" koraps.out || [[ ! -s big.ps ]]; then
    echo "$0: koraps big.txt did not report or write big.ps:" >&2
    cat koraps.out >&2
    exit 1
  fi
  times+=("$(elapsed koraps.time)")
done
echo "koraps big.txt, seconds of $runs runs: ${times[*]}"
echo "  output $(stat -c %s big.ps) bytes; $(resources koraps.time)"
median=$(printf '%s\n' "${times[@]}" | median)
# /usr/bin/time reports hundredths of a second: a run shorter than that
# counts as 0.01 s.
awk -v t="$median" -v lim="$limit" 'BEGIN {
  if (t < 0.01) t = 0.01
  printf "koraps (100,000 lines):  median %.2f s, ratio to the limit of %.2f s: %.2f\n", t, lim, t / lim
  if (t > lim) { print "OVER THE LIMIT"; exit 1 }
  print "ok"
}'
