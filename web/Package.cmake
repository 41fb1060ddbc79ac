# The page's code, gravenfold.js and gravenfold.wasm, from the game's own
# target. The data package and the page around it are made apart
# (tools/build-web.sh), so one build of the code serves any data.
target_sources(gravenfold PRIVATE ${CMAKE_CURRENT_LIST_DIR}/PageProbes.cpp)
gravenfold_web_program(gravenfold)
target_link_options(gravenfold PRIVATE
  # The one pause is the frame clock's wait for the browser. Asyncify would
  # also instrument every function that calls through a pointer, as any of
  # them might lead to it: libpng's and zlib's callbacks, SDL's drivers, a
  # third of the code, slower to compile and to run. Only the functions on
  # the stack at that pause are instrumented: main, into which the
  # optimiser inlines the game's loop and the frame limiter, and the two
  # functions the limiter calls through its clock, webDelay and webTicks,
  # into which it inlines the pacer (whose ticks also yield when the game
  # has run long without a pause). Ignoring indirect calls and adding these
  # instead is not the same: their own calls through pointers would then
  # not be instrumented either. SDL's own pause at a buffer swap is switched
  # off (pre.js). A function that leaves the list (the optimiser no longer
  # inlining one) breaks the page at a pause, which the browser scenarios
  # show: a rewind traps as "unreachable".
  "-sASYNCIFY_IMPORTS=['gravenfold_wait_for_browser']"
  "-sASYNCIFY_ONLY=['main','*webDelay*','*webTicks*']"
  --js-library ${CMAKE_CURRENT_LIST_DIR}/frame_wait.js
  -sFORCE_FILESYSTEM=1
  "-sEXPORTED_RUNTIME_METHODS=['FS_createPath','FS_createDataFile','FS_createPreloadedFile','addRunDependency','removeRunDependency']"
  "-sEXPORTED_FUNCTIONS=['_main','_gravenfoldFramesRun','_gravenfoldPointerX','_gravenfoldPointerY','_gravenfoldRequestCapture']"
  --pre-js ${CMAKE_CURRENT_LIST_DIR}/pre.js
  # Counts the frames run and captures one on request: the game swaps once
  # at the end of every frame.
  -Wl,--wrap=SDL_GL_SwapWindow
)
set_property(TARGET gravenfold APPEND PROPERTY LINK_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/pre.js ${CMAKE_CURRENT_LIST_DIR}/frame_wait.js)

# The floor the page's start-up is measured against (bench/web/), built
# beside the game with the same options when asked for.
add_subdirectory(${PROJECT_SOURCE_DIR}/bench/web ${CMAKE_BINARY_DIR}/bench-web)
