# Builds for the browser with Debian's Emscripten: its own toolchain file,
# and the libraries tools/build-cross-deps.sh built for WebAssembly.
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=web/toolchain-emscripten.cmake \
#         -DGRAVENFOLD_CROSS_DEPS=<the cache tools/build-cross-deps.sh web fills> ...
#
# with the environment of web/emscripten-env.sh.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

set(GRAVENFOLD_CROSS_DEPS "" CACHE PATH "Where tools/build-cross-deps.sh put SDL2, libpng, zlib and glm")
file(GLOB _gravenfold_dep_prefixes LIST_DIRECTORIES true "${GRAVENFOLD_CROSS_DEPS}/*/prefix")
# Searched before Emscripten's own sysroot, whose SDL2 package would pull in
# Emscripten's SDL port (which downloads its sources).
list(PREPEND CMAKE_FIND_ROOT_PATH ${_gravenfold_dep_prefixes})
