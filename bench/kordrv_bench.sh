#!/usr/bin/env bash
# Usage: bench/kordrv_bench.sh BUILD_DIR [RUNS]  (a Release build with -DKORVAL_BENCH=ON; builds nothing)
#
# Throughput of the plot-file driver: a VORMIX file of one million connected
# segments, written by the library itself, converted to PostScript by
# kordrv_nw. The whole process is timed with /usr/bin/time -v, RUNS times
# (default 5), and the median counts. The limit is 5 million segments per
# second; reading the file with cat is timed in the same run as a reference.
# Exit status 1 when a step fails or the median is below the limit.
set -euo pipefail

. "$(dirname "$0")/bench_lib.sh"
bench_start kordrv korval_bench_vormix_gen kordrv_nw "$@"
segments=1000000
limit=5000000

"$gen" big.met "$segments" >/dev/null
echo "input: big.met, $segments connected segments, $(stat -c %s big.met) bytes"

drv_times=()
cat_times=()
for ((r = 1; r <= runs; r++)); do
  rm -f big.psc
  # The driver, whole process.
  if ! /usr/bin/time -v -o drv.time "$drv" big.met POST >drv.out 2>&1; then
    echo "$0: kordrv_nw failed:" >&2
    cat drv.out drv.time >&2
    exit 1
  fi
  if ! grep -q "'big.psc' is created" drv.out || [[ ! -s big.psc ]]; then
    echo "$0: kordrv_nw did not report or write big.psc:" >&2
    cat drv.out >&2
    exit 1
  fi
  drv_times+=("$(elapsed drv.time)")
  # The reference: reading the same file with a plain reader.
  /usr/bin/time -v -o cat.time cat big.met >/dev/null
  cat_times+=("$(elapsed cat.time)")
done

# The output of the last run must be whole PostScript with every segment.
renders big.psc
draws=$(tr -s ' ' '\n' <big.psc | grep -cx d || true)
if ((draws < segments)); then
  echo "$0: big.psc holds $draws line segments, fewer than $segments" >&2
  exit 1
fi
echo "output: big.psc, $(stat -c %s big.psc) bytes, $draws line segments, renders with ghostscript"

t=$(printf '%s\n' "${drv_times[@]}" | median)
c=$(printf '%s\n' "${cat_times[@]}" | median)
echo "kordrv_nw big.met POST, seconds of $runs runs: ${drv_times[*]}"
echo "  $(resources drv.time)"
echo "cat big.met > /dev/null (reference), seconds: ${cat_times[*]}"
# /usr/bin/time reports hundredths of a second: a driver run shorter than
# that counts as 0.01 s, which understates the speed, never overstates it.
awk -v t="$t" -v c="$c" -v n="$segments" -v lim="$limit" 'BEGIN {
  if (t < 0.01) t = 0.01
  rate = n / t
  printf "kordrv_nw: median %.2f s, %.2f million segments/second\n", t, rate / 1e6
  printf "limit:     %.2f million segments/second, ratio %.2f\n", lim / 1e6, rate / lim
  if (c < 0.01)
    printf "reference: cat reads the file in under 0.01 s, kordrv_nw takes over %.0f times as long\n", t / 0.01
  else
    printf "reference: cat reads the file in %.2f s, kordrv_nw takes %.1f times as long\n", c, t / c
  if (rate < lim) { print "BELOW THE LIMIT"; exit 1 }
  print "ok"
}'
