#!/usr/bin/env bash
# Sets everything up, builds with AddressSanitizer, LeakSanitizer and UBSan, and runs every test.
# Benchmarks are built and each runs once on a tiny input so that they keep working.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

BUILD=${BUILD_DIR:-build/asan}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELA_SANITIZE=ON >/dev/null
cmake --build "$BUILD" -j"$(nproc)"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions="$PWD/scripts/lsan.supp"
export VELA_BENCH_TINY=1
for b in "$BUILD"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b") (tiny run)"
  "$b" --benchmark_min_time=0 >/dev/null
done
ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)"
