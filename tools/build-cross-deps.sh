#!/usr/bin/env bash
# Builds the libraries the game links for a target Debian has no builds of
# them for, from Debian's own source packages at the versions its main suite
# has now (tools/debian-source.sh), once, into a cache that later runs reuse:
#
#   tools/build-cross-deps.sh windows|web DEPS
#
#   windows  SDL2, libpng and GLEW, static, for 64-bit Windows (mingw-w64);
#            zlib is Debian's mingw build (libz-mingw-w64-dev)
#   web      zlib, libpng and SDL2 for WebAssembly (Emscripten), without
#            threads; Emscripten itself provides GL and GLEW
#
# and glm's headers for both, from the machine's libglm-dev. Each library
# lives in DEPS/LIBRARY/ (build/ and the installed prefix/) with a stamp
# naming its source package, the version and this recipe; a library whose
# stamp differs is built again from scratch. The target's CMake toolchain
# file finds every DEPS/*/prefix.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ $# -ne 2 ] || { [ "$1" != windows ] && [ "$1" != web ]; }; then
    echo "usage: $0 windows|web DEPS" >&2
    exit 2
fi
target=$1
deps=$(mkdir -p "$2" && cd "$2" && pwd)
jobs=$(nproc)

case $target in
windows)
    triple=x86_64-w64-mingw32
    toolchain=$root/windows/toolchain-mingw64.cmake
    cc=$triple-gcc-posix
    ar=$triple-ar
    libraries=(sdl2 png glew glm)
    ;;
web)
    source "$root/web/emscripten-env.sh"
    toolchain=$root/web/toolchain-emscripten.cmake
    cc=emcc
    ar=emar
    libraries=(zlib png sdl2 glm)
    ;;
esac
# What a library is built with besides its sources: a change to any of
# these builds it again.
recipe=$(cat "$0" "$toolchain" | sha256sum | cut -c1-16)

cross_cmake() {
    cmake -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DGRAVENFOLD_CROSS_DEPS="$deps" \
        -DCMAKE_BUILD_TYPE=Release "$@"
}

# Unpacks PACKAGE's current sources and sets `tree` and `version`.
fetch() {
    tree=$("$root/tools/debian-source.sh" "$1" "$deps/src")
    version=$(basename "$(dirname "$tree")")
}

# The stamp a library built from `version` would carry.
stamp_of() {
    echo "$1 $version $recipe"
}

# True when LIBRARY is built from the current version of PACKAGE; otherwise
# its old build is deleted, and `tree`, `version`, `build` and `prefix` are
# set for building it again.
up_to_date() {
    local library=$1 package=$2
    fetch "$package"
    build=$deps/$library/build
    prefix=$deps/$library/prefix
    if [ "$(cat "$deps/$library/stamp" 2>/dev/null)" = "$(stamp_of "$package")" ]; then
        return 0
    fi
    echo "Building $library for $target from $package $version"
    rm -rf "${deps:?}/$library"
    mkdir -p "$build" "$prefix"
    return 1
}

stamp() {
    stamp_of "$2" > "$deps/$1/stamp"
}

build_zlib() {
    up_to_date zlib zlib && return 0
    # zlib's configure builds in its source tree, so in a copy; its CMake
    # build wants a file Debian's sources leave out.
    cp -r "$tree/." "$build/"
    (cd "$build" && CFLAGS=-O2 emconfigure ./configure --static --prefix="$prefix" &&
        emmake make -j "$jobs" libz.a && emmake make install)
    stamp zlib zlib
}

build_png() {
    up_to_date png libpng1.6 && return 0
    local zlib_include zlib_library
    if [ "$target" = windows ]; then
        zlib_include=/usr/$triple/include
        zlib_library=/usr/$triple/lib/libz.a
    else
        zlib_include=$deps/zlib/prefix/include
        zlib_library=$deps/zlib/prefix/lib/libz.a
    fi
    cross_cmake -S "$tree" -B "$build" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DZLIB_INCLUDE_DIR="$zlib_include" -DZLIB_LIBRARY="$zlib_library"
    cmake --build "$build" -j "$jobs"
    cmake --install "$build"
    stamp png libpng1.6
}

