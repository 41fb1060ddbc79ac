"""Runs the real gravenfold executable in a real window on a virtual X server
and drives it the way a player would: real key and mouse events (xdotool),
screenshots of the window, console output and exit status.

The game reads keys as levels once per frame, so a key is held (down, until a
frame has seen it, up) rather than tapped. Every wait waits for something the
harness can see: frames the window has shown (FrameCounter), a picture, a
line printed, the end of the process. A timeout only bounds a failure.

Every random engine of the game is seeded from the calendar time in whole
seconds. Each run sees a pinned, frozen calendar (Debian's libfaketime, the
monotonic clock that paces the frames left real), so its seed is known and
every shot and every replacement potion of the round draws from the same
seed: E2E_SEED, or DEFAULT_SEED. A failing case names the seed and the
command that replays it.
"""

import bisect
import contextlib
import ctypes
import ctypes.util
import functools
import glob
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import types
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from pngfile import RGB, png_file  # noqa: E402

ROOT = os.environ.get("GRAVENFOLD_ROOT",
                      os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
EXECUTABLE = os.environ.get("GRAVENFOLD", os.path.join(ROOT, "build", "gravenfold"))
# Controller scenarios: the shim preloaded into EXECUTABLE (ControllerShim.cpp),
# or, where a build cannot preload (Windows), a program of its own with the
# shim linked in.
CONTROLLER_SHIM = os.environ.get(
    "GRAVENFOLD_CONTROLLER_SHIM",
    os.path.join(os.path.dirname(EXECUTABLE), "tests", "e2e", "libgravenfold_controller_shim.so"))
CONTROLLER_EXECUTABLE = os.environ.get("GRAVENFOLD_WITH_CONTROLLER")
# The file the shim plays virtual controllers from, in the game's working
# directory (a relative path reads the same under Wine).
CONTROLLER_SCRIPT = "controller.txt"
ARTIFACTS = os.environ.get("E2E_ARTIFACTS", os.path.join(ROOT, "build", "e2e-artifacts"))
HERE = os.path.dirname(os.path.abspath(__file__))
# Sanitizer builds start and end several times slower; their runs stretch
# every timeout by this factor.
TIMEOUT_SCALE = float(os.environ.get("E2E_TIMEOUT_SCALE", "1"))

# An input sent to the X server before FrameCounter.sync() has been read by
# a frame of the game, and that frame drawn, once INPUT_FRAMES frames have
# been drawn after the sync. Mesa's buffer swap puts the picture into the
# window and waits for the server's answer (XShmPutImage, then XSync), and
# the server writes to each connection in the order it made things. The
# first frame drawn after the sync, k, was put into the window after the
# server had handled the input, so the answer that ends k's swap comes after
# the input on the game's connection, and frame k + 1, the second drawn,
# reads the input when it pumps its events. Wine swaps on one connection and
# reads input on another, which the server may write out just after that
# answer, but before it answers frame k + 1's swap: frame k + 2, the third,
# reads the input at the latest. One frame more than that, as the argument
# leans on how Mesa, Xlib, SDL and Wine work today (tests/README.md has the
# measured figures).
INPUT_FRAMES = 4
# The same pictures over this many frames (a second at the frame cap, as the
# browser's scenarios have it) show a game at rest.
REST_FRAMES = 144
# hold()'s name for the left mouse button.
MOUSE_LEFT = 1
# The number of read(2) on x86-64, as /proc/PID/syscall shows it.
READ_SYSCALL = "0"

WINDOW_WIDTH = 1024
WINDOW_HEIGHT = 768
FATAL_HEADER = "Fatal error(probably due to a LOLCAT):"
PROMPT = "\nPress the enter key to quit..."
PLAYER_CENTRE_Y = 354  # window y of the player's centre: 768 - (384 + 30)

# The seed, as the calendar time in seconds since 1970 that the game reads.
DEFAULT_SEED = 1234567890
# Environment variables a replay needs besides the seed, when they are set.
REPLAY_ENV_NAMES = ["GRAVENFOLD", "E2E_TIMEOUT_SCALE"]


def seed():
    """The pinned calendar time: E2E_SEED, or DEFAULT_SEED."""
    text = os.environ.get("E2E_SEED", str(DEFAULT_SEED))
    try:
        value = int(text)
    except ValueError:
        value = -1
    if not 0 <= value < 1 << 32:
        raise RuntimeError("E2E_SEED must be a whole number of seconds from 0 to 4294967295, "
                           "not %r" % text)
    return value


def _faketime_library():
    # Debian's package faketime installs it under the multiarch folder.
    found = sorted(glob.glob("/usr/lib/*/faketime/libfaketime.so.1"))
    if not found:
        raise RuntimeError("libfaketime is missing: install Debian's package faketime")
    return found[0]


# Where POSIX shared memory and named semaphores live ("sem." before a
# semaphore's name).
SHARED_MEMORY = "/dev/shm"


@functools.cache
def _libc():
    libc = ctypes.CDLL(None, use_errno=True)
    libc.sem_open.restype = ctypes.c_void_p
    libc.sem_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.c_uint, ctypes.c_uint]
    return libc


