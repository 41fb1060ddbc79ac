# `cpack -G DEB` in the build directory: a Debian package of what
# cmake/Install.cmake installs, under /usr (the launcher in /usr/games).
set(CPACK_PACKAGE_NAME gravenfold)
set(CPACK_PACKAGE_VENDOR "The Gravenfold developers")
set(CPACK_PACKAGE_CONTACT "${GRAVENFOLD_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "top-down 2D zombie shooter")
# Debian shows the long description as it is: lines stay under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION [=[
You walk a tile-map town seen from above. Humans wander about at random;
zombies walk straight at the nearest human, and a human a zombie touches
becomes a zombie. Shoot them with one of four guns, pick up potions that
boost you for a while, and win when no zombie is left. A zombie that
touches you ends the game.

The game opens an OpenGL window and prints the result of each round in
the terminal it was started from.]=])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GRAVENFOLD_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies come from the shared libraries the game links (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianLayout.cmake)
# Reproducible: time stamps from the last commit (see PackageEpoch.cmake).
set(CPACK_GRAVENFOLD_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackageEpoch.cmake)

include(CPack)
