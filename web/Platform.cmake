# The browser build's adjustments to the dependencies, before any target is
# made: Emscripten itself provides GL (WebGL 2) and GLEW's header and
# glewInit; SDL2, libpng and zlib are those tools/build-cross-deps.sh built.
add_library(GLEW::GLEW INTERFACE IMPORTED)
add_library(OpenGL::GL INTERFACE IMPORTED)

# SDL2's package names its static library SDL2::SDL2-static only.
if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 ALIAS SDL2::SDL2-static)
endif()

# The one engine file that differs: the frame clock that keeps the game's
# pace in a browser.
set(VANTOR_FRAME_CLOCK_SOURCE ${CMAKE_CURRENT_LIST_DIR}/WebFrameClock.cpp
                              ${CMAKE_CURRENT_LIST_DIR}/PagePacer.cpp)

# What every program of the browser build runs on: WebGL 2, Asyncify (the
# game's loop blocks in SDL_Delay and SDL_PollEvent, and Asyncify lets it
# hand the browser its turn in the middle of it), and an exit the page hears
# of (Escape returns from main and victory, defeat and errors call exit():
# the page learns the status through Module.onExit), and a runtime without
# eval, which the page's Content-Security-Policy refuses. A page may make the
# WebGL context itself and hand it over (Module.preinitializedWebGLContext,
# web/page.js); without one the runtime makes its own. The runtime does not
# switch on every WebGL extension the browser has as it takes the context,
# a question to the browser's GPU process each (a tenth of a second in all
# on a slow phone): the game draws with WebGL 2's own calls only. The
# runtime's script asks Chromium to compile it whole as it downloads
# (compile_hint.js).
set(GRAVENFOLD_WEB_RUNTIME_OPTIONS
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sASYNCIFY -sALLOW_MEMORY_GROWTH=1
  -sEXIT_RUNTIME=1 -sENVIRONMENT=web -sDYNAMIC_EXECUTION=0 -sGL_PREINITIALIZED_CONTEXT=1
  -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0 -sGL_SUPPORT_SIMPLE_ENABLE_EXTENSIONS=0
  --extern-pre-js ${CMAKE_CURRENT_LIST_DIR}/compile_hint.js
)
# Makes `target` a program of the browser build: linked with the options
# above (before its own), relinked when a file they read changes, and named
# .js, the loader Emscripten writes beside the .wasm.
function(gravenfold_web_program target)
  target_link_options(${target} PRIVATE ${GRAVENFOLD_WEB_RUNTIME_OPTIONS})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/compile_hint.js)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
endfunction()