class FaketimeShared:
    """The semaphore and shared memory that libfaketime's copies in one run's
    programs share (FAKETIME_SHARED), made by the harness. Without them the
    first program makes its own, named after its process id, and a program
    killed at the end of a case leaves them in /dev/shm; a later program given
    the same id that finds the memory there without its semaphore stops before
    the game starts ("shm_open failed: File exists"). One pair per run, so that
    a program killed while it holds the semaphore holds up its own run only."""

    made = 0

    def __init__(self):
        FaketimeShared.made += 1
        name = "/gravenfold-e2e-%d-%d" % (os.getpid(), FaketimeShared.made)
        self.semaphore, self.memory = name + "-sem", name + "-shm"
        # A harness killed with this process id may have left them.
        self.remove()
        handle = _libc().sem_open(self.semaphore.encode(), os.O_CREAT | os.O_EXCL, 0o600, 1)
        if not handle:
            error = ctypes.get_errno()
            raise OSError(error, "sem_open %s: %s" % (self.semaphore, os.strerror(error)))
        _libc().sem_close(ctypes.c_void_p(handle))
        # What libfaketime writes into memory it makes: no ticks, no file
        # index, no start time yet (nanoseconds -1) of the real, monotonic and
        # raw clocks, a boot time of zero.
        state = struct.pack("=QQ8q", 0, 0, 0, -1, 0, -1, 0, -1, 0, 0)
        fd = os.open(SHARED_MEMORY + self.memory, os.O_CREAT | os.O_EXCL | os.O_WRONLY, 0o600)
        with os.fdopen(fd, "wb") as f:
            f.write(state)

    def value(self):
        return self.semaphore + " " + self.memory

    def remove(self):
        """Removes both names; programs that have them open keep them."""
        _libc().sem_unlink(self.semaphore.encode())
        with contextlib.suppress(FileNotFoundError):
            os.unlink(SHARED_MEMORY + self.memory)


def pinned_time_env(env, seconds, shared):
    """`env` for a program whose calendar stands still at `seconds`. Only the
    calendar: the monotonic clock, by which SDL paces the frames, runs on.
    libfaketime is preloaded ahead of everything, AddressSanitizer's runtime
    included, which that runtime refuses unless told not to check; its
    programs share `shared` (a FaketimeShared)."""
    env = dict(env)
    env["FAKETIME_SHARED"] = shared.value()
    preload = env.get("LD_PRELOAD")
    env["LD_PRELOAD"] = _faketime_library() + (":" + preload if preload else "")
    env["FAKETIME"] = str(seconds)
    env["FAKETIME_FMT"] = "%s"
    env["FAKETIME_DONT_FAKE_MONOTONIC"] = "1"
    asan = env.get("ASAN_OPTIONS", "")
    if "verify_asan_link_order=0" not in asan:
        env["ASAN_OPTIONS"] = ":".join(filter(None, [asan, "verify_asan_link_order=0"]))
    return env


def replay_command(test_id):
    """The command that plays case `test_id` again with the same seed."""
    name = test_id[len("__main__."):] if test_id.startswith("__main__.") else test_id
    script = os.path.relpath(os.path.abspath(sys.argv[0]), ROOT)
    settings = ["E2E_SEED=%d" % seed()]
    settings += ["%s=%s" % (key, os.environ[key]) for key in REPLAY_ENV_NAMES if key in os.environ]
    return "%s python3 %s %s" % (" ".join(settings), script, name)


class Colour:
    """A test of a pixel: one inclusive range per channel. Callable as a
    predicate; Screenshot.count counts it a whole row at a time, which keeps
    polling the picture cheap on a loaded machine."""

    def __init__(self, r=(0, 255), g=(0, 255), b=(0, 255)):
        self.ranges = (r, g, b)
        # Per channel, a table that maps a byte to 1 inside the range, else 0.
        self._tables = [bytes(1 if lo <= value <= hi else 0 for value in range(256))
                        for lo, hi in self.ranges]

    def __call__(self, r, g, b):
        return all(lo <= value <= hi for value, (lo, hi) in zip((r, g, b), self.ranges))

    def count_in_row(self, row):
        """How many of the RGB pixels in `row` (bytes) pass."""
        passed = -1
        for channel, table in enumerate(self._tables):
            passed &= int.from_bytes(row[channel::3].translate(table), "big")
        return bin(passed).count("1")


