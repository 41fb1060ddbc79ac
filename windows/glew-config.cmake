# GLEW for the Windows cross build: the static library tools/build-cross-deps.sh
# makes from glew.c. CMake's FindGLEW takes a package file before searching
# for libraries, and only here can it learn that the library is static:
# GLEW's headers need GLEW_STATIC then, or they declare every function as a
# DLL import.
if(NOT TARGET GLEW::GLEW)
  get_filename_component(_glew_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
  add_library(GLEW::GLEW STATIC IMPORTED)
  set_target_properties(GLEW::GLEW PROPERTIES
    IMPORTED_CONFIGURATIONS RELEASE
    IMPORTED_LOCATION_RELEASE "${_glew_prefix}/lib/libglew32.a"
    IMPORTED_LINK_INTERFACE_LIBRARIES_RELEASE opengl32
    INTERFACE_INCLUDE_DIRECTORIES "${_glew_prefix}/include"
    INTERFACE_COMPILE_DEFINITIONS GLEW_STATIC
    MAP_IMPORTED_CONFIG_DEBUG RELEASE
    MAP_IMPORTED_CONFIG_RELWITHDEBINFO RELEASE
    MAP_IMPORTED_CONFIG_MINSIZEREL RELEASE)
  unset(_glew_prefix)
endif()
