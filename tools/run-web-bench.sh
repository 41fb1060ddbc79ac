#!/usr/bin/env bash
# Measures the browser build beside the desktop build (bench/web/pace.js):
# builds the page and the desktop game (Release, build/) if needed, compiles
# the frame-counting library the desktop run preloads, and runs both on the
# default level in one run. The results go in bench/README.md ("The browser
# build").
#
#   tools/run-web-bench.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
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
