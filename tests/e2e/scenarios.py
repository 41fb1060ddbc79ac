"""End-to-end scenarios: the real game in a real window, driven like a player.

Run one:   python3 tests/e2e/scenarios.py Scenarios.test_victory
List them: python3 tests/e2e/scenarios.py --list
"""

import re
import time

from harness import (FATAL_HEADER, PLAYER_CENTRE_Y, PROMPT, GameTestCase,
                     fatal_frame_pattern, is_player_blue, main, wait_until, world_to_window)

VICTORY_MESSAGE = "runtimerror fake derp I just want to quit mkay"


def is_floor_grey(r, g, b):
    return abs(r - 178) <= 2 and abs(g - 178) <= 2 and abs(b - 178) <= 2


def is_red_brick(r, g, b):
    return r > 120 and g < 90 and b < 90


def is_human_magenta(r, g, b):
    # The tint (200, 0, 200) over the grey-white disc: red equals blue and no
    # green at all, which a randomly tinted potion practically never gives.
    return g == 0 and r == b and r > 60


def victory_text(zombies_killed, humans_killed, remaining, infected):
    return ("\nYou win!\nZombies killed: %d\nHumans killed: %d\nHumans remaining: %d\n"
            "Humans become zombie: %d\n" % (zombies_killed, humans_killed, remaining, infected))


