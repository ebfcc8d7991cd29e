#!/usr/bin/env bash
# Builds the library, the programs and the tests twice (a normal build and
# one with AddressSanitizer and UndefinedBehaviorSanitizer) and runs every
# test of both. When clang and its fuzzer run-time library are installed it
# then builds the libFuzzer targets (build/fuzz) and runs each for a bounded
# time. Exits non-zero when anything fails or a fuzz target finds a crash.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"

jobs=$(nproc 2>/dev/null || echo 4)
status=0
for variant in normal asan; do
  dir="$top/build/$variant"
  flags=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
  if [ "$variant" = asan ]; then flags+=(-DKORVAL_SANITIZE=ON); else flags+=(-DKORVAL_BENCH=ON); fi
  echo "=== $variant build ==="
  cmake -S "$top" -B "$dir" "${flags[@]}"
  cmake --build "$dir" -j "$jobs"
  echo "=== $variant tests ==="
  if ! (cd "$dir" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --output-on-failure -j "$jobs" --timeout 300); then
    status=1
  fi
done

# Fuzzing: every target runs FUZZ_SECONDS (default 30) on a fresh copy of its
# seeds under build/fuzz/run/<target>; the targets run side by side. A crash,
# a hang (an input slower than 10 s), a leak or running out of memory fails
# the test command, and the input is kept in build/fuzz/crashes/<target>/.
fuzz_seconds=${FUZZ_SECONDS:-30}
have_fuzzer() {
  command -v clang >/dev/null 2>&1 && command -v clang++ >/dev/null 2>&1 || return 1
  local probe
  probe=$(mktemp -d)
  printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const uint8_t *, size_t) { return 0; }' \
    >"$probe/probe.cpp"
  if clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" \
      >/dev/null 2>&1; then
    rm -rf "$probe"
    return 0
  fi
  rm -rf "$probe"
  return 1
}
if have_fuzzer; then
  dir="$top/build/fuzz"
  echo "=== fuzz build ==="
  cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKORVAL_FUZZ=ON
  cmake --build "$dir" -j "$jobs" --target korval_fuzz
  echo "=== fuzz runs (${fuzz_seconds} s each) ==="
  targets=()
  for seeds in "$top"/tests/fuzz/seeds/*/; do targets+=("$(basename "$seeds")"); done
  pids=()
  for t in "${targets[@]}"; do
    run="$dir/run/$t"
    rm -rf "$run"
    mkdir -p "$run/corpus" "$dir/crashes/$t"
    cp "$top/tests/fuzz/seeds/$t/"* "$run/corpus/"
    # The readers' messages go to standard output, which the runs close.
    (cd "$run" && UBSAN_OPTIONS=print_stacktrace=1 timeout $((fuzz_seconds + 120)) \
       "$dir/tests/fuzz/${t}_fuzz" -max_total_time="$fuzz_seconds" -timeout=10 \
       -close_fd_mask=1 -artifact_prefix="$dir/crashes/$t/" corpus >"$run/log" 2>&1) &
    pids+=($!)
  done
  for i in "${!targets[@]}"; do
    t=${targets[$i]}
    if wait "${pids[$i]}"; then
      echo "fuzz $t: $(grep -E '^Done [0-9]+ runs' "$dir/run/$t/log" || echo done)"
    else
      status=1
      echo "fuzz $t: FAILED, see $dir/run/$t/log"
      grep -E 'ERROR|SUMMARY|Test unit written' "$dir/run/$t/log" || tail -n 20 "$dir/run/$t/log"
    fi
  done
else
  echo "=== fuzz targets skipped: clang++ with the fuzzer run-time library is not installed ==="
fi
exit $status