is_player_blue = Colour(r=(0, 59), g=(0, 59), b=(101, 255))


def player_drawn_at_centre(shot):
    """Whether the player's disc is drawn at the window centre, as its right
    half shows, for a player standing in one row of tiles (its start, or
    walking along a row). Potions are drawn over agents and lie wherever the
    seed puts them, but a potion's sprite stays inside its own floor tile, so
    only two kinds reach the disc: the potion the player touches (one place
    for the whole run, where every collected or expired potion is put again,
    as the calendar stands still), which hides at most 32 x 32 pixels, and
    potions it does not touch, which lie at least 46 units from its centre
    and reach no further right than 3 pixels left of it. Uncovered, this half
    shows about 1,130 pixels of the tint; under the worst-placed touched
    potion 354."""
    box = (545, PLAYER_CENTRE_Y - 32, 575, PLAYER_CENTRE_Y + 32)
    return shot.count(is_player_blue, box) > 250


def wait_until(condition, timeout):
    """Polls `condition` until it gives something true and returns that, or
    None once `timeout` seconds (stretched by TIMEOUT_SCALE) have passed: the
    only wait loop of the harness."""
    deadline = time.time() + timeout * TIMEOUT_SCALE
    while True:
        result = condition()
        if result:
            return result
        if time.time() >= deadline:
            return None
        time.sleep(0.05)


def main(case_class):
    """Runs a module's cases as unittest does; with --list, prints their names."""
    if sys.argv[1:] == ["--list"]:
        for name in unittest.TestLoader().getTestCaseNames(case_class):
            print(name[len("test_"):])
        sys.exit(0)
    unittest.main(module=sys.modules[case_class.__module__])


