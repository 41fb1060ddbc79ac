# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on the staged files of the Debian
# package: Debian keeps the commands of games in /usr/games, which is on
# every user's PATH. The launcher finds the data and the executable relative
# to itself, and /usr/games lies as deep as /usr/bin, so it moves unchanged.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(staged ${CPACK_TEMPORARY_DIRECTORY}/usr)
file(MAKE_DIRECTORY ${staged}/games)
file(RENAME ${staged}/bin/gravenfold ${staged}/games/gravenfold)
file(REMOVE_RECURSE ${staged}/bin)
