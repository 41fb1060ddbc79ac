"""The Windows build as a Windows user gets it, run under Wine on virtual X
servers: the .exe's imports, icon and version; the portable zip, and the
end-to-end scenarios played with its gravenfold.exe (the controller ones
with gravenfold-controller.exe, the same game with virtual controllers);
the installer run silently, the installed game started as its Start-menu
shortcut starts it; its first frame against the Linux build's; the rules'
replays; and the silent uninstall.

Run after tools/build-windows.sh (tools/check-windows.sh does both):
    python3 tests/windows/windows_build.py
One part or case: add e.g. Installed, Installed.test_shortcut or
scenarios.Scenarios.test_q_and_e_zoom (a scenario played with the zip's exe).
Wine's prefix alone, made once and kept (build-windows/wine):
    python3 tests/windows/windows_build.py --prefix-only
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
OUT = os.path.abspath(os.environ.get("GRAVENFOLD_WINDOWS_OUT", os.path.join(ROOT, "build-windows")))
BUILD = os.path.join(OUT, "build")
SCRATCH = os.path.join(OUT, "wine-check")
LINUX_EXECUTABLE = os.environ.get("GRAVENFOLD_LINUX", os.path.join(ROOT, "build", "gravenfold"))
# The portable copy's gravenfold.exe, as the e2e scenarios start it.
ZIP_LAUNCHER = os.path.join(SCRATCH, "zip-gravenfold")
# The controller scenarios' game: SDL is linked into the .exe, so their shim
# cannot be preloaded as on Linux; gravenfold-controller.exe is the same game
# with the shim linked in (windows/tests/ControllerWrap.cpp). Not shipped.
CONTROLLER_LAUNCHER = os.path.join(SCRATCH, "controller-gravenfold")

# Preloaded into every Windows program run here (by wine() and the
# launchers): Wine can turn a program's exit status into SIGKILL on a busy
# machine (WineQuickExit.cpp).
QUICK_EXIT = os.path.join(ROOT, "build", "tests", "libgravenfold_wine_quick_exit.so")

# Wine keeps its Windows in a prefix of ours, made once (wineboot takes a
# while) and reused. Its HOME is ours too, so that it links no folder of the
# user's. mscoree and mshtml off: wineboot would look for Mono and Gecko;
# winemenubuilder off: the Start-menu shortcut would become a desktop entry
# in that HOME; the sound drivers off: there is no sound card, and ALSA would
# fill standard error with complaints.
os.environ.update({
    "WINEPREFIX": os.path.join(OUT, "wine"),
    "WINEARCH": "win64",
    "WINEDEBUG": "-all",
    "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe,winealsa.drv,winepulse.drv=d",
    "HOME": os.path.join(OUT, "wine-home"),
    "GRAVENFOLD": ZIP_LAUNCHER,
    "GRAVENFOLD_WITH_CONTROLLER": CONTROLLER_LAUNCHER,
    "E2E_ARTIFACTS": os.path.join(OUT, "e2e-artifacts"),
})
# A program under Wine starts and ends a few times slower than on Linux.
os.environ.setdefault("E2E_TIMEOUT_SCALE", "3")
PREFIX = os.environ["WINEPREFIX"]

sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from harness import (FATAL_HEADER, GameTestCase, VirtualDisplay,  # noqa: E402
                     fatal_frame_pattern, player_drawn_at_centre)
import scenarios  # noqa: E402
sys.path.insert(0, os.path.join(HERE, "..", "install"))
import install  # noqa: E402
from install import files_under, run  # noqa: E402
from scenarios import VICTORY_MESSAGE, victory_text  # noqa: E402

INSTALL_DIR = os.path.join(PREFIX, "drive_c", "Program Files", "Gravenfold")
SHORTCUT = os.path.join(PREFIX, "drive_c", "ProgramData", "Microsoft", "Windows", "Start Menu",
                        "Programs", "Gravenfold.lnk")
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Gravenfold"

# What gravenfold.exe imports: Windows' own DLLs and nothing else. A change
# here is a change to what the README promises.
WINDOWS_DLLS = {"ADVAPI32.dll", "GDI32.dll", "IMM32.dll", "KERNEL32.dll", "msvcrt.dll",
                "ole32.dll", "OLEAUT32.dll", "OPENGL32.dll", "SETUPAPI.dll", "SHELL32.dll",
                "USER32.dll", "VERSION.dll", "WINMM.dll"}

# The replays whose digests were recorded on Linux; each in a process of its
# own, as their notes ask.
REPLAYS = ["RulesReplay.CrowdOnTheDefaultLevelReplaysBitForBit",
           "CrowdReplay.ThreeThousandAgentsReplayBitForBit",
           "CrowdReplay.TenThousandAgentsReplayBitForBit"]

# Both first frames are drawn with the same pinned calendar, so their potions
# lie alike (here the two frames are identical), but Wine's GL path may round
# a colour differently. Channels within PIXEL_TOLERANCE are equal; up to
# FRAME_TOLERANCE of the pixels may differ.
PIXEL_TOLERANCE = 8
FRAME_TOLERANCE = 0.005


def project_version():
    return install.project_version(BUILD)


def package_name():
    return "gravenfold-%s-windows-x64" % project_version()


def data_files():
    """The data files every copy of the game holds, relative to its folder."""
    found = set()
    for top in ("Levels", "Shaders", "Textures"):
        for folder, _, names in os.walk(os.path.join(ROOT, top)):
            found.update(os.path.relpath(os.path.join(folder, name), ROOT) for name in names
                         if name != "README.md")
    return found


def wine(*args, timeout=600, cwd=None, **env):
    """Runs a Windows program to its end on a virtual X server of its own,
    with `env` added to the environment, and waits for Wine to finish
    everything it started. The timeout bounds a hang, with room for a machine
    kept very busy."""
    display = VirtualDisplay()
    try:
        env = dict(os.environ, DISPLAY=display.name, **env)
        env.pop("XAUTHORITY", None)
        # ./check makes the prefix before the Linux build has built the shim.
        if os.path.exists(QUICK_EXIT):
            env["LD_PRELOAD"] = ":".join(filter(None, [QUICK_EXIT, env.get("LD_PRELOAD")]))
        result = run(["wine"] + list(args), cwd=cwd, env=env, timeout=timeout)
        run(["wineserver", "-w"], timeout=timeout)
        return result
    finally:
        display.close()


def ensure_prefix():
    ready = os.path.join(PREFIX, "gravenfold-ready")
    if os.path.exists(ready):
        return
    shutil.rmtree(PREFIX, ignore_errors=True)
    os.makedirs(os.environ["HOME"], exist_ok=True)
    wine("wineboot", "-i", timeout=600)
    open(ready, "w").close()


def launcher(path, exe):
    """A script that runs exe under Wine, for the harness, which starts one file."""
    with open(path, "w") as out:
        out.write("#!/bin/sh\nLD_PRELOAD='%s'${LD_PRELOAD:+:$LD_PRELOAD} exec wine '%s'\n" %
                  (QUICK_EXIT, exe))
    os.chmod(path, 0o755)
    return path


def windows_to_unix(path):
    result = run(["winepath", "-u", path])
    return os.path.realpath(result.stdout.strip())


def shortcut_fields(path):
    """The target, working directory and icon of a shell link (.lnk), read as
    [MS-SHLLINK] lays them out: a 76-byte header whose flags say which parts
    follow, an optional ID list, an optional LinkInfo (holding the target's
    local path), then counted strings in a fixed order."""
    with open(path, "rb") as f:
        data = f.read()
    assert struct.unpack_from("<I", data, 0)[0] == 0x4C, "not a shell link"
    flags = struct.unpack_from("<I", data, 0x14)[0]
    at = 0x4C
    if flags & 0x01:  # HasLinkTargetIDList
        at += 2 + struct.unpack_from("<H", data, at)[0]
    target = None
    if flags & 0x02:  # HasLinkInfo
        size, _, info_flags, _, base_offset = struct.unpack_from("<5I", data, at)
        if info_flags & 0x01:  # VolumeIDAndLocalBasePath
            end = data.index(b"\0", at + base_offset)
            target = data[at + base_offset:end].decode("mbcs" if os.name == "nt" else "latin-1")
        at += size
    unicode = flags & 0x80
    strings = {}
    for bit, name in ((0x04, "name"), (0x08, "relative_path"), (0x10, "working_dir"),
                      (0x20, "arguments"), (0x40, "icon")):
        if flags & bit:
            count = struct.unpack_from("<H", data, at)[0]
            width = 2 if unicode else 1
            raw = data[at + 2:at + 2 + count * width]
            # Wine counts the terminating NUL as well; the format does not.
            strings[name] = raw.decode("utf-16-le" if unicode else "latin-1").rstrip("\0")
            at += 2 + count * width
    strings["target"] = target
    return strings


def prepare():
    """Unpacks the zip and installs the installer into the prefix once for
    every case; a failure here fails them all."""
    if not os.path.exists(QUICK_EXIT):
        raise RuntimeError("%s is missing: build the Linux build (build/) first" % QUICK_EXIT)
    shutil.rmtree(SCRATCH, ignore_errors=True)
    os.makedirs(SCRATCH)
    with zipfile.ZipFile(os.path.join(OUT, package_name() + ".zip")) as archive:
        archive.extractall(os.path.join(SCRATCH, "zip"))
    zip_exe = os.path.join(SCRATCH, "zip", package_name(), "gravenfold.exe")
    os.chmod(zip_exe, 0o755)
    launcher(ZIP_LAUNCHER, zip_exe)
    launcher(CONTROLLER_LAUNCHER, os.path.join(BUILD, "tests", "gravenfold-controller.exe"))

    ensure_prefix()
    # What an interrupted run left behind would hide what this one does.
    shutil.rmtree(INSTALL_DIR, ignore_errors=True)
    if os.path.exists(SHORTCUT):
        os.remove(SHORTCUT)
    installed = wine(os.path.join(OUT, package_name() + "-setup.exe"), "/S")
    if installed.returncode != 0 or not os.path.isdir(INSTALL_DIR):
        raise RuntimeError("the installer failed (%d):\n%s%s" %
                           (installed.returncode, installed.stdout, installed.stderr))


class Executable(unittest.TestCase):
    """gravenfold.exe as the cross tools read it."""

    EXE = os.path.join(BUILD, "gravenfold.exe")

    def test_imports_only_windows_dlls(self):
        dump = run(["x86_64-w64-mingw32-objdump", "-p", self.EXE])
        self.assertEqual(dump.returncode, 0, dump.stderr)
        self.assertEqual(set(re.findall(r"DLL Name: (\S+)", dump.stdout)), WINDOWS_DLLS)
        # A console program: its messages and the prompt go to a console.
        self.assertRegex(dump.stdout, r"Subsystem\s+00000003\s+\(Windows CUI\)")

    def test_icon_is_the_shipped_one(self):
        icon = os.path.join(SCRATCH, "extracted.ico")
        extracted = run(["wrestool", "-x", "-t", "14", "-o", icon, self.EXE])
        self.assertEqual(extracted.returncode, 0, extracted.stderr)
        listing = run(["icotool", "-l", icon]).stdout
        self.assertEqual(re.findall(r"--width=(\d+) --height=(\d+)", listing),
                         [("64", "64"), ("256", "256")], listing)
        # The 256 px image is the shipped PNG itself.
        with open(os.path.join(ROOT, "packaging", "icons", "gravenfold-256.png"), "rb") as png:
            shipped = png.read()
        with open(icon, "rb") as ico:
            self.assertIn(shipped, ico.read())

    def test_version_information_is_the_project_version(self):
        info = subprocess.run(["wrestool", "-x", "-R", "-t", "16", self.EXE], capture_output=True)
        self.assertEqual(info.returncode, 0, info.stderr)
        # VS_VERSIONINFO's strings are UTF-16, each value aligned after its key.
        text = info.stdout.decode("utf-16-le", errors="replace")
        for key in ("FileVersion", "ProductVersion"):
            self.assertRegex(text, "%s\0+%s\0" % (key, re.escape(project_version())))
        major, minor, patch = (int(part) for part in project_version().split("."))
        # VS_FIXEDFILEINFO: its signature, then the file version's two words.
        fixed = struct.pack("<III", 0xFEEF04BD, 0x00010000, (major << 16) | minor)
        self.assertIn(fixed + struct.pack("<I", patch << 16), info.stdout)


class Zip(unittest.TestCase):
    """The portable zip: one folder holding the game and what it reads."""

    def test_contents(self):
        top = package_name()
        with zipfile.ZipFile(os.path.join(OUT, top + ".zip")) as archive:
            names = {name for name in archive.namelist() if not name.endswith("/")}
            with archive.open(top + "/README.txt") as readme:
                text = readme.read()
        expected = {"gravenfold.exe", "README.txt", "LICENSE.txt"} | data_files()
        self.assertEqual(names, {top + "/" + path.replace(os.sep, "/") for path in expected})
        self.assertEqual(text.count(b"\n"), text.count(b"\r\n"), "README.txt has bare LF ends")
        self.assertIn(project_version().encode(), text)


class Installed(GameTestCase):
    """The installer's work, and the installed game started as its shortcut
    starts it: in the folder the shortcut names as its working directory."""

    def test_installed_files(self):
        expected = {"gravenfold.exe", "uninstall.exe", "README.txt", "LICENSE.txt"} | data_files()
        self.assertEqual(files_under(INSTALL_DIR), expected)
        for path in data_files():
            with open(os.path.join(ROOT, path), "rb") as source, \
                    open(os.path.join(INSTALL_DIR, path), "rb") as installed:
                self.assertEqual(source.read(), installed.read(), path)

    def test_shortcut(self):
        fields = shortcut_fields(SHORTCUT)
        self.assertEqual(windows_to_unix(fields["working_dir"]), INSTALL_DIR, fields)
        self.assertEqual(windows_to_unix(fields["target"]),
                         os.path.join(INSTALL_DIR, "gravenfold.exe"), fields)
        self.assertEqual(windows_to_unix(fields["icon"]),
                         os.path.join(INSTALL_DIR, "gravenfold.exe"), fields)

    def test_uninstall_entry(self):
        query = wine("reg", "query", UNINSTALL_KEY)
        self.assertEqual(query.returncode, 0, query.stdout + query.stderr)
        self.assertRegex(query.stdout, r"DisplayVersion\s+REG_SZ\s+%s" % re.escape(project_version()))
        self.assertRegex(query.stdout, r"QuietUninstallString\s+REG_SZ\s+.*uninstall\.exe\" /S")

    def start_installed(self, **kwargs):
        working_dir = windows_to_unix(shortcut_fields(SHORTCUT)["working_dir"])
        exe = launcher(os.path.join(SCRATCH, "installed-gravenfold"),
                       os.path.join(working_dir, "gravenfold.exe"))
        return self.start_game(executable=exe, with_data=False, cwd=working_dir, **kwargs).start()

    def replace_installed_level(self, fixture):
        """Puts an e2e fixture level (None: no level) in the install for one
        case, and the installed one back afterwards."""
        level = os.path.join(INSTALL_DIR, "Levels", "level1.txt")
        kept = os.path.join(SCRATCH, "level1.txt")
        shutil.move(level, kept)
        self.addCleanup(shutil.move, kept, level)
        if fixture:
            shutil.copy(os.path.join(ROOT, "tests", "e2e", "levels", fixture), level)
            self.addCleanup(os.remove, level)

    def test_window_version_lines_and_escape(self):
        game = self.start_installed().wait_for_window()
        game.quit()
        self.assertEqual(game.wait(), 0, game.output())
        # The C library writes CR LF line ends; the harness reads them as
        # lines, as Python does, and the texts must match Linux's line for line.
        with open(game.path("stdout.txt"), "rb") as raw:
            output = raw.read()
        self.assertEqual(output.count(b"\n"), output.count(b"\r\n"), output)
        lines = [line for line in game.stdout.splitlines() if not line.startswith("Picked up ")]
        self.assertRegex("\n".join(lines),
                         r"^\*\*\*   OpenGL Version: .+   \*\*\*\n"
                         r"Created program (\d+), with vertex shader \d+, and fragment shader \d+\.\n"
                         r"Linked shaders to program \1!$")

    def test_victory(self):
        self.replace_installed_level("no_zombies.txt")
        game = self.start_installed()
        self.assertEqual(game.wait(), 69, game.output())
        self.assertIn(victory_text(0, 0, 4, 0) + FATAL_HEADER, game.stdout)
        self.assertRegex(game.stdout, fatal_frame_pattern(VICTORY_MESSAGE))

    def test_missing_level(self):
        self.replace_installed_level(None)
        game = self.start_installed()
        self.assertEqual(game.wait(), 69, game.output())
        self.assertRegex(game.stdout, fatal_frame_pattern("Failed to open level: Levels/level1.txt"))


class FirstFrame(GameTestCase):
    """The first frame of a fixture level, drawn by the Linux build and by the
    Windows build under Wine, in the same window size on the same X server
    setup."""

    def first_frame(self, executable):
        with open(os.path.join(HERE, "levels", "first_frame.txt")) as level:
            game = self.start_game(executable=executable, level_text=level.read())
        shot = game.start().wait_for_window().screenshot()
        # A drawn frame, not just the cleared window: the player in the middle.
        self.assertTrue(player_drawn_at_centre(shot), "the player is not drawn at the centre")
        game.quit()
        self.assertEqual(game.wait(), 0, game.output())
        return shot

    def test_first_frame_matches_linux(self):
        linux = self.first_frame(LINUX_EXECUTABLE)
        windows = self.first_frame(ZIP_LAUNCHER)
        differing = sum(1 for i in range(0, len(linux.pixels), 3)
                        if max(abs(linux.pixels[i + c] - windows.pixels[i + c]) for c in range(3)) >
                        PIXEL_TOLERANCE)
        if differing > FRAME_TOLERANCE * linux.width * linux.height:
            linux.save_png(os.path.join(SCRATCH, "first-frame-linux.png"))
            windows.save_png(os.path.join(SCRATCH, "first-frame-windows.png"))
            self.fail("%d pixels differ by more than %d in a channel (pictures in %s)" %
                      (differing, PIXEL_TOLERANCE, SCRATCH))


class Replays(unittest.TestCase):
    """The rules' replays cross-built and run under Wine give the digests
    recorded on Linux."""

    def test_digests(self):
        exe = os.path.join(BUILD, "tests", "replay_tests.exe")
        for name in REPLAYS:
            with self.subTest(name):
                result = wine(exe, "--gtest_filter=" + name, timeout=1800, cwd=ROOT,
                              SDL_VIDEODRIVER="windows")
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertIn("[  PASSED  ] 1 test.", result.stdout)


class Uninstall(unittest.TestCase):
    """Runs last: the silent uninstall removes what the installer put there,
    and nothing a player added."""

    def test_silent_uninstall_keeps_a_players_level(self):
        own_level = os.path.join(INSTALL_DIR, "Levels", "my_town.txt")
        with open(own_level, "w") as out:
            out.write("Humans: 3\nBBBB\nB@.B\nB..B\nBBBB\n")
        result = wine(os.path.join(INSTALL_DIR, "uninstall.exe"), "/S")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(files_under(INSTALL_DIR), {os.path.join("Levels", "my_town.txt")})
        self.assertFalse(os.path.exists(SHORTCUT))
        self.assertNotEqual(wine("reg", "query", UNINSTALL_KEY).returncode, 0)
        shutil.rmtree(INSTALL_DIR)

    def test_installer_never_starts_the_game(self):
        # The finish page's "Run" would start it with the installer's
        # administrator rights.
        with open(os.path.join(BUILD, "windows", "gravenfold.nsi")) as script:
            self.assertNotIn("MUI_FINISHPAGE_RUN", script.read())


class ChosenFolder(unittest.TestCase):
    """Installed with /D= into a folder that already held files, some in
    folders of the same names as the game's: the uninstaller takes away the
    game and leaves everything that was there before."""

    def test_uninstall_leaves_what_was_there(self):
        folder = os.path.join(PREFIX, "drive_c", "Games", "Shared")
        shutil.rmtree(folder, ignore_errors=True)
        before = {"notes.txt": "mine", os.path.join("Levels", "theirs.txt"): "a level",
                  os.path.join("Textures", "extra", "x.png"): "not a png"}
        for path, text in before.items():
            os.makedirs(os.path.dirname(os.path.join(folder, path)), exist_ok=True)
            with open(os.path.join(folder, path), "w") as out:
                out.write(text)
        self.addCleanup(shutil.rmtree, folder, True)
        installed = wine(os.path.join(OUT, package_name() + "-setup.exe"), "/S",
                         "/D=C:\\Games\\Shared")
        self.assertEqual(installed.returncode, 0, installed.stdout + installed.stderr)
        game_files = {"gravenfold.exe", "uninstall.exe", "README.txt", "LICENSE.txt"} | data_files()
        self.assertEqual(files_under(folder), game_files | set(before))

        removed = wine(os.path.join(folder, "uninstall.exe"), "/S")
        self.assertEqual(removed.returncode, 0, removed.stdout + removed.stderr)
        self.assertEqual(files_under(folder), set(before))
        for path, text in before.items():
            with open(os.path.join(folder, path)) as kept:
                self.assertEqual(kept.read(), text, path)


def suite(names):
    loader = unittest.TestLoader()
    module = sys.modules[__name__]
    if names:
        return loader.loadTestsFromNames(names, module)
    return unittest.TestSuite([
        loader.loadTestsFromTestCase(Executable),
        loader.loadTestsFromTestCase(Zip),
        # Every e2e scenario, played with the zip's gravenfold.exe.
        loader.loadTestsFromTestCase(scenarios.Scenarios),
        loader.loadTestsFromTestCase(Installed),
        loader.loadTestsFromTestCase(FirstFrame),
        loader.loadTestsFromTestCase(Replays),
        loader.loadTestsFromTestCase(Uninstall),
        loader.loadTestsFromTestCase(ChosenFolder),
    ])


if __name__ == "__main__":
    if sys.argv[1:] == ["--prefix-only"]:
        # ./check makes the prefix while it builds, so that this stage's own
        # time is its cases'.
        ensure_prefix()
        sys.exit(0)
    prepare()
    result = unittest.TextTestRunner(verbosity=2).run(suite(sys.argv[1:]))
    sys.exit(0 if result.wasSuccessful() else 1)
