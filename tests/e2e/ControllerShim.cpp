// Preloaded into the real game (LD_PRELOAD) by the controller scenarios: it
// passes SDL_Init and SDL_GL_SwapWindow on to SDL and then plays virtual
// controllers from the script GRAVENFOLD_CONTROLLER_SCRIPT names (see
// support/ControllerScript.h). The Windows build, linked statically, wraps
// the same two calls at link time instead (windows/tests/ControllerWrap.cpp).
#include "support/ControllerScript.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

namespace {
template <typename Function> Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
} // namespace

extern "C" int SDL_Init(Uint32 flags) {
    static const auto init = next<int (*)(Uint32)>("SDL_Init");
    const int result = init(flags);
    testsupport::scriptAfterInit();
    return result;
}

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
    static const auto swap = next<void (*)(SDL_Window*)>("SDL_GL_SwapWindow");
    swap(window);
    testsupport::scriptAfterSwap();
}
