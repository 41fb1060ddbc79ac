# What the Windows build ships: gravenfold.exe with its icon and version
# information, the data folders beside it, README.txt and LICENSE.txt. A
# plain `cmake --install` gives that folder; from a stripped copy of it the
# target windows_zip makes the portable zip and windows_installer the NSIS
# installer. Both are the same bytes from any build folder.
set(GRAVENFOLD_WINDOWS_OUT ${CMAKE_BINARY_DIR}/windows)
file(MAKE_DIRECTORY ${GRAVENFOLD_WINDOWS_OUT})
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

# The stripped install both packages are made from.
set(GRAVENFOLD_STAGE ${GRAVENFOLD_WINDOWS_OUT}/stage)
add_custom_target(windows_stage
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${GRAVENFOLD_STAGE}
  # strip writes the time into the executable's header unless told a time,
  # and the linker wrote none (0).
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
          ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${GRAVENFOLD_STAGE} --strip
  DEPENDS gravenfold
  COMMENT "Staging the install"
  VERBATIM)

# The portable zip: one folder named after the package, holding the install.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(GRAVENFOLD_ZIP ${CMAKE_BINARY_DIR}/packages/${GRAVENFOLD_PACKAGE_NAME}.zip)
add_custom_target(windows_zip
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packages
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/make_zip.py ${GRAVENFOLD_STAGE}
          ${GRAVENFOLD_ZIP} ${GRAVENFOLD_PACKAGE_NAME}
  DEPENDS windows_stage ${PROJECT_SOURCE_DIR}/tools/make_zip.py
  BYPRODUCTS ${GRAVENFOLD_ZIP}
  COMMENT "Making ${GRAVENFOLD_PACKAGE_NAME}.zip"
  VERBATIM)

# The installer. The uninstaller removes exactly the files the installer
# wrote, by name, and a folder only once it is empty: a level a player added
# to Levels\, or whatever a folder chosen with /D= held before, stays.
find_program(MAKENSIS makensis REQUIRED)
set(GRAVENFOLD_INSTALLER ${CMAKE_BINARY_DIR}/${GRAVENFOLD_PACKAGE_NAME}-setup.exe)
set(GRAVENFOLD_INSTALL_FILES "")
set(GRAVENFOLD_UNINSTALL_FILES "")
file(GLOB_RECURSE data RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/Levels/* ${PROJECT_SOURCE_DIR}/Shaders/* ${PROJECT_SOURCE_DIR}/Textures/*)
list(FILTER data EXCLUDE REGEX "README\\.md$")
list(SORT data)
set(folders "")
set(previous "")
foreach(file IN LISTS data)
  get_filename_component(folder ${file} DIRECTORY)
  string(REPLACE "/" "\\" windows_folder "${folder}")
  string(REPLACE "/" "\\" windows_path "${file}")
  if(NOT folder STREQUAL previous)
    string(APPEND GRAVENFOLD_INSTALL_FILES "  SetOutPath \"$INSTDIR\\${windows_folder}\"\n")
    set(previous ${folder})
  endif()
  string(APPEND GRAVENFOLD_INSTALL_FILES "  File \"\${STAGE}\\${windows_path}\"\n")
  string(APPEND GRAVENFOLD_UNINSTALL_FILES "  Delete \"$INSTDIR\\${windows_path}\"\n")
  # Every folder on the way, so that nested ones go too once empty.
  while(folder)
    list(APPEND folders ${folder})
    get_filename_component(folder ${folder} DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES folders)
list(SORT folders)
list(REVERSE folders) # the deepest first
foreach(folder IN LISTS folders)
  string(REPLACE "/" "\\" windows_folder "${folder}")
  string(APPEND GRAVENFOLD_UNINSTALL_FILES "  RMDir \"$INSTDIR\\${windows_folder}\"\n")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/gravenfold.nsi.in ${GRAVENFOLD_WINDOWS_OUT}/gravenfold.nsi
               @ONLY)
add_custom_target(windows_installer
  COMMAND ${MAKENSIS} -V2 -NOCD ${GRAVENFOLD_WINDOWS_OUT}/gravenfold.nsi
  DEPENDS windows_stage ${GRAVENFOLD_WINDOWS_OUT}/gravenfold.nsi
  BYPRODUCTS ${GRAVENFOLD_INSTALLER}
  COMMENT "Making ${GRAVENFOLD_PACKAGE_NAME}-setup.exe"
  VERBATIM)
