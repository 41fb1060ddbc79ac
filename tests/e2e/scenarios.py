"""End-to-end scenarios: the real game in a real window, driven like a player.

Run one:   python3 tests/e2e/scenarios.py Scenarios.test_victory
List them: python3 tests/e2e/scenarios.py --list
"""

import re
import time

from harness import (FATAL_HEADER, PLAYER_CENTRE_Y, PROMPT, TIMEOUT_SCALE, GameTestCase,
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


def is_bullet_grey(r, g, b):
    # The grey-white disc tinted (75, 75, 75); the floor is 178.
    return 20 < r < 90 and abs(r - g) <= 4 and abs(r - b) <= 4


# controller_lane.txt, as the window shows it with the player at its start:
# the lane (map row 0, world y 0 to 64) and the wall row above it, a few
# pixels in from their edges; and the lane from 45 to 150 pixels right of the
# player's centre, where every bullet fired along the lane passes (at the
# guns' widest spread, 11 degrees, a bullet leaves the lane 157 units out).
LANE_ROWS = (322, 382)
WALL_ROWS = (258, 318)
FIRING_BOX = (587, 322, 692, 382)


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

    # --- a game controller ---
    # Virtual controllers played from a script (support/ControllerScript.h)
    # on controller_lane.txt: the player at the left end of a lane one tile
    # high (map row 0, where no potion ever lies, with a wall at its left
    # end), walls above it with red landmarks at irregular gaps, and the
    # potions and the zombie walled in far out of view. Nothing random is in
    # view, and only the player walking right can change the picture.

    def start_with_controller(self, plugged=True):
        game = self.start_game(level="controller_lane.txt", controller=True)
        if plugged:
            game.pad("plug 0")  # before the round starts
        return game.start().wait_for_window()

    @staticmethod
    def wait_for_walk(game, since, timeout=10):
        """The first screenshot whose wall band differs from `since`'s."""

        def walked():
            shot = game.screenshot()
            return shot if shot.rows(*WALL_ROWS) != since.rows(*WALL_ROWS) else None

        return wait_until(walked, timeout)

    @staticmethod
    def still_for_a_while(game):
        """Two screenshots half a second apart show the same picture."""
        first = game.screenshot()
        time.sleep(0.5 * TIMEOUT_SCALE)
        return first.pixels == game.screenshot().pixels

    def test_controller_stick_walks(self):
        game = self.start_with_controller()
        start = game.screenshot()
        self.assertTrue(self.still_for_a_while(game), "the view moved on its own")
        game.pad("axis 0 leftx 32767")
        walked = self.wait_for_walk(game, start)
        self.assertIsNotNone(walked, "the left stick did not move the view")
        self.assertTrue(is_player_blue(*walked.at(542, PLAYER_CENTRE_Y)), walked.at(542, 354))
        game.pad("axis 0 leftx 0")
        time.sleep(0.2 * TIMEOUT_SCALE)
        self.assertTrue(self.still_for_a_while(game), "the player walked on with the stick at rest")

    def test_controller_trigger_fires(self):
        game = self.start_with_controller()
        game.pad("axis 0 rightx 32767")  # aim along the lane
        self.assertEqual(game.screenshot().count(is_bullet_grey, FIRING_BOX), 0)
        game.pad("axis 0 righttrigger 32767")

        def bullets():
            return game.screenshot().count(is_bullet_grey, FIRING_BOX) >= 20

        self.assertTrue(wait_until(bullets, 10), "no bullets along the lane")
        game.pad("axis 0 righttrigger 0")
        self.assertTrue(wait_until(lambda: not bullets(), 10), "the gun fired on")

    def test_controller_face_button_changes_gun(self):
        game = self.start_with_controller()
        game.pad("axis 0 rightx 32767", "axis 0 righttrigger 32767")
        seen = []

        def bullets_in_box():
            seen.append(game.screenshot().blobs(is_bullet_grey, FIRING_BOX))
            return seen[-1]

        # The Magnum fires a bullet every 22 frames, 242 units apart: never
        # two in the box.
        self.assertTrue(wait_until(bullets_in_box, 10), "the Magnum did not fire")
        for _ in range(5):
            bullets_in_box()
        self.assertLessEqual(max(seen), 1, seen)
        # X takes the MP5: a bullet every 8 frames, 88 units apart.
        game.pad("button 0 x 1")
        time.sleep(0.2)
        game.pad("button 0 x 0")
        self.assertTrue(wait_until(lambda: bullets_in_box() >= 2, 10),
                        "no MP5 stream after X: %s" % seen)

    def test_controller_back_held_quits(self):
        game = self.start_with_controller()
        game.pad("button 0 back 1")
        self.assertEqual(game.wait(), 0, game.output())
        self.assertNotIn(FATAL_HEADER, game.stdout)

    def test_controller_unplugged_stops_walking(self):
        game = self.start_with_controller(plugged=False)
        start = game.screenshot()
        game.pad("plug 0", "axis 0 leftx 32767")  # plugged in during the round
        self.assertIsNotNone(self.wait_for_walk(game, start), "the plugged-in stick did not walk")
        game.pad("unplug 0")
        time.sleep(0.2 * TIMEOUT_SCALE)
        self.assertTrue(self.still_for_a_while(game), "the player walked on after the unplug")
        self.assertIsNone(game.process.poll(), game.output())
        game.hold(["Escape"], 0.3)
        self.assertEqual(game.wait(), 0, game.output())

    def test_controller_lets_go_only_of_its_own_keys(self):
        # The stick walks right, d is pressed on the keyboard too, and the
        # stick is let go: the keyboard's d still walks, until it is let go.
        game = self.start_with_controller()
        game.pad("axis 0 leftx 32767")
        self.assertIsNotNone(self.wait_for_walk(game, game.screenshot()), "the stick did not walk")
        game.xdotool("keydown", "d")
        try:
            time.sleep(0.2 * TIMEOUT_SCALE)
            game.pad("axis 0 leftx 0")
            time.sleep(0.2 * TIMEOUT_SCALE)
            self.assertFalse(self.still_for_a_while(game), "the stick let go of the keyboard's d")
        finally:
            game.xdotool("keyup", "d")
        time.sleep(0.2 * TIMEOUT_SCALE)
        self.assertTrue(self.still_for_a_while(game), "the player walked on with nothing held")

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
