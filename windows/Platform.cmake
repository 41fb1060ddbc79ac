# The Windows build's adjustments to the dependencies, before any target is
# made. Everything is linked statically, so that gravenfold.exe needs no DLL
# beyond Windows' own, and as a console program, so that the round's result
# and the prompt reach the console as on Linux.
add_link_options(-static -static-libgcc -static-libstdc++ -mconsole)

# SDL2's package names its static library SDL2::SDL2-static only.
if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 ALIAS SDL2::SDL2-static)
endif()


# sin and cos in single precision computed as glibc computes them (see
# SinCosDispatch.c), linked into every program in place of mingw's.
find_library(GRAVENFOLD_ARM_SINCOSF armsincosf REQUIRED)
add_library(gravenfold_sincosf OBJECT ${CMAKE_CURRENT_LIST_DIR}/SinCosDispatch.c)
target_link_libraries(gravenfold_sincosf INTERFACE ${GRAVENFOLD_ARM_SINCOSF})
link_libraries(gravenfold_sincosf)
