#pragma once

#include <SDL2/SDL.h>

namespace Vantor {

// Where a limiter reads the time and how it sleeps. The game uses SDL's
// millisecond ticks; tests substitute a clock they control.
struct FrameClock {
    Uint32 (*ticks)();
    void (*delay)(Uint32 milliseconds);
};

FrameClock sdlFrameClock();

// Caps the frame rate and measures it, averaged over the last ten frames.
//
// The averaging state (the ten samples, their count and the previous
// reading) is process-wide, shared by every limiter; the program has one.
class FrameLimiter {
public:
    // Does no work: set the cap before the first end(), and call begin()
    // before each end().
    explicit FrameLimiter(FrameClock clock = sdlFrameClock());

    void init(float capFps);
    // A cap of zero or below switches the limit off: end() then never sleeps.
    void setCap(float capFps);

    void begin();

    // Measures the rate, sleeps off what is left of the frame's budget and
    // returns the averaged frames per second (-1 when the average frame time
    // is not positive).
    float end();

private:
    FrameClock clock;
    float measuredFps;
    float lastFrameTime;
    float capFps;
    Uint32 frameStart;
};

} // namespace Vantor
