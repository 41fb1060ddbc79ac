#!/usr/bin/env bash
# Cross-builds Gravenfold for 64-bit Windows and packages it, all in
# build-windows/:
#   deps/     SDL2, libpng and GLEW built from Debian's source packages, and
#             glm; made once, reused by later runs (tools/build-cross-deps.sh)
#   build/    the game's own CMake build with windows/toolchain-mingw64.cmake
#   gravenfold-VERSION-windows-x64.zip        the portable zip
#   gravenfold-VERSION-windows-x64-setup.exe  the NSIS installer
#
#   tools/build-windows.sh [--build-dir DIR] [--game-only]
#
# --build-dir builds the game in DIR instead of build-windows/build (the
# dependencies stay in build-windows/deps). --game-only builds the game and
# its two packages, not the test programs (tools/release.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh

ensure_packages "${WINDOWS_PACKAGES[@]}"

out=build-windows
build=$out/build
targets=()
while [ $# -gt 0 ]; do
    case $1 in
    --build-dir) build=$2; shift 2 ;;
    --game-only) targets=(--target gravenfold); shift ;;
    *) echo "usage: $0 [--build-dir DIR] [--game-only]" >&2; exit 2 ;;
    esac
done
tools/build-cross-deps.sh windows "$out/deps"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/windows/toolchain-mingw64.cmake" \
    -DGRAVENFOLD_CROSS_DEPS="$PWD/$out/deps"
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
cmake --build "$build" --target windows_zip
cmake --build "$build" --target windows_installer

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=gravenfold-$version-windows-x64
if [ "$build" = "$out/build" ]; then
    cp "$build/packages/$name.zip" "$build/$name-setup.exe" "$out/"
    echo "Made $out/$name.zip and $out/$name-setup.exe"
else
    echo "Made $build/packages/$name.zip and $build/$name-setup.exe"
fi
