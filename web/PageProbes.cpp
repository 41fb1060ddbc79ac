#include <SDL2/SDL.h>
#include <emscripten.h>

// What the page may ask of the running game, for its tests and measurements:
// the frames run so far (window.gravenfoldFrames), where SDL has the pointer
// (window.gravenfoldPointer) and the picture of a frame as the game drew it
// (window.gravenfoldCapture). The game swaps the buffers once at the end of
// every frame, so the link routes its SDL_GL_SwapWindow through here
// (-Wl,--wrap) and the game's code stays as it is.
namespace {
unsigned int framesRun = 0;
bool captureRequested = false;
} // namespace

// The canvas' drawing buffer holds the frame until the browser composites
// it, after the frame's code returns: read here, it is the game's own
// picture at its own size, whatever size the page shows it at.
EM_JS(void, gravenfold_capture_frame, (),
      { Module['onFrameCaptured'](Module['canvas'].toDataURL('image/png')); });

// For the start-up measurement (bench/web/first_frame.js).
EM_JS(void, gravenfold_mark_first_swap, (), { performance.mark('gravenfold-first-swap'); });

extern "C" {

void __real_SDL_GL_SwapWindow(SDL_Window* window);

void __wrap_SDL_GL_SwapWindow(SDL_Window* window) {
    if (++framesRun == 1) {
        gravenfold_mark_first_swap();
    }
    if (captureRequested) {
        captureRequested = false;
        gravenfold_capture_frame();
    }
    __real_SDL_GL_SwapWindow(window);
}

unsigned int gravenfoldFramesRun() {
    return framesRun;
}

// The next frame is captured when it ends (Module.onFrameCaptured).
void gravenfoldRequestCapture() {
    captureRequested = true;
}

// SDL sets its pointer and the game's motion events from the same browser
// event, in canvas pixels.
int gravenfoldPointerX() {
    int x = 0;
    SDL_GetMouseState(&x, nullptr);
    return x;
}

int gravenfoldPointerY() {
    int y = 0;
    SDL_GetMouseState(nullptr, &y);
    return y;
}
}
