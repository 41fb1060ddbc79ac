"""The release folder as a player gets it, and tools/release.sh's refusals.

Folder: a folder tools/release.sh made (RELEASE names it;
tools/check-reproducible.sh makes one and runs this): exactly the files a
release holds for the project's version, checksums that `sha256sum -c`
accepts from inside the folder and that cover every other file, the notes'
heading, the Debian package's version, and the source archive: one top
folder holding the commit's files.

Script: tools/release.sh on small git trees of its own (a project() line and
a changelog): the notes of the version asked for and of no other entry, and
its refusals, each before anything is built: a version without a changelog
entry, an entry without its signature, changes not committed, a folder to
write to that holds files.

    RELEASE=FOLDER python3 tests/release/release.py
    python3 tests/release/release.py Script      # no folder needed
"""

import os
import re
import shutil
import subprocess
import tarfile
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
RELEASE = os.environ.get("RELEASE")
SCRIPT = os.path.join(ROOT, "tools", "release.sh")


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def project_version():
    with open(os.path.join(ROOT, "build", "CMakeCache.txt")) as cache:
        return re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.+)$", cache.read(), re.M).group(1)


@unittest.skipUnless(RELEASE, "RELEASE names no release folder")
class Folder(unittest.TestCase):
    def setUp(self):
        self.version = project_version()

    def path(self, name):
        return os.path.join(RELEASE, name)

    def test_files(self):
        v = self.version
        self.assertEqual(sorted(os.listdir(RELEASE)), sorted([
            "gravenfold_%s_amd64.deb" % v,
            "gravenfold-%s-windows-x64.zip" % v,
            "gravenfold-%s-windows-x64-setup.exe" % v,
            "gravenfold-%s-web.zip" % v,
            "gravenfold-%s.tar.gz" % v,
            "RELEASE-NOTES.txt",
            "SHA256SUMS",
        ]))

    def test_checksums_cover_every_file_and_hold(self):
        checked = run(["sha256sum", "-c", "SHA256SUMS"], cwd=RELEASE)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        listed = sorted(line.split(": ")[0] for line in checked.stdout.splitlines())
        self.assertEqual(listed, sorted(set(os.listdir(RELEASE)) - {"SHA256SUMS"}))

    def test_a_changed_file_fails_its_checksum(self):
        with tempfile.TemporaryDirectory() as copy:
            for name in os.listdir(RELEASE):
                shutil.copy(self.path(name), copy)
            with open(os.path.join(copy, "RELEASE-NOTES.txt"), "a") as notes:
                notes.write("\n")
            checked = run(["sha256sum", "-c", "SHA256SUMS"], cwd=copy)
        self.assertNotEqual(checked.returncode, 0)
        self.assertIn("RELEASE-NOTES.txt: FAILED", checked.stdout)

    def test_notes_heading(self):
        with open(self.path("RELEASE-NOTES.txt")) as notes:
            self.assertRegex(notes.readline(), r"^Gravenfold %s, \d{4}-\d\d-\d\d\n$" % re.escape(self.version))

    def test_package_version(self):
        field = run(["dpkg-deb", "-f", self.path("gravenfold_%s_amd64.deb" % self.version), "Version"])
        self.assertEqual(field.stdout.strip(), self.version)

    def test_source_archive_is_the_commit(self):
        top = "gravenfold-%s/" % self.version
        with tarfile.open(self.path("gravenfold-%s.tar.gz" % self.version)) as archive:
            members = archive.getmembers()
            files = sorted(m.name[len(top):] for m in members if m.isfile() or m.issym())
            # The top folder's own entry is named without its slash.
            outside = [m.name for m in members if m.name != top.rstrip("/") and not m.name.startswith(top)]
            self.assertEqual(outside, [])
            readme = archive.extractfile(top + "README.md").read()
        committed = run(["git", "ls-tree", "-r", "--name-only", "HEAD"], cwd=ROOT).stdout.split("\n")
        self.assertEqual(files, sorted(name for name in committed if name))
        self.assertEqual(readme, subprocess.run(["git", "show", "HEAD:README.md"], cwd=ROOT,
                                                capture_output=True, check=True).stdout)


