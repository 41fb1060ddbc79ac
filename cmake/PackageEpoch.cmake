# Read by cpack before it builds the package (CPACK_PROJECT_CONFIG_FILE): every
# time stamp in the package is the last commit's, unless SOURCE_DATE_EPOCH is
# set already, so that two builds of one commit give the same bytes. Outside a
# git checkout the time stamps are the build's own.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(
    COMMAND git -C "${CPACK_GRAVENFOLD_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE failed ERROR_QUIET)
  if(NOT failed AND epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
  endif()
endif()
