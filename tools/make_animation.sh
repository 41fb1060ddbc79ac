#!/usr/bin/env bash
# Regenerates docs/playtest.gif: fifteen seconds of the playtester's bot on
# the default town (seed 9, from second 8 of the round, when the first
# zombies close in), from the real renderer's frames.
#
#     tools/make_animation.sh
#
# gravenfold-playtest --watch plays the round in the game's own window at
# 144 frames a second and reads back every 12th frame; ImageMagick halves
# them and gifsicle assembles the GIF at 12 frames a second.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh

ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" imagemagick gifsicle

SEED=9
FROM_SECONDS=8
SECONDS_LONG=15

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build -j "$(nproc)" --target gravenfold-playtest

frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT
with_display build/gravenfold-playtest --strategy bot --seeds "$SEED" --watch \
    --record "$frames" --record-from "$FROM_SECONDS" --record-seconds "$SECONDS_LONG" \
    2> /dev/null
for frame in "$frames"/*.ppm; do
    convert "$frame" -resize 50% "${frame%.ppm}.gif"
done
gifsicle --loop --delay 8 --colors 64 --optimize=3 "$frames"/*.gif > docs/playtest.gif
echo "wrote docs/playtest.gif ($(du -h docs/playtest.gif | cut -f1))"
