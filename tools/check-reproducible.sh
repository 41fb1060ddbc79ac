#!/usr/bin/env bash
# For ./check and CI: two builds of the same commit in two folders give
# byte-identical Debian packages. One is build/ (the Release build ./check has
# made); the other is the game alone, configured in build/reproducible/. The
# package's time stamps are the last commit's (cmake/PackageEpoch.cmake) and
# the compiler maps the build paths away (cmake/Hardening.cmake).
set -euo pipefail
cd "$(dirname "$0")/.."

second=build/reproducible
out=$PWD/build/reproducible-check
rm -rf "$out"
cmake -S . -B "$second" -DCMAKE_BUILD_TYPE=Release -DGRAVENFOLD_TESTS=OFF > /dev/null
cmake --build build -j "$(nproc)" --target gravenfold gravenfold_compressed_docs > /dev/null
cmake --build "$second" -j "$(nproc)" > /dev/null
(cd build && cpack -G DEB -B "$out/first" > /dev/null)
(cd "$second" && cpack -G DEB -B "$out/second" > /dev/null)

first_deb=$(echo "$out"/first/*.deb)
second_deb=$(echo "$out"/second/*.deb)
if cmp "$first_deb" "$second_deb"; then
    echo "reproducible package: passed, two builds give the same $(basename "$first_deb")" \
        "($(sha256sum < "$first_deb" | cut -c1-16)...)"
    exit 0
fi
echo "reproducible package FAILED: build/ and $second/ packaged different bytes" >&2
diff <(dpkg-deb -c "$first_deb") <(dpkg-deb -c "$second_deb") >&2 || true
dpkg-deb -x "$first_deb" "$out/first/tree"
dpkg-deb -x "$second_deb" "$out/second/tree"
diff -r "$out/first/tree" "$out/second/tree" >&2 || true
exit 1
