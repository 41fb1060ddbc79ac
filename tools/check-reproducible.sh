#!/usr/bin/env bash
# For ./check and CI: the same commit built twice, from two clones at two
# paths, gives the same release folder byte for byte (tools/release.sh): the
# Debian package, the Windows zip and installer (and the gravenfold.exe in
# them), the site zip, the source archive, the notes and the checksums. One
# folder is made from this tree's build folders (brought up to date, most of
# them built already by ./check); the other in a second clone in a scratch
# folder elsewhere, which takes the cross-built libraries from this tree's
# caches (they are not what is compared: only the game is built again). A
# working tree with changes not yet committed is copied over the clone, so
# that both builds are of the same sources. Last, the folder's contents are
# checked (tests/release/release.py).
#
# Time stamps are the last commit's (cmake/PackageEpoch.cmake,
# tools/make_zip.py, git archive), the compilers map the source and build
# paths away (cmake/Hardening.cmake, windows/Platform.cmake), the Windows
# linker writes no link time, and the browser build's data package is made
# in a fixed order without its path or a random id (tools/build-web.sh).
#
#   tools/check-reproducible.sh                   the whole check
#   tools/check-reproducible.sh --second-only DIR the second clone's folder only,
#                                                 made in DIR (new or empty)
#   tools/check-reproducible.sh --second DIR      the rest, with the folder that
#                                                 --second-only made in DIR;
#                                                 removes DIR
#
# ./check makes the second folder while its browser and Windows tests wait
# on their pages and windows, and this tree's once they are done: making it
# rewrites the packages and the site they use.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

case ${1-} in
"")
    mode=all
    scratch=$(mktemp -d /tmp/gravenfold-second-XXXXXX)
    ;;
--second-only | --second)
    [ $# -eq 2 ] || { echo "usage: $0 [--second-only DIR | --second DIR]" >&2; exit 2; }
    mode=${1#--}
    mkdir -p "$2"
    scratch=$(cd "$2" && pwd)
    ;;
*) echo "usage: $0 [--second-only DIR | --second DIR]" >&2; exit 2 ;;
esac
if [ "$mode" != second-only ]; then
    trap 'rm -rf "$scratch"' EXIT
fi
second=$scratch/elsewhere/gravenfold
first_release=$scratch/release-first
second_release=$scratch/release-second
# A clean tree (CI's) is released as it would be; one with changes is let through.
options=()
if [ -n "$(git status --porcelain)" ]; then
    options=(--allow-changes)
fi

# The second clone and its release folder. Not committed yet here: changed
# and new files (not ignored ones), and files deleted; they are carried over.
make_second() {
    if [ -n "$(ls -A "$scratch")" ]; then
        echo "$0: $scratch holds files already; the second clone needs a new or empty folder" >&2
        exit 1
    fi
    git clone --quiet "$root" "$second"
    git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' file; do
        [ -e "$file" ] && printf '%s\0' "$file"
    done | tar --null -T - -cf - | tar -xf - -C "$second"
    git ls-files -z --deleted | (cd "$second" && xargs -0 -r rm -f)
    mkdir -p "$second/build-windows" "$second/build-web"
    ln -s "$root/build-windows/deps" "$second/build-windows/deps"
    ln -s "$root/build-web/deps" "$second/build-web/deps"
    # Only what a release holds: cpack builds everything its build folder
    # has configured before it packages, and the test suites are no part of
    # the package. This tree's build/ has them (and the benchmarks): the same
    # package from both also shows that they leave the game's bytes alone.
    cmake -S "$second" -B "$second/build" -DCMAKE_BUILD_TYPE=Release -DGRAVENFOLD_TESTS=OFF > /dev/null
    "$second/tools/release.sh" "${options[@]}" --out "$second_release" > /dev/null
}

if [ "$mode" != second ]; then
    make_second
fi
if [ "$mode" = second-only ]; then
    exit 0
fi
if [ ! -f "$second_release/SHA256SUMS" ]; then
    echo "$0: $scratch holds no second release folder (made by --second-only)" >&2
    exit 1
fi
tools/release.sh "${options[@]}" --out "$first_release" > /dev/null

failed=0
compare() { # compare WHAT FIRST SECOND
    if cmp -s "$2" "$3"; then
        echo "reproducible $1: passed ($(basename "$2"), $(sha256sum < "$2" | cut -c1-16)...)"
    else
        echo "reproducible $1 FAILED: $2 and $3 differ" >&2
        failed=1
    fi
}

# Where two files of a kind differ, as far as a listing shows it.
explain() { # explain FIRST SECOND
    local first=$1 second=$2 where=$scratch/explain/$(basename "$1")
    mkdir -p "$where/first" "$where/second"
    case $first in
    *.deb)
        diff <(dpkg-deb -c "$first") <(dpkg-deb -c "$second") >&2 || true
        dpkg-deb -x "$first" "$where/first"
        dpkg-deb -x "$second" "$where/second"
        ;;
    *.zip)
        diff <(zipinfo "$first") <(zipinfo "$second") >&2 || true
        unzip -q "$first" -d "$where/first"
        unzip -q "$second" -d "$where/second"
        ;;
    *.tar.gz)
        diff <(tar -tvzf "$first") <(tar -tvzf "$second") >&2 || true
        tar -xzf "$first" -C "$where/first"
        tar -xzf "$second" -C "$where/second"
        ;;
    *) diff "$first" "$second" >&2 || true; return ;;
    esac
    diff -r "$where/first" "$where/second" >&2 || true
}

compare "Windows executable" build-windows/build/gravenfold.exe "$second/build-windows/build/gravenfold.exe"
if ! diff <(cd "$first_release" && ls) <(cd "$second_release" && ls) >&2; then
    echo "reproducible release folder FAILED: the two hold different files" >&2
    failed=1
fi
for file in "$first_release"/*; do
    name=$(basename "$file")
    [ -e "$second_release/$name" ] || continue
    case $name in
    *.deb) what="Debian package" ;;
    *-windows-x64.zip) what="Windows zip" ;;
    *-setup.exe) what="Windows installer" ;;
    *-web.zip) what="site zip" ;;
    *.tar.gz) what="source archive" ;;
    *) what=$name ;;
    esac
    compare "$what" "$file" "$second_release/$name"
    cmp -s "$file" "$second_release/$name" || explain "$file" "$second_release/$name"
done

RELEASE=$first_release python3 tests/release/release.py || failed=1
exit $failed
