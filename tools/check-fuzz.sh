#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/), replays the seed
# corpora and the regression fixtures once, then fuzzes both targets side by
# side for FUZZ_SECONDS each (45 by default). New inputs go to
# build-fuzz/corpus/, never into the committed fuzz/corpus/. A crash, a
# sanitizer report, a leak, a slow input (over 10 s) or a broken promise of a
# target fails the run and leaves the input in build-fuzz/artifacts/; copy it
# to fuzz/regressions/<target>/ once the fault is fixed.
#
#   FUZZ_SECONDS=1800 tools/check-fuzz.sh     # the long form
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH="${FUZZ_SECONDS:-45}"
BUILD=build-fuzz
TARGETS=(level png)

CC=clang CXX=clang++ cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DGRAVENFOLD_FUZZ=ON -DGRAVENFOLD_TESTS=OFF
cmake --build "$BUILD" -j "$(nproc)" --target "${TARGETS[@]/#/fuzz_}"

export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
mkdir -p "$BUILD/artifacts"

inputs() {
    echo "fuzz/corpus/$1"
    [ -d "fuzz/regressions/$1" ] && echo "fuzz/regressions/$1"
    return 0
}

for target in "${TARGETS[@]}"; do
    mapfile -t dirs < <(inputs "$target")
    echo "Replaying ${dirs[*]} through fuzz_$target"
    "$BUILD/fuzz_$target" -runs=0 -timeout=10 "${dirs[@]}" >"$BUILD/replay-$target.log" 2>&1 || {
        cat "$BUILD/replay-$target.log" >&2
        exit 1
    }
done

pids=()
for target in "${TARGETS[@]}"; do
    mapfile -t dirs < <(inputs "$target")
    mkdir -p "$BUILD/corpus/$target"
    "$BUILD/fuzz_$target" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$BUILD/artifacts/$target-" \
        "$BUILD/corpus/$target" "${dirs[@]}" >"$BUILD/fuzz-$target.log" 2>&1 &
    pids+=($!)
done

status=0
for i in "${!TARGETS[@]}"; do
    target="${TARGETS[$i]}"
    if wait "${pids[$i]}"; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$BUILD/fuzz-$target.log" | head -1)
        echo "fuzz_$target: ${runs:-?} inputs in ${SECONDS_EACH} s, no finding"
    else
        echo "fuzz_$target found a fault; its log:" >&2
        grep -v '^#' "$BUILD/fuzz-$target.log" >&2 || true
        status=1
    fi
done
exit "$status"
