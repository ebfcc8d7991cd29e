# Shared part of the whole-program benchmarks (sourced, not run):
#   bench_start NAME GENERATOR PROGRAM "$@"
# checks the arguments BUILD_DIR [RUNS] and that the generator and the
# program of BUILD_DIR and /usr/bin/time exist, then makes a temporary
# working and installation directory (removed at exit) and enters it. It
# sets build, runs, top, gen and drv. Its steps serve scripts of other
# shapes on their own: bench_args, bench_need, bench_tools, bench_runs and
# bench_enter. elapsed, field, median and resources read the reports of
# /usr/bin/time -v; renders judges a PostScript output with ghostscript.

# bench_args "$@": the arguments BUILD_DIR [RUNS]; sets build, runs and top.
bench_args() {
  if [[ $# -lt 1 || $# -gt 2 ]]; then
    echo "usage: $0 BUILD_DIR [RUNS]" >&2
    exit 2
  fi
  build=$(cd "$1" && pwd)
  runs=${2:-5}
  top=$(cd "$(dirname "$0")/.." && pwd)
}

# bench_need HINT EXE...: every EXE must be an executable file; HINT says
# how to get a missing one.
bench_need() {
  local hint=$1 exe
  shift
  for exe in "$@"; do
    if [[ ! -x $exe ]]; then
      echo "$0: $exe is missing ($hint)" >&2
      exit 1
    fi
  done
}

# bench_tools TOOL...: every TOOL must be on the search path (or, given
# with its path, executable).
bench_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "$0: $tool is missing" >&2
      exit 1
    fi
  done
}

# bench_runs: runs must be a count of 1 .. 99.
bench_runs() {
  if ! [[ $runs =~ ^[1-9][0-9]?$ ]]; then
    echo "$0: RUNS must be 1 .. 99" >&2
    exit 2
  fi
}

# bench_enter NAME: makes a temporary working and installation directory
# with data/device.dat (removed at exit), enters it and sets work and
# KORVAL to it.
bench_enter() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/$1-bench-XXXXXX")
  trap 'rm -rf -- "$work"' EXIT
  cd "$work"
  cp "$top/data/device.dat" .
  export KORVAL="$work"
}

bench_start() {
  local name=$1 gen_name=$2 drv_name=$3
  shift 3
  bench_args "$@"
  gen="$build/bench/$gen_name"
  drv="$build/tools/$drv_name"
  bench_need "configure with -DKORVAL_BENCH=ON and build" "$gen" "$drv"
  bench_tools /usr/bin/time
  bench_runs
  bench_enter "$name"
}

# Seconds of the wall clock from a report of /usr/bin/time -v
# ("h:mm:ss" or "m:ss.cc").
elapsed() {
  sed -n 's/^[[:space:]]*Elapsed (wall clock) time.*): //p' "$1" |
    awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; printf "%.2f\n", s }'
}
field() { sed -n "s/^[[:space:]]*$2: //p" "$1"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# renders FILE: ghostscript must render the PostScript file FILE without
# an error; else its first messages and exit status 1.
renders() {
  if ! gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage "$1" >gs.out 2>&1; then
    echo "$0: ghostscript cannot render $1:" >&2
    head -20 gs.out >&2
    exit 1
  fi
}
# The times and memory of a report: "user U s, system S s, max. resident
# M kB (last run)".
resources() {
  echo "user $(field "$1" 'User time (seconds)') s, system $(field "$1" 'System time (seconds)') s," \
    "max. resident $(field "$1" 'Maximum resident set size (kbytes)') kB (last run)"
}
