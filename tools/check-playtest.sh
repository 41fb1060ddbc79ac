#!/usr/bin/env bash
# The playtester's guard, for ./check and CI: the bot plays six pinned seeds
# of the default town, and must win at least as many as the full run
# promises (Levels/README.md: at least 70 % of the seeds, so 5 of 6). It
# guards against a level edit that makes the town unwinnable. The seeds are
# pinned, so the rounds are the same on every run; no time is compared.
# Seeds 7 to 12 were all won when the town was tuned (1 to 6 hold one of the
# bot's two losses on 1 to 20), so one lost round is tolerated before the
# guard fails.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh

SEEDS=7-12
REQUIRED=5

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build -j "$(nproc)" --target gravenfold-playtest

report=build/playtest-guard.json
with_display build/gravenfold-playtest --strategy bot --seeds "$SEEDS" --json > "$report"
cat "$report"

python3 - "$report" "$SEEDS" "$REQUIRED" <<'PYTHON'
import json
import sys

with open(sys.argv[1]) as report:
    result = json.load(report)
seeds, required = sys.argv[2], int(sys.argv[3])
played = len(result["rounds"])
verdict = "passed" if result["wins"] >= required else "FAILED"
print(f"playtest guard {verdict}: the bot won {result['wins']} of {played} rounds "
      f"(seeds {seeds}; at least {required} required)")
sys.exit(0 if result["wins"] >= required else 1)
PYTHON
