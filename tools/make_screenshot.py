#!/usr/bin/env python3
"""Regenerates docs/screenshot.png: the default town in play, taken from the
real game in a real window through the end-to-end harness.

    python3 tools/make_screenshot.py        (needs a built build/gravenfold)
"""

import os
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

from harness import GameRun  # noqa: E402


def main():
    with open(os.path.join(ROOT, "Levels", "level1.txt")) as level:
        game = GameRun("screenshot", level_text=level.read())
    try:
        game.start().wait_for_window()
        # Let the town come alive for a moment, then fire the shotgun so that
        # bullets are in the picture.
        time.sleep(1.0)
        game.hold(["2"], 0.1)
        game.move_mouse(820, 200)
        game.xdotool("mousedown", 1)
        time.sleep(0.12)
        shot = game.screenshot()
        game.xdotool("mouseup", 1)
        target = os.path.join(ROOT, "docs", "screenshot.png")
        shot.save_png(target)
        print("wrote", os.path.relpath(target, ROOT))
    finally:
        game.finish(failed=False)


if __name__ == "__main__":
    main()
