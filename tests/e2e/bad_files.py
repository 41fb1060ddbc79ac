"""Broken data files given to the real game, one process per case.

A file the game cannot use must end it within seconds through the fatal
frame, with its exact message and status 69, never a signal, and without a
large allocation. A file that is odd but usable (unexpected tiles, CR LF,
rows of their own lengths, a 16-bit interlaced image, a compressed-text
bomb that is skipped unread) must still give a window that plays and quits
with status 0 on Escape. Standard input is closed throughout.

Run one:   python3 tests/e2e/bad_files.py BadFiles.test_level_negative_count
List them: python3 tests/e2e/bad_files.py --list
"""

import os
import struct
import zlib

from harness import PLAYER_CENTRE_Y, GameTestCase, fatal_frame_pattern, is_player_blue, main
from pngfile import ADAM7, PALETTE, RGBA, SIGNATURE, chunk, png_file  # tools/, on the path through harness

LEVEL = "Levels/level1.txt"
VERTEX = "Shaders/textureShading.vert"
FRAGMENT = "Shaders/textureShading.frag"

# A refusal takes about a second, a few in the sanitizer build on a busy
# machine, tens on one kept very busy; this only tells an ending from a hang.
REFUSAL_SECONDS = 120
# Peak resident memory of any run. The game needs about 100 MiB under Mesa's
# software renderer (about twice that with AddressSanitizer); a decoder that
# believed a 100,000 x 100,000 header or inflated the 1 GiB text bomb would
# not stay under this.
PEAK_RSS_MIB = 512

# What start-up prints before the world is built, as regular expressions.
VERSION_LINE = r"\*\*\*   OpenGL Version: .+   \*\*\*\n"
CREATED_LINE = r"Created program \d+, with vertex shader \d+, and fragment shader \d+\.\n"
LINKED_LINE = r"Linked shaders to program \d+!\n"
COMPILER_LOG = r"(?:.*\n)*"  # the driver's own words, then the fatal frame

# The player may start on a potion; the first frame then reports it before
# drawing, which is where a missing uniform or image is found.
FIRST_FRAME = r"(?:Picked up a .+ potion.*\n)*"

# Where start-up stopped: the lines printed before the fatal frame.
SHADER_UNREADABLE = VERSION_LINE + CREATED_LINE
SHADER_REJECTED = VERSION_LINE + CREATED_LINE + COMPILER_LOG
WORLD_REFUSED = VERSION_LINE + CREATED_LINE + LINKED_LINE
FIRST_FRAME_REFUSED = WORLD_REFUSED + FIRST_FRAME


def level_text(humans, rows, eol="\n", last_eol=True):
    text = "Humans: %s%s" % (humans, eol) + eol.join(rows)
    return text + eol if last_eol else text


# The player in a room of its own; the one zombie is sealed in the wall, so
# the round neither is won at once nor lost.
ROOM = ["BBBBBBBB", "B......B", "B.@....B", "B......B", "BBBBBBBB", "BBBBBBBB", "BZBBBBBB",
        "BBBBBBBB"]
SMALL = ["BBBB", "B..B", "B..B", "BBBB"]


def count_problem(shown):
    return ("Invalid level %s: the number of humans must be a whole number from 0 to 10000, "
            "not %s" % (LEVEL, shown))


def level_problem(problem):
    return "Invalid level %s: %s" % (LEVEL, problem)


# --- PNG files, made here with zlib alone ---


def rgba_rows(width, height, depth=8, interlaced=False):
    """Unfiltered scanlines of a grey-white disc pattern, pass by pass when
    interlaced."""
    size = depth // 8

    def pixel(x, y):
        inside = (x - width / 2) ** 2 + (y - height / 2) ** 2 < (width / 2) ** 2
        value = (1 << depth) - 1 if inside else 0
        return b"".join(v.to_bytes(size, "big") for v in (value, value, value, value))

    rows = b""
    for x0, y0, dx, dy in (ADAM7 if interlaced else [(0, 0, 1, 1)]):
        xs = range(x0, width, dx)
        if not xs:
            continue
        for y in range(y0, height, dy):
            rows += b"\0" + b"".join(pixel(x, y) for x in xs)
    return rows


def png(width=64, height=64, depth=8, colour=RGBA, interlaced=False, before=(), idat_parts=1,
        rows=None):
    if rows is None:
        rows = rgba_rows(width, height, depth, interlaced)
    return png_file(width, height, depth, colour, rows, interlaced=interlaced, before=before,
                    idat_parts=idat_parts)