class VirtualDisplay:
    """An Xvfb server of its own. -displayfd lets the server pick a free
    display number itself, so parallel scenarios never race for one.
    -noreset, as in tools/packages.sh's with_display: a server that resets
    when its last client leaves refuses whoever connects meanwhile, and
    several programs come and go on one of these (under Wine, Wine's own
    before the game)."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number

    def close(self):
        # Ended as it asks, so that it takes its socket and lock file away;
        # a server that takes more than a minute over that (a busy machine)
        # says nothing of the game, and is killed.
        self.server.terminate()
        try:
            self.server.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.server.kill()
            self.server.wait()


class Screenshot:
    """RGB pixels of a window, read through Xlib, and how many frames the
    window had shown when they were read."""

    def __init__(self, width, height, pixels, frame):
        self.width = width
        self.height = height
        self.pixels = pixels  # bytes, 3 per pixel, rows top first
        self.frame = frame

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])

    def count(self, predicate, box=None):
        """How many pixels inside box (x0, y0, x1, y1; the whole window when
        None) satisfy predicate(r, g, b)."""
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        n = 0
        data = self.pixels
        for y in range(max(y0, 0), min(y1, self.height)):
            start = 3 * (y * self.width + max(x0, 0))
            end = 3 * (y * self.width + min(x1, self.width))
            if isinstance(predicate, Colour):
                n += predicate.count_in_row(data[start:end])
                continue
            for i in range(start, end, 3):
                if predicate(data[i], data[i + 1], data[i + 2]):
                    n += 1
        return n

    def blobs(self, predicate, box):
        """How many separate patches (4-connected) of pixels that satisfy
        predicate(r, g, b) lie inside box (x0, y0, x1, y1)."""
        x0, y0, x1, y1 = box
        inside = {(x, y) for y in range(y0, y1) for x in range(x0, x1)
                  if predicate(*self.at(x, y))}
        count = 0
        while inside:
            count += 1
            todo = [inside.pop()]
            while todo:
                x, y = todo.pop()
                for near in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                    if near in inside:
                        inside.remove(near)
                        todo.append(near)
        return count

    def rows(self, y0, y1):
        """The raw pixels of rows y0 to y1 (exclusive), for comparing bands."""
        return self.pixels[3 * self.width * y0:3 * self.width * y1]

    def centroid(self, predicate):
        """The mean (x, y) of the pixels that satisfy predicate(r, g, b)."""
        sum_x = sum_y = n = 0
        data = self.pixels
        for i in range(0, len(data), 3):
            if predicate(data[i], data[i + 1], data[i + 2]):
                sum_x += (i // 3) % self.width
                sum_y += (i // 3) // self.width
                n += 1
        return (sum_x / n, sum_y / n) if n else None

    def save_png(self, path):
        rows = b"".join(b"\0" + self.pixels[y * self.width * 3:(y + 1) * self.width * 3]
                        for y in range(self.height))
        with open(path, "wb") as out:
            out.write(png_file(self.width, self.height, 8, RGB, rows, level=9))


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


_X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


@_X_ERROR_HANDLER
def _ignore_x_error(display, event):
    # Xlib's default handler ends the process, and the game's window may be
    # gone by the time a request reaches the server (the round just ended).
    return 0


def _xlib():
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
    x11.XSetErrorHandler.argtypes = [_X_ERROR_HANDLER]
    x11.XSetErrorHandler(_ignore_x_error)
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XNextRequest.restype = ctypes.c_ulong
    x11.XNextRequest.argtypes = [ctypes.c_void_p]
    x11.XPending.argtypes = [ctypes.c_void_p]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    x11.XGetImage.restype = ctypes.POINTER(_XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    return x11


def _xdamage():
    found = ctypes.util.find_library("Xdamage")
    if not found:
        raise RuntimeError("libXdamage is missing: install Debian's package libxdamage1")
    damage = ctypes.cdll.LoadLibrary(found)
    damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                             ctypes.POINTER(ctypes.c_int)]
    damage.XDamageCreate.restype = ctypes.c_ulong
    damage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
    return damage


class _XDamageNotifyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("drawable", ctypes.c_ulong),
                ("damage", ctypes.c_ulong), ("level", ctypes.c_int), ("more", ctypes.c_int),
                ("timestamp", ctypes.c_ulong), ("x", ctypes.c_short), ("y", ctypes.c_short),
                ("width", ctypes.c_ushort), ("height", ctypes.c_ushort)]


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("damage", _XDamageNotifyEvent), ("client", _XClientMessageEvent),
                ("pad", ctypes.c_long * 24)]


class WindowGone(Exception):
    """The window was destroyed before the screenshot was taken."""


class FrameCounter:
    """Counts the frames the game's window shows, from outside the game, and
    takes the window's pictures, on one connection to the X server of its own.

    Each frame ends with one buffer swap, which Mesa's software renderer
    (under Wine too) puts into the window as one picture of the window's
    size, and nothing else draws into it: an X DAMAGE object on the window
    that reports every drawing as a rectangle (XDamageReportRawRectangles)
    reports one per frame, as many as the game's own count of its swaps.
    Damage to a window is reported from the windows inside it too (Wine
    draws into one), and not for the window's own end.

    Every event carries the number of the last request of this connection
    the server had read when it made the event, so the frames drawn before
    the server handled a request of ours are told apart from those drawn
    after: a screenshot knows how many frames had been drawn before it
    (Screenshot.frame), and sync() how many were drawn before the server had
    handled everything sent to it so far, by any program that waited for its
    own requests to be handled (xdotool does before it ends)."""

    RAW_RECTANGLES = 0

    def __init__(self, display_name, window):
        self.x11 = _xlib()
        self.display = self.x11.XOpenDisplay(display_name.encode())
        if not self.display:
            raise RuntimeError("cannot open display " + display_name)
        self.window = window
        damage = _xdamage()
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not damage.XDamageQueryExtension(self.display, ctypes.byref(event_base),
                                            ctypes.byref(error_base)):
            raise RuntimeError("the X server has no DAMAGE extension")
        self.damage_notify = event_base.value  # XDamageNotify is the extension's first event
        damage.XDamageCreate(self.display, window, self.RAW_RECTANGLES)
        self._serials = []  # of each frame's event, in order
        self._event = _XEvent()
        # A new DAMAGE object first reports the whole window, drawn or not.
        self.sync()
        self._serials.clear()

    def count(self):
        """The frames drawn so far, as far as the server has told."""
        while self.x11.XPending(self.display):
            self.x11.XNextEvent(self.display, ctypes.byref(self._event))
            damage = self._event.damage
            if damage.type == self.damage_notify and \
                    (damage.width, damage.height) == (WINDOW_WIDTH, WINDOW_HEIGHT):
                self._serials.append(damage.serial)
        return len(self._serials)

    def _frames_before(self, request):
        """The frames drawn before the server read request number `request`
        (whose reply has come: every event made before it has too)."""
        self.count()
        return bisect.bisect_left(self._serials, request)

    def sync(self):
        """The frames drawn before the server had handled everything sent to
        it so far."""
        request = self.x11.XNextRequest(self.display)
        self.x11.XSync(self.display, 0)
        return self._frames_before(request)

    def screenshot(self, top=0, bottom=WINDOW_HEIGHT):
        """The window's rows from `top` to `bottom` (exclusive), all of them
        unless told."""
        z_pixmap = 2
        width = WINDOW_WIDTH
        height = bottom - top
        request = self.x11.XNextRequest(self.display)
        image = self.x11.XGetImage(self.display, self.window, 0, top, width, height, 0xffffffff,
                                   z_pixmap)
        frame = self._frames_before(request)
        if not image:
            raise WindowGone()
        info = image.contents
        if info.bits_per_pixel != 32:
            raise RuntimeError("expected a 32-bit visual, got %d bits" % info.bits_per_pixel)
        raw = ctypes.string_at(info.data, info.bytes_per_line * height)
        self.x11.XFree(ctypes.c_void_p(info.data))
        self.x11.XFree(image)
        # 24-bit TrueColor in 32-bit pixels, little endian: B, G, R, pad.
        pixels = bytearray(width * height * 3)
        for y in range(height):
            row = raw[y * info.bytes_per_line:y * info.bytes_per_line + width * 4]
            pixels[y * width * 3:(y + 1) * width * 3:3] = row[2::4]
            pixels[y * width * 3 + 1:(y + 1) * width * 3:3] = row[1::4]
            pixels[y * width * 3 + 2:(y + 1) * width * 3:3] = row[0::4]
        return Screenshot(width, height, bytes(pixels), frame)

    def request_close(self):
        """Sends the window manager's close request (WM_DELETE_WINDOW), as a
        desktop does when the window's close button is pressed."""
        event = _XEvent()
        client_message = 33
        event.client.type = client_message
        event.client.window = self.window
        event.client.message_type = self.x11.XInternAtom(self.display, b"WM_PROTOCOLS", 0)
        event.client.format = 32
        event.client.data[0] = self.x11.XInternAtom(self.display, b"WM_DELETE_WINDOW", 0)
        event.client.data[1] = 0  # CurrentTime
        self.x11.XSendEvent(self.display, self.window, 0, 0, ctypes.byref(event))
        self.sync()

    def close(self):
        self.x11.XCloseDisplay(self.display)


