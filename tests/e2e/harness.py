"""Runs the real gravenfold executable in a real window on a virtual X server
and drives it the way a player would: real key and mouse events (xdotool),
screenshots of the window, console output and exit status.

The game reads keys as levels once per frame, so a key is held (down, a short
wait, up) rather than tapped.
"""

import ctypes
import ctypes.util
import os
import shutil
import subprocess
import sys
import tempfile
import time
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
# every wait by this factor.
TIMEOUT_SCALE = float(os.environ.get("E2E_TIMEOUT_SCALE", "1"))

WINDOW_WIDTH = 1024
WINDOW_HEIGHT = 768
FATAL_HEADER = "Fatal error(probably due to a LOLCAT):"
PROMPT = "\nPress the enter key to quit..."
PLAYER_CENTRE_Y = 354  # window y of the player's centre: 768 - (384 + 30)


def is_player_blue(r, g, b):
    return b > 100 and r < 60 and g < 60


def wait_until(condition, timeout):
    """Polls `condition` until it gives something true and returns that, or
    None once `timeout` seconds (stretched by TIMEOUT_SCALE) have passed."""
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
    display number itself, so parallel scenarios never race for one."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number

    def close(self):
        self.server.terminate()
        self.server.wait(timeout=10)


class Screenshot:
    """RGB pixels of a window, read through Xlib."""

    def __init__(self, width, height, pixels):
        self.width = width
        self.height = height
        self.pixels = pixels  # bytes, 3 per pixel, rows top first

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
    return x11


class WindowGone(Exception):
    """The window was destroyed before the screenshot was taken."""


