#include "web/PagePacer.h"
#include "engine/FrameLimiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

// The browser's frame clock, run against a simulated browser: animation
// frames at the screen's rate, timers that fire late, frames that take time.
// The game must keep the desktop limiter's pace on every screen, and a page
// too slow for the game must not run ever further behind.

namespace {
constexpr double SIMULATED_SECONDS = 20.0;

struct Browser {
    double now = 0.0;            // real time, ms
    double frameInterval = 0.0;  // between animation frames, ms
    double timerMinimum = 4.0;   // browsers clamp nested timers to 4 ms
    double wakeLatency = 0.3;    // from the event to the page running again
    double messageLatency = 0.2; // a pause of no time: a message to itself
    double hiddenFrom = -1.0;    // while hidden, time stands still for the page
    double hiddenUntil = -1.0;
    double hiddenTotal = 0.0;
    long waits = 0;
    double lastResume = 0.0;
    double longestRun = 0.0; // the longest the page ran without a pause, ms

    double nextAnimationFrame() const {
        return (std::floor(now / frameInterval) + 1.0) * frameInterval;
    }

    void wait(double milliseconds) {
        ++waits;
        longestRun = std::max(longestRun, now - lastResume);
        if (milliseconds <= 0.0) {
            now += messageLatency;
        } else {
            const double timer = now + std::max(milliseconds, timerMinimum);
            now = std::min(nextAnimationFrame(), timer) + wakeLatency;
        }
        if (hiddenFrom >= 0.0 && now >= hiddenFrom && hiddenTotal == 0.0) {
            // Hidden before the pause ended: the page resumes once shown.
            hiddenTotal = hiddenUntil - std::max(hiddenFrom, now - milliseconds);
            now = hiddenUntil + wakeLatency;
        }
        lastResume = now;
    }

    double pageTime() const { return now - hiddenTotal; }
};

Browser browser;
Vantor::PagePacer* pacer = nullptr;

double browserNow() {
    return browser.pageTime();
}
void browserWait(double milliseconds) {
    browser.wait(milliseconds);
}
Uint32 pacedTicks() {
    return static_cast<Uint32>(static_cast<std::uint64_t>(pacer->ticks()));
}
void pacedDelay(Uint32 milliseconds) {
    pacer->delay(milliseconds);
}

// The desktop: SDL's millisecond ticks and a delay that sleeps exactly.
double desktopNow = 0.0;
Uint32 desktopTicks() {
    return static_cast<Uint32>(desktopNow);
}
void desktopDelay(Uint32 milliseconds) {
    desktopNow += milliseconds;
}

// Game frames per second of the desktop limiter when each frame works `work` ms.
double desktopPace(double work) {
    desktopNow = 0.0;
    Vantor::FrameLimiter limiter(Vantor::FrameClock{desktopTicks, desktopDelay});
    limiter.setCap(144.0f);
    long frames = 0;
    while (desktopNow < SIMULATED_SECONDS * 1000.0) {
        limiter.begin();
        desktopNow += work;
        limiter.end();
        ++frames;
    }
    return frames / (desktopNow / 1000.0);
}

struct PageRun {
    double framesPerSecond;
    double worstLead; // the largest lead left between two frames, ms
    double worstDebt; // the most the game fell behind, ms (as a negative lead)
};

// The same game loop in a page with animation frames at `hertz`.
PageRun pagePace(double hertz, double work) {
    browser = Browser{};
    browser.frameInterval = 1000.0 / hertz;
    Vantor::PagePacer page(Vantor::PagePacer::Host{browserNow, browserWait});
    pacer = &page;
    Vantor::FrameLimiter limiter(Vantor::FrameClock{pacedTicks, pacedDelay});
    limiter.setCap(144.0f);
    long frames = 0;
    PageRun run{0.0, 0.0, 0.0};
    while (browser.now < SIMULATED_SECONDS * 1000.0) {
        limiter.begin();
        browser.now += work;
        limiter.end();
        ++frames;
        run.worstLead = std::max(run.worstLead, page.lead());
        run.worstDebt = std::min(run.worstDebt, page.lead());
    }
    run.framesPerSecond = frames / (browser.pageTime() / 1000.0);
    return run;
}
} // namespace

TEST(PagePacer, KeepsTheDesktopPaceOnEveryScreen) {
    const double works[] = {0.2, 1.0, 3.0, 6.0};
    const double rates[] = {30.0, 60.0, 120.0, 144.0, 240.0, 360.0};
    for (const double work : works) {
        const double desktop = desktopPace(work);
        for (const double hertz : rates) {
            const PageRun run = pagePace(hertz, work);
            const double ratio = run.framesPerSecond / desktop;
            EXPECT_GE(ratio, 0.97)
                << hertz << " Hz, " << work << " ms a frame: " << run.framesPerSecond
                << " frames a second against the desktop's " << desktop;
            EXPECT_LE(ratio, 1.03)
                << hertz << " Hz, " << work << " ms a frame: " << run.framesPerSecond
                << " frames a second against the desktop's " << desktop;
            EXPECT_LE(run.worstLead, 0.0) << hertz << " Hz: a lead outlived its delay";
        }
    }
}

TEST(PagePacer, ATooSlowMachinePlaysAtItsOwnPaceWithBoundedDebt) {
    // 10 ms a frame: the desktop runs 100 frames a second, and so must the
    // page, owing at most the cap.
    for (const double hertz : {30.0, 60.0, 144.0, 360.0}) {
        const PageRun run = pagePace(hertz, 10.0);
        EXPECT_NEAR(run.framesPerSecond / desktopPace(10.0), 1.0, 0.03) << hertz << " Hz";
        EXPECT_GE(run.worstDebt, -Vantor::PagePacer::MAX_DEBT_MS) << hertz << " Hz";
    }
}

TEST(PagePacer, HandsTheBrowserItsTurnAtLeastEveryTwentyMillisecondsWhileBehind) {
    // 30 ms a frame, four times the budget: the game never pauses on its
    // own, yet input must arrive and pictures be shown.
    pagePace(60.0, 30.0);
    EXPECT_LE(browser.longestRun, Vantor::PagePacer::MAX_RUN_WITHOUT_YIELD_MS + 30.0);
}

TEST(PagePacer, AHiddenPageRunsNoFrameAndCatchesNothingUp) {
    browser = Browser{};
    browser.frameInterval = 1000.0 / 60.0;
    browser.hiddenFrom = 5000.0;
    browser.hiddenUntil = 65000.0; // a minute behind another tab
    Vantor::PagePacer page(Vantor::PagePacer::Host{browserNow, browserWait});
    pacer = &page;
    Vantor::FrameLimiter limiter(Vantor::FrameClock{pacedTicks, pacedDelay});
    limiter.setCap(144.0f);
    long framesWhileHidden = 0;
    long framesInTheSecondAfter = 0;
    while (browser.now < 67000.0) {
        limiter.begin();
        browser.now += 1.0;
        limiter.end();
        if (browser.now > 5000.0 + browser.wakeLatency + 10.0 && browser.now < 65000.0) {
            ++framesWhileHidden;
        }
        if (browser.now >= 65000.0 && browser.now < 66000.0) {
            ++framesInTheSecondAfter;
        }
    }
    EXPECT_EQ(framesWhileHidden, 0);
    EXPECT_NEAR(framesInTheSecondAfter, desktopPace(1.0), desktopPace(1.0) * 0.05)
        << "the page ran a burst of frames after being shown";
}
