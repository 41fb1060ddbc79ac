#!/usr/bin/env bash
# For ./check and CI: the same commit built twice, from two clones at two
# paths, gives byte-identical packages: the Debian package, and the Windows
# build's gravenfold.exe, portable zip and installer. One build is this
# tree's (build/ and build-windows/build/, made here if missing); the other
# comes from a second clone in a scratch folder elsewhere, which reuses this
# tree's cache of Windows libraries (only the game is built again). A working
# tree with changes not yet committed is copied over the clone, so that both
# builds are of the same sources.
#
# Time stamps are the last commit's (cmake/PackageEpoch.cmake,
# windows/make-zip.py), the compilers map the source and build paths away
# (cmake/Hardening.cmake, windows/Platform.cmake), and the Windows linker
# writes no link time.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scratch=$(mktemp -d /tmp/gravenfold-second-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
second=$scratch/elsewhere/gravenfold
git clone --quiet "$root" "$second"
# What is not committed yet: changed and new files (not ignored ones), and
# files deleted here.
git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' file; do
    [ -e "$file" ] && printf '%s\0' "$file"
done | tar --null -T - -cf - | tar -xf - -C "$second"
git ls-files -z --deleted | (cd "$second" && xargs -0 -r rm -f)

failed=0
compare() { # compare WHAT FIRST SECOND
    if cmp -s "$2" "$3"; then
        echo "reproducible $1: passed ($(basename "$2"), $(sha256sum < "$2" | cut -c1-16)...)"
    else
        echo "reproducible $1 FAILED: $2 and $3 differ" >&2
        failed=1
    fi
}

# The Debian package.
out=$scratch/packages
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build -j "$(nproc)" --target gravenfold gravenfold_compressed_docs > /dev/null
cmake -S "$second" -B "$second/build" -DCMAKE_BUILD_TYPE=Release -DGRAVENFOLD_TESTS=OFF > /dev/null
cmake --build "$second/build" -j "$(nproc)" > /dev/null
(cd build && cpack -G DEB -B "$out/first" > /dev/null)
(cd "$second/build" && cpack -G DEB -B "$out/second" > /dev/null)
first_deb=$(echo "$out"/first/*.deb)
second_deb=$(echo "$out"/second/*.deb)
compare "Debian package" "$first_deb" "$second_deb"
if ! cmp -s "$first_deb" "$second_deb"; then
    diff <(dpkg-deb -c "$first_deb") <(dpkg-deb -c "$second_deb") >&2 || true
    dpkg-deb -x "$first_deb" "$out/first/tree"
    dpkg-deb -x "$second_deb" "$out/second/tree"
    diff -r "$out/first/tree" "$out/second/tree" >&2 || true
fi

# The Windows build: the game alone in the clone, on this tree's libraries.
tools/build-windows.sh > /dev/null
cmake -S "$second" -B "$second/build-windows" -DCMAKE_BUILD_TYPE=Release -DGRAVENFOLD_TESTS=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$second/windows/toolchain-mingw64.cmake" \
    -DGRAVENFOLD_CROSS_DEPS="$root/build-windows/deps" > /dev/null
cmake --build "$second/build-windows" -j "$(nproc)" > /dev/null
cmake --build "$second/build-windows" --target windows_zip windows_installer > /dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/build/CMakeCache.txt)
name=gravenfold-$version-windows-x64
compare "Windows executable" build-windows/build/gravenfold.exe "$second/build-windows/gravenfold.exe"
compare "Windows zip" "build-windows/$name.zip" "$second/build-windows/packages/$name.zip"
if ! cmp -s "build-windows/$name.zip" "$second/build-windows/packages/$name.zip"; then
    mkdir -p "$out/zip-first" "$out/zip-second"
    (cd "$out/zip-first" && unzip -q "$root/build-windows/$name.zip")
    (cd "$out/zip-second" && unzip -q "$second/build-windows/packages/$name.zip")
    diff -r "$out/zip-first" "$out/zip-second" >&2 || true
fi
compare "Windows installer" "build-windows/$name-setup.exe" "$second/build-windows/$name-setup.exe"
exit $failed