class Scenarios(GameTestCase):

    def assert_ends_with_fatal(self, game, message, timeout=20):
        status = game.wait(timeout)
        output = game.output()
        self.assertEqual(status, 69, output)
        self.assertRegex(game.stdout, fatal_frame_pattern(message), output)
        return game.stdout

    def play_until_over(self, game, seconds):
        """Holds fire for up to `seconds`, stopping early once the game ends."""
        game.xdotool("mousedown", 1)
        deadline = time.time() + seconds
        while time.time() < deadline and game.process.poll() is None:
            time.sleep(0.1)
        game.xdotool("mouseup", 1)

    # --- start and stop ---

    def test_startup_lines(self):
        game = self.start_game(level="quiet.txt").start().wait_for_window()
        game.hold(["Escape"], 0.3)
        self.assertEqual(game.wait(), 0, game.output())
        # A potion may lie within reach of the start; picking it up is play.
        lines = [line for line in game.stdout.splitlines() if not line.startswith("Picked up ")]
        self.assertRegex(lines[0], r"^\*\*\*   OpenGL Version: .+   \*\*\*$")
        self.assertRegex(lines[1], r"^Created program (\d+), with vertex shader \d+, "
                                   r"and fragment shader \d+\.$")
        program = re.match(r"Created program (\d+)", lines[1]).group(1)
        self.assertEqual(lines[2], "Linked shaders to program %s!" % program)
        self.assertEqual(len(lines), 3, game.stdout)

    def test_escape_quits_with_status_0(self):
        game = self.start_game(level="quiet.txt").start().wait_for_window()
        game.hold(["Escape"], 0.3)
        self.assertEqual(game.wait(), 0, game.output())
        self.assertNotIn(FATAL_HEADER, game.stdout)

    def test_closing_the_window_does_nothing(self):
        game = self.start_game(level="quiet.txt").start().wait_for_window()
        game.request_close()
        time.sleep(0.5)
        self.assertIsNone(game.process.poll(), game.output())
        game.hold(["Escape"], 0.3)
        self.assertEqual(game.wait(), 0, game.output())

    # --- the ends of a round ---

    def test_victory_without_zombies(self):
        game = self.start_game(level="no_zombies.txt").start()
        stdout = self.assert_ends_with_fatal(game, VICTORY_MESSAGE)
        self.assertIn(victory_text(0, 0, 4, 0) + FATAL_HEADER, stdout)

    def test_fatal_frame_waits_for_enter(self):
        game = self.start_game(level="no_zombies.txt", stdin_open=True).start()
        wait_until(lambda: game.read_stdout().endswith(PROMPT), 20)
        self.assertTrue(game.read_stdout().endswith(PROMPT), game.output())
        time.sleep(0.5)
        self.assertIsNone(game.process.poll(), "ended without waiting for Enter")
        game.send_line()
        self.assertEqual(game.wait(), 69, game.output())

    def test_defeat_when_a_zombie_touches_the_player(self):
        game = self.start_game(level="zombie_next_to_player.txt").start()
        stdout = self.assert_ends_with_fatal(game, "Ha LOSER!!!!111")
        self.assertNotIn("You win!", stdout)

    # --- shooting ---

    def shoot_the_zombie_in_line(self, gun_key=None):
        game = self.start_game(level="zombie_in_line.txt").start().wait_for_window()
        if gun_key:
            game.hold([gun_key], 0.2)
        # The zombie is in the player's row, to the right: aim along it.
        game.move_mouse(900, PLAYER_CENTRE_Y)
        self.play_until_over(game, 6)
        stdout = self.assert_ends_with_fatal(game, VICTORY_MESSAGE)
        self.assertIn(victory_text(1, 0, 1, 0), stdout)

    def test_shooting_a_zombie_with_the_magnum(self):
        self.shoot_the_zombie_in_line()

    def test_shooting_a_zombie_with_the_mp5(self):
        self.shoot_the_zombie_in_line("3")

    def test_infected_human_is_counted(self):
        # The player stands in a closed cell whose lower-left corner touches
        # the upper-right corner of the end of a corridor. The human always
        # starts in the wall row above the corridor and is pushed down into
        # it, where the zombie, always nearer to it than to the player, runs
        # it down wherever it wanders. Both zombies then press into the
        # corridor's corner, where no agent fits through to the player but a
        # bullet along the diagonal does. Fire only once the human is caught,
        # so that no stray bullet can kill it.
        game = self.start_game(level="infection.txt").start().wait_for_window()

        def human_caught():
            shot = game.screenshot()
            return shot if shot.count(is_human_magenta) <= 100 else None

        self.assertIsNotNone(wait_until(human_caught, 30), game.output())
        # Down and to the left at exactly 45 degrees, through the two corners.
        game.move_mouse(542 - 200, PLAYER_CENTRE_Y + 200)
        self.play_until_over(game, 40)
        stdout = self.assert_ends_with_fatal(game, VICTORY_MESSAGE)
        self.assertIn(victory_text(2, 0, 1, 1), stdout)

    # --- what the screen shows ---

    def test_camera_follows_the_player(self):
        game = self.start_game(level="quiet.txt").start().wait_for_window()
        before = game.screenshot()
        # The player's circle at the window centre, in its tint, on grey floor.
        self.assertTrue(is_player_blue(*before.at(542, PLAYER_CENTRE_Y)), before.at(542, 354))
        self.assertTrue(is_floor_grey(*before.at(650, 310)), before.at(650, 310))

        # Row 0 of the map (red bricks) lies below the player and the last row
        # (light bricks) above: the map is shown mirrored relative to the file.
        player = (128, 128)
        row0 = self.row_band(player, 0)
        top_row = self.row_band(player, 6)
        self.assertGreater(before.count(is_red_brick, row0), 0.5 * self.area(row0))
        self.assertLess(before.count(is_red_brick, top_row), 0.05 * self.area(top_row))

        # Holding d walks right: row 0's left end moves left in the window.
        left_before = self.left_edge(before, row0)
        after = self.hold_until(game, "d", lambda shot: self.left_edge(shot, row0) < left_before - 100)
        self.assertIsNotNone(after, "the view did not follow the player")
        self.assertTrue(is_player_blue(*after.at(542, PLAYER_CENTRE_Y)), after.at(542, 354))

    @staticmethod
    def hold_until(game, key, seen, timeout=5):
        """Holds `key` until a screenshot satisfies `seen` and returns that
        screenshot, or None after `timeout` seconds. How many frames a hold
        spans depends on the machine's load, so the picture decides."""

        def seen_shot():
            shot = game.screenshot()
            return shot if seen(shot) else None

        game.xdotool("keydown", key)
        try:
            return wait_until(seen_shot, timeout)
        finally:
            game.xdotool("keyup", key)

    @staticmethod
    def row_band(player, row):
        """The window box of a map row's tiles, a few pixels in from its edges."""
        _, bottom = world_to_window((0, row * 64), player)
        _, top = world_to_window((0, row * 64 + 64), player)
        return (0, top + 4, 1024, bottom - 4)

    @staticmethod
    def area(box):
        return (box[2] - box[0]) * (box[3] - box[1])

    @staticmethod
    def left_edge(shot, box):
        # Several rows, so a horizontal mortar line cannot hide the bricks.
        middle = (box[1] + box[3]) // 2
        for x in range(shot.width):
            if any(is_red_brick(*shot.at(x, y)) for y in range(middle - 3, middle + 4)):
                return x
        return shot.width

    def test_q_and_e_zoom(self):
        game = self.start_game(level="quiet.txt").start().wait_for_window()
        normal = game.screenshot().count(is_red_brick)
        self.assertGreater(normal, 10000)
        closer = self.hold_until(game, "q", lambda shot: shot.count(is_red_brick) > normal * 1.3)
        self.assertIsNotNone(closer, "Q did not make the tiles larger")
        farther = self.hold_until(game, "e", lambda shot: shot.count(is_red_brick) < normal * 0.7)
        self.assertIsNotNone(farther, "E did not make the tiles smaller")

    def test_unexpected_tile_is_reported_and_play_goes_on(self):
        game = self.start_game(level="unexpected_tile.txt").start().wait_for_window()
        game.hold(["Escape"], 0.3)
        self.assertEqual(game.wait(), 0, game.output())
        self.assertIn("Unexpected character/tile read level: #, 3, 2\n", game.stdout)

    # --- start-up failures ---

    def test_missing_level(self):
        game = self.start_game()
        game.start()
        self.assert_ends_with_fatal(game, "Failed to open level: Levels/level1.txt")

    def test_missing_shader_file(self):
        game = self.start_game(level="quiet.txt")
        game.remove("Shaders/textureShading.frag")
        game.start()
        self.assert_ends_with_fatal(game, "Failed to open shader file Shaders/textureShading.frag!")
        self.assertEqual(game.stderr, "Shaders/textureShading.frag: No such file or directory\n")

    def test_shader_that_does_not_compile(self):
        game = self.start_game(level="quiet.txt")
        game.write("Shaders/textureShading.vert", "#version 130\nthis is not GLSL\n")
        game.start()
        stdout = self.assert_ends_with_fatal(
            game, 'Shader "Shaders/textureShading.vert" failed to compile!')
        self.assertRegex(stdout, r"error.*\n(.*\n)*" + re.escape(FATAL_HEADER))

    def test_shader_without_the_camera_uniform(self):
        game = self.start_game(level="quiet.txt")
        game.use_fixture_shader("without_P.vert", "textureShading.vert")
        game.start()
        self.assert_ends_with_fatal(game, "Uniform P not found in shader(invalid index)! :(")

    def test_missing_texture(self):
        game = self.start_game(level="quiet.txt")
        game.remove("Textures/circle.png")
        game.start()
        self.assert_ends_with_fatal(game, "Failed to load PNG file to buffer!")
        self.assertEqual(game.stderr, "Textures/circle.png: No such file or directory\n")

    def test_texture_that_is_not_a_png(self):
        game = self.start_game(level="quiet.txt")
        game.write("Textures/bricks.png", "these are not the bytes of a PNG file\n")
        game.start()
        self.assert_ends_with_fatal(game, "decodePNG failed with error(failed to decode PNG): 2")


if __name__ == "__main__":
    main(Scenarios)
