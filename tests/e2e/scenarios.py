"""End-to-end scenarios: the real game in a real window, driven like a player.

Run one:   python3 tests/e2e/scenarios.py Scenarios.test_victory
List them: python3 tests/e2e/scenarios.py --list
"""

import re

from harness import (FATAL_HEADER, INPUT_FRAMES, MOUSE_LEFT, PLAYER_CENTRE_Y, PROMPT, Colour,
                     GameTestCase, fatal_frame_pattern, is_player_blue, main,
                     player_drawn_at_centre, wait_until, world_to_window)

VICTORY_MESSAGE = "runtimerror fake derp I just want to quit mkay"


is_floor_grey = Colour(r=(176, 180), g=(176, 180), b=(176, 180))
is_red_brick = Colour(r=(121, 255), g=(0, 89), b=(0, 89))
# The tint (0, 161, 0) over the grey-white disc.
is_zombie_green = Colour(r=(0, 39), g=(61, 255), b=(0, 39))


# A zombie's disc at zoom 1 counts about 2,600 such pixels.
ZOMBIE_DISC = 2600
# A potion's sprite is this many pixels square at zoom 1, inside its tile.
POTION_SIZE = 32
# Over this many frames a walking player's surroundings cannot stay the same
# picture: it moves at least 4 units a frame.
STOPPED_FRAMES = 2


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

    def assert_ends_with_fatal(self, game, message, timeout=120):
        status = game.wait(timeout)
        output = game.output()
        self.assertEqual(status, 69, output)
        self.assertRegex(game.stdout, fatal_frame_pattern(message), output)
        return game.stdout

    @staticmethod
    def play_until_over(game, timeout, fire=True):
        """Holds fire (unless it is held already) until the round has ended,
        however many seconds its frames take; `timeout` only bounds a round
        that does not end."""
        if fire:
            game.hold(MOUSE_LEFT, until=game.ended, timeout=timeout)
        else:
            wait_until(game.ended, timeout)

    # --- start and stop ---

    def test_startup_lines(self):
        game = self.start_game(level="quiet.txt").start().wait_for_window()
        game.quit()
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
        game.quit()
        self.assertEqual(game.wait(), 0, game.output())
        self.assertNotIn(FATAL_HEADER, game.stdout)

    def test_closing_the_window_does_nothing(self):
        game = self.start_game(level="quiet.txt").start().wait_for_window()
        game.request_close()
        # Still running: frames drawn after the one that read the request.
        self.assertTrue(game.ran_on(), game.output())
        self.assertIsNone(game.process.poll(), game.output())
        game.quit()
        self.assertEqual(game.wait(), 0, game.output())

    # --- the ends of a round ---

    def test_victory_without_zombies(self):
        game = self.start_game(level="no_zombies.txt").start()
        stdout = self.assert_ends_with_fatal(game, VICTORY_MESSAGE)
        self.assertIn(victory_text(0, 0, 4, 0) + FATAL_HEADER, stdout)

    def test_fatal_frame_waits_for_enter(self):
        game = self.start_game(level="no_zombies.txt", stdin_open=True).start()
        wait_until(lambda: game.read_stdout().endswith(PROMPT), 60)
        self.assertTrue(game.read_stdout().endswith(PROMPT), game.output())
        # Waiting for Enter is seen as such: blocked reading standard input.
        waiting = game.while_running(game.waits_for_a_line, 60)
        self.assertIsNone(game.process.poll(), "ended without waiting for Enter")
        self.assertTrue(waiting, "not reading its standard input after the prompt")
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
            game.hold(gun_key)
        # The zombie is in the player's row, to the right: aim along it.
        game.move_mouse(900, PLAYER_CENTRE_Y)
        self.play_until_over(game, 200)
        stdout = self.assert_ends_with_fatal(game, VICTORY_MESSAGE)
        self.assertIn(victory_text(1, 0, 1, 0), stdout)

    def test_shooting_a_zombie_with_the_magnum(self):
        self.shoot_the_zombie_in_line()

    def test_shooting_a_zombie_with_the_mp5(self):
        self.shoot_the_zombie_in_line("3")

    def test_infected_human_is_counted(self):
        # Humans start on a random tile of the columns 2 to width - 2 and the
        # rows 2 to height - 2: here the two tiles of the pen at column 2, on
        # the upper of which the zombie starts, so the human is caught within
        # a few frames wherever it starts and whichever way it turns. The
        # player starts in a pocket at the top right, which draws both zombies
        # up out of the pen and along the top corridor to the wall before it.
        # It waits there until both stand at that wall, then goes down its
        # shaft to the bottom lane and runs along it to the far left end. The
        # zombies follow above and come down the one opening into the lane,
        # five tiles from the player, firing right along it; bullets leave
        # the floor at x = 256 (row 0 is four tiles long), so every one fired
        # from the pocket or on the way dies at once. Each step starts from a
        # state that lasts, so seeing it late changes nothing. The player must
        # stand at the very bottom of the lane, under the opening the zombies
        # come down, so s is let go only once the picture beside the player
        # has stopped moving (s held longer is harmless: the floor's end
        # stops it).
        game = self.start_game(level="infection.txt").start().wait_for_window()
        game.move_mouse(900, PLAYER_CENTRE_Y)
        with game.held(MOUSE_LEFT):
            # The player in its pocket at (576, 256): the zombies' two discs
            # in the corridor's last two tiles, world (384..512, 192..256).
            def both_zombies_wait(shot):
                return shot.count(is_zombie_green, (320, 384, 448, 448)) > 1.5 * ZOMBIE_DISC
            self.assertIsNotNone(self.wait_for_picture(game, both_zombies_wait, 300),
                                 "the zombies did not come to the wall before the pocket")

            # At the foot of the shaft, the wall left of it ends just above
            # the player's disc, and the lane's tile beside it is floor but
            # for a potion the seed may have put there; the box beside the
            # player stays the same over frames once the player has stopped
            # (a walk moves it every frame; bullets fly off to the right).
            beside = (452, 310, 508, 384)
            since = []  # (frame, box) of the first shot that showed the box as it is

            def landed(shot):
                wall = 56 * 8 - shot.count(is_floor_grey, (452, 310, 508, 318))
                floor = shot.count(is_floor_grey, (452, 322, 508, 384))
                x0, y0, x1, y1 = beside
                box = b"".join(shot.pixels[3 * (y * shot.width + x0):3 * (y * shot.width + x1)]
                               for y in range(y0, y1))
                if not since or since[0][1] != box:
                    since[:] = [(shot.frame, box)]
                still = shot.frame - since[0][0] >= STOPPED_FRAMES
                return wall > 400 and floor >= 56 * 62 - POTION_SIZE * POTION_SIZE and still
            self.assertIsNotNone(self.hold_until(game, "s", landed, 120),
                                 "the player did not reach the foot of its shaft")
            with game.held("a"):
                self.play_until_over(game, 600, fire=False)
        stdout = self.assert_ends_with_fatal(game, VICTORY_MESSAGE)
        self.assertIn(victory_text(2, 0, 1, 1), stdout)

    @staticmethod
    def wait_for_picture(game, seen, timeout):
        """The first screenshot that satisfies `seen`, or None after `timeout` seconds."""
        return wait_until(lambda: Scenarios.seen_shot(game, seen), timeout)

    @staticmethod
    def seen_shot(game, seen):
        """A screenshot if it satisfies `seen`, else None."""
        shot = game.screenshot()
        return shot if seen(shot) else None

    # --- what the screen shows ---

    def test_camera_follows_the_player(self):
        game = self.start_game(level="quiet.txt").start().wait_for_window()
        before = game.screenshot()
        # The player's circle at the window centre, in its tint, on grey floor.
        self.assertTrue(player_drawn_at_centre(before), "the player is not at the centre")
        player = (128, 128)
        # Row 1's floor from its second tile on: the eight potions cover at
        # most 8 x 32 x 32 of its 568 x 56 pixels.
        _, top, _, bottom = self.row_band(player, 1)
        floor = (452, top, 1024, bottom)
        self.assertGreater(before.count(is_floor_grey, floor), 0.5 * self.area(floor))

        # Row 0 of the map (red bricks) lies below the player and the last row
        # (light bricks) above: the map is shown mirrored relative to the file.
        row0 = self.row_band(player, 0)
        top_row = self.row_band(player, 6)
        self.assertGreater(before.count(is_red_brick, row0), 0.5 * self.area(row0))
        self.assertLess(before.count(is_red_brick, top_row), 0.05 * self.area(top_row))

        # Holding d walks right: row 0's left end moves left in the window.
        left_before = self.left_edge(before, row0)
        after = self.hold_until(game, "d", lambda shot: self.left_edge(shot, row0) < left_before - 100)
        self.assertIsNotNone(after, "the view did not follow the player")
        self.assertTrue(player_drawn_at_centre(after), "the player is not at the centre")

    @staticmethod
    def hold_until(game, key, seen, timeout=30):
        """Holds `key` until a screenshot satisfies `seen` and returns that
        screenshot, or None after `timeout` seconds. How many frames a hold
        spans depends on the machine's load, so the picture decides."""
        return game.hold(key, until=lambda: Scenarios.seen_shot(game, seen), timeout=timeout)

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
        closer = self.tap_until(game, "q", lambda shot: shot.count(is_red_brick) > normal * 1.3)
        self.assertIsNotNone(closer, "Q did not make the tiles larger")
        farther = self.tap_until(game, "e", lambda shot: shot.count(is_red_brick) < normal * 0.7)
        self.assertIsNotNone(farther, "E did not make the tiles smaller")

    def test_a_frame_reads_a_key_within_input_frames(self):
        # The harness lets go of a key once INPUT_FRAMES frames have been
        # drawn after the X server handled the press (harness.py says why
        # that is enough). Here, for presses of Q and E: no picture drawn that
        # late may still show the zoom of before the press. The pictures are
        # of one row of the window, quick enough to read that some come a
        # frame apart; one that came later with no earlier one tells nothing,
        # and fails nothing. Near zoom 1 the row crosses the edges of wall
        # tiles, which every zoom step moves, so each press zooms back
        # towards it.
        game = self.start_game(level="quiet.txt").start().wait_for_window()
        normal = game.screenshot().count(is_red_brick)
        row = (200, 201)
        for press in range(20):
            game.frames_after()  # the last release read: the zoom stands
            red = game.screenshot().count(is_red_brick)
            key = "e" if red > normal else "q"
            before = game.screenshot(*row).pixels
            game.xdotool("keydown", key)
            pressed = game.frames.sync()

            def zoomed():
                shot = game.screenshot(*row)
                changed = shot.pixels != before
                self.assertTrue(changed or shot.frame - pressed < INPUT_FRAMES,
                                "press %d of %s (red bricks %d, at zoom 1 %d): the picture drawn "
                                "%d frames after it shows no zoom" %
                                (press, key, red, normal, shot.frame - pressed))
                return changed

            try:
                self.assertTrue(wait_until(zoomed, 60), "press %d of %s: no zoom" % (press, key))
            finally:
                game.xdotool("keyup", key)

    @staticmethod
    def tap_until(game, key, seen, timeout=120):
        """Holds `key` for short spells, each until a frame has read it, until
        a screenshot taken between them satisfies `seen`, and returns that
        screenshot, or None after `timeout` seconds. The zoom moves only while
        its key is held, 0.01 a frame (a spell lasts a few frames, a few tens
        while the harness waits for the CPU), so a slow screenshot cannot let
        it run through the range the check wants (held on, E takes it past
        zero, where the picture turns over and grows again)."""

        def tapped():
            game.hold(key)
            return Scenarios.seen_shot(game, seen)

        return wait_until(tapped, timeout)

    def test_unexpected_tile_is_reported_and_play_goes_on(self):
        game = self.start_game(level="unexpected_tile.txt").start().wait_for_window()
        game.quit()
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

    @classmethod
    def wait_for_walk(cls, game, since, timeout=30):
        """The first screenshot whose wall band differs from `since`'s."""
        return cls.wait_for_picture(
            game, lambda shot: shot.rows(*WALL_ROWS) != since.rows(*WALL_ROWS), timeout)

    # Once let go, the walk stops at the game's next frame; on a loaded
    # machine that frame may come a good while later, so the pictures decide
    # (game.comes_to_rest), over frames rather than seconds.

    def test_controller_stick_walks(self):
        game = self.start_with_controller()
        start = game.screenshot()
        self.assertTrue(game.stands_still(), "the view moved on its own")
        game.pad("axis 0 leftx 32767")
        walked = self.wait_for_walk(game, start)
        self.assertIsNotNone(walked, "the left stick did not move the view")
        self.assertTrue(is_player_blue(*walked.at(542, PLAYER_CENTRE_Y)), walked.at(542, 354))
        game.pad("axis 0 leftx 0")
        self.assertTrue(game.comes_to_rest(), "the player walked on with the stick at rest")

    def test_controller_trigger_fires(self):
        game = self.start_with_controller()
        game.pad("axis 0 rightx 32767")  # aim along the lane
        self.assertEqual(game.screenshot().count(is_bullet_grey, FIRING_BOX), 0)
        game.pad("axis 0 righttrigger 32767")

        def bullets():
            return game.screenshot().count(is_bullet_grey, FIRING_BOX) >= 20

        self.assertTrue(wait_until(bullets, 30), "no bullets along the lane")
        game.pad("axis 0 righttrigger 0")
        # At rest, none along the lane: a gun firing on would send a bullet
        # through the box every 22 frames.
        self.assertTrue(game.comes_to_rest() and not bullets(), "the gun fired on")

    def test_controller_face_button_changes_gun(self):
        game = self.start_with_controller()
        game.pad("axis 0 rightx 32767", "axis 0 righttrigger 32767")
        seen = []

        def bullets_in_box():
            seen.append(game.screenshot().blobs(is_bullet_grey, FIRING_BOX))
            return seen[-1]

        # The Magnum fires a bullet every 22 frames, 242 units apart: never
        # two in the box.
        self.assertTrue(wait_until(bullets_in_box, 30), "the Magnum did not fire")
        for _ in range(5):
            bullets_in_box()
        self.assertLessEqual(max(seen), 1, seen)
        # X takes the MP5: a bullet every 8 frames, 88 units apart. pad()
        # lets go only once a frame has read the button.
        game.pad("button 0 x 1")
        game.pad("button 0 x 0")
        self.assertTrue(wait_until(lambda: bullets_in_box() >= 2, 30),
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
        self.assertTrue(game.comes_to_rest(), "the player walked on after the unplug")
        self.assertIsNone(game.process.poll(), game.output())
        game.quit()
        self.assertEqual(game.wait(), 0, game.output())

    def test_controller_lets_go_only_of_its_own_keys(self):
        # The stick walks right, d is pressed on the keyboard too, and the
        # stick is let go: the keyboard's d still walks, until it is let go.
        game = self.start_with_controller()
        game.pad("axis 0 leftx 32767")
        self.assertIsNotNone(self.wait_for_walk(game, game.screenshot()), "the stick did not walk")
        with game.held("d"):
            game.pad("axis 0 leftx 0")
            self.assertFalse(game.stands_still(), "the stick let go of the keyboard's d")
        self.assertTrue(game.comes_to_rest(), "the player walked on with nothing held")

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
