#!/usr/bin/env bash
# The end-to-end scenarios again and again on a machine kept busy: a wait that
# holds only while the game keeps its pace shows up here. Beside the suites
# run busy loops, one per core unless told otherwise (with the suite itself,
# about twice the work the cores can do):
#   - the Linux suite, ctest -L e2e on the Release build build/, N runs;
#   - the Windows stage under Wine (tests/windows/windows_build.py, the
#     end-to-end scenarios played with the zip's gravenfold.exe among its
#     cases), N runs;
#   - the browser scenarios in the three engines (tools/check-web.sh
#     --scenarios-only, the sites built before the load starts), N runs.
# Each run pins its own seed (E2E_SEED, printed with it); the logs stay in
# build/under-load/. At the end it prints, per case, how many runs it passed,
# and fails unless every case passed every run and every run ended with
# status 0 (its case exit_status).
#
#   tools/check-under-load.sh [--linux-runs N] [--wine-runs N] [--web-runs N]
#                             [--loops N] [--seed-base S]
#
# Run n of the Linux suite plays at seed S + 86413 n, run n of the Wine stage
# at S + 50000000 + 86413 n, run n of the browser checks at S + 100000000 +
# 86413 n; S is 1900000000 unless given, and every seed must fit in 32 bits.
# A count of 0 skips that part. Not part of ./check: it takes hours;
# docs/testing.md says when to run it.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh

linux_runs=10
wine_runs=3
web_runs=3
loops=$(nproc)
seed_base=1900000000
while [ $# -gt 0 ]; do
    case $1 in
    --linux-runs) linux_runs=$2; shift 2 ;;
    --wine-runs) wine_runs=$2; shift 2 ;;
    --web-runs) web_runs=$2; shift 2 ;;
    --loops) loops=$2; shift 2 ;;
    --seed-base) seed_base=$2; shift 2 ;;
    *)
        echo "usage: $0 [--linux-runs N] [--wine-runs N] [--web-runs N] [--loops N] [--seed-base S]" >&2
        exit 2
        ;;
    esac
done

# seed_of PART N: the seed of run N of PART.
declare -A part_offset=([linux]=0 [wine]=50000000 [web]=100000000)
seed_of() {
    echo $((seed_base + ${part_offset[$1]} + 86413 * $2))
}
# A seed is the game's calendar time, a 32-bit count of seconds: each part's
# last one must be one, which is known before hours of runs.
declare -A part_runs=([linux]=$linux_runs [wine]=$wine_runs [web]=$web_runs)
for part in linux wine web; do
    last=$(seed_of "$part" "${part_runs[$part]}")
    if [ "${part_runs[$part]}" -gt 0 ] && [ "$last" -gt 4294967295 ]; then
        echo "$0: --seed-base $seed_base makes a seed of $last, above 4294967295" >&2
        exit 2
    fi
done

logs=build/under-load
tally=$logs/tally.txt # one line per case and run: part, case, passed or failed

# Everything is built before the load starts; only the suites run under it.
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build -j "$(nproc)"
if [ "$wine_runs" -gt 0 ]; then
    tools/build-windows.sh > /dev/null
fi
if [ "$web_runs" -gt 0 ]; then
    tools/check-web.sh --sites-only > /dev/null
fi
rm -rf "$logs"
mkdir -p "$logs"
: > "$tally"

busy=()
stop_busy() {
    local pid
    for pid in "${busy[@]}"; do
        kill "$pid" 2> /dev/null || true
    done
}
trap stop_busy EXIT
for ((i = 0; i < loops; i++)); do
    (while :; do :; done) &
    busy+=($!)
done
echo "$loops busy loops beside the suites on $(nproc) cores"

load() {
    cut -d' ' -f1 /proc/loadavg
}

