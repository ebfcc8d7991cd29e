#!/usr/bin/env bash
# Usage: bench/pstext_bench.sh BUILD_DIR [RUNS]  (a Release build with -DKORVAL_BENCH=ON; builds nothing)
#
# Speed of text in a printer font: N strings of 38 characters in Helvetica
# on a landscape A4 page, written by messag to a PostScript file, one "c"
# command per character (korval_bench_pstext). The peer writes the same
# strings at the same places with PLplot's plptex to its PostScript driver
# with PostScript fonts (korval_bench_pstext_peer, built when libplplot-dev
# is installed). Both are timed as whole processes with /usr/bin/time -v,
# RUNS times each (default 5), alternately in the same run, for N = 10,000
# and, since a run of 10,000 strings lasts only a few hundredths of a second,
# also for N = 100,000; the medians count. Both outputs must render with
# ghostscript. The limit is a median at most 1.5 times the peer's for
# 100,000 strings; exit status 1 when a step fails or the limit is exceeded.
set -euo pipefail

. "$(dirname "$0")/bench_lib.sh"
bench_args "$@"
kor="$build/bench/korval_bench_pstext"
peer="$build/bench/korval_bench_pstext_peer"
bench_need "configure with -DKORVAL_BENCH=ON, with libplplot-dev installed, and build" "$kor" "$peer"
bench_tools /usr/bin/time gs
bench_runs
bench_enter pstext
limit=1.5
chars=38 # "String 000000 of the printer-font text"

# Runs NAME PROGRAM FILE N under /usr/bin/time -v; the seconds are
# appended to the array named NAME_times.
timed() {
  local name=$1 exe=$2 file=$3 n=$4
  rm -f -- "$file"
  if ! /usr/bin/time -v -o "$name.time" "$exe" "$file" "$n" >"$name.out" 2>&1; then
    echo "$0: $exe $file $n failed:" >&2
    cat "$name.out" "$name.time" >&2
    exit 1
  fi
  eval "${name}_times+=(\"\$(elapsed $name.time)\")"
}

# The last outputs must be whole PostScript with every character or string.
check() {
  local n=$1 cmds shows
  renders kor.psc
  renders peer.ps
  cmds=$(grep -o ' c ' kor.psc | wc -l)
  shows=$(grep -c '^(String [0-9]* of the printer-font text) show' peer.ps || true)
  if ((cmds != n * chars || shows != n)); then
    echo "$0: kor.psc holds $cmds character commands (want $((n * chars))), peer.ps $shows strings (want $n)" >&2
    exit 1
  fi
  echo "  outputs: kor.psc $(stat -c %s kor.psc) bytes, $cmds character commands;" \
    "peer.ps $(stat -c %s peer.ps) bytes, $shows strings; both render with ghostscript"
}

ratio_over_limit=0
for n in 10000 100000; do
  kor_times=()
  peer_times=()
  for ((r = 1; r <= runs; r++)); do
    timed kor "$kor" kor.psc "$n"
    timed peer "$peer" peer.ps "$n"
  done
  echo "$n strings of $chars characters in a printer font:"
  check "$n"
  k=$(printf '%s\n' "${kor_times[@]}" | median)
  p=$(printf '%s\n' "${peer_times[@]}" | median)
  echo "  korval (messag, printer font), seconds of $runs runs: ${kor_times[*]}"
  echo "    $(resources kor.time)"
  echo "  peer (PLplot plptex, ps driver, text=1), seconds of $runs runs: ${peer_times[*]}"
  echo "    $(resources peer.time)"
  # /usr/bin/time reports hundredths of a second: a run shorter than that
  # counts as 0.01 s.
  awk -v k="$k" -v p="$p" -v n="$n" -v lim="$limit" 'BEGIN {
    if (k < 0.01) k = 0.01
    if (p < 0.01) p = 0.01
    printf "  median: korval %.2f s, peer %.2f s, ratio %.2f", k, p, k / p
    if (n >= 100000) printf " (limit %.2f)", lim
    printf "\n"
    exit (n >= 100000 && k / p > lim) ? 1 : 0
  }' || ratio_over_limit=1
done
if ((ratio_over_limit)); then
  echo "OVER THE LIMIT"
  exit 1
fi
echo "ok"
