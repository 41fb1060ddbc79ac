#!/usr/bin/env bash
# Builds the benchmarks in Release in build-bench/ and runs them all, under a
# virtual X server when there is no display; prints Google Benchmark's table
# and then the summary of ratios and targets. Arguments go to
# gravenfold-bench, e.g. --benchmark_filter=BM_Rules or
# --benchmark_format=json (the summary then goes to standard error).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh

ensure_packages "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}" xvfb xauth

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DGRAVENFOLD_BENCH=ON \
    -DGRAVENFOLD_TESTS=OFF > /dev/null
cmake --build build-bench -j "$(nproc)" --target gravenfold-bench > /dev/null
with_display build-bench/gravenfold-bench "$@"
