#!/usr/bin/env bash
# Builds the browser version of the game into build-web/site/: index.html with
# its style and scripts (page.css, loader.js, page.js, offline.js, page_math.js,
# hands.js), the WebAssembly code, its JavaScript loader, the data package
# (Levels/, Textures/ and the GLSL ES shaders of web/Shaders/ as Shaders/),
# the web app manifest with its icons, and the service worker that keeps a
# copy of the site in the browser (named after the build's content). Any
# static web host can serve the folder, from its root or any folder below:
# every path in it is relative. The same folder is zipped into
# build-web/gravenfold-VERSION-web.zip (VERSION is the project's), index.html
# at its top, the same bytes from any clone.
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
# around fixture levels this way; the code is the same); neither makes the
# zip, which holds the game as it ships. --tests also builds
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
shipped=yes
targets=(gravenfold)
while [ $# -gt 0 ]; do
    case $1 in
    --data-dir) data_dir=$(cd "$2" && pwd); shipped=no; shift 2 ;;
    --site-dir) site_dir=$2; shipped=no; shift 2 ;;
    --tests) targets+=(gravenfold_replays gravenfold_rounds); shift ;;
    *) echo "usage: $0 [--data-dir DIR] [--site-dir OUT] [--tests]" >&2; exit 2 ;;
    esac
done
# The shipped site starts empty, so that its zip holds this build's files only.
if [ "$shipped" = yes ]; then
    rm -rf "$site_dir"
fi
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
# Two clones must give the same bytes, and the packager would write the data
# file's path into data.js and take a folder's files in the order the file
# system lists them: it writes beside the files, and is given them one by
# one, sorted ("@" is its separator of a file's source and destination).
(
    cd "$staged"
    files=()
    while IFS= read -r -d '' file; do
        files+=("${file//@/@@}")
    done < <(find Levels Textures Shaders -type f -print0 | LC_ALL=C sort -z)
    python3 /usr/share/emscripten/tools/file_packager.py gravenfold.data --preload "${files[@]}" \
        --js-output=data.js --no-node
)
# It also stamps the package with a random id, which only its optional cache
# in the browser reads (the page does not use it): the data's digest instead.
digest=$(sha256sum < "$staged/gravenfold.data")
id=${digest:0:8}-${digest:8:4}-${digest:12:4}-${digest:16:4}-${digest:20:12}
sed -i -E "s/\"package_uuid\": \"[0-9a-f-]+\"/\"package_uuid\": \"$id\"/" "$staged/data.js"
if ! grep -q "\"package_uuid\": \"$id\"" "$staged/data.js"; then
    echo "$0: the data package's id is not where it was in data.js" >&2
    exit 1
fi
mv "$staged/gravenfold.data" "$staged/data.js" "$site_dir/"
cp "$out/code/gravenfold.js" "$out/code/gravenfold.wasm" web/index.html web/page.css web/loader.js web/page.js \
    web/offline.js web/page_math.js web/hands.js web/gravenfold.webmanifest "$site_dir/"
mkdir -p "$site_dir/icons"
cp packaging/icons/gravenfold-{64,192,256,512}.png "$site_dir/icons/"
# Last: the worker that keeps a copy of the site in the browser names the
# build after every other file.
python3 web/make_service_worker.py "$site_dir"
echo "Built $site_dir"

if [ "$shipped" = yes ]; then
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/code/CMakeCache.txt")
    python3 tools/make_zip.py "$site_dir" "$out/gravenfold-$version-web.zip"
    echo "Made $out/gravenfold-$version-web.zip"
fi
