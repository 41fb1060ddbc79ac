#!/usr/bin/env bash
# Makes a release of the commit checked out, everything a player may be
# handed, in release/VERSION/ (VERSION is the one on the project() line of
# CMakeLists.txt):
#
#   gravenfold_VERSION_amd64.deb              the Debian package (cpack)
#   gravenfold-VERSION-windows-x64.zip        the Windows portable zip
#   gravenfold-VERSION-windows-x64-setup.exe  the Windows installer
#   gravenfold-VERSION-web.zip                the site, for any static web host
#   gravenfold-VERSION.tar.gz                 the sources of the commit
#   RELEASE-NOTES.txt                         the changelog's entry for VERSION
#   SHA256SUMS                                for `sha256sum -c SHA256SUMS`
#
#   tools/release.sh [--allow-changes] [--out DIR]
#   tools/release.sh --notes
#
# It works on a clean checkout: it refuses a working tree with changes not
# committed (changed, staged, deleted or new files git does not ignore),
# since the source archive is the commit and the packages must be built
# from the same sources. The build folders may be there already (build/,
# build-windows/, build-web/): they are brought up to date and reused, their
# cross-built libraries included. It also refuses a version that has no
# entry in packaging/changelog.in. Every file comes out the same, byte for
# byte, from any clone of the commit at any path
# (tools/check-reproducible.sh makes the folder in two and compares them).
#
# --allow-changes makes the folder from a tree with changes all the same,
# its source archive still the commit's (the reproducibility check compares
# two trees with the same changes); --out writes the folder to DIR instead,
# which must be new or empty (release/VERSION/ is replaced as a whole).
# --notes only prints the notes the folder would get, changes or not.
set -euo pipefail

allow_changes=no
notes_only=no
dest=""
while [ $# -gt 0 ]; do
    case $1 in
    --allow-changes) allow_changes=yes; shift ;;
    --out) dest=$(realpath -m "$2"); shift 2 ;;
    --notes) notes_only=yes; shift ;;
    *) echo "usage: $0 [--allow-changes] [--out DIR] | --notes" >&2; exit 2 ;;
    esac
done
cd "$(dirname "$0")/.."

version=$(sed -n 's/^project([A-Za-z]* VERSION \([^ )]*\).*/\1/p' CMakeLists.txt)
if [ -z "$version" ]; then
    echo "$0: no version on the project() line of CMakeLists.txt" >&2
    exit 1
fi
if [ -n "$dest" ] && [ -n "$(ls -A "$dest" 2>/dev/null)" ]; then
    echo "$0: $dest holds files already; --out takes a new or empty folder" >&2
    exit 1
fi

# The notes: the changelog entry of this version, from the line after its
# heading to its signature (" -- MAINTAINER  DATE"), whose date they give.
entry=$(awk -v heading="gravenfold ($version) " '
    index($0, heading) == 1 { inside = 1; next }
    inside && /^[^ ]/ { exit }
    inside { print }
    inside && /^ -- / { exit }
' packaging/changelog.in)
if [ -z "$entry" ]; then
    echo "$0: packaging/changelog.in has no entry for version $version (the version on the" \
        "project() line of CMakeLists.txt); add one at its top, saying what changed" >&2
    exit 1
fi
signature=$(tail -n 1 <<< "$entry")
if [[ $signature != " -- "*"  "* ]]; then
    echo "$0: the entry for $version in packaging/changelog.in ends without its signature line" >&2
    exit 1
fi
date=$(date -u -d "${signature##*  }" +%Y-%m-%d)
body=$(sed '$d' <<< "$entry" | sed '/./,$!d')
notes=$(printf 'Gravenfold %s, %s\n\n%s' "$version" "$date" "$body")
if [ "$notes_only" = yes ]; then
    echo "$notes"
    exit 0
fi

if ! git rev-parse --verify -q HEAD > /dev/null; then
    echo "$0: a release is made from a git checkout with at least one commit" >&2
    exit 1
fi
if [ "$allow_changes" = no ] && [ -n "$(git status --porcelain)" ]; then
    echo "$0: the working tree has changes not committed; a release is built from a commit alone:" >&2
    git status --short >&2
    exit 1
fi

work=$(mktemp -d /tmp/gravenfold-release-XXXXXX)
trap 'rm -rf "$work"' EXIT

# The Debian package, from the Release build in build/ as the install checks
# make it.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)" --target gravenfold gravenfold_compressed_docs
(cd build && cpack -G DEB -B "$work/deb")
# The Windows zip and installer, and the site and its zip.
tools/build-windows.sh --game-only
tools/build-web.sh
# The sources: git writes every entry with the commit's time, owner root.
git archive --format=tar --prefix="gravenfold-$version/" HEAD | gzip -9n > "$work/gravenfold-$version.tar.gz"

if [ -z "$dest" ]; then
    dest=release/$version
    rm -rf "$dest"
fi
mkdir -p "$dest"
cp "$work"/deb/gravenfold_"$version"_*.deb "$dest/"
cp "build-windows/gravenfold-$version-windows-x64.zip" "build-windows/gravenfold-$version-windows-x64-setup.exe" \
    "build-web/gravenfold-$version-web.zip" "$work/gravenfold-$version.tar.gz" "$dest/"
echo "$notes" > "$dest/RELEASE-NOTES.txt"
(
    cd "$dest"
    export LC_ALL=C
    files=(*)
    sha256sum -- "${files[@]}" > SHA256SUMS
    sha256sum --quiet -c SHA256SUMS
)
echo "Made $(cd "$dest" && pwd):"
(cd "$dest" && ls -l)
