#!/usr/bin/env bash
# Measures the browser build.
#
#   tools/run-web-bench.sh [ROUNDS]
#
# measures its pace beside the desktop build (bench/web/pace.js): builds the
# page and the desktop game (Release, build/) if needed, compiles the
# frame-counting library the desktop run preloads, and runs both on the
# default level in one run. The results go in bench/README.md ("The browser
# build").
#
#   tools/run-web-bench.sh --start [ROUNDS] [ENGINES]
#
# measures the page's start against its floor (bench/web/first_frame.js) in
# chromium (also with its CPU slowed 4 times), Firefox ESR and WebKitGTK's
# MiniBrowser, on a virtual X server: builds the page and the floor
# (bench/web/Floor.cpp) beside it. ENGINES (chromium,chromium-4x,firefox,webkit
# by default) chooses fewer. The results go in bench/README.md ("The page's
# start").
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh

if [ "${1:-}" = "--start" ]; then
    shift
    ensure_packages "${WEB_PACKAGES[@]}" firefox-esr webkit2gtk-driver xvfb xauth
    ensure_npm
    tools/build-web.sh > /dev/null
    (source web/emscripten-env.sh && cmake --build build-web/code --target gravenfold_floor > /dev/null)
    floor=build-web/bench/floor
    rm -rf "$floor"
    mkdir -p "$floor"
    cp build-web/code/floor.js build-web/code/floor.wasm "$floor/"
    cp bench/web/floor.html "$floor/index.html"
    tools/install-web-driver.sh
    NODE_PATH=$PWD/build-web/node/node_modules with_display \
        node bench/web/first_frame.js --rounds "${1:-7}" ${2:+--engines "$2"} "$floor" build-web/site
    exit 0
fi

ensure_packages "${WEB_PACKAGES[@]}" "${BUILD_PACKAGES[@]}" xvfb xauth
ensure_npm

tools/build-web.sh > /dev/null
if [ ! -x build/gravenfold ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release > /dev/null
    cmake --build build -j "$(nproc)" --target gravenfold
fi
counter=build-web/bench/libswap_counter.so
mkdir -p build-web/bench
cc -O2 -shared -fPIC -Wall -Wextra -o "$counter" bench/web/swap_counter.c -ldl

tools/install-web-driver.sh
NODE_PATH=$PWD/build-web/node/node_modules node bench/web/pace.js build/gravenfold "$counter" build-web/site "${1:-3}"
