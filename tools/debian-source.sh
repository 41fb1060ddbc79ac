#!/usr/bin/env bash
# Unpacks the source of a Debian package, at the version the main suite of
# this machine's Debian has now, for the cross builds (browser, Windows) that
# need a library Debian has no build of for their target. The archive is the
# one this machine's own apt sources name for its main suite (the security
# suite has no sources there); nothing else is contacted. apt's state for it
# lives beside the sources, so the machine's own configuration is never
# touched; its index is fetched again once it is a day old.
#
#   tools/debian-source.sh PACKAGE DEST
#
# Prints the version it chose on standard error, and on standard output the
# folder of the unpacked tree: DEST/PACKAGE/VERSION/<the tree>. A tree of
# that version already there is reused; one of another version is deleted
# first.
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 PACKAGE DEST" >&2
    exit 2
fi
package=$1
mkdir -p "$2"
dest=$(cd "$2" && pwd)

# The first deb entry whose suite is not a security or updates suite: its
# URI, suite and key, from a deb822 .sources file or a one-line list.
main_source() {
    local file
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk '
            function flush() {
                if (types ~ /(^| )deb( |$)/ && uri != "") {
                    n = split(suites, s, " ")
                    for (i = 1; i <= n; i++) {
                        if (s[i] !~ /-(security|updates|backports)$/ && s[i] !~ /\//) {
                            print uri " " s[i] " " (key == "" ? "-" : key)
                            found = 1
                            exit
                        }
                    }
                }
                types = uri = suites = key = ""
            }
            /^[[:space:]]*$/ { flush(); next }
            /^Types:/ { sub(/^Types:[[:space:]]*/, ""); types = $0 }
            /^URIs:/ { sub(/^URIs:[[:space:]]*/, ""); split($0, u, " "); uri = u[1] }
            /^Suites:/ { sub(/^Suites:[[:space:]]*/, ""); suites = $0 }
            /^Signed-By:/ { sub(/^Signed-By:[[:space:]]*/, ""); key = $0 }
            END { if (!found) flush() }
        ' "$file"
    done
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        awk '$1 == "deb" {
                 i = 2
                 key = "-"
                 if ($2 ~ /^\[/) {
                     for (; i <= NF; i++) {
                         if ($i ~ /signed-by=/) { key = $i; sub(/.*signed-by=/, "", key); sub(/\]$/, "", key) }
                         if ($i ~ /\]$/) { i++; break }
                     }
                 }
                 if ($(i + 1) !~ /-(security|updates|backports)$/) { print $i " " $(i + 1) " " key; exit }
             }' "$file"
    done
}

read -r uri suite key < <(main_source | head -n 1) || true
if [ -z "${uri:-}" ]; then
    echo "$0: no Debian archive found in this machine's apt sources" >&2
    exit 1
fi

state="$dest/.apt"
mkdir -p "$state/lists/partial" "$state/cache/archives/partial"
signed=""
[ "$key" != "-" ] && signed="[signed-by=$key] "
echo "deb-src ${signed}$uri $suite main" > "$state/sources.list"
apt_options=(
    -o "Dir::Etc::SourceList=$state/sources.list"
    -o "Dir::Etc::SourceParts=/dev/null"
    -o "Dir::State::Lists=$state/lists"
    -o "Dir::Cache=$state/cache"
    -o "APT::Sandbox::User=root"
)
# A point release replaces a package's sources in the main suite, so an old
# index names a version that is gone. Offline, the old index still names the
# version built last, which is all a rebuild needs.
if [ -z "$(find "$state/updated" -mmin -1440 2>/dev/null)" ]; then
    if apt-get "${apt_options[@]}" update -qq; then
        touch "$state/updated"
    elif [ ! -e "$state/updated" ]; then
        exit 1
    else
        echo "$0: could not refresh the index of Debian's sources; using the last one" >&2
    fi
fi

# The newest version of the source package that the main suite has.
version=""
for candidate in $(apt-cache "${apt_options[@]}" showsrc --only-source "$package" 2>/dev/null |
                   sed -n 's/^Version: //p'); do
    if [ -z "$version" ] || dpkg --compare-versions "$candidate" gt "$version"; then
        version=$candidate
    fi
done
if [ -z "$version" ]; then
    echo "$0: Debian's main suite ($uri $suite) has no source package $package" >&2
    exit 1
fi
echo "$package: Debian's source package, version $version" >&2

home="$dest/$package"
tree_of() {
    find "$home/$version" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | head -n 1
}
if [ ! -e "$home/$version/.complete" ] || [ -z "$(tree_of)" ]; then
    rm -rf "$home"
    mkdir -p "$home/$version"
    (cd "$home/$version" && apt-get "${apt_options[@]}" source -qq "$package=$version" >&2)
    # Only the unpacked tree is needed; apt leaves the archives beside it.
    find "$home/$version" -mindepth 1 -maxdepth 1 -type f -delete
    touch "$home/$version/.complete"
fi
tree_of