class GameTestCase(unittest.TestCase):
    """A test case whose games are finished when it ends, keeping their
    output and a screenshot when it failed. A case that fails names its seed
    and how to replay it."""

    def __init__(self, methodName="runTest"):
        super().__init__(methodName)
        method = getattr(self, methodName, None)
        if method is not None:
            setattr(self, methodName, self._noting_the_seed(method))

    def _noting_the_seed(self, method):
        # A bound method, as unittest's loader expects to find on a case.
        @functools.wraps(method)
        def noted(case, *args, **kwargs):
            with case._seed_noted():
                return method(*args, **kwargs)
        return types.MethodType(noted, self)

    @contextlib.contextmanager
    def _seed_noted(self):
        try:
            yield
        except unittest.SkipTest:
            raise
        except Exception as error:
            error.add_note("Seed %d. Replay: %s" % (seed(), replay_command(self.id())))
            raise

    @contextlib.contextmanager
    def subTest(self, *args, **kwargs):
        # A sub-test's failure is recorded where it happens and goes no
        # further, so it is noted here.
        with super().subTest(*args, **kwargs), self._seed_noted():
            yield

    def start_game(self, **kwargs):
        game = GameRun(self.id().split(".")[-1], **kwargs)
        self.addCleanup(lambda: game.finish(self._failed()))
        return game

    def _failed(self):
        outcome = getattr(self, "_outcome", None)
        result = getattr(outcome, "result", None)
        if result is None:
            return True
        return any(test is self for test, _ in result.failures + result.errors)


