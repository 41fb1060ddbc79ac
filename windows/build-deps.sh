#!/usr/bin/env bash
# Cross-builds the game's libraries for 64-bit Windows from Debian's own
# source packages, the versions the desktop build links, into a cache that
# later runs reuse:
#
#   windows/build-deps.sh DEPS
#
# DEPS/src holds the unpacked sources, DEPS/prefix the static libraries and
# headers (SDL2, libpng, GLEW), DEPS/glm the glm headers in a folder of their
# own (the cross compiler must never see /usr/include, where Debian keeps
# them beside glibc's). zlib is Debian's mingw build (libz-mingw-w64-dev).
# Each library is stamped with its version once it is installed; a changed
# version in tools/cross-versions.sh builds it again.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)

source "$root/tools/cross-versions.sh"

deps=$(mkdir -p "$1" && cd "$1" && pwd)
src=$deps/src
prefix=$deps/prefix
stamps=$deps/stamps
mkdir -p "$src" "$prefix" "$stamps"
triple=x86_64-w64-mingw32
mingw=/usr/$triple
jobs=$(nproc)

cross_cmake() {
    cmake -DCMAKE_TOOLCHAIN_FILE="$here/toolchain-mingw64.cmake" \
        -DGRAVENFOLD_WINDOWS_DEPS="$deps" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_BUILD_TYPE=Release "$@"
}

built() { [ -e "$stamps/$1-$2" ]; }
stamp() { rm -f "$stamps/$1"-*; touch "$stamps/$1-$2"; }

if ! built sdl2 "$SDL2_VERSION"; then
    "$root/tools/debian-source.sh" libsdl2 "$SDL2_VERSION" "$src"
    rm -rf "$deps/build-sdl2"
    cross_cmake -S "$src"/libsdl2-2.26.5* -B "$deps/build-sdl2" \
        -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_UNINSTALL=ON
    cmake --build "$deps/build-sdl2" -j "$jobs"
    cmake --install "$deps/build-sdl2"
    stamp sdl2 "$SDL2_VERSION"
fi

if ! built png "$PNG_VERSION"; then
    "$root/tools/debian-source.sh" libpng1.6 "$PNG_VERSION" "$src"
    rm -rf "$deps/build-png"
    cross_cmake -S "$src"/libpng1.6-1.6.39 -B "$deps/build-png" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DZLIB_INCLUDE_DIR="$mingw/include" -DZLIB_LIBRARY="$mingw/lib/libz.a"
    cmake --build "$deps/build-png" -j "$jobs"
    cmake --install "$deps/build-png"
    stamp png "$PNG_VERSION"
fi

# GLEW is one generated source file; its own build system makes DLLs, so the
# static library is compiled here directly, with a package file of ours.
if ! built glew "$GLEW_VERSION"; then
    "$root/tools/debian-source.sh" glew "$GLEW_VERSION" "$src"
    glew=$(echo "$src"/glew-2.2.0)
    mkdir -p "$deps/build-glew" "$prefix/include/GL" "$prefix/lib"
    $triple-gcc-posix -O2 -DGLEW_STATIC -DGLEW_NO_GLU -I"$glew/include" \
        -c "$glew/src/glew.c" -o "$deps/build-glew/glew.o"
    rm -f "$prefix/lib/libglew32.a"
    $triple-ar rcs "$prefix/lib/libglew32.a" "$deps/build-glew/glew.o"
    cp "$glew"/include/GL/*.h "$prefix/include/GL/"
    mkdir -p "$prefix/lib/cmake/glew"
    cp "$here/glew-config.cmake" "$prefix/lib/cmake/glew/"
    stamp glew "$GLEW_VERSION"
fi

# Single-precision sin and cos as glibc computes them, in place of mingw's:
# glibc's build with fused multiply-adds and its plain one, between which
# windows/SinCosDispatch.c picks as glibc does.
"$root/tools/build-sincosf.sh" "$deps" $triple-gcc-posix $triple-ar sse2 "fma:-mfma -mavx2"

# glm is headers only: Debian's, copied alone, with a package file of ours.
glm_version=$(dpkg-query -W -f='${Version}' libglm-dev)
if ! built glm "$glm_version"; then
    rm -rf "$deps/glm"
    mkdir -p "$deps/glm/include" "$deps/glm/lib/cmake/glm"
    cp -r /usr/include/glm "$deps/glm/include/"
    cp "$here/glmConfig.cmake" "$deps/glm/lib/cmake/glm/"
    stamp glm "$glm_version"
fi
