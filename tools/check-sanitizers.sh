#!/usr/bin/env bash
# The sanitizer build (build-asan/): everything compiled by gcc with
# AddressSanitizer and UndefinedBehaviorSanitizer, then the unit, end-to-end
# and soak suites through CTest on a virtual display. Any report fails the
# run: a sanitizer error stops the process with status 1, a leak found at
# exit turns its status into 1, every test checks the status it expects, and
# the reports are also collected in build-asan/sanitizer-reports/, which must
# stay empty.
#
#   tools/check-sanitizers.sh [--build-only | --tests-only]
#
# ./check builds while nothing else plays a game in real time, and runs the
# suites later (a busy machine stretches a real-time scenario, and a longer
# scenario draws more frames): --build-only builds and stops, --tests-only
# runs the suites of an earlier build.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh

mode=${1-all}
case $mode in
all | --build-only | --tests-only) ;;
*) echo "usage: $0 [--build-only | --tests-only]" >&2; exit 2 ;;
esac

BUILD=build-asan
REPORTS="$PWD/$BUILD/sanitizer-reports"

# gcc, like the main build: the replay tests compare bit-for-bit results of
# float arithmetic, which another compiler may round differently. (clang
# would compile this build in half the time, but its AddressSanitizer runtime
# hangs at start-up under libfaketime, which the end-to-end harness
# preloads.) -O1 keeps the tests quick and the reports' stacks exact.
if [ "$mode" != --tests-only ]; then
    CC=gcc CXX=g++ cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g1" -DGRAVENFOLD_SANITIZE=ON
    cmake --build "$BUILD" -j "$(nproc)"
fi
if [ "$mode" = --build-only ]; then
    exit 0
fi

rm -rf "$REPORTS"
mkdir -p "$REPORTS"
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:check_initialization_order=1:log_path=$REPORTS/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$REPORTS/ubsan"
# Mesa's and X's own allocations only; nothing of ours is ever listed there.
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
# There is no D-Bus session here. Without this, libdbus (which SDL loads at
# start-up) tries to launch one, fails, and leaks the buffer it read the
# failure into; "disabled:" makes it give up at once.
export DBUS_SESSION_BUS_ADDRESS="disabled:"
# Everything runs several times slower; the end-to-end harness waits longer.
export E2E_TIMEOUT_SCALE=3

status=0
with_display ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)" -L 'unit|e2e|soak' ||
    status=$?

if [ -n "$(ls -A "$REPORTS")" ]; then
    echo "Sanitizer reports:" >&2
    for report in "$REPORTS"/*; do
        echo "--- $report" >&2
        cat "$report" >&2
    done
    status=1
fi
exit "$status"
