#!/usr/bin/env bash
# Builds the browser version of the game into build-web/site/: index.html with
# its style and scripts (page.css, page.js, offline.js, page_math.js,
# hands.js), the WebAssembly code, its JavaScript loader, the data package
# (Levels/, Textures/ and the GLSL ES shaders of web/Shaders/ as Shaders/),
# the web app manifest with its icons, and the service worker that keeps a
# copy of the site in the browser (named after the build's content). Any
# static web host can serve the folder, from any path.
#
# SDL2, libpng and zlib are built for WebAssembly from Debian's source
# packages once, into build-web/deps/ (tools/build-cross-deps.sh); later
# builds reuse them. Emscripten's own ports would download their sources.
# The code is the top-level CMake project built with
# web/toolchain-emscripten.cmake, in build-web/code/.
#
#   tools/build-web.sh [--data-dir DIR] [--site-dir OUT] [--tests]
#
# --data-dir packages Levels/ and Textures/ from DIR instead of the repository
# root, and --site-dir writes the page to OUT (the browser tests build sites
# around fixture levels this way; the code is the same). --tests also builds
# the rules' replays and the determinism rounds for the browser
# (build-web/code/gravenfold_replays.* and gravenfold_rounds.*), for
# tools/check-web.sh and tools/check-determinism.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source tools/packages.sh
ensure_packages "${WEB_PACKAGES[@]}"

data_dir=$root
site_dir=$root/build-web/site
targets=(gravenfold)
while [ $# -gt 0 ]; do
    case $1 in
    --data-dir) data_dir=$(cd "$2" && pwd); shift 2 ;;
    --site-dir) site_dir=$2; shift 2 ;;
    --tests) targets+=(gravenfold_replays gravenfold_rounds); shift ;;
    *) echo "usage: $0 [--data-dir DIR] [--site-dir OUT] [--tests]" >&2; exit 2 ;;
    esac
done
mkdir -p "$site_dir"
site_dir=$(cd "$site_dir" && pwd)

out=$root/build-web
source web/emscripten-env.sh
tools/build-cross-deps.sh web "$out/deps"

cmake -S . -B "$out/code" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/web/toolchain-emscripten.cmake" \
    -DGRAVENFOLD_CROSS_DEPS="$out/deps" > /dev/null
cmake --build "$out/code" -j "$(nproc)" --target "${targets[@]}"

# The data package, at the paths the game opens: Levels/ and Textures/ as
# they are, the shaders in their GLSL ES 3.00 versions.
staged=$out/data-staged
rm -rf "$staged"
mkdir -p "$staged"
cp -rL "$data_dir/Levels" "$data_dir/Textures" "$staged/"
cp -r web/Shaders "$staged/Shaders"
find "$staged" -name '*.md' -delete
(cd "$staged" && python3 /usr/share/emscripten/tools/file_packager.py "$site_dir/gravenfold.data" \
    --preload Levels Textures Shaders --js-output="$site_dir/data.js" --no-node)
cp "$out/code/gravenfold.js" "$out/code/gravenfold.wasm" web/index.html web/page.css web/page.js \
    web/offline.js web/page_math.js web/hands.js web/gravenfold.webmanifest "$site_dir/"
mkdir -p "$site_dir/icons"
cp packaging/icons/gravenfold-{64,192,256,512}.png "$site_dir/icons/"
# Last: the worker that keeps a copy of the site in the browser names the
# build after every other file.
python3 web/make_service_worker.py "$site_dir"
echo "Built $site_dir"
