#!/usr/bin/env python3
"""Writes a site's service-worker.js (tools/build-web.sh runs it last, once
every other file of the site is in place):

    python3 web/make_service_worker.py SITE_DIR

from web/service-worker.js, with in front of it BUILD, the name of the site's
content (the first 16 hex digits of a SHA-256 over every file's path and
SHA-256), and FILES, each file's path in the site and its SHA-256 as a
subresource integrity value. Any change to any file gives another worker,
which is how browsers learn of a new build."""

import base64
import hashlib
import json
import os
import sys

WORKER = "service-worker.js"
TEMPLATE = os.path.join(os.path.dirname(os.path.abspath(__file__)), WORKER)


def site_files(site):
    """Every file of the site but the worker, as paths relative to it, with
    '/' between folders as in the page's URLs, sorted."""
    files = []
    for folder, _, names in os.walk(site):
        for name in names:
            path = os.path.relpath(os.path.join(folder, name), site).replace(os.sep, "/")
            if path != WORKER:
                files.append(path)
    return sorted(files)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_service_worker.py SITE_DIR")
    site = sys.argv[1]
    integrity = {}
    content = hashlib.sha256()
    for path in site_files(site):
        with open(os.path.join(site, path), "rb") as f:
            digest = hashlib.sha256(f.read()).digest()
        integrity[path] = "sha256-" + base64.b64encode(digest).decode("ascii")
        content.update(path.encode("utf-8") + b"\0" + digest)
    with open(TEMPLATE, encoding="utf-8") as f:
        template = f.read()
    with open(os.path.join(site, WORKER), "w", encoding="utf-8") as f:
        f.write("// Written by tools/build-web.sh (web/make_service_worker.py) from web/service-worker.js.\n")
        f.write("const BUILD = %s;\n" % json.dumps(content.hexdigest()[:16]))
        f.write("const FILES = %s;\n" % json.dumps(integrity, indent=2))
        f.write(template)


if __name__ == "__main__":
    main()