def with_bad_crc(data, kind):
    at = data.index(kind) - 4
    length = struct.unpack(">I", data[at:at + 4])[0]
    crc = at + 8 + length
    return data[:crc] + bytes(b ^ 0xff for b in data[crc:crc + 4]) + data[crc + 4:]


def chunk_boundaries(data):
    """Every offset at which a chunk starts, and the end of the signature."""
    offsets = [len(SIGNATURE)]
    while offsets[-1] < len(data):
        length = struct.unpack(">I", data[offsets[-1]:offsets[-1] + 4])[0]
        offsets.append(offsets[-1] + 12 + length)
    return offsets[:-1]


def several_chunks():
    """A usable 64 x 64 image spread over many chunks, for cutting up."""
    return png(before=[chunk(b"gAMA", struct.pack(">I", 45455)), chunk(b"tEXt", b"Title\0tile")],
               idat_parts=3)


def text_bomb():
    """A usable image whose zTXt chunk inflates to 1 GiB of zeros."""
    squeeze = zlib.compressobj(9)
    block = bytes(1 << 20)
    payload = b"".join(squeeze.compress(block) for _ in range(1024)) + squeeze.flush()
    return png(before=[chunk(b"zTXt", b"Comment\0\0" + payload)])


def decode_failure(code):
    return "decodePNG failed with error(failed to decode PNG): %d" % code


# --- the cases ---

class Refused:
    """Start-up ends: `printed` (a regex) on standard output before the fatal
    frame with `message`, and exactly `stderr` on standard error."""

    def __init__(self, printed, message, stderr=""):
        self.printed = printed
        self.message = message
        self.stderr = stderr


class Plays:
    """The window shows a frame and Escape quits with status 0; standard
    output holds each of `lines` and nothing on it is a fatal frame. With
    `player_drawn`, the player's disc (Textures/circle.png in its blue tint)
    covers the middle of the window."""

    def __init__(self, *lines, player_drawn=False):
        self.lines = lines
        self.player_drawn = player_drawn


def write(name, data):
    return lambda game: game.write(name, data)


def remove(name):
    return lambda game: game.remove(name)


def make_directory(name):
    def setup(game):
        if os.path.isfile(game.path(name)):
            game.remove(name)
        os.makedirs(game.path(name))
        game.write(name + "/inside", "x")
    return setup


def level(text):
    return write(LEVEL, text)


def fixture_shader(fixture, as_name):
    return lambda game: game.use_fixture_shader(fixture, as_name)


WITHOUT_SAMPLER = ("#version 130\nin vec4 fragmentColor;\nin vec2 fragmentUV;\nout vec4 color;\n"
                   "uniform sampler2D mySampler;\n"
                   "void main() {\n    color = fragmentColor;\n}\n")
WITHOUT_MAIN = "#version 130\nvec4 tint() {\n    return vec4(1.0);\n}\n"

