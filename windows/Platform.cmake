# The Windows build's adjustments to the dependencies, before any target is
# made. Everything is linked statically, so that gravenfold.exe needs no DLL
# beyond Windows' own, and as a console program, so that the round's result
# and the prompt reach the console as on Linux.
add_link_options(-static -static-libgcc -static-libstdc++ -mconsole)

# SDL2's package names its static library SDL2::SDL2-static only.
if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 ALIAS SDL2::SDL2-static)
endif()

# The same bytes from any build folder at any time: no link time in the
# executable's header, and the source and build folders mapped away where the
# compiler writes a path.
add_link_options(LINKER:--no-insert-timestamp)
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