CHANGELOG = """gravenfold (1.1.0) unstable; urgency=medium

  * Second: zombies climb walls.

 -- A Developer <a@example.invalid>  Sat, 02 Jan 2027 10:00:00 +0000

gravenfold (1.0.0) unstable; urgency=medium

  * First: a town.
    Two lines of it.

 -- A Developer <a@example.invalid>  Wed, 16 Dec 2026 12:00:00 +0000
"""


class Script(unittest.TestCase):
    """tools/release.sh in a git tree of its own, as small as its checks need."""

    def setUp(self):
        self.tree = tempfile.mkdtemp(prefix="gravenfold-release-test-")
        self.addCleanup(shutil.rmtree, self.tree)
        os.makedirs(os.path.join(self.tree, "tools"))
        os.makedirs(os.path.join(self.tree, "packaging"))
        shutil.copy(SCRIPT, os.path.join(self.tree, "tools"))
        self.write("packaging/changelog.in", CHANGELOG)
        self.write("README.md", "A game.\n")
        self.set_version("1.0.0")
        self.git("init", "-q")
        self.git("add", "-A")
        self.git("commit", "-q", "-m", "fixture")

    def git(self, *arguments):
        run(["git", "-c", "user.name=Test", "-c", "user.email=test@example.invalid"] + list(arguments),
            cwd=self.tree, check=True)

    def write(self, name, text):
        with open(os.path.join(self.tree, name), "w") as out:
            out.write(text)

    def set_version(self, version):
        self.write("CMakeLists.txt", "project(Gravenfold VERSION %s LANGUAGES C CXX)\n" % version)

    def release(self, *options):
        return run([os.path.join(self.tree, "tools", "release.sh")] + list(options))

    def assertRefused(self, result, message):
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn(message, result.stderr)
        made = [name for name in os.listdir(self.tree) if name.startswith(("build", "release"))]
        self.assertEqual(made, [], "refused only after building")

    def test_notes_of_each_version(self):
        cases = {
            "1.0.0": "Gravenfold 1.0.0, 2026-12-16\n\n  * First: a town.\n    Two lines of it.\n",
            "1.1.0": "Gravenfold 1.1.0, 2027-01-02\n\n  * Second: zombies climb walls.\n",
        }
        for version, notes in cases.items():
            with self.subTest(version=version):
                self.set_version(version)
                result = self.release("--notes")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, notes)

    def test_refuses_a_version_without_an_entry(self):
        for version in ("1.2.0", "1.0", "1.0.0.1"):
            with self.subTest(version=version):
                self.set_version(version)
                self.git("commit", "-qam", "version " + version)
                self.assertRefused(self.release(),
                                   "packaging/changelog.in has no entry for version %s" % version)

    def test_refuses_an_entry_without_its_signature(self):
        # Not the next entry's signature either.
        self.write("packaging/changelog.in", CHANGELOG.replace(
            " -- A Developer <a@example.invalid>  Sat, 02 Jan 2027 10:00:00 +0000\n", ""))
        self.set_version("1.1.0")
        self.assertRefused(self.release("--notes"), "the entry for 1.1.0 in packaging/changelog.in "
                                                    "ends without its signature line")

    def test_refuses_a_folder_that_holds_files(self):
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "keep.txt"), "w") as kept:
                kept.write("mine\n")
            self.assertRefused(self.release("--out", folder), "holds files already")
            self.assertEqual(os.listdir(folder), ["keep.txt"])

    def test_refuses_changes_not_committed(self):
        readme = os.path.join(self.tree, "README.md")
        cases = {
            "a changed file": lambda: self.write("README.md", "A changed game.\n"),
            "a staged change": lambda: (self.write("README.md", "A staged game.\n"), self.git("add", "README.md")),
            "a deleted file": lambda: os.remove(readme),
            "a new file": lambda: self.write("packaging/new.txt", "new\n"),
        }
        for case, change in cases.items():
            with self.subTest(case=case):
                change()
                try:
                    self.assertRefused(self.release(), "the working tree has changes not committed")
                finally:
                    self.git("reset", "-q", "--hard")
                    self.git("clean", "-qfdx")


if __name__ == "__main__":
    unittest.main(verbosity=2)