CASES = {
    # The level file.
    "level_missing": (remove(LEVEL), Refused(WORLD_REFUSED, "Failed to open level: " + LEVEL)),
    "level_directory": (make_directory(LEVEL),
                        Refused(WORLD_REFUSED, "Failed to open level: " + LEVEL)),
    "level_empty": (level(""), Refused(WORLD_REFUSED, level_problem(
        "the first line must hold a label and the number of humans"))),
    "level_header_only": (level("Humans: 3\n"), Refused(WORLD_REFUSED, level_problem(
        "it has 0 map rows; it needs at least 4"))),
    "level_count_not_a_number": (level(level_text("many", SMALL)),
                                 Refused(WORLD_REFUSED, count_problem('"many"'))),
    "level_negative_count": (level(level_text("-5", SMALL)),
                             Refused(WORLD_REFUSED, count_problem('"-5"'))),
    # 10,000 humans need about a megabyte; the ceiling keeps "4294967301"
    # and its like from asking for hundreds of gigabytes.
    "level_count_over_the_ceiling": (level(level_text("10001", SMALL)),
                                     Refused(WORLD_REFUSED, count_problem('"10001"'))),
    "level_count_that_would_exhaust_memory": (
        level(level_text("4294967301", SMALL)),
        Refused(WORLD_REFUSED, count_problem('"4294967301"'))),
    "level_count_of_a_million_digits": (
        level(level_text("9" * 1000000, SMALL)),
        Refused(WORLD_REFUSED, count_problem('"' + "9" * 20 + '..."'))),
    "level_three_rows": (level(level_text(1, SMALL[:3])), Refused(WORLD_REFUSED, level_problem(
        "it has 3 map rows; it needs at least 4"))),
    "level_short_first_row": (level(level_text(1, ["BBB"] + SMALL[1:])),
                              Refused(WORLD_REFUSED, level_problem(
                                  "its first map row has 3 tiles; it needs at least 4"))),
    "level_no_floor_for_potions": (level(level_text(1, ["....", ".BBB", ".BBB", ".BBB"])),
                                   Refused(WORLD_REFUSED, level_problem(
                                       "it has no floor tile where a potion could lie"))),
    "level_nul_in_the_count": (level("Humans: 3\0\n" + "\n".join(SMALL) + "\n"),
                               Refused(WORLD_REFUSED, count_problem('"3\\x00"'))),
    "level_only_nul_bytes": (level("\0" * 4096), Refused(WORLD_REFUSED, level_problem(
        "the first line must hold a label and the number of humans"))),
    "level_a_png_file": (level(png(4, 4)), Refused(WORLD_REFUSED, level_problem(
        "the first line must hold a label and the number of humans"))),
    "level_very_long_row": (level(level_text(1, SMALL[:2] + ["B" + "." * 2000000 + "B"] +
                                             SMALL[2:])),
                            Refused(WORLD_REFUSED, level_problem(
                                "a map row is longer than 1024 tiles"))),
    "level_too_many_rows": (level(level_text(1, ["B..B"] * 1025)), Refused(
        WORLD_REFUSED, level_problem("it has more than 1024 map rows"))),
    "level_larger_than_4_mib": (level("Humans: 1" + " " * (4 << 20) + "\n" + "\n".join(SMALL)),
                                Refused(WORLD_REFUSED, level_problem(
                                    "the file is larger than 4 MiB"))),
    "level_unexpected_characters": (
        level(level_text(0, ["BBBBBBBB", "B.#....B", "B.@. ..B", "B..\0...B"] + ROOM[4:])),
        Plays("Unexpected character/tile read level: #, 2, 1",
              "Unexpected character/tile read level:  , 4, 2",
              "Unexpected character/tile read level: \0, 3, 3")),
    "level_crlf_line_ends": (level(level_text(0, ROOM, eol="\r\n")), Plays()),
    "level_no_final_line_end": (level(level_text(0, ROOM, last_eol=False)), Plays()),
    "level_rows_shorter_than_row_0": (
        level(level_text(3, ["BBBBBBBBBBBB", "B....B", "B.@..B", "B....B", "BBBBBB", "BZB",
                             "BBB"])),
        Plays()),
    # The player stands past the end of row 0, the width bullets and potions
    # keep to.
    "level_rows_longer_than_row_0": (
        level(level_text(3, ["BBBB", "B.......B", "B.....@.B", "B.......B", "BBBBBBBBB", "BZB",
                             "BBB"])),
        Plays()),
    "level_very_long_header_line": (level(level_text("0 " + "x" * 1000000, ROOM)), Plays()),

    # The shaders.
    "shader_vertex_missing": (remove(VERTEX), Refused(
        SHADER_UNREADABLE, "Failed to open shader file %s!" % VERTEX,
        stderr="%s: No such file or directory\n" % VERTEX)),
    "shader_fragment_missing": (remove(FRAGMENT), Refused(
        SHADER_UNREADABLE, "Failed to open shader file %s!" % FRAGMENT,
        stderr="%s: No such file or directory\n" % FRAGMENT)),
    "shader_fragment_directory": (make_directory(FRAGMENT), Refused(
        SHADER_UNREADABLE, "Failed to open shader file %s!" % FRAGMENT,
        stderr="%s: Is a directory\n" % FRAGMENT)),
    "shader_vertex_empty": (write(VERTEX, ""), Refused(
        SHADER_REJECTED, 'Shader "%s" failed to compile!' % VERTEX)),
    "shader_fragment_not_glsl": (write(FRAGMENT, "#version 130\nthis is not GLSL\n"), Refused(
        SHADER_REJECTED, 'Shader "%s" failed to compile!' % FRAGMENT)),
    "shader_vertex_binary": (write(VERTEX, png(4, 4)), Refused(
        SHADER_REJECTED, 'Shader "%s" failed to compile!' % VERTEX)),
    "shader_vertex_without_main": (write(VERTEX, WITHOUT_MAIN), Refused(
        SHADER_REJECTED, "Shaders failed to link!")),
    "shader_vertex_without_the_camera_uniform": (
        fixture_shader("without_P.vert", "textureShading.vert"),
        Refused(FIRST_FRAME_REFUSED, "Uniform P not found in shader(invalid index)! :(")),
    "shader_fragment_without_the_sampler_uniform": (
        write(FRAGMENT, WITHOUT_SAMPLER),
        Refused(FIRST_FRAME_REFUSED, "Uniform mySampler not found in shader(invalid index)! :(")),

    # The images: walls are loaded with the level, the disc and the potion
    # for the first frame.
    "png_missing": (remove("Textures/circle.png"), Refused(
        FIRST_FRAME_REFUSED, "Failed to load PNG file to buffer!",
        stderr="Textures/circle.png: No such file or directory\n")),
    "png_directory": (make_directory("Textures/potion.png"), Refused(
        FIRST_FRAME_REFUSED, "Failed to load PNG file to buffer!",
        stderr="Textures/potion.png: Is a directory\n")),
    "png_empty": (write("Textures/bricks.png", b""), Refused(WORLD_REFUSED, decode_failure(1))),
    "png_text_file": (write("Textures/glass.png", "not an image\n"),
                      Refused(WORLD_REFUSED, decode_failure(2))),
    "png_bad_header_crc": (write("Textures/bricks.png", with_bad_crc(png(), b"IHDR")),
                           Refused(WORLD_REFUSED, decode_failure(3))),
    "png_bad_image_data_crc": (write("Textures/circle.png", with_bad_crc(png(), b"IDAT")),
                               Refused(FIRST_FRAME_REFUSED, decode_failure(3))),
    "png_claims_100000_by_100000": (
        write("Textures/red_bricks.png", png_file(100000, 100000, 8, RGBA, bytes(64))),
        Refused(WORLD_REFUSED, decode_failure(4))),
    "png_palette_without_its_palette": (
        write("Textures/potion.png", png(4, 4, colour=PALETTE, rows=bytes(4 * 5))),
        Refused(FIRST_FRAME_REFUSED, decode_failure(3))),
    "png_16_bit_interlaced": (write("Textures/circle.png", png(depth=16, interlaced=True)),
                              Plays(player_drawn=True)),
    "png_compressed_text_bomb": (lambda game: game.write("Textures/circle.png", text_bomb()),
                                 Plays(player_drawn=True)),
}


