#include <GLES3/gl3.h>
#include <SDL2/SDL.h>
#include <emscripten.h>

// The floor of the page's start-up (bench/web/first_frame.js): what any
// program built like the game must do before its first picture, and no more.
// It starts SDL, opens a window of the game's size with its WebGL 2 context,
// clears it and shows that one frame. Built with the game's toolchain, SDL and
// runtime options, served by the same host and timed the same way, so the
// difference between the two is the game's own start-up.

// The measurement watches the same property on the game's page
// (window.gravenfoldFrames).
EM_JS(void, floor_frame_swapped, (), {
    performance.mark('gravenfold-first-swap');
    window.gravenfoldFrames = 1;
});

int main() {
    // As in the game (web/pre.js): no pause for the browser at the swap.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Window* window = SDL_CreateWindow("Floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          1024, 768, SDL_WINDOW_OPENGL);
    if (window == nullptr || SDL_GL_CreateContext(window) == nullptr) {
        return 1;
    }
    glClearColor(0.7f, 0.7f, 0.7f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    floor_frame_swapped();
    // The browser shows the frame once this returns; the runtime, the window
    // and its picture stay.
    emscripten_exit_with_live_runtime();
}
