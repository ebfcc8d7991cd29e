#!/usr/bin/env bash
# Builds the library, the programs and the tests twice (a normal build and
# one with AddressSanitizer and UndefinedBehaviorSanitizer) and runs every
# test of both. Exits non-zero when anything fails.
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
exit $status
