#include "engine/FrameLimiter.h"

namespace Vantor {

namespace {
constexpr int FPS_SAMPLE_COUNT = 10;

// One set for the whole process, shared by every limiter.
float sampleRing[FPS_SAMPLE_COUNT] = {};
unsigned long sampleCount = 0;
float lastTicks = 0.0f;

// The unsigned tick value goes exactly into a double, then rounds to float.
float ticksAsFloat(Uint32 ticks) {
    return static_cast<float>(static_cast<double>(ticks));
}
} // namespace

FrameLimiter::FrameLimiter(FrameClock clock) : clock(clock) {}

void FrameLimiter::init(float capFps) {
    setCap(capFps);
}

void FrameLimiter::setCap(float capFps) {
    this->capFps = capFps;
}

void FrameLimiter::begin() {
    frameStart = clock.ticks();
}

float FrameLimiter::end() {
    if (sampleCount == 0) {
        lastTicks = ticksAsFloat(clock.ticks());
    }
    const float currentTicks = ticksAsFloat(clock.ticks());
    lastFrameTime = currentTicks - lastTicks;
    sampleRing[sampleCount % FPS_SAMPLE_COUNT] = lastFrameTime;
    lastTicks = currentTicks;
    ++sampleCount;

    const int samples =
        sampleCount < FPS_SAMPLE_COUNT ? static_cast<int>(sampleCount) : FPS_SAMPLE_COUNT;
    float frameTimeSum = 0.0f;
    for (int i = 0; i < samples; ++i) {
        frameTimeSum += sampleRing[i];
    }
    const float averageFrameTime = frameTimeSum / static_cast<float>(samples);
    measuredFps = averageFrameTime > 0.0f ? 1000.0f / averageFrameTime : -1.0f;

    // Unsigned subtraction first, so a wrap of the tick counter between
    // begin() and end() still gives the elapsed time.
    const float elapsed = static_cast<float>(clock.ticks() - frameStart);
    if (capFps <= 0.0f) {
        return measuredFps; // no cap: a zero or negative rate has no budget to sleep off
    }
    const float budget = 1000.0f / capFps;
    if (budget > elapsed) {
        clock.delay(static_cast<Uint32>(budget - elapsed));
    }
    return measuredFps;
}

} // namespace Vantor
