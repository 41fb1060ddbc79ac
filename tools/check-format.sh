#!/usr/bin/env bash
# Fails when a C++ source is not as clang-format (.clang-format) writes it,
# and names the files; `clang-format -i FILE` mends one.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
ensure_packages "${STYLE_PACKAGES[@]}"

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
# An error for each line to change: FILE:LINE:COLUMN: error: ...
if ! report=$(clang-format --dry-run --Werror "${sources[@]}" 2>&1); then
    echo "Not formatted as .clang-format says (clang-format -i mends them):" >&2
    sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/  \1/p' <<< "$report" | sort -u >&2
    exit 1
fi
echo "${#sources[@]} sources formatted as .clang-format says"
