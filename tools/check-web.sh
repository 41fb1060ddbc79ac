#!/usr/bin/env bash
# The browser build's checks, run by ./check: builds the page
# (tools/build-web.sh) and a site per fixture level beside it, takes the
# desktop build's picture of the still fixture on a virtual X server, and
# plays the sites in three browser engines, Debian's headless chromium,
# Firefox ESR and WebKitGTK's MiniBrowser (tools/run-web-scenarios.sh:
# tests/web/scenarios.js; the gamepad, touch and screen-size scenarios in
# tests/web/hand_scenarios.js; the site zip unpacked into a folder below the
# root of another static server and played there, tests/web/site_zip.js; the
# page installed, offline and under its Content-Security-Policy, in chromium
# and Firefox ESR, in tests/web/offline_scenarios.js). The page's arithmetic
# is tested first, in node (tests/web/page_math.test.js). A failing scenario
# leaves a screenshot of the page in build-web/test-artifacts/. Last in each
# engine, the rules' replay tests built for WebAssembly must give the
# desktop's digests
# (tests/web/replays.js).
#
#   tools/check-web.sh [--sites-only | --scenarios-only]
#
# ./check splits the two halves to run each beside other work:
# --sites-only builds the sites and the browser driver and stops;
# --scenarios-only plays the sites an earlier --sites-only built (the
# desktop's picture needs the Release build in build/).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh

out=build-web
sites=$out/test-sites

build_sites() {
    ensure_packages "${WEB_PACKAGES[@]}" "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    ensure_npm
    tools/build-web.sh --tests
    local fixtures=$out/test-data fixture name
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
}

play_sites() {
    # The desktop's picture of the still level, from the Release build.
    if [ ! -x build/gravenfold ]; then
        cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
        cmake --build build -j "$(nproc)" --target gravenfold
    fi
    python3 tests/web/desktop_first_frame.py tests/web/levels/still.txt "$out/desktop-still.png"

    NODE_PATH=$PWD/$out/node/node_modules node --test tests/web/page_math.test.js
    tools/run-web-scenarios.sh
}

case ${1-} in
"")
    build_sites
    play_sites
    ;;
--sites-only) build_sites ;;
--scenarios-only) play_sites ;;
*) echo "usage: $0 [--sites-only | --scenarios-only]" >&2; exit 2 ;;
esac
