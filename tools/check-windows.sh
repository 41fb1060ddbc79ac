#!/usr/bin/env bash
# The Windows checks, for ./check and CI: builds the zip and the installer
# (tools/build-windows.sh, dependencies from its cache), makes sure the Linux
# game is built for the first-frame comparison, and runs
# tests/windows/windows_build.py: the .exe's imports, icon and version, the
# zip, the e2e scenarios under Wine, the silent install, the installed game
# started from its shortcut's folder, the first frame against Linux's, the
# rules' replays and the silent uninstall. Wine's prefix and everything the
# checks make stay in build-windows/.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh

tools/build-windows.sh
if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
fi
cmake --build build -j "$(nproc)" --target gravenfold gravenfold_wine_quick_exit
python3 tests/windows/windows_build.py
