"""Takes the desktop build's picture of a level and writes it as a PNG, for
the browser scenarios to compare with the page's:

    python3 tests/web/desktop_first_frame.py LEVEL OUT.png

The real gravenfold runs on a virtual X server of its own, from a scratch
directory holding the project's data and LEVEL as its level, and is ended
with Escape. The still fixture level shows nothing that moves, so every
frame is the first: the picture is taken once it has stood still for a
second's frames, as the page's is.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from harness import GameRun  # noqa: E402


def main():
    level, out = sys.argv[1:3]
    with open(level) as f:
        game = GameRun("desktop_first_frame", level_text=f.read())
    try:
        game.start().wait_for_window()
        still = game.comes_to_rest()
        if not still:
            sys.exit("the desktop game's picture did not come to rest:\n" + game.output())
        still.save_png(out)
        game.quit()
        status = game.wait()
        if status != 0:
            sys.exit("the desktop game ended with status %d:\n%s" % (status, game.output()))
    finally:
        game.finish(False)


if __name__ == "__main__":
    main()