class BadFiles(GameTestCase):

    def run_game(self, setup, level_fixture="quiet.txt"):
        game = self.start_game(level=level_fixture)
        setup(game)
        return game

    @staticmethod
    def shown(game):
        """Both streams for a failure message, each cut to its first 2 KiB:
        some cases print a line of a million characters."""
        game.output()
        return "--- stdout ---\n%s\n--- stderr ---\n%s" % (game.stdout[:2048], game.stderr[:2048])

    def check(self, setup, expected):
        game = self.run_game(setup).start()
        if isinstance(expected, Plays):
            game.wait_for_window()
            if expected.player_drawn:
                # The disc is 60 pixels across at zoom 1; a potion lying on
                # it could hide at most 32 x 32 of it.
                box = (512, PLAYER_CENTRE_Y - 30, 572, PLAYER_CENTRE_Y + 30)
                self.assertGreater(game.screenshot().count(is_player_blue, box), 1500)
            game.quit()
            status, peak = game.wait_with_usage()
            output = self.shown(game)
            self.assertEqual(status, 0, output)
            for line in expected.lines:
                self.assertIn(line + "\n", game.stdout, output)
            self.assertNotIn("Fatal error", game.stdout, output)
            self.assertEqual(game.stderr, "", output)
        else:
            status, peak = game.wait_with_usage(REFUSAL_SECONDS)
            output = self.shown(game)
            self.assertEqual(status, 69, output)  # a signal would read negative
            self.assertRegex(game.stdout, "^" + expected.printed +
                             fatal_frame_pattern(expected.message), output)
            self.assertEqual(game.stderr, expected.stderr, output)
        self.assertLess(peak, PEAK_RSS_MIB << 10, "peak resident memory in KiB")

    def test_png_truncated_at_every_chunk_boundary(self):
        whole = several_chunks()
        cuts = chunk_boundaries(whole)
        self.assertGreaterEqual(len(cuts), 7)  # signature, IHDR, gAMA, tEXt, 3 x IDAT, IEND
        for cut in [0] + cuts:
            with self.subTest(cut=cut):
                self.check(write("Textures/bricks.png", whole[:cut]),
                           Refused(WORLD_REFUSED, decode_failure(1 if cut == 0 else 3)))


def _make_test(setup, expected):
    return lambda self: self.check(setup, expected)


for _name, (_setup, _expected) in CASES.items():
    setattr(BadFiles, "test_" + _name, _make_test(_setup, _expected))


if __name__ == "__main__":
    main(BadFiles)
