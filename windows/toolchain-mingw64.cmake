# Cross-builds for 64-bit Windows with Debian's mingw-w64 (posix threads, so
# that std::thread and friends work as on Linux).
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=windows/toolchain-mingw64.cmake \
#         -DGRAVENFOLD_CROSS_DEPS=<the cache tools/build-cross-deps.sh windows fills> ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)

# Libraries and headers come only from mingw's own tree and from the prefix
# of the cross-built dependencies; /usr/include holds glibc's headers and must
# never be searched.
set(GRAVENFOLD_CROSS_DEPS "" CACHE PATH "Where tools/build-cross-deps.sh put SDL2, GLEW, libpng and glm")
file(GLOB _gravenfold_dep_prefixes LIST_DIRECTORIES true "${GRAVENFOLD_CROSS_DEPS}/*/prefix")
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE} ${_gravenfold_dep_prefixes})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs built here run under Wine, e.g. for gtest_discover_tests.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# Everything links statically, so that the game needs no DLL beyond Windows'
# own; mingw's zlib comes with both kinds, and FindZLIB would take the DLL's.
set(ZLIB_USE_STATIC_LIBS ON)