build_sdl2() {
    up_to_date sdl2 libsdl2 && return 0
    # SDL's own parts the game does not use stay out: the 2D renderer and its
    # back ends, sensors, power, locale, "misc" (opening URLs), Vulkan and the
    # disk-writing audio driver. The subsystems the engine initialises stay
    # in, audio and haptics included: SDL_Init fails as a whole when one of
    # them is not built.
    local options=(-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_UNINSTALL=ON
                   -DSDL_RENDER=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF
                   -DSDL_MISC=OFF -DSDL_VULKAN=OFF -DSDL_DISKAUDIO=OFF)
    case $target in
    windows)
        # The game's GL is the desktop's; OpenGL ES would come through ANGLE.
        options+=(-DSDL_OPENGLES=OFF)
        ;;
    web)
        # The page runs on the browser's main thread, and threads would need
        # cross-origin isolation from the web host.
        options+=(-DSDL_THREADS=OFF)
        # SDL's own switch for a smaller library (SDL_internal.h) leaves out
        # its optimised surface blitters, RLE and YUV conversions; the game
        # draws through GL only and never blits a surface. A third of the
        # page's code, which a phone downloads and a browser compiles before
        # the first picture (docs/web.md has the sizes).
        options+=(-DCMAKE_C_FLAGS=-DSDL_LEAN_AND_MEAN=1)
        # SDL's configure asks some 130 questions about the C library, each a
        # program compiled by emcc, which starts slowly: most of the
        # configure's time. SDL's own header for Emscripten states the
        # answers (HAVE_STRLEN and the like); given in advance, CMake asks
        # only the rest. The configuration SDL writes is the same either way
        # (compared on libsdl2 2.26.5). Left to the configure: the answers
        # that depend on the build's options rather than on the C library.
        local answer
        while read -r answer; do
            case $answer in
            HAVE_GCC_ATOMICS | HAVE_CLOCK_GETTIME | HAVE_DLOPEN) ;;
            *) options+=("-D$answer=1") ;;
            esac
        done < <(sed -n 's/^#define \(HAVE_[A-Z0-9_]*\) .*/\1/p' "$tree/include/SDL_config_emscripten.h")
        ;;
    esac
    cross_cmake -S "$tree" -B "$build" -DCMAKE_INSTALL_PREFIX="$prefix" "${options[@]}"
    cmake --build "$build" -j "$jobs"
    cmake --install "$build"
    stamp sdl2 libsdl2
}

# GLEW is one generated source file; its own build system makes DLLs, so the
# static library is compiled here directly, with a package file of ours.
build_glew() {
    up_to_date glew glew && return 0
    mkdir -p "$prefix/include/GL" "$prefix/lib/cmake/glew"
    "$cc" -O2 -DGLEW_STATIC -DGLEW_NO_GLU -I"$tree/include" -c "$tree/src/glew.c" \
        -o "$build/glew.o"
    "$ar" rcs "$prefix/lib/libglew32.a" "$build/glew.o"
    cp "$tree"/include/GL/*.h "$prefix/include/GL/"
    cp "$root/windows/glew-config.cmake" "$prefix/lib/cmake/glew/"
    stamp glew glew
}

# glm is headers only: the machine's own, in a folder of their own (a cross
# compiler must never search /usr/include, where they lie beside glibc's),
# with a package file of ours.
build_glm() {
    version=$(dpkg-query -W -f='${Version}' libglm-dev)
    prefix=$deps/glm/prefix
    [ "$(cat "$deps/glm/stamp" 2>/dev/null)" = "$(stamp_of libglm-dev)" ] && return 0
    echo "Copying glm $version for $target"
    rm -rf "$deps/glm"
    mkdir -p "$prefix/include" "$prefix/lib/cmake/glm"
    cp -r /usr/include/glm "$prefix/include/"
    cp "$root/cmake/glmConfig.cmake" "$prefix/lib/cmake/glm/"
    stamp glm libglm-dev
}

for library in "${libraries[@]}"; do
    "build_$library"
done
echo "Libraries for $target in $deps:"
for library in "${libraries[@]}"; do
    echo "  $library: $(cut -d' ' -f1-2 "$deps/$library/stamp")"
done
