# Shared part of the whole-program benchmarks (sourced, not run):
#   bench_start NAME GENERATOR PROGRAM "$@"
# checks the arguments BUILD_DIR [RUNS] and that the generator and the
# program of BUILD_DIR and /usr/bin/time exist, then makes a temporary
# working and installation directory (removed at exit) and enters it. It
# sets build, runs, top, gen and drv. elapsed, field and median read the
# reports of /usr/bin/time -v.

bench_start() {
  local name=$1 gen_name=$2 drv_name=$3
  shift 3
  if [[ $# -lt 1 || $# -gt 2 ]]; then
    echo "usage: $0 BUILD_DIR [RUNS]" >&2
    exit 2
  fi
  build=$(cd "$1" && pwd)
  runs=${2:-5}
  top=$(cd "$(dirname "$0")/.." && pwd)
  gen="$build/bench/$gen_name"
  drv="$build/tools/$drv_name"
  local exe
  for exe in "$gen" "$drv"; do
    if [[ ! -x $exe ]]; then
      echo "$0: $exe is missing (configure with -DKORVAL_BENCH=ON and build)" >&2
      exit 1
    fi
  done
  if [[ ! -x /usr/bin/time ]]; then
    echo "$0: /usr/bin/time is missing" >&2
    exit 1
  fi
  if ! [[ $runs =~ ^[1-9][0-9]?$ ]]; then
    echo "$0: RUNS must be 1 .. 99" >&2
    exit 2
  fi
  work=$(mktemp -d "${TMPDIR:-/tmp}/$name-bench-XXXXXX")
  trap 'rm -rf -- "$work"' EXIT
  cd "$work"
  cp "$top/data/device.dat" .
  export KORVAL="$work"
}

# Seconds of the wall clock from a report of /usr/bin/time -v
# ("h:mm:ss" or "m:ss.cc").
elapsed() {
  sed -n 's/^[[:space:]]*Elapsed (wall clock) time.*): //p' "$1" |
    awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; printf "%.2f\n", s }'
}
field() { sed -n "s/^[[:space:]]*$2: //p" "$1"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
