"""The game as a player or a distribution gets it: `cmake --install` into a
scratch tree (DESTDIR), started through its launcher from elsewhere on a
virtual X server; and the Debian package from cpack, with its files and
fields, its desktop entry, AppStream metadata and manual page, lintian (no
error, no hardening tag) and hardening-check on the packaged program.

Run on a built build directory (tools/check-install.sh does):
    GRAVENFOLD_BUILD=build python3 tests/install/install.py
One case: add e.g. Install.test_package_fields.
"""

import os
import re
import shutil
import stat
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from harness import FATAL_HEADER, ROOT, GameTestCase, fatal_frame_pattern  # noqa: E402

BUILD = os.path.abspath(os.environ.get("GRAVENFOLD_BUILD", os.path.join(ROOT, "build")))
SCRATCH = os.path.join(BUILD, "install-check")
DESTDIR = os.path.join(SCRATCH, "root")
PREFIX = os.path.join(DESTDIR, "usr")
PACKAGE_DIR = os.path.join(SCRATCH, "package")

DATA = ["Levels/level1.txt", "Shaders/textureShading.frag", "Shaders/textureShading.vert"] + \
       ["Textures/%s.png" % name for name in
        ("bricks", "circle", "glass", "light_bricks", "potion", "red_bricks")]

# Every file an install holds, relative to the prefix, and whether it is a
# program. The package holds the same, with the launcher in games/ instead.
INSTALLED = {
    "bin/gravenfold": True,
    "libexec/gravenfold/gravenfold": True,
    "share/applications/gravenfold.desktop": False,
    "share/icons/hicolor/64x64/apps/gravenfold.png": False,
    "share/icons/hicolor/256x256/apps/gravenfold.png": False,
    "share/metainfo/gravenfold.metainfo.xml": False,
    "share/man/man6/gravenfold.6.gz": False,
    "share/doc/gravenfold/README.md": False,
    "share/doc/gravenfold/LICENSE": False,
    "share/doc/gravenfold/copyright": False,
    "share/doc/gravenfold/changelog.gz": False,
}
INSTALLED.update({"share/gravenfold/" + path: False for path in DATA})
PACKAGED = {("games/gravenfold" if path == "bin/gravenfold" else path): program
            for path, program in INSTALLED.items()}


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def project_version(build=BUILD):
    with open(os.path.join(build, "CMakeCache.txt")) as cache:
        return re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.+)$", cache.read(), re.M).group(1)


def the_package():
    packages = [name for name in os.listdir(PACKAGE_DIR) if name.endswith(".deb")]
    assert len(packages) == 1, packages
    return os.path.join(PACKAGE_DIR, packages[0])


def setUpModule():
    """Installs and packages once for every case; a failure here fails them all."""
    shutil.rmtree(SCRATCH, ignore_errors=True)
    installed = run(["cmake", "--install", BUILD, "--prefix", "/usr"],
                    env=dict(os.environ, DESTDIR=DESTDIR))
    if installed.returncode != 0:
        raise RuntimeError("cmake --install failed:\n" + installed.stdout + installed.stderr)
    packaged = run(["cpack", "-G", "DEB", "-B", PACKAGE_DIR], cwd=BUILD)
    if packaged.returncode != 0:
        raise RuntimeError("cpack failed:\n" + packaged.stdout + packaged.stderr)


def files_under(top):
    found = set()
    for folder, _, names in os.walk(top):
        found.update(os.path.relpath(os.path.join(folder, name), top) for name in names)
    return found


def png_size(path):
    with open(path, "rb") as f:
        header = f.read(24)
    return struct.unpack(">II", header[16:24])


