#!/usr/bin/env bash
# The install and package checks, for ./check and CI, on the Release build in
# build/: `cmake --install` into a scratch tree (DESTDIR), the installed
# launcher started from elsewhere on a virtual X server of its own, and the
# Debian package from cpack with its files, fields, desktop entry, AppStream
# metadata, manual page and lintian (tests/install/install.py). Everything it
# makes stays in build/install-check/.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --build build -j "$(nproc)"
GRAVENFOLD_BUILD=build python3 tests/install/install.py
