#!/usr/bin/env bash
# Cross-builds Gravenfold for 64-bit Windows and packages it, all in
# build-windows/:
#   deps/     SDL2, libpng and GLEW built from Debian's source packages, and
#             glm; made once, reused by later runs (windows/build-deps.sh)
#   build/    the game's own CMake build with windows/toolchain-mingw64.cmake
#   gravenfold-VERSION-windows-x64.zip        the portable zip
#   gravenfold-VERSION-windows-x64-setup.exe  the NSIS installer
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh

ensure_packages "${WINDOWS_PACKAGES[@]}"

out=build-windows
windows/build-deps.sh "$out/deps"

cmake -S . -B "$out/build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/windows/toolchain-mingw64.cmake" \
    -DGRAVENFOLD_WINDOWS_DEPS="$PWD/$out/deps"
cmake --build "$out/build" -j "$(nproc)"
(cd "$out/build" && cpack -G ZIP -B "$PWD/packages")
cmake --build "$out/build" --target windows_installer

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/build/CMakeCache.txt")
name=gravenfold-$version-windows-x64
cp "$out/build/packages/$name.zip" "$out/build/$name-setup.exe" "$out/"
echo "Made $out/$name.zip and $out/$name-setup.exe"