class Install(GameTestCase):

    # --- cmake --install ---

    def test_installed_files(self):
        self.assertEqual(files_under(PREFIX), set(INSTALLED))
        for path, program in INSTALLED.items():
            mode = stat.S_IMODE(os.stat(os.path.join(PREFIX, path)).st_mode)
            self.assertEqual(mode, 0o755 if program else 0o644, path)

    def test_installed_data_is_the_repository_data(self):
        for path in DATA:
            with open(os.path.join(ROOT, path), "rb") as source, \
                    open(os.path.join(PREFIX, "share/gravenfold", path), "rb") as installed:
                self.assertEqual(source.read(), installed.read(), path)

    def test_icon_sizes_match_their_folders(self):
        for size in (64, 256):
            folder = "share/icons/hicolor/%dx%d/apps" % (size, size)
            self.assertEqual(png_size(os.path.join(PREFIX, folder, "gravenfold.png")), (size, size))

    def test_launcher_from_another_directory(self):
        # The working directory holds no data: the launcher must find it.
        game = self.start_game(executable=os.path.join(PREFIX, "bin", "gravenfold"),
                               with_data=False).start().wait_for_window()
        game.quit()
        self.assertEqual(game.wait(), 0, game.output())
        self.assertNotIn(FATAL_HEADER, game.stdout)

    def test_moved_install_started_through_a_link_reads_its_own_data(self):
        # A moved copy without the level, started through a symbolic link
        # elsewhere: the refusal shows it read the copy, found through the link.
        moved = os.path.join(SCRATCH, "moved", "elsewhere")
        shutil.rmtree(os.path.join(SCRATCH, "moved"), ignore_errors=True)
        shutil.copytree(PREFIX, moved, symlinks=True)
        os.remove(os.path.join(moved, "share/gravenfold/Levels/level1.txt"))
        link = os.path.join(SCRATCH, "moved", "gravenfold")
        os.symlink(os.path.join(moved, "bin", "gravenfold"), link)

        game = self.start_game(executable=link, with_data=False).start()
        self.assertEqual(game.wait(), 69, game.output())
        self.assertRegex(game.stdout,
                         fatal_frame_pattern("Failed to open level: Levels/level1.txt"))

    # --- the Debian package ---

    def test_package_files(self):
        listing = run(["dpkg-deb", "-c", the_package()])
        self.assertEqual(listing.returncode, 0, listing.stderr)
        files = {}
        for line in listing.stdout.splitlines():
            mode, owner, _, _, _, path = line.split(None, 5)
            self.assertEqual(owner, "root/root", line)
            if not mode.startswith("d"):
                files[path[len("./usr/"):]] = mode
        self.assertEqual(set(files), set(PACKAGED))
        for path, program in PACKAGED.items():
            self.assertEqual(files[path], "-rwxr-xr-x" if program else "-rw-r--r--", path)

    def test_package_fields(self):
        arch = run(["dpkg", "--print-architecture"]).stdout.strip()
        expected = [
            ("Package", r"gravenfold"),
            ("Version", re.escape(project_version())),
            ("Architecture", re.escape(arch)),
            ("Section", r"games"),
            ("Priority", r"optional"),
            ("Maintainer", r"The Gravenfold developers <[^<>@ ]+@[^<> ]+>"),
            # Computed from the linked libraries, with versions.
            ("Depends", r"(.*, )?libsdl2-2\.0-0 \(>= [^)]+\)(, .*)?"),
            ("Depends", r"(.*, )?libglew[0-9.]+ \(>= [^)]+\)(, .*)?"),
            ("Depends", r"(.*, )?libpng16-16 \(>= [^)]+\)(, .*)?"),
            ("Depends", r"(.*, )?libstdc\+\+6 \(>= [^)]+\)(, .*)?"),
            ("Description", r"top-down 2D zombie shooter\n( \S.{0,78}\n| \.\n){3,}"),
        ]
        for field, pattern in expected:
            shown = run(["dpkg-deb", "-f", the_package(), field])
            self.assertEqual(shown.returncode, 0, shown.stderr)
            value = shown.stdout if field == "Description" else shown.stdout.strip()
            self.assertRegex(value, "^" + pattern + "$", field)

    def test_package_installs_what_cmake_installs(self):
        extracted = os.path.join(SCRATCH, "extracted")
        shutil.rmtree(extracted, ignore_errors=True)
        unpacked = run(["dpkg-deb", "-x", the_package(), extracted])
        self.assertEqual(unpacked.returncode, 0, unpacked.stderr)
        for path in PACKAGED:
            installed = os.path.join(PREFIX,
                                     "bin/gravenfold" if path == "games/gravenfold" else path)
            with open(os.path.join(extracted, "usr", path), "rb") as packaged:
                content = packaged.read()
            if path == "libexec/gravenfold/gravenfold":
                # Stripped in the package: smaller, still an ELF program.
                self.assertTrue(content.startswith(b"\x7fELF"))
                self.assertLess(len(content), os.path.getsize(installed))
                self.assertNotIn(".symtab", run(["objdump", "-h", packaged.name]).stdout)
                continue
            with open(installed, "rb") as f:
                self.assertEqual(content, f.read(), path)

    # --- the checkers ---

    def test_desktop_entry(self):
        path = os.path.join(PREFIX, "share/applications/gravenfold.desktop")
        checked = run(["desktop-file-validate", path])
        self.assertEqual((checked.returncode, checked.stdout + checked.stderr), (0, ""))
        with open(path) as f:
            entry = dict(line.split("=", 1) for line in f.read().splitlines() if "=" in line)
        for key, value in [("Exec", "gravenfold"), ("Icon", "gravenfold"), ("Terminal", "true"),
                           ("Type", "Application")]:
            self.assertEqual(entry.get(key), value, key)

    def test_appstream_metadata(self):
        # The id is the command's and the desktop entry's name: the project
        # has no domain of its own for a reverse-DNS id, which AppStream only
        # recommends.
        checked = run(["appstreamcli", "validate", "--no-net", "--pedantic",
                       "--override", "cid-desktopapp-is-not-rdns=info",
                       os.path.join(PREFIX, "share/metainfo/gravenfold.metainfo.xml")])
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        self.assertNotRegex(checked.stdout, r"(?m)^[EW]:")
        with open(os.path.join(PREFIX, "share/metainfo/gravenfold.metainfo.xml")) as f:
            metadata = f.read()
        self.assertIn('<launchable type="desktop-id">gravenfold.desktop</launchable>', metadata)
        self.assertRegex(metadata, r"<screenshot type=\"default\">\s*<caption>.+</caption>\s*"
                                   r"<image>https://\S+\.png</image>")

    def test_manual_page(self):
        page = os.path.join(PREFIX, "share/man/man6/gravenfold.6.gz")
        shown = run(["man", "--warnings", "-l", page], env=dict(os.environ, MANWIDTH="80"))
        self.assertEqual((shown.returncode, shown.stderr), (0, ""))
        text = re.sub(r".\x08", "", shown.stdout)
        self.assertIn("GRAVENFOLD(6)", text)
        self.assertIn("Gravenfold " + project_version(), text)
        for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "CONTROLS", "FILES", "EXIT STATUS"):
            self.assertRegex(text, r"(?m)^" + section + "$")
        self.assertRegex(text, r"(?m)^ +0 +The player pressed Escape\.$")
        self.assertRegex(text, r"(?m)^ +69 +Victory, defeat")
        self.assertIn("Levels/level1.txt", text)

    def lintian(self, *options):
        command = ["lintian", "--fail-on", "error", "--tag-display-limit", "0", *options]
        if os.geteuid() == 0:
            command.append("--allow-root")
        return run(command + [the_package()])

    def test_lintian_reports_no_error(self):
        checked = self.lintian()
        report = checked.stdout + checked.stderr
        self.assertEqual(checked.returncode, 0, report)
        self.assertNotRegex(report, r"(?m)^E:", report)

    def test_lintian_reports_no_hardening_tag(self):
        # Lintian files its hardening tags as information, shown with -I.
        checked = self.lintian("--display-info")
        report = checked.stdout + checked.stderr
        self.assertRegex(report, r"(?m)^I: ", "lintian showed no information at all")
        self.assertNotRegex(report, r"(?m)^[EWIPX]: .*hardening-", report)

    def test_packaged_program_is_hardened(self):
        # PIE, the stack protector, fortified calls, relro and bind-now.
        # Control-flow protection is left out: Debian 12 does not build with
        # it, and its C start-up files carry no such mark, so no program
        # linked here can show it.
        extracted = os.path.join(SCRATCH, "hardening")
        shutil.rmtree(extracted, ignore_errors=True)
        unpacked = run(["dpkg-deb", "-x", the_package(), extracted])
        self.assertEqual(unpacked.returncode, 0, unpacked.stderr)
        program = os.path.join(extracted, "usr/libexec/gravenfold/gravenfold")
        checked = run(["hardening-check", "--nocfprotection", program])
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        self.assertRegex(checked.stdout, r"Fortify Source functions: yes")


if __name__ == "__main__":
    unittest.main()
