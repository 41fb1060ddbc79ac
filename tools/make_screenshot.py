#!/usr/bin/env python3
"""Regenerates docs/screenshot.png: the default town in play, taken from the
real game in a real window through the end-to-end harness.

    python3 tools/make_screenshot.py        (needs a built build/gravenfold)
"""

import os
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

from harness import MOUSE_LEFT, GameRun  # noqa: E402


def main():
    with open(os.path.join(ROOT, "Levels", "level1.txt")) as level:
        game = GameRun("screenshot", level_text=level.read())
    try:
        game.start().wait_for_window()
        # Let the town come alive for a second's frames, then fire the
        # shotgun for some 17 frames so that bullets are in the picture.
        game.frames_after(144)
        game.hold("2")
        game.move_mouse(820, 200)
        with game.held(MOUSE_LEFT):
            game.frames_after(14)
            shot = game.screenshot()
        target = os.path.join(ROOT, "docs", "screenshot.png")
        shot.save_png(target)
        print("wrote", os.path.relpath(target, ROOT))
    finally:
        game.finish(failed=False)


if __name__ == "__main__":
    main()
