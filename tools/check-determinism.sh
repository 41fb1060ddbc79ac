#!/usr/bin/env bash
# The same rounds everywhere, run by ./check after the Windows and browser
# checks: the determinism check's rounds (tests/determinism/) on the default
# town, 3,000 frames each of scripted input, for seeds 1 to 24 (or
# --seeds FIRST-LAST), played by the Linux build, the WebAssembly build in
# the three browser engines (chromium, firefox and webkit, or those
# --engines lists, comma-separated) and the Windows build under Wine; every
# world digest must be the same on all of them. With --built it plays what
# ./check has built already (build/, build-windows/, build-web/) instead of
# making sure of every build first.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh

seeds=1-24
engines=chromium,firefox,webkit
built=false
while [ $# -gt 0 ]; do
    case $1 in
    --seeds) seeds=$2; shift 2 ;;
    --engines) engines=$2; shift 2 ;;
    --built) built=true; shift ;;
    *) echo "usage: $0 [--seeds FIRST-LAST] [--engines chromium,firefox,webkit] [--built]" >&2; exit 2 ;;
    esac
done

if ! $built; then
    if [ ! -f build/CMakeCache.txt ]; then
        cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
    fi
    cmake --build build -j "$(nproc)" --target gravenfold gravenfold_rounds
    tools/build-windows.sh > /dev/null
    tools/build-web.sh --tests > /dev/null
    tools/install-web-driver.sh
fi
# The game turns by its own cosine and sine: the C library's, which round
# their last bit differently on each platform, must not be called.
if nm -D --undefined-only build/gravenfold | grep -E ' (sin|cos|sincos)f?(@|$)'; then
    echo "determinism check FAILED: build/gravenfold calls the C library's sine or cosine" >&2
    exit 1
fi
site=build-web/test-sites/rounds
rm -rf "$site"
mkdir -p "$site"
cp build-web/code/gravenfold_rounds.{js,wasm,data} "$site/"
cp tests/web/rounds.html "$site/index.html"
NODE_PATH=$PWD/build-web/node/node_modules python3 tests/determinism/compare.py --seeds "$seeds" \
    --engines "$engines"
