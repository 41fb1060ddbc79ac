#include "engine/FrameLimiter.h"
#include "web/PagePacer.h"

#include <cstdint>

// The frame limiter's clock in a browser: SDL's ticks and delay replaced by a
// virtual clock that keeps the game's pace in a page (see PagePacer.h).

// In frame_wait.js: the page's time, standing still while it is hidden, and
// its pause, which hands the browser its turn until its next animation frame
// or for `milliseconds`, whichever ends first, and not before the page is
// shown again.
extern "C" double gravenfold_page_now();
extern "C" void gravenfold_wait_for_browser(double milliseconds);

namespace Vantor {

namespace {
// The clock is reached through plain function pointers, so it lives here,
// one for the page, like SDL's own tick counter.
PagePacer& pacer() {
    static PagePacer page(PagePacer::Host{gravenfold_page_now, gravenfold_wait_for_browser});
    return page;
}

Uint32 webTicks() {
    // Wraps like SDL's counter after 49 days.
    return static_cast<Uint32>(static_cast<std::uint64_t>(pacer().ticks()));
}

void webDelay(Uint32 milliseconds) {
    pacer().delay(milliseconds);
}
} // namespace

FrameClock sdlFrameClock() {
    return FrameClock{webTicks, webDelay};
}

} // namespace Vantor
