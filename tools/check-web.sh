#!/usr/bin/env bash
# The browser build's checks, run by ./check: builds the page
# (tools/build-web.sh) and a site per fixture level beside it, takes the
# desktop build's picture of the still fixture on a virtual X server, and
# plays the sites in Debian's headless chromium (tests/web/scenarios.js; the
# gamepad, touch and screen-size scenarios in tests/web/hand_scenarios.js).
# The page's arithmetic is tested first, in node (tests/web/page_math.test.js).
# The site zip is unpacked into a folder below the root of another static
# server and played from there (tests/web/site_zip.js). A failing scenario
# leaves a screenshot of the page in build-web/test-artifacts/. Last, the
# rules' replay tests built for WebAssembly must give the desktop's digests
# (tests/web/replays.js).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
ensure_packages "${WEB_PACKAGES[@]}" "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
ensure_npm

tools/build-web.sh --tests
out=build-web
sites=$out/test-sites
fixtures=$out/test-data
rm -rf "$sites" "$fixtures" "$out/test-artifacts"
mkdir -p "$sites"
cp -r "$out/site" "$sites/site"
for fixture in victory:tests/e2e/levels/no_zombies.txt defeat:tests/e2e/levels/zombie_next_to_player.txt \
    quiet:tests/e2e/levels/quiet.txt still:tests/web/levels/still.txt \
    lane:tests/e2e/levels/controller_lane.txt; do
    name=${fixture%%:*}
    mkdir -p "$fixtures/$name/Levels"
    cp "${fixture#*:}" "$fixtures/$name/Levels/level1.txt"
    cp -r Textures "$fixtures/$name/Textures"
    tools/build-web.sh --data-dir "$fixtures/$name" --site-dir "$sites/$name" > /dev/null
done

# A site whose WebAssembly file is missing.
cp -r "$out/site" "$sites/no-wasm"
rm "$sites/no-wasm/gravenfold.wasm"

mkdir -p "$sites/replays"
cp "$out"/code/gravenfold_replays.{js,wasm,data} "$sites/replays/"
cp tests/web/replays.html "$sites/replays/index.html"

tools/install-web-driver.sh
export NODE_PATH=$PWD/$out/node/node_modules

# The desktop's picture of the still level, from the Release build.
if [ ! -x build/gravenfold ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
    cmake --build build -j "$(nproc)" --target gravenfold
fi
desktop_picture=$out/desktop-still.png
python3 tests/web/desktop_first_frame.py tests/web/levels/still.txt "$desktop_picture"

node --test tests/web/page_math.test.js
export SITES=$PWD/$sites
DESKTOP_FIRST_FRAME=$PWD/$desktop_picture node tests/web/scenarios.js
node tests/web/hand_scenarios.js
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/code/CMakeCache.txt")
SITE_ZIP=$PWD/$out/gravenfold-$version-web.zip node tests/web/site_zip.js
node tests/web/replays.js
