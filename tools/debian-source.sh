#!/usr/bin/env bash
# Unpacks a Debian source package at a pinned version into a folder, for the
# cross builds (browser, Windows) that need a library Debian has no build of
# for their target. The archive is the one this machine's own apt sources name
# for its main suite (the security suite has no sources there); nothing else
# is contacted. apt's state for it lives beside the sources, so the machine's
# own configuration is never touched.
#
#   tools/debian-source.sh PACKAGE VERSION DEST
#
# DEST ends up holding the unpacked tree, PACKAGE-UPSTREAM/; a second call
# with the tree already there does nothing.
set -euo pipefail

if [ $# -ne 3 ]; then
    echo "usage: $0 PACKAGE VERSION DEST" >&2
    exit 2
fi
package=$1
version=$2
dest=$3
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)

upstream=${version#*:}
upstream=${upstream%-*}
upstream=${upstream%+dfsg*}
upstream=${upstream%.dfsg*}
if compgen -G "$dest/$package-$upstream*/" > /dev/null; then
    exit 0
fi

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
if [ ! -e "$state/updated" ]; then
    apt-get "${apt_options[@]}" update -qq
    touch "$state/updated"
fi
(cd "$dest" && apt-get "${apt_options[@]}" source -qq "$package=$version")
