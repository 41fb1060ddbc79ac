"""The pinned calendar around the real game (libfaketime, harness.py).

The copies of libfaketime in one run's programs share a semaphore and a block
of memory that the harness makes (FaketimeShared). Left to itself, the first
program would make them, named after its process id, and leave them in
/dev/shm when a case kills it; a later program given that id could then stop
before the game starts. So a killed game must leave nothing named after it.

Run one:   python3 tests/e2e/pinned_calendar.py PinnedCalendar.test_a_killed_game_leaves_nothing_in_shared_memory
List them: python3 tests/e2e/pinned_calendar.py --list
"""

import os

from harness import SHARED_MEMORY, GameTestCase, main


def named_after(pid):
    return sorted(name for name in os.listdir(SHARED_MEMORY) if name.endswith("_%d" % pid))


class PinnedCalendar(GameTestCase):
    def test_a_killed_game_leaves_nothing_in_shared_memory(self):
        game = self.start_game(level="quiet.txt").start().wait_for_window()
        shared = game.faketime
        present = os.listdir(SHARED_MEMORY)
        self.assertIn(shared.memory[1:], present)
        self.assertIn("sem." + shared.semaphore[1:], present)
        self.assertEqual(named_after(game.process.pid), [])
        game.process.kill()
        game.process.wait()
        self.assertEqual(named_after(game.process.pid), [])


if __name__ == "__main__":
    main(PinnedCalendar)
