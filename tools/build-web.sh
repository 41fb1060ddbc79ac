#!/usr/bin/env bash
# Builds the browser version of the game into build-web/site/: index.html, the
# WebAssembly code, its JavaScript loader and the data package (Levels/,
# Textures/ and the GLSL ES shaders of web/Shaders/ as Shaders/). Any static
# web host can serve the folder.
#
# SDL2, libpng and zlib are built for WebAssembly from Debian's source
# packages, at the upstream versions the desktop build links, once, into
# build-web/deps/ (a stamp per library names the version it holds); later
# builds reuse them. Emscripten's own ports would download their sources.
#
#   tools/build-web.sh [--data-dir DIR] [--site-dir OUT] [--replays]
#
# --data-dir packages Levels/ and Textures/ from DIR instead of the repository
# root, and --site-dir writes the page to OUT (the browser tests build sites
# around fixture levels this way; the code is the same). --replays also
# builds the rules' replay tests for the browser into build-web/code/
# (gravenfold_replays.*), for tools/check-web.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source tools/packages.sh
ensure_packages "${WEB_PACKAGES[@]}"

data_dir=$root
site_dir=$root/build-web/site
replays=()
while [ $# -gt 0 ]; do
    case $1 in
    --data-dir) data_dir=$(cd "$2" && pwd); shift 2 ;;
    --site-dir) site_dir=$2; shift 2 ;;
    --replays) replays=(-DGRAVENFOLD_WEB_REPLAYS=ON); shift ;;
    *) echo "usage: $0 [--data-dir DIR] [--site-dir OUT] [--replays]" >&2; exit 2 ;;
    esac
done
mkdir -p "$site_dir"
site_dir=$(cd "$site_dir" && pwd)

out=$root/build-web
deps=$out/deps
prefix=$deps/prefix
jobs=$(nproc)
# Debian's emscripten ships a prebuilt, frozen cache of its system libraries
# in /usr/share, which only root may write to, and the compiler takes a lock
# file in its cache. So the cache it sees is a folder of ours: the lock, and
# links to the prebuilt parts.
export EM_CACHE=$out/em-cache
if [ ! -e "$EM_CACHE/sysroot_install.stamp" ]; then
    rm -rf "$EM_CACHE"
    mkdir -p "$EM_CACHE"
    ln -s /usr/share/emscripten/cache/sysroot "$EM_CACHE/sysroot"
    cp /usr/share/emscripten/cache/sysroot_install.stamp "$EM_CACHE/"
fi
# Emscripten runs node scripts that need Debian's node modules (acorn), which
# node does not look for by itself.
export NODE_PATH=/usr/share/nodejs

source tools/cross-versions.sh

# Runs "$@" once per stamp: the stamp records the version it built.
built() {
    [ "$(cat "$deps/$1.stamp" 2>/dev/null)" = "$2" ]
}

build_zlib() {
    built zlib "$ZLIB_VERSION" && return 0
    tools/debian-source.sh zlib "$ZLIB_VERSION" "$deps/src"
    local src=$deps/build/zlib
    rm -rf "$src"
    mkdir -p "$deps/build"
    # zlib's configure builds in its source tree; a copy keeps the unpacked
    # one pristine. (Its CMake build wants a file Debian removed.)
    cp -r "$deps"/src/zlib-1.2.13*/ "$src"
    (cd "$src" && CFLAGS=-O2 emconfigure ./configure --static --prefix="$prefix" &&
        emmake make -j "$jobs" libz.a && emmake make install)
    echo "$ZLIB_VERSION" > "$deps/zlib.stamp"
}

build_png() {
    built png "$PNG_VERSION" && return 0
    tools/debian-source.sh libpng1.6 "$PNG_VERSION" "$deps/src"
    rm -rf "$deps/build/png"
    emcmake cmake -S "$deps"/src/libpng1.6-1.6.39 -B "$deps/build/png" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
    cmake --build "$deps/build/png" -j "$jobs"
    cmake --install "$deps/build/png"
    echo "$PNG_VERSION" > "$deps/png.stamp"
}

build_sdl() {
    built sdl "$SDL2_VERSION" && return 0
    tools/debian-source.sh libsdl2 "$SDL2_VERSION" "$deps/src"
    rm -rf "$deps/build/sdl"
    # No threads: the page runs on the browser's main thread, and pthreads
    # would need cross-origin isolation from the web host.
    emcmake cmake -S "$deps"/src/libsdl2-2.26.5+dfsg -B "$deps/build/sdl" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
    cmake --build "$deps/build/sdl" -j "$jobs"
    cmake --install "$deps/build/sdl"
    echo "$SDL2_VERSION" > "$deps/sdl.stamp"
}

build_zlib
build_png
build_sdl
# musl's sinf and cosf round some results otherwise than glibc's: the game's
# get glibc's algorithm (web/SinCos.c). WebAssembly has no FMA: its plain build.
tools/build-sincosf.sh "$deps" emcc emar plain

# glm is headers only; the build sees a folder holding glm and nothing else
# of /usr/include.
mkdir -p "$out/glm-include"
ln -sfn /usr/include/glm "$out/glm-include/glm"

emcmake cmake -S web -B "$out/code" -DCMAKE_BUILD_TYPE=Release \
    -DGRAVENFOLD_WEB_DEPS="$prefix" -DGRAVENFOLD_GLM_INCLUDE="$out/glm-include" \
    "${replays[@]}" > /dev/null
cmake --build "$out/code" -j "$jobs"
if [ ${#replays[@]} -gt 0 ]; then
    cmake --build "$out/code" -j "$jobs" --target gravenfold_replays
fi

# The data package, at the paths the game opens: Levels/ and Textures/ as
# they are, the shaders in their GLSL ES 3.00 versions.
mkdir -p "$site_dir"
staged=$out/data-staged
rm -rf "$staged"
mkdir -p "$staged"
cp -rL "$data_dir/Levels" "$data_dir/Textures" "$staged/"
cp -r web/Shaders "$staged/Shaders"
find "$staged" -name '*.md' -delete
(cd "$staged" && python3 /usr/share/emscripten/tools/file_packager.py "$site_dir/gravenfold.data" \
    --preload Levels Textures Shaders --js-output="$site_dir/data.js" --no-node)
cp "$out/code/gravenfold.js" "$out/code/gravenfold.wasm" web/index.html "$site_dir/"
echo "Built $site_dir"
