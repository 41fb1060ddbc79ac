#include "engine/FrameLimiter.h"

#include <gtest/gtest.h>

#include <vector>

// The limiter's averaging state lives in static storage for the whole
// process. CTest runs every test in a process of its own; run by hand, the
// first two tests below each need a process of their own (--gtest_filter),
// and the others fill the whole ring of ten samples before they look at the
// average.

namespace {
struct FakeClock {
    Uint32 now = 1000;
    std::vector<Uint32> delays;
};
FakeClock fake;

Uint32 fakeTicks() {
    return fake.now;
}

void fakeDelay(Uint32 milliseconds) {
    fake.delays.push_back(milliseconds);
    fake.now += milliseconds;
}

Vantor::FrameLimiter fakeLimiter(float cap) {
    Vantor::FrameLimiter limiter(Vantor::FrameClock{fakeTicks, fakeDelay});
    limiter.setCap(cap);
    return limiter;
}

// One frame that takes `work` ms between begin and end, then sleeps.
float frame(Vantor::FrameLimiter& limiter, Uint32 work) {
    limiter.begin();
    fake.now += work;
    return limiter.end();
}

// Frames of `length` ms each, measured end to end; the cap is so high that
// the limiter never sleeps.
float framesOf(Vantor::FrameLimiter& limiter, Uint32 length, int count) {
    float fps = 0.0f;
    for (int i = 0; i < count; ++i) {
        fps = frame(limiter, length);
    }
    return fps;
}
} // namespace

TEST(FrameLimiter, FirstEndOfTheProcessReadsTheClockTwiceAndReportsNoRate) {
    Vantor::FrameLimiter limiter = fakeLimiter(144.0f);
    EXPECT_EQ(frame(limiter, 2), -1.0f);
}

TEST(FrameLimiter, BeforeTheTenthFrameAveragesTheFramesSoFar) {
    struct Step {
        Uint32 length;
        float fps;
    };
    // The first end measures 0 ms; every later end averages all the samples so far.
    const std::vector<Step> steps = {
        {0, -1.0f}, {10, 1000.0f / 5.0f}, {20, 1000.0f / 10.0f}, {30, 1000.0f / 15.0f}};
    Vantor::FrameLimiter limiter = fakeLimiter(1e6f);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_FLOAT_EQ(frame(limiter, steps[i].length), steps[i].fps) << "frame " << i + 1;
    }
}

TEST(FrameLimiter, AveragesTheLastTenFrameTimes) {
    Vantor::FrameLimiter limiter = fakeLimiter(1e6f);
    EXPECT_FLOAT_EQ(framesOf(limiter, 10, 11), 100.0f); // the first sample may be stale
    EXPECT_FLOAT_EQ(framesOf(limiter, 20, 1), 1000.0f / 11.0f);
    EXPECT_FLOAT_EQ(framesOf(limiter, 0, 10), -1.0f);
}

TEST(FrameLimiter, SleepsOffTheRestOfTheBudget) {
    struct Case {
        Uint32 work;
        std::vector<Uint32> delays;
    };
    // 1000 / 144 = 6.94 ms: 2 ms of work leaves 4, 6 ms leaves under one, 7 ms none.
    const std::vector<Case> cases = {{2, {4}}, {6, {0}}, {7, {}}, {50, {}}};
    for (const Case& c : cases) {
        Vantor::FrameLimiter limiter = fakeLimiter(144.0f);
        fake.delays.clear();
        frame(limiter, c.work);
        EXPECT_EQ(fake.delays, c.delays) << c.work << " ms of work";
    }
}

TEST(FrameLimiter, ElapsedTimeSurvivesTheTickCounterWrapping) {
    Vantor::FrameLimiter limiter = fakeLimiter(144.0f);
    fake.now = 0xFFFFFFFFu - 1;
    fake.delays.clear();
    frame(limiter, 4); // wraps past zero
    EXPECT_EQ(fake.delays, std::vector<Uint32>{2});
}

TEST(FrameLimiter, NewCapTakesEffectAtTheNextEnd) {
    Vantor::FrameLimiter limiter = fakeLimiter(144.0f);
    fake.delays.clear();
    frame(limiter, 2);
    limiter.setCap(100.0f);
    frame(limiter, 2);
    EXPECT_EQ(fake.delays, (std::vector<Uint32>{4, 8}));
}

TEST(FrameLimiter, ZeroOrNegativeCapNeverSleeps) {
    for (const float cap : {0.0f, -5.0f}) {
        Vantor::FrameLimiter limiter = fakeLimiter(cap);
        fake.delays.clear();
        frame(limiter, 1);
        EXPECT_TRUE(fake.delays.empty()) << cap;
    }
}
