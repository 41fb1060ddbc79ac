#pragma once

namespace Vantor {

// The arithmetic of the frame limiter's clock in a browser, apart from the
// browser so that it can be tested anywhere.
//
// A page can only pause by handing the browser its turn, and it wakes late:
// a loop that really slept each frame's leftover would run far below the
// game's rate. So the game sees a virtual clock. It runs with real time while
// a frame works, and a delay advances it by exactly the time asked for: the
// game is then ahead of real time by that much (its lead), and the page hands
// the browser its turn until the lead is spent. A late wake-up becomes debt,
// which the next frames repay by not pausing. Time spent in the browser is
// not game time, so the limiter never sees a pause wherever it falls.
//
// The host's wait ends at the browser's next animation frame or when the
// time asked for has passed, whichever comes first: animation frames are
// when the browser shows the canvas, so a page that ran on timers alone would
// starve them. A wait that ends at an animation frame before the lead is
// spent is followed by another, so the game keeps its pace whatever the
// screen's rate: a lead never outlasts the delay that made it.
//
// Two bounds: the page yields at least every MAX_RUN_WITHOUT_YIELD_MS even
// while behind, so that input arrives and a picture is shown, and the debt
// is capped at MAX_DEBT_MS, so that a machine too slow for the game plays in
// slow motion instead of running ever further behind.
class PagePacer {
public:
    static constexpr double MAX_RUN_WITHOUT_YIELD_MS = 20.0;
    static constexpr double MAX_DEBT_MS = 250.0;

    // What the page provides. `now` is real time in milliseconds that stands
    // still while the page is hidden, so a hidden page's time never has to
    // be caught up. `wait` hands the browser its turn until its next
    // animation frame or for `milliseconds`, whichever ends first (and, while
    // the page is hidden, until it is shown again).
    struct Host {
        double (*now)();
        void (*wait)(double milliseconds);
    };

    explicit PagePacer(Host host);

    // The game's time in milliseconds.
    double ticks();

    // Advances the game's time by `milliseconds` and waits until real time
    // has caught up with it.
    void delay(double milliseconds);

    // Game time minus real time: positive while a delay waits, at most zero
    // between frames.
    double lead() const { return ahead; }

private:
    void yieldFor(double milliseconds);

    Host host;
    double ahead = 0.0;
    double lastYield;
};

} // namespace Vantor
