#include "engine/FrameLimiter.h"

#include <emscripten.h>

#include <cstdint>

// The frame limiter's clock in a browser, which keeps the game's pace.
//
// A page can only pause by handing the browser its turn, and it wakes late:
// a loop that really sleeps each frame's leftover runs far below the game's
// rate. So the game sees a virtual clock. It runs with real time while a
// frame works, and a delay advances it by exactly the time asked for. The
// page hands the browser its turn only while the game is ahead of real time;
// a late wake-up becomes debt, repaid by the next frames running without a
// pause. Time spent in the browser is not game time, so the limiter never
// sees a pause wherever it falls.
//
// The page resumes at the browser's next animation frame or when the time
// it is ahead has passed, whichever comes first. Animation frames are when
// the browser shows the canvas; a page that ran on timers alone would starve
// them, and one that waited for them alone would fall behind where the
// browser shows fewer pictures than the game runs frames (at 60 Hz, or
// where pictures are slow to draw). The frames run in between are all run
// and drawn; the last is shown.
//
// Two bounds: the page yields at least every MAX_RUN_WITHOUT_YIELD_MS even
// while behind, so that input arrives and a picture is shown, and the debt
// is capped at MAX_DEBT_MS, so that a machine too slow for the game plays in
// slow motion instead of running ever further behind.

// In frame_wait.js: hands the browser its turn until its next animation
// frame or for `milliseconds`, whichever ends first.
extern "C" void gravenfold_wait_for_browser(double milliseconds);

namespace Vantor {

namespace {
constexpr double MAX_RUN_WITHOUT_YIELD_MS = 20.0;
constexpr double MAX_DEBT_MS = 250.0;

// Game time minus real time: positive when the game is ahead. The clock is
// reached through plain function pointers, so its state lives here, one set
// for the page, like SDL's own tick counter.
double gameAhead = 0.0;
double lastYield = 0.0;

void yieldToBrowser(double milliseconds) {
    const double before = emscripten_get_now();
    gravenfold_wait_for_browser(milliseconds);
    const double after = emscripten_get_now();
    gameAhead -= after - before;
    if (gameAhead < -MAX_DEBT_MS) {
        gameAhead = -MAX_DEBT_MS;
    }
    lastYield = after;
}

Uint32 webTicks() {
    if (emscripten_get_now() - lastYield > MAX_RUN_WITHOUT_YIELD_MS) {
        yieldToBrowser(0.0);
    }
    // Wraps like SDL's counter after 49 days.
    return static_cast<Uint32>(static_cast<std::uint64_t>(emscripten_get_now() + gameAhead));
}

void webDelay(Uint32 milliseconds) {
    gameAhead += milliseconds;
    if (gameAhead > 0.0) {
        yieldToBrowser(gameAhead);
    }
}
} // namespace

FrameClock sdlFrameClock() {
    return FrameClock{webTicks, webDelay};
}

} // namespace Vantor
