#include "engine/FrameLimiter.h"

// The limiter's clock on its own, so that a platform whose sleeping works
// differently (the browser build) can link its own clock in its place.
namespace Vantor {

namespace {
Uint32 sdlTicks() {
    return SDL_GetTicks();
}

void sdlDelay(Uint32 milliseconds) {
    SDL_Delay(milliseconds);
}
} // namespace

FrameClock sdlFrameClock() {
    return FrameClock{sdlTicks, sdlDelay};
}

} // namespace Vantor
