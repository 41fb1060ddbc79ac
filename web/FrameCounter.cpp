#include <SDL2/SDL.h>

// Counts the game frames run so far for the page (window.gravenfoldFrames).
// The game swaps the buffers once at the end of every frame, so the link
// routes its SDL_GL_SwapWindow through here (-Wl,--wrap) and the game's code
// stays as it is.
namespace {
unsigned int framesRun = 0;
}

extern "C" {

void __real_SDL_GL_SwapWindow(SDL_Window* window);

void __wrap_SDL_GL_SwapWindow(SDL_Window* window) {
    ++framesRun;
    __real_SDL_GL_SwapWindow(window);
}

unsigned int gravenfoldFramesRun() {
    return framesRun;
}
}
