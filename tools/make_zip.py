"""Zips a folder, the same bytes from any build folder and at any time:
entries sorted, each stamped with the last commit's time (SOURCE_DATE_EPOCH
when it is set), with plain permissions and no owner. The Windows build's
portable zip and the browser build's site zip are made this way.

    python3 tools/make_zip.py FOLDER OUT.zip [TOP]

TOP puts every file under one top folder of that name; without it the
folder's files are at the zip's top.
"""

import os
import subprocess
import sys
import time
import zipfile


def epoch(source):
    if "SOURCE_DATE_EPOCH" in os.environ:
        return int(os.environ["SOURCE_DATE_EPOCH"])
    try:
        out = subprocess.run(["git", "-C", source, "log", "-1", "--format=%ct"],
                             capture_output=True, text=True, check=True).stdout
        return int(out.strip())
    except (OSError, subprocess.CalledProcessError, ValueError):
        return int(time.time())


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit("usage: make_zip.py FOLDER OUT.zip [TOP]")
    stage, out = sys.argv[1:3]
    prefix = sys.argv[3] + "/" if len(sys.argv) == 4 else ""
    # A zip's time has two-second steps and no time zone: the UTC time is kept.
    stamp = time.gmtime(max(epoch(os.path.dirname(os.path.abspath(__file__))), 315532800))[:6]
    files = []
    for folder, _, names in os.walk(stage):
        for name in names:
            path = os.path.join(folder, name)
            files.append(os.path.relpath(path, stage).replace(os.sep, "/"))
    with zipfile.ZipFile(out + ".part", "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        folders = set()
        for name in sorted(files):
            parts = (prefix + name).split("/")
            for depth in range(1, len(parts)):
                folder = "/".join(parts[:depth]) + "/"
                if folder not in folders:
                    folders.add(folder)
                    entry = zipfile.ZipInfo(folder, stamp)
                    entry.external_attr = (0o40755 << 16) | 0x10
                    archive.writestr(entry, b"")
            entry = zipfile.ZipInfo(prefix + name, stamp)
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.external_attr = 0o100644 << 16
            with open(os.path.join(stage, name), "rb") as data:
                archive.writestr(entry, data.read())
    os.replace(out + ".part", out)


if __name__ == "__main__":
    main()
