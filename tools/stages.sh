# ./check's stages: each one timed, some run side by side, and a table of
# their times at the end. Sourced, not run.
#
#   stage NAME COMMAND...         runs COMMAND now, its output on the terminal
#   start_stage NAME COMMAND...   starts COMMAND beside what follows, its
#                                 output kept in $STAGE_LOGS/NAME.log
#   finish_stage NAME             waits for a started stage and shows its output
#   stage_times                   the table: when each stage started and ended,
#                                 and the processor time it took
#
# A stage that fails stops the run: the stages still running are ended, the
# failed stage's output is shown, and the table is printed. A stage's
# processor time is its processes' user and system time as the shell counts
# it for children it waited for.

STAGE_LOGS=${STAGE_LOGS:-build-check}
STAGE_ORIGIN=$(date +%s)
STAGE_NAMES=()
declare -A STAGE_PID=() STAGE_BEGIN=() STAGE_END=() STAGE_CPU=() STAGE_STATUS=()

_stage_now() {
    echo $(($(date +%s) - STAGE_ORIGIN))
}

# Runs "$@" and writes the processor time of what it ran into
# $STAGE_LOGS/NAME.cpu and its status into NAME.status; itself run as a job,
# so that `times` counts this stage alone. Both run as jobs that are waited
# for rather than as the left side of a `||`: there, bash would ignore `set -e`
# inside a stage that is a function.
_stage_body() {
    local name=$1
    shift
    local status=0
    "$@" &
    wait $! || status=$?
    # Not in a pipe: a pipe's side is a new subshell with no children of its own.
    times > "$STAGE_LOGS/$name.times"
    sed -n 2p "$STAGE_LOGS/$name.times" > "$STAGE_LOGS/$name.cpu"
    echo "$status" > "$STAGE_LOGS/$name.status"
}

_stage_record() {
    local name=$1
    STAGE_END[$name]=$(_stage_now)
    STAGE_STATUS[$name]=$(cat "$STAGE_LOGS/$name.status" 2>/dev/null || echo killed)
    # "0m12.345s 0m1.500s": children's user and system time.
    STAGE_CPU[$name]=$(awk '{ total = 0
        for (i = 1; i <= 2; ++i) { split($i, t, /[ms]/); total += t[1] * 60 + t[2] }
        printf "%d", total + 0.5 }' "$STAGE_LOGS/$name.cpu" 2>/dev/null || echo "?")
}

_stage_fail() {
    local name=$1
    echo "check: stage \"$name\" FAILED (status ${STAGE_STATUS[$name]})" >&2
    local other
    for other in "${!STAGE_PID[@]}"; do
        kill -- -"${STAGE_PID[$other]}" 2>/dev/null || kill "${STAGE_PID[$other]}" 2>/dev/null || true
    done
    stage_times >&2
    exit 1
}

# Enters stage NAME into the table, started now.
_stage_begin() {
    mkdir -p "$STAGE_LOGS"
    STAGE_NAMES+=("$1")
    STAGE_BEGIN[$1]=$(_stage_now)
}

# Records stage NAME's end, and stops the run if it failed.
_stage_end() {
    _stage_record "$1"
    [ "${STAGE_STATUS[$1]}" = 0 ] || _stage_fail "$1"
}

stage() {
    local name=$1
    shift
    _stage_begin "$name"
    echo "==> $name"
    _stage_body "$name" "$@" &
    wait $! || true
    _stage_end "$name"
}

start_stage() {
    local name=$1
    shift
    _stage_begin "$name"
    echo "==> $name (beside the others; output in $STAGE_LOGS/$name.log)"
    # A process group of its own, so that a failure elsewhere ends all of it.
    set -m
    _stage_body "$name" "$@" > "$STAGE_LOGS/$name.log" 2>&1 < /dev/null &
    STAGE_PID[$name]=$!
    set +m
}

finish_stage() {
    local name=$1
    wait "${STAGE_PID[$name]}" || true
    unset "STAGE_PID[$name]"
    echo "==> $name (output)"
    cat "$STAGE_LOGS/$name.log"
    _stage_end "$name"
}

stage_times() {
    local name
    echo
    printf '%-34s %7s %7s %8s %9s\n' "stage" "start" "end" "minutes" "CPU min"
    for name in "${STAGE_NAMES[@]}"; do
        local end=${STAGE_END[$name]:-$(_stage_now)}
        local cpu=${STAGE_CPU[$name]:-}
        printf '%-34s %7s %7s %8s %9s%s\n' "$name" \
            "$(_stage_clock "${STAGE_BEGIN[$name]}")" "$(_stage_clock "$end")" \
            "$(_stage_minutes $((end - STAGE_BEGIN[$name])))" \
            "$([ -n "$cpu" ] && [ "$cpu" != "?" ] && _stage_minutes "$cpu" || echo "?")" \
            "$([ "${STAGE_STATUS[$name]:-running}" = 0 ] || echo "  (${STAGE_STATUS[$name]:-running})")"
    done
    echo "total: $(_stage_minutes "$(_stage_now)") minutes"
}

_stage_clock() { # seconds since the start as m:ss
    printf '%d:%02d' $(($1 / 60)) $(($1 % 60))
}

_stage_minutes() {
    awk -v s="$1" 'BEGIN { printf "%.1f", s / 60 }'
}
