# The rules' replay tests and the support they need, and the determinism
# check's rounds, for the builds that run only those (Windows, the browser):
# each adds its own main and link options.
set(REPLAY_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/game/RulesReplayTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game/GameTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game/ScratchWorld.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support/FatalExit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support/GLContext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support/ScratchDir.cpp
)
set(ROUNDS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/determinism/RoundsMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support/GLContext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support/HeadlessRound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support/InputEvents.cpp
)