def _grab(display_name, window, width, height):
    x11 = _xlib()
    x11.XGetImage.restype = ctypes.POINTER(_XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XFree.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(display_name.encode())
    if not display:
        raise RuntimeError("cannot open display " + display_name)
    try:
        z_pixmap = 2
        image = x11.XGetImage(display, window, 0, 0, width, height, 0xffffffff, z_pixmap)
        if not image:
            raise WindowGone()
        info = image.contents
        if info.bits_per_pixel != 32:
            raise RuntimeError("expected a 32-bit visual, got %d bits" % info.bits_per_pixel)
        raw = ctypes.string_at(info.data, info.bytes_per_line * height)
        x11.XFree(ctypes.c_void_p(info.data))
        x11.XFree(image)
    finally:
        x11.XCloseDisplay(display)
    # 24-bit TrueColor in 32-bit pixels, little endian: B, G, R, pad.
    pixels = bytearray(width * height * 3)
    for y in range(height):
        row = raw[y * info.bytes_per_line:y * info.bytes_per_line + width * 4]
        pixels[y * width * 3:(y + 1) * width * 3:3] = row[2::4]
        pixels[y * width * 3 + 1:(y + 1) * width * 3:3] = row[1::4]
        pixels[y * width * 3 + 2:(y + 1) * width * 3:3] = row[0::4]
    return Screenshot(width, height, bytes(pixels))


class GameTestCase(unittest.TestCase):
    """A test case whose games are finished when it ends, keeping their
    output and a screenshot when it failed."""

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
        if controller:
            self.write(CONTROLLER_SCRIPT, "")
        self.stdin_open = stdin_open
        self.display = None
        self.process = None
        self.window = None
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
        next frame's end, or at its start if it has not started yet."""
        with open(self.path(CONTROLLER_SCRIPT), "a") as script:
            script.write("".join(line + "\n" for line in lines))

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
        self.process = subprocess.Popen([self.executable], cwd=self.cwd or self.workdir,
                                        env=env,
                                        stdin=stdin,
                                        stdout=self._out, stderr=self._err)

    def _missed_the_display(self):
        """Waits for the GL context's version line (or the end of the
        process) and tells whether SDL went past X11: only then does it try
        Wayland, whose library complains about XDG_RUNTIME_DIR."""
        deadline = time.time() + 10 * TIMEOUT_SCALE
        while time.time() < deadline:
            if "OpenGL Version" in self.read_stdout() or self._has_ended():
                break
            time.sleep(0.02)
        with open(self.path("stderr.txt")) as f:
            return "XDG_RUNTIME_DIR" in f.read()

    def _has_ended(self):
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
        self.display.close()
        self._out.close()
        self._err.close()

    def xdotool(self, *args):
        result = subprocess.run(["xdotool"] + [str(a) for a in args], env=self._display_env(),
                                capture_output=True, text=True, timeout=30)
        return result.stdout.strip()

    def wait_for_window(self, timeout=20):
        """Waits until the window titled "Gravenfold!" shows its first drawn
        frame, then puts the pointer over it so that it has the keyboard."""
        deadline = time.time() + timeout * TIMEOUT_SCALE
        while time.time() < deadline:
            if self.process.poll() is not None:
                raise AssertionError("the game ended before its window appeared:\n" +
                                     self.output())
            found = self.xdotool("search", "--onlyvisible", "--name", "^Gravenfold!$")
            if found:
                self.window = int(found.split()[0])
                break
            time.sleep(0.05)
        else:
            raise AssertionError("no window titled Gravenfold! within %s s" % timeout)
        # A mapped window is black until the first frame is swapped in; every
        # frame starts by clearing to grey.
        while time.time() < deadline:
            try:
                if self.screenshot().at(WINDOW_WIDTH // 2, 5) != (0, 0, 0):
                    break
            except WindowGone:
                raise AssertionError("the window closed before its first frame:\n" +
                                     self.output())
            time.sleep(0.05)
        self.xdotool("mousemove", "--window", self.window, 10, 10)
        return self

    def hold(self, keys, seconds):
        for key in keys:
            self.xdotool("keydown", key)
        time.sleep(seconds)
        for key in reversed(keys):
            self.xdotool("keyup", key)
        time.sleep(0.05)

    def move_mouse(self, x, y):
        self.xdotool("mousemove", "--window", self.window, x, y)
        time.sleep(0.05)

    def screenshot(self):
        return _grab(self.display.name, self.window, WINDOW_WIDTH, WINDOW_HEIGHT)

    def request_close(self):
        _request_close(self.display.name, self.window)
        time.sleep(0.3)

    def send_line(self, text="\n"):
        self.process.stdin.write(text.encode())
        self.process.stdin.flush()

    def wait(self, timeout=20):
        """Waits for the process to end and returns its exit status."""
        try:
            self.returncode = self.process.wait(timeout=timeout * TIMEOUT_SCALE)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise AssertionError("the game did not end within %s s:\n%s" % (timeout, self.output()))
        return self.returncode

    def wait_with_usage(self, timeout=20):
        """Like wait, and also returns the process's peak resident memory in
        KiB: (exit status, peak). A status below 0 is the signal that ended it."""
        deadline = time.time() + timeout * TIMEOUT_SCALE
        while True:
            pid, status, usage = os.wait4(self.process.pid, os.WNOHANG)
            if pid:
                self.returncode = os.waitstatus_to_exitcode(status)
                self.process.returncode = self.returncode
                return self.returncode, usage.ru_maxrss
            if time.time() > deadline:
                threads = _thread_states(self.process.pid)
                self.process.kill()
                self.process.wait()
                raise AssertionError("the game did not end within %s s:\n%s\n--- threads ---\n%s" %
                                     (timeout, self.output(), threads))
            time.sleep(0.02)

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
                f.write("exit status: %s\n" % (self.process.poll() if self.process else None))
        self._stop()
        shutil.rmtree(self.workdir, ignore_errors=True)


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


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("client", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def _request_close(display_name, window):
    """Sends the window manager's close request (WM_DELETE_WINDOW), as a
    desktop does when the window's close button is pressed."""
    x11 = _xlib()
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(display_name.encode())
    event = _XEvent()
    client_message = 33
    event.client.type = client_message
    event.client.window = window
    event.client.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.client.format = 32
    event.client.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.client.data[1] = 0  # CurrentTime
    x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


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
