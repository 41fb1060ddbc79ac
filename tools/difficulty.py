#!/usr/bin/env python3
"""Measures how hard the default town is and writes the figures into
Levels/README.md, between the markers <!-- difficulty:begin --> and
<!-- difficulty:end -->.

    python3 tools/difficulty.py [--build DIR] [--print] [--round-seconds S]
                                [--input keyboard|controller|both]

Plays every seed of each range with each strategy of gravenfold-playtest
(bot, hunter, naive, idle) as the expert player, and the bot and the naive
player as the casual one too, with the keyboard and mouse; and the bot as either
player with a game controller (--input controller: a virtual one, read by
the engine's controller adapter); one round per seed, from the repository
root, under xvfb-run when there is no DISPLAY. --input picks which rows
(both by default). The build directory (default build/)
must hold gravenfold-playtest. Takes some thirty minutes on two busy cores.
--print shows the table without touching the README. A round still running
after --round-seconds of wall-clock time (180) is killed and ends the run
with an error, as does a whole run that outlives its rounds' limits.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
README = os.path.join(ROOT, "Levels", "README.md")
BEGIN = "<!-- difficulty:begin -->"
END = "<!-- difficulty:end -->"

# Tuned on the first range; the second was never looked at while tuning.
RANGES = [("1-20", "tuned on"), ("301-320", "not tuned on")]
# (strategy, person, input): the idle player touches nothing, so a casual one
# would play the same rounds, and so would one with a controller. The hunter
# (the bot before it cared for the town) is there to compare rescues with.
PLAYERS = [("bot", "expert", "keyboard"), ("hunter", "expert", "keyboard"),
           ("naive", "expert", "keyboard"),
           ("idle", "expert", "keyboard"), ("bot", "casual", "keyboard"),
           ("naive", "casual", "keyboard"),
           ("bot", "expert", "controller"), ("bot", "casual", "controller")]


def seed_count(seeds):
    first, last = seeds.split("-")
    return int(last) - int(first) + 1


def play(build, strategy, person, hands, seeds, round_seconds):
    command = [os.path.join(build, "gravenfold-playtest"), "--strategy", strategy,
               "--person", person, "--input", hands, "--seeds", seeds,
               "--round-seconds", str(round_seconds), "--json"]
    if not os.environ.get("DISPLAY"):
        command = ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"] + command
    # The playtester kills a round that outlives its limit; this bounds the
    # rest (start-up, a stuck X server) so that nothing waits for ever.
    limit = seed_count(seeds) * round_seconds + 60
    try:
        result = subprocess.run(command, cwd=ROOT, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, timeout=limit)
    except subprocess.TimeoutExpired:
        sys.exit("difficulty: %s (%s, %s) on seeds %s still running after %d s; stopped"
                 % (strategy, person, hands, seeds, limit))
    if result.returncode != 0:
        sys.exit("difficulty: %s (%s, %s) on seeds %s failed:\n%s"
                 % (strategy, person, hands, seeds, result.stderr))
    return json.loads(result.stdout)


def spread(values, digits=0):
    """Median and range, e.g. '204 (35-485)'."""
    fmt = "{:.%df}" % digits
    return "%s (%s–%s)" % (fmt.format(statistics.median(values)), fmt.format(min(values)),
                           fmt.format(max(values)))


def row(strategy, person, hands, seeds, note, report):
    rounds = report["rounds"]
    count = len(rounds)
    # What a won round saved: a lost round leaves the town to the zombies.
    saved = [r["humans_remaining"] for r in rounds if r["outcome"] == "win"]

    def column(key):
        return spread([r[key] for r in rounds])

    losses_in_60 = sum(1 for r in rounds if r["outcome"] == "loss" and r["seconds"] <= 60)
    return ("| %s | %s | %s | %s (%s) | %d of %d (%d %%) | %d | %d | %d of %d | %s | %s | %s "
            "| %s | %s | %s |"
            % (strategy, person, hands, seeds, note, report["wins"], count, round(100 * report["wins"] / count),
               report["losses"], report["timeouts"], losses_in_60, count,
               spread([r["seconds"] for r in rounds]), column("zombies_killed"),
               column("humans_killed"), column("humans_infected"), column("humans_remaining"),
               spread(saved) if saved else "–"))


def table(build, round_seconds, inputs):
    lines = [
        "| Strategy | Person | Input | Seeds | Wins | Losses | Timeouts | Lost within 60 s | "
        "Seconds | Zombies killed | Humans killed | Humans infected | Humans remaining | "
        "Humans remaining, rounds won |",
        "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|",
    ]
    for strategy, person, hands in PLAYERS:
        if hands not in inputs:
            continue
        for seeds, note in RANGES:
            report = play(build, strategy, person, hands, seeds, round_seconds)
            lines.append(row(strategy, person, hands, seeds, note, report))
            print(lines[-1], file=sys.stderr)
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--print", action="store_true", dest="print_only")
    parser.add_argument("--round-seconds", type=int, default=180)
    parser.add_argument("--input", choices=["keyboard", "controller", "both"], default="both")
    args = parser.parse_args()

    inputs = ["keyboard", "controller"] if args.input == "both" else [args.input]
    text = table(args.build, args.round_seconds, inputs)
    if args.print_only:
        print(text)
        return
    with open(README) as readme:
        content = readme.read()
    start = content.index(BEGIN) + len(BEGIN)
    end = content.index(END)
    with open(README, "w") as readme:
        readme.write(content[:start] + "\n" + text + "\n" + content[end:])
    print("wrote the table into", os.path.relpath(README, ROOT))


if __name__ == "__main__":
    main()
