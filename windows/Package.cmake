# What the Windows build ships: gravenfold.exe with its icon and version
# information, the data folders beside it, README.txt and LICENSE.txt. A
# plain `cmake --install` gives that folder; `cpack` zips it, and the target
# windows_installer makes the NSIS installer from it.
set(GRAVENFOLD_WINDOWS_OUT ${CMAKE_BINARY_DIR}/windows)
set(GRAVENFOLD_PACKAGE_NAME gravenfold-${PROJECT_VERSION}-windows-x64)

# One .ico from the icons we ship (made when configuring, since the resource
# compiler runs in the game's directory): the 64 px one as a bitmap, the 256 px one
# as PNG, as Windows stores large icons.
find_program(ICOTOOL icotool REQUIRED)
set(GRAVENFOLD_ICO ${GRAVENFOLD_WINDOWS_OUT}/gravenfold.ico)
set(GRAVENFOLD_ICONS ${PROJECT_SOURCE_DIR}/packaging/icons)
execute_process(
  COMMAND ${ICOTOOL} -c -o ${GRAVENFOLD_ICO} ${GRAVENFOLD_ICONS}/gravenfold-64.png
          --raw=${GRAVENFOLD_ICONS}/gravenfold-256.png
  COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${GRAVENFOLD_ICONS}/gravenfold-64.png ${GRAVENFOLD_ICONS}/gravenfold-256.png)

configure_file(${CMAKE_CURRENT_LIST_DIR}/gravenfold.rc.in ${GRAVENFOLD_WINDOWS_OUT}/gravenfold.rc @ONLY)
target_sources(gravenfold PRIVATE ${GRAVENFOLD_WINDOWS_OUT}/gravenfold.rc)
# On Windows SDL's header renames main to SDL_main; SDL2main provides the
# real main, which sets SDL up for the process and calls it.
target_link_libraries(gravenfold PRIVATE SDL2::SDL2main)

# Text files with Windows line ends, so that Notepad of any age shows them.
configure_file(${CMAKE_CURRENT_LIST_DIR}/README.txt ${GRAVENFOLD_WINDOWS_OUT}/README.txt
               @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${GRAVENFOLD_WINDOWS_OUT}/LICENSE.txt
               @ONLY NEWLINE_STYLE CRLF)

install(TARGETS gravenfold RUNTIME DESTINATION .)
install(DIRECTORY Levels Shaders Textures DESTINATION . PATTERN README.md EXCLUDE)
install(FILES ${GRAVENFOLD_WINDOWS_OUT}/README.txt ${GRAVENFOLD_WINDOWS_OUT}/LICENSE.txt
        DESTINATION .)

# The portable zip: one folder named after the package, holding the install.
set(CPACK_PACKAGE_NAME gravenfold)
set(CPACK_PACKAGE_VENDOR "The Gravenfold developers")
set(CPACK_PACKAGE_FILE_NAME ${GRAVENFOLD_PACKAGE_NAME})
set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

# The installer, from a stripped install staged in the build folder.
find_program(MAKENSIS makensis REQUIRED)
set(GRAVENFOLD_STAGE ${GRAVENFOLD_WINDOWS_OUT}/stage)
set(GRAVENFOLD_INSTALLER ${CMAKE_BINARY_DIR}/${GRAVENFOLD_PACKAGE_NAME}-setup.exe)
configure_file(${CMAKE_CURRENT_LIST_DIR}/gravenfold.nsi.in ${GRAVENFOLD_WINDOWS_OUT}/gravenfold.nsi
               @ONLY)
add_custom_target(windows_installer
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${GRAVENFOLD_STAGE}
  COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${GRAVENFOLD_STAGE} --strip
  COMMAND ${MAKENSIS} -V2 -NOCD ${GRAVENFOLD_WINDOWS_OUT}/gravenfold.nsi
  DEPENDS gravenfold ${GRAVENFOLD_WINDOWS_OUT}/gravenfold.nsi
  BYPRODUCTS ${GRAVENFOLD_INSTALLER}
  COMMENT "Making ${GRAVENFOLD_PACKAGE_NAME}-setup.exe"
  VERBATIM)