class GameRun:
    """One run of the game in a scratch working directory that holds copies of
    the project's Shaders/ and Textures/ and the scenario's own level. With
    with_data=False the directory stays empty but for the captured output:
    for an installed launcher, which finds the data itself."""

    def __init__(self, name, level=None, level_text=None, stdin_open=False,
                 executable=EXECUTABLE, with_data=True, cwd=None, controller=False):
        self.name = name
        self.executable = executable
        # Virtual controllers, played with pad(); see support/ControllerScript.h.
        self.controller = controller
        if controller and CONTROLLER_EXECUTABLE:
            self.executable = CONTROLLER_EXECUTABLE
        # Where the game starts; the scratch directory unless told otherwise
        # (an installed game started as its shortcut starts it).
        self.cwd = cwd
        self.workdir = tempfile.mkdtemp(prefix="gravenfold-e2e-")
        if with_data:
            shutil.copytree(os.path.join(ROOT, "Shaders"), os.path.join(self.workdir, "Shaders"))
            shutil.copytree(os.path.join(ROOT, "Textures"),
                            os.path.join(self.workdir, "Textures"))
            os.mkdir(os.path.join(self.workdir, "Levels"))
        if level is not None:
            shutil.copy(os.path.join(HERE, "levels", level),
                        os.path.join(self.workdir, "Levels", "level1.txt"))
        if level_text is not None:
            self.write("Levels/level1.txt", level_text)
        self.pad_lines = 0  # lines written to the controller script
        if controller:
            self.write(CONTROLLER_SCRIPT, "")
        self.stdin_open = stdin_open
        self.seed = seed()
        self.display = None
        self.process = None
        self.window = None
        self.frames = None  # a FrameCounter once the window is there
        self.stdout = ""
        self.stderr = ""
        self.returncode = None

    # --- the scratch directory ---

    def path(self, relative):
        return os.path.join(self.workdir, relative)

    def write(self, relative, data):
        mode = "wb" if isinstance(data, bytes) else "w"
        with open(self.path(relative), mode) as out:
            out.write(data)

    def remove(self, relative):
        os.remove(self.path(relative))

    def pad(self, *lines):
        """Appends lines to the controller script ("plug 0", "axis 0 leftx
        32767", "button 0 back 1", "unplug 0"); the game plays them at its
        next frame's end, or at its start if it has not started yet. Once the
        game runs, waits until a frame has read what they did, as the shim
        reports it (support/ControllerScript.h), and tells whether one did
        (not if the game ended first)."""
        with open(self.path(CONTROLLER_SCRIPT), "a") as script:
            script.write("".join(line + "\n" for line in lines))
        self.pad_lines += len(lines)
        if self.process is None:
            return True

        def frame_after_the_lines():
            played = self._pad_report()
            return played and played[0] >= self.pad_lines and played[1] + 1

        def frames_shown():
            return (self._pad_report() or (0, 0))[1]

        frame = self.while_running(frame_after_the_lines)
        return bool(frame and self.while_running(lambda: frames_shown() >= frame))

    def _pad_report(self):
        """The shim's report, (lines run, frames shown), or None while it
        holds no whole line."""
        try:
            with open(self.path(CONTROLLER_SCRIPT + ".played")) as report:
                text = report.read()
        except FileNotFoundError:
            return None
        if not text.endswith("\n"):
            return None
        lines, frames = text.split()
        return int(lines), int(frames)

    def use_fixture_shader(self, fixture, as_name):
        shutil.copy(os.path.join(HERE, "shaders", fixture), self.path("Shaders/" + as_name))

    # --- the process ---

    def start(self):
        """Starts the game on a display of its own. Once in a long while, on
        a loaded machine, SDL cannot reach a fresh X server and falls back to
        a display-less driver; that start says nothing about the game, so it
        is made again."""
        for attempt in range(3):
            self._launch()
            if not self._missed_the_display():
                break
            self._stop()
        return self

    def _display_env(self):
        """The environment of a client of this run's X server alone."""
        env = dict(os.environ, DISPLAY=self.display.name)
        env.pop("XAUTHORITY", None)
        return env

    def _launch(self):
        self.display = VirtualDisplay()
        self._out = open(self.path("stdout.txt"), "w+")
        self._err = open(self.path("stderr.txt"), "w+")
        # Closed standard input: fatal endings must not wait for Enter.
        stdin = subprocess.PIPE if self.stdin_open else subprocess.DEVNULL
        env = self._display_env()
        if self.controller:
            env["GRAVENFOLD_CONTROLLER_SCRIPT"] = CONTROLLER_SCRIPT
            if not CONTROLLER_EXECUTABLE:
                env["LD_PRELOAD"] = " ".join(filter(None, [CONTROLLER_SHIM,
                                                           env.get("LD_PRELOAD")]))
                # A sanitizer build wants its runtime first of all libraries.
                env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"),
                                                             "verify_asan_link_order=0"]))
        self.faketime = FaketimeShared()
        self.process = subprocess.Popen([self.executable], cwd=self.cwd or self.workdir,
                                        env=pinned_time_env(env, self.seed, self.faketime),
                                        stdin=stdin,
                                        stdout=self._out, stderr=self._err)

    def _missed_the_display(self):
        """Waits for the GL context's version line (or the end of the
        process) and tells whether SDL went past X11: only then does it try
        Wayland, whose library complains about XDG_RUNTIME_DIR."""
        wait_until(lambda: "OpenGL Version" in self.read_stdout() or self.ended(), 10)
        with open(self.path("stderr.txt")) as f:
            return "XDG_RUNTIME_DIR" in f.read()

    def ended(self):
        """Whether the process has ended."""
        # WNOWAIT leaves the exit status to be collected later, by wait or
        # wait_with_usage.
        ended = os.waitid(os.P_PID, self.process.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT)
        return ended is not None

    def _stop(self):
        if self.process is None:
            return
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        if self.process.stdin:
            self.process.stdin.close()
        if self.frames:
            self.frames.close()
            self.frames = None
        self.display.close()
        self.faketime.remove()
        self._out.close()
        self._err.close()

    def xdotool(self, *args):
        result = subprocess.run(["xdotool"] + [str(a) for a in args], env=self._display_env(),
                                capture_output=True, text=True, timeout=120)
        return result.stdout.strip()

    def wait_for_window(self, timeout=60):
        """Waits until the window titled "Gravenfold!" shows its first drawn
        frame, then puts the pointer over it so that it has the keyboard."""

        def window():
            if self.process.poll() is not None:
                raise AssertionError("the game ended before its window appeared:\n" +
                                     self.output())
            found = self.xdotool("search", "--onlyvisible", "--name", "^Gravenfold!$")
            return int(found.split()[0]) if found else None

        self.window = wait_until(window, timeout)
        if not self.window:
            raise AssertionError("no window titled Gravenfold! within %s s" % timeout)
        self.frames = FrameCounter(self.display.name, self.window)

        # A mapped window is black until the first frame is swapped in; every
        # frame starts by clearing to grey.
        def drawn():
            try:
                return self.screenshot().at(WINDOW_WIDTH // 2, 5) != (0, 0, 0)
            except WindowGone:
                raise AssertionError("the window closed before its first frame:\n" +
                                     self.output())

        if not wait_until(drawn, timeout):
            raise AssertionError("the window showed no frame within %s s" % timeout)
        self.xdotool("mousemove", "--window", self.window, 10, 10)
        return self

    # --- waits ---

    def while_running(self, condition, timeout=60):
        """Polls `condition` as wait_until does, and gives up (None) as soon
        as the game has ended."""
        result = wait_until(lambda: condition() or (self.ended() and _ENDED), timeout)
        return None if result is _ENDED else result

    def frames_after(self, frames=INPUT_FRAMES):
        """Waits until `frames` frames have been drawn after the X server had
        handled everything sent to it so far, and tells whether they were (not
        if the game ended first). The default waits until a frame has read
        every input sent so far and has been drawn (see INPUT_FRAMES)."""
        target = self.frames.sync() + frames
        return self.while_running(lambda: self.frames.count() >= target) is not None

    def ran_on(self):
        """Whether the game drew a frame after the one that read the inputs
        sent so far: it did not end on them."""
        return self.frames_after(INPUT_FRAMES + 1)

    @contextlib.contextmanager
    def held(self, key):
        """Holds `key` (an xdotool key name, or MOUSE_LEFT) through the
        block, which starts once a frame has read it. The game reads keys as
        levels once a frame: a press and a release that reached it between
        two frames would never be seen held."""
        button = key == MOUSE_LEFT
        self.xdotool("mousedown" if button else "keydown", key)
        try:
            self.frames_after()
            yield
        finally:
            self.xdotool("mouseup" if button else "keyup", key)

    def hold(self, key, until=None, timeout=60):
        """Holds `key` until a frame has read it, and on until `until()` gives
        something true (None after `timeout` seconds); returns that."""
        with self.held(key):
            return wait_until(until, timeout) if until else True

    def quit(self):
        """Holds Escape until the game has ended (its status is wait()'s)."""
        self.hold("Escape", until=self.ended)

    def stands_still(self, frames=REST_FRAMES):
        """Whether two pictures `frames` frames apart are the same: the second
        of them if they are, else None."""
        first = self.screenshot()
        if self.while_running(lambda: self.frames.count() >= first.frame + frames,
                              180) is None:
            return None
        last = self.screenshot()
        return last if last.pixels == first.pixels else None

    def comes_to_rest(self, timeout=180):
        """The first picture that stands still (stands_still) within
        `timeout` seconds, or None."""
        return self.while_running(self.stands_still, timeout)

    def move_mouse(self, x, y):
        # No wait: the motion reaches the game before any input sent after it.
        self.xdotool("mousemove", "--window", self.window, x, y)

    def screenshot(self, top=0, bottom=WINDOW_HEIGHT):
        return self.frames.screenshot(top, bottom)

    def request_close(self):
        self.frames.request_close()

    def waits_for_a_line(self):
        """Whether the game's main thread is blocked reading the pipe that is
        its standard input: the wait for Enter. Wine reads it through a copy
        of the descriptor."""
        pid = self.process.pid
        try:
            with open("/proc/%d/syscall" % pid) as syscall:
                fields = syscall.read().split()  # "running" while it runs
            if fields[0] != READ_SYSCALL:
                return False
            read_from = os.readlink("/proc/%d/fd/%d" % (pid, int(fields[1], 16)))
        except (OSError, IndexError, ValueError):
            return False
        return read_from == os.readlink("/proc/self/fd/%d" % self.process.stdin.fileno())

    def send_line(self, text="\n"):
        self.process.stdin.write(text.encode())
        self.process.stdin.flush()

    def wait(self, timeout=120):
        """Waits for the process to end and returns its exit status."""
        try:
            self.returncode = self.process.wait(timeout=timeout * TIMEOUT_SCALE)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise AssertionError("the game did not end within %s s:\n%s" % (timeout, self.output()))
        return self.returncode

    def wait_with_usage(self, timeout=120):
        """Like wait, and also returns the process's peak resident memory in
        KiB: (exit status, peak). A status below 0 is the signal that ended it."""

        def ended():
            pid, status, usage = os.wait4(self.process.pid, os.WNOHANG)
            return pid and (os.waitstatus_to_exitcode(status), usage.ru_maxrss)

        result = wait_until(ended, timeout)
        if result is None:
            threads = _thread_states(self.process.pid)
            self.process.kill()
            self.process.wait()
            raise AssertionError("the game did not end within %s s:\n%s\n--- threads ---\n%s" %
                                 (timeout, self.output(), threads))
        self.returncode = self.process.returncode = result[0]
        return result

    def read_stdout(self):
        self._out.flush()
        with open(self.path("stdout.txt")) as f:
            return f.read()

    def output(self):
        self.stdout = self.read_stdout()
        with open(self.path("stderr.txt")) as f:
            self.stderr = f.read()
        return "--- stdout ---\n%s\n--- stderr ---\n%s" % (self.stdout, self.stderr)

    def finish(self, failed):
        """Stops everything; on failure keeps the output, the exit status and a
        screenshot under the artifacts folder for diagnosis."""
        if failed:
            keep = os.path.join(ARTIFACTS, self.name)
            shutil.rmtree(keep, ignore_errors=True)
            os.makedirs(keep, exist_ok=True)
            if self.process and self.process.poll() is None and self.window:
                try:
                    self.screenshot().save_png(os.path.join(keep, "screenshot.png"))
                except Exception as error:  # the diagnosis must not hide the failure
                    print("no screenshot:", error)
            for name in ("stdout.txt", "stderr.txt"):
                if os.path.exists(self.path(name)):
                    shutil.copy(self.path(name), keep)
            with open(os.path.join(keep, "status.txt"), "w") as f:
                f.write("exit status: %s\nseed: %d\n" %
                        (self.process.poll() if self.process else None, self.seed))
        self._stop()
        shutil.rmtree(self.workdir, ignore_errors=True)


_ENDED = object()  # while_running's mark for a game that has ended


def _thread_states(pid):
    """Each thread's name, state and the kernel function it waits in, for
    telling a hang from a slow machine."""
    lines = []
    task = "/proc/%d/task" % pid
    for tid in sorted(os.listdir(task)) if os.path.isdir(task) else []:
        try:
            with open(os.path.join(task, tid, "stat")) as stat:
                fields = stat.read().rsplit(")", 1)
            with open(os.path.join(task, tid, "wchan")) as wchan:
                waiting = wchan.read()
            lines.append("%s %s) %s %s" % (tid, fields[0].split(" ", 1)[1], fields[1].split()[0],
                                           waiting))
        except OSError:
            pass
    return "\n".join(lines)


def world_to_window(world, camera):
    """The window pixel (y down) where a world point is drawn at zoom 1 with the
    camera at `camera` (the player's position)."""
    x = world[0] - camera[0] + WINDOW_WIDTH // 2
    y_up = world[1] - camera[1] + WINDOW_HEIGHT // 2
    return int(round(x)), int(round(WINDOW_HEIGHT - y_up))


def fatal_frame_pattern(message):
    """The fatal-error frame, as a regular expression."""
    import re
    return (re.escape(FATAL_HEADER) + r"\n0x[0-9a-f]+: " + re.escape(message) + r"\n" +
            re.escape(PROMPT) + r"$")
