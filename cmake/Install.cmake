# What `cmake --install` puts where. The game reads its data relative to its
# working directory, so it is installed as a private executable and started
# through a launcher script that enters the data folder first.
include(GNUInstallDirs)

# The executable is private to the launcher: libexec, where the FHS 3.0 (and
# so Debian, whose lintian asks to move executables out of /usr/lib) keeps
# such programs. -DCMAKE_INSTALL_LIBEXECDIR=lib gives the older lib/gravenfold.
set(GRAVENFOLD_INSTALL_PRIVATEDIR "${CMAKE_INSTALL_LIBEXECDIR}/gravenfold")
set(GRAVENFOLD_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/gravenfold")
set(GRAVENFOLD_INSTALL_DOCDIR "${CMAKE_INSTALL_DATADIR}/doc/gravenfold")
# AppStream takes its screenshot only as a web URL, and the project is not
# published on the web yet: a publisher sets this to where docs/screenshot.png
# is served. Until then the .invalid domain says plainly that it is not.
set(GRAVENFOLD_SCREENSHOT_URL "https://gravenfold.invalid/screenshot.png" CACHE STRING
    "Web address of docs/screenshot.png, for the AppStream metadata")

# Named in the Debian changelog and package. There is no list address yet;
# .invalid says so plainly, and lintian accepts it as a mail address.
set(GRAVENFOLD_MAINTAINER "The Gravenfold developers <developers@gravenfold.invalid>")

# The launcher finds everything relative to itself, so the installed tree can
# move as a whole. The paths are worked out between the full directories, so
# that absolute directory settings give a working launcher too.
file(RELATIVE_PATH GRAVENFOLD_DATA_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/gravenfold)
file(RELATIVE_PATH GRAVENFOLD_EXECUTABLE_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LIBEXECDIR}/gravenfold/gravenfold)

set(GRAVENFOLD_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
configure_file(packaging/gravenfold.in ${GRAVENFOLD_PACKAGING_OUT}/gravenfold @ONLY)
configure_file(packaging/gravenfold.metainfo.xml.in
               ${GRAVENFOLD_PACKAGING_OUT}/gravenfold.metainfo.xml @ONLY)
configure_file(packaging/gravenfold.6.in ${GRAVENFOLD_PACKAGING_OUT}/gravenfold.6 @ONLY)
# Each entry of the changelog names its own version (tools/release.sh takes a
# release's notes from its entry); the package's is the whole file, whose
# newest entry must be for the version the package carries.
file(STRINGS packaging/changelog.in GRAVENFOLD_CHANGELOG_NEWEST LIMIT_COUNT 1 REGEX "^gravenfold \\(")
string(REGEX REPLACE "^gravenfold \\(([^)]*)\\).*" "\\1" GRAVENFOLD_CHANGELOG_NEWEST
       "${GRAVENFOLD_CHANGELOG_NEWEST}")
if(NOT GRAVENFOLD_CHANGELOG_NEWEST STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog.in: the newest entry is for version "
          "${GRAVENFOLD_CHANGELOG_NEWEST}, but the project's is ${PROJECT_VERSION}: "
          "add an entry for ${PROJECT_VERSION} at the top of the changelog")
endif()
configure_file(packaging/changelog.in ${GRAVENFOLD_PACKAGING_OUT}/changelog @ONLY)

# Manual pages and the changelog are installed compressed, as Debian wants;
# -n leaves the time stamp out so that builds compare equal.
find_program(GZIP gzip REQUIRED)
foreach(name gravenfold.6 changelog)
  add_custom_command(
    OUTPUT ${GRAVENFOLD_PACKAGING_OUT}/${name}.gz
    COMMAND ${GZIP} -9nf -k ${GRAVENFOLD_PACKAGING_OUT}/${name}
    DEPENDS ${GRAVENFOLD_PACKAGING_OUT}/${name})
  list(APPEND GRAVENFOLD_COMPRESSED ${GRAVENFOLD_PACKAGING_OUT}/${name}.gz)
endforeach()
add_custom_target(gravenfold_compressed_docs ALL DEPENDS ${GRAVENFOLD_COMPRESSED})

install(TARGETS gravenfold RUNTIME DESTINATION ${GRAVENFOLD_INSTALL_PRIVATEDIR})
install(PROGRAMS ${GRAVENFOLD_PACKAGING_OUT}/gravenfold DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY Levels Shaders Textures DESTINATION ${GRAVENFOLD_INSTALL_DATADIR}
        PATTERN README.md EXCLUDE)
install(FILES packaging/gravenfold.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 64 256)
  install(FILES packaging/icons/gravenfold-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME gravenfold.png)
endforeach()
install(FILES ${GRAVENFOLD_PACKAGING_OUT}/gravenfold.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${GRAVENFOLD_PACKAGING_OUT}/gravenfold.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES README.md LICENSE packaging/copyright ${GRAVENFOLD_PACKAGING_OUT}/changelog.gz
        DESTINATION ${GRAVENFOLD_INSTALL_DOCDIR})
