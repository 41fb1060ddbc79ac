#!/usr/bin/env bash
# The benchmarks' smoke run, for ./check and CI: builds gravenfold-bench in
# build/ and runs every benchmark once, briefly, under a display. It checks
# that each one runs and reports, never how fast: no time is compared here.
# The full run is tools/run-bench.sh (see bench/README.md).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DGRAVENFOLD_BENCH=ON > /dev/null
cmake --build build -j "$(nproc)" --target gravenfold-bench

report=build/bench-smoke.json
with_display build/gravenfold-bench --benchmark_min_time=0.01 --frames=20 --startup_runs=1 \
    --benchmark_format=json > "$report"

# Every benchmark is there, and none stopped with an error.
python3 - "$report" <<'PYTHON'
import json
import sys

expected = [f"BM_Sprites_{peer}/{n}" for n in (1000, 10000, 100000)
            for peer in ("Glyph", "SDL", "SFML")]
expected += [f"BM_Batcher_CPU/{n}" for n in (1000, 3000, 10000, 30000, 100000)]
expected += [f"BM_Rules/{n}" for n in (100, 300, 1000, 3000, 10000, 30000)]
expected += ["BM_Frame_DefaultLevel", "BM_Frame_Empty", "BM_Frame_Horde",
             "BM_StartUp/iterations:1", "BM_StartUp_Empty/iterations:1"]

with open(sys.argv[1]) as report:
    runs = json.load(report)["benchmarks"]
names = {run["name"] for run in runs}
missing = [name for name in expected if name not in names]
failed = [run["name"] for run in runs if run.get("error_occurred")]
if missing or failed:
    print("benchmark smoke run: missing", missing, "failed", failed)
    sys.exit(1)
print(f"benchmark smoke run: {len(expected)} benchmarks ran")
PYTHON
