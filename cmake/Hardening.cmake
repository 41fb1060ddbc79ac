# Debian's hardening flags, the ones `DEB_BUILD_MAINT_OPTIONS=hardening=+all
# dpkg-buildflags` gives on Debian 12: format-string errors, fortified libc
# calls, the strong stack protector, a read-only relocation table bound at
# start-up, and a position-independent executable. They apply to the native
# Linux build only, which ./play runs and the package ships: the cross builds
# (Emscripten, Windows) have neither glibc's fortify nor ELF's relro, and the
# sanitizer and fuzzing builds instrument memory their own way.
#
# The build paths are mapped away there as well, so that two builds of one
# commit in different folders make the same bytes: the binary folder last,
# because it may lie inside the source folder and gcc tries the maps from the
# last given to the first.
option(GRAVENFOLD_HARDEN "Build with Debian's hardening flags (native Linux builds)" ON)

if(GRAVENFOLD_HARDEN AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT EMSCRIPTEN AND NOT WIN32
   AND NOT GRAVENFOLD_SANITIZE AND NOT GRAVENFOLD_FUZZ)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security -Wdate-time)
  # glibc's fortify works on optimised code only, and warns in every file without it.
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                      -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
endif()
