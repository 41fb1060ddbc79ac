// The controller scenarios' shim in the Windows build, where SDL is linked
// into the program and cannot be preloaded: gravenfold-controller.exe is the
// game linked with -Wl,--wrap for SDL_Init and SDL_GL_SwapWindow, so the
// game's calls land here, go on to SDL, and then play virtual controllers
// from the script GRAVENFOLD_CONTROLLER_SCRIPT names (as
// tests/e2e/ControllerShim.cpp does on Linux).
#include "support/ControllerScript.h"

#include <SDL2/SDL.h>

extern "C" int __real_SDL_Init(Uint32 flags);
extern "C" void __real_SDL_GL_SwapWindow(SDL_Window* window);

extern "C" int __wrap_SDL_Init(Uint32 flags) {
    const int result = __real_SDL_Init(flags);
    testsupport::scriptAfterInit();
    return result;
}

extern "C" void __wrap_SDL_GL_SwapWindow(SDL_Window* window) {
    __real_SDL_GL_SwapWindow(window);
    testsupport::scriptAfterSwap();
}
