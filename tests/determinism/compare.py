"""The same rounds everywhere: plays the determinism check's rounds
(RoundsMain.cpp: the default town, 3,000 frames of scripted moves, shots, gun
changes and potions) on Linux, in WebAssembly in the three browser engines
(chromium's V8, Firefox's SpiderMonkey, WebKitGTK's JavaScriptCore) and on
Windows (Wine), and compares the world digests, seed by seed.

Run after the three builds (tools/check-determinism.sh makes them):
    python3 tests/determinism/compare.py [--seeds FIRST-LAST] [--engines chromium,firefox,webkit]
"""

import argparse
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
LINUX = os.path.join(ROOT, "build", "tests", "gravenfold_rounds")
WINDOWS = os.path.join(ROOT, "build-windows", "build", "tests", "gravenfold_rounds.exe")
WEB_SITE = os.path.join(ROOT, "build-web", "test-sites", "rounds")

sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from harness import VirtualDisplay  # noqa: E402


def result_line(seed, output):
    """The round's line from a program's output (Wine's has CR LF ends)."""
    for line in output.replace("\r", "").splitlines():
        if line.startswith("seed %d " % seed):
            return line
    return "seed %d printed no result" % seed


def run_on_display(command, env=None, timeout=600):
    display = VirtualDisplay()
    try:
        env = dict(env or os.environ, DISPLAY=display.name)
        env.pop("XAUTHORITY", None)
        return subprocess.run(command, cwd=ROOT, env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=timeout).stdout
    finally:
        display.close()


def linux_rounds(seeds):
    return [result_line(seed, run_on_display([LINUX, str(seed)])) for seed in seeds]


def windows_rounds(seeds):
    sys.path.insert(0, os.path.join(HERE, "..", "windows"))
    import windows_build  # sets Wine's prefix and environment up
    windows_build.ensure_prefix()
    env = dict(os.environ, SDL_VIDEODRIVER="windows")
    return [result_line(seed, run_on_display(["wine", WINDOWS, str(seed)], env=env))
            for seed in seeds]


# The browser engines, and the WebAssembly engine each runs the rounds in.
WEB_ENGINES = {"chromium": "V8", "firefox": "SpiderMonkey", "webkit": "JavaScriptCore"}


def web_rounds(seeds, engine):
    output = subprocess.run(["node", os.path.join(ROOT, "tests", "web", "rounds.js"), WEB_SITE] +
                            [str(seed) for seed in seeds],
                            env=dict(os.environ, BROWSER_ENGINE=engine),
                            capture_output=True, text=True, timeout=1800)
    if output.returncode != 0:
        raise RuntimeError("the rounds in %s failed:\n%s%s" % (engine, output.stdout, output.stderr))
    return [result_line(seed, output.stdout) for seed in seeds]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--seeds", default="1-24", help="FIRST-LAST (default 1-24)")
    parser.add_argument("--engines", default=",".join(WEB_ENGINES),
                        help="the browser engines, comma-separated (default: all three)")
    args = parser.parse_args()
    first, _, last = args.seeds.partition("-")
    seeds = list(range(int(first), int(last or first) + 1))
    engines = [engine for engine in args.engines.split(",") if engine]
    for engine in engines:
        if engine not in WEB_ENGINES:
            parser.error("unknown engine %s (%s)" % (engine, ", ".join(WEB_ENGINES)))

    platforms = [("Linux", linux_rounds(seeds))]
    platforms += [(WEB_ENGINES[engine], web_rounds(seeds, engine)) for engine in engines]
    platforms.append(("Windows", windows_rounds(seeds)))
    differing = 0
    for i, seed in enumerate(seeds):
        lines = [rounds[i] for _, rounds in platforms]
        same = len(set(lines)) == 1 and "digest" in lines[0]
        differing += not same
        if same:
            print(lines[0])
        else:
            print("seed %d DIFFERS:" % seed)
            for (name, _), line in zip(platforms, lines):
                print("  %-14s %s" % (name, line))
    print("%d of %d rounds the same on Linux, in WebAssembly (%s) and on Windows" %
          (len(seeds) - differing, len(seeds), ", ".join(WEB_ENGINES[e] for e in engines)))
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
