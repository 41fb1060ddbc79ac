/*
 * Builds SDL events by hand and queues them, so input takes the same path through the game's event
 * pump as a real device's.
 */
#include "support/InputEvents.h"

#include <SDL2/SDL.h>

namespace testsupport {

void pushKey(SDL_Keycode key, bool down) {
    // Zeroed first, so fields not set here, such as the modifiers and the repeat flag, read as 0.
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

void pushLeftButton(bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&event);
}

void pushPointer(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

} // namespace testsupport
