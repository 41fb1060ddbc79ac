#!/usr/bin/env bash
# The playtester's guard, for ./check and CI, on both sides of the town's
# difficulty and on its rescue, with the expert player on six pinned seeds:
# - the bot must win at least as many as the full run promises
#   (Levels/README.md: at least 80 % of the seeds, so 5 of 6), so that no
#   level edit makes the town unwinnable;
# - the idle player must lose every round within 60 s of game time, and the
#   naive one must win fewer than the bot, so that no edit makes it a town
#   that plays itself;
# - the bot must save people: the median of the humans left in its rounds (a
#   round it does not win counts as none saved) must be at least 10, as the
#   full run promises for the rounds it wins, so that no edit makes a town
#   that is lost whatever the player does.
# The seeds are pinned, so the rounds are the same on every run; no time is
# compared. Seeds 7 to 12 were all won by the bot when the town was tuned (2
# and 3 hold its two losses on 1 to 20), with 8 to 34 humans left and a
# median of 20.5, so one lost round is tolerated and the rescue floor has a
# margin. Every round is bounded in wall-clock time by the playtester itself:
# a hung one is killed and fails the guard with a message, within a couple of
# minutes. The bot plays beside the other two, one process on each core.
#
#   tools/check-playtest.sh [--level FILE]    (default: the shipped town)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh

SEEDS=7-12
REQUIRED=5
SAVED=10            # median humans left in the bot's rounds
IDLE_LOST_WITHIN=60 # seconds of game time
ROUND_SECONDS=120   # wall-clock seconds a round may take

level=()
if [ "${1:-}" = "--level" ] && [ -n "${2:-}" ]; then
    level=(--level "$2")
elif [ $# -gt 0 ]; then
    echo "usage: tools/check-playtest.sh [--level FILE]" >&2
    exit 2
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build -j "$(nproc)" --target gravenfold-playtest

out=build/playtest-guard
mkdir -p "$out"
play() { # strategy
    with_display build/gravenfold-playtest "${level[@]}" --strategy "$1" --person expert \
        --seeds "$SEEDS" --round-seconds "$ROUND_SECONDS" --json > "$out/$1.json" 2> "$out/$1.log"
}

play bot &
bot=$!
failed=()
play idle || failed+=(idle)
play naive || failed+=(naive)
wait "$bot" || failed+=(bot)
for strategy in "${failed[@]}"; do
    echo "playtest guard FAILED: the $strategy player's rounds did not all end:" >&2
    cat "$out/$strategy.log" >&2
done
[ ${#failed[@]} -eq 0 ] || exit 1

python3 - "$out" "$SEEDS" "$REQUIRED" "$IDLE_LOST_WITHIN" "$SAVED" <<'PYTHON'
import json
import os
import statistics
import sys

out, seeds, required, within = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4])
saved_floor = float(sys.argv[5])
result = {}
for strategy in ("bot", "idle", "naive"):
    with open(os.path.join(out, strategy + ".json")) as report:
        result[strategy] = json.load(report)
    print(strategy, json.dumps(result[strategy]))

bot, idle, naive = result["bot"], result["idle"], result["naive"]
idle_quick = [r for r in idle["rounds"] if r["outcome"] == "loss" and r["seconds"] <= within]
# A lost round saved nobody, however many the zombies had not reached yet.
saved = [r["humans_remaining"] if r["outcome"] == "win" else 0 for r in bot["rounds"]]
checks = [
    (bot["wins"] >= required,
     f"the bot won {bot['wins']} of {len(bot['rounds'])} rounds (at least {required} required)"),
    (len(idle_quick) == len(idle["rounds"]),
     f"the idle player lost {len(idle_quick)} of {len(idle['rounds'])} rounds within "
     f"{within:g} s (all required)"),
    (naive["wins"] < bot["wins"],
     f"the naive player won {naive['wins']}, the bot {bot['wins']} (fewer required)"),
    (statistics.median(saved) >= saved_floor,
     f"the bot left a median of {statistics.median(saved):g} humans, {saved} by round "
     f"(at least {saved_floor:g} required)"),
]
for ok, text in checks:
    print(f"playtest guard {'passed' if ok else 'FAILED'}: {text} (seeds {seeds})")
sys.exit(0 if all(ok for ok, _ in checks) else 1)
PYTHON