# run PART N LOG PARSER COMMAND...: one run, its log, its cases in the
# tally (PARSER turns the log into "case passed|failed" lines) and its line.
run() {
    local part=$1 n=$2 log=$3 parser=$4
    shift 4
    local started load_before status=0 seed
    seed=$(seed_of "$part" "$n")
    started=$(date +%s)
    load_before=$(load)
    E2E_SEED=$seed "$@" > "$log" 2>&1 || status=$?
    local verdicts cases=0 passed
    verdicts=$("$parser" < "$log")
    if [ -n "$verdicts" ]; then
        sed "s/^/$part /" <<< "$verdicts" >> "$tally"
        cases=$(wc -l <<< "$verdicts")
    fi
    passed=$(grep -c ' passed$' <<< "$verdicts" || true)
    # The run's status is a case of its own: a run that fails outside its
    # cases (it could not start, or stopped between two) fails the check.
    echo "$part exit_status $([ "$status" -eq 0 ] && echo passed || echo failed)" >> "$tally"
    echo "$part run $n: seed $seed, $passed of $cases cases passed (status $status)," \
        "$(($(date +%s) - started)) s, load $load_before -> $(load)"
}

# "  3/68 Test  #3: e2e.startup_lines ......   Passed    2.05 sec"
ctest_cases() {
    awk '/ Test +#[0-9]+: / {
        name = $0; sub(/.*#[0-9]+: /, "", name); sub(/ .*/, "", name)
        print name, ($0 ~ / Passed /) ? "passed" : "failed" }'
}

# "test_victory (__main__.Installed.test_victory) ... ok"; a case whose
# verdict landed on a later line counts as failed.
unittest_cases() {
    sed -n -E 's/^(test_[A-Za-z0-9_]+) \(([A-Za-z0-9_.]+)\) \.\.\. (.*)$/\2 \3/p' |
        awk '{ print $1, ($2 == "ok") ? "passed" : "failed" }'
}

# node's TAP reporter: "ok 3 - the page shows the still level" or "not ok ...",
# indented under the "# Subtest: NAME" of the group it is in (the offline
# scenarios' "chromium" and "firefox"), whose name goes before its own: the
# same scenario in two engines is two cases.
tap_cases() {
    awk '{
        match($0, /^ */)
        depth = RLENGTH
        line = substr($0, depth + 1)
        if (line ~ /^# Subtest: /) {
            group[depth] = substr(line, 12)
            next
        }
        if (line !~ /^(not )?ok [0-9]+ - /) {
            next
        }
        verdict = (line ~ /^not /) ? "failed" : "passed"
        sub(/^(not )?ok [0-9]+ - /, "", line)
        name = ""
        for (outer = 0; outer < depth; outer += 4) {
            name = name group[outer] " / "
        }
        name = name line
        gsub(/ /, "_", name)
        print name, verdict
    }'
}

for ((n = 1; n <= linux_runs; n++)); do
    run linux "$n" "$logs/linux-$n.log" ctest_cases \
        ctest --test-dir build -L e2e -j1 --output-on-failure
done

for ((n = 1; n <= wine_runs; n++)); do
    run wine "$n" "$logs/wine-$n.log" unittest_cases \
        python3 tests/windows/windows_build.py
done

# The browser part: the scenarios in the three engines
# (tools/run-web-scenarios.sh, against the sites built before the load).
# E2E_SEED pins the pages' calendar and the desktop's picture the page is
# compared with. node's report is TAP (the output is no terminal); a scenario
# file that stops early leaves its followers out of the run's log, which then
# count as not passed.
for ((n = 1; n <= web_runs; n++)); do
    run web "$n" "$logs/web-$n.log" tap_cases \
        tools/check-web.sh --scenarios-only
done

# A case missing from a run's log (its file stopped early) did not pass it.
echo
echo "Runs passed, per case:"
awk -v linux="$linux_runs" -v wine="$wine_runs" -v web="$web_runs" '
    BEGIN { runs["linux"] = linux; runs["wine"] = wine; runs["web"] = web }
    { key = $1 " " $2; seen[key] = 1; if ($3 == "passed") passed[key]++ }
    END {
        for (key in seen) {
            split(key, part, " ")
            printf "%3d of %-3d %s\n", passed[key], runs[part[1]], key
            if (passed[key] < runs[part[1]]) failed = 1
        }
        exit failed
    }' "$tally" | sort -k4 || {
    echo "Some cases did not pass every run; the logs are in $logs/." >&2
    exit 1
}
