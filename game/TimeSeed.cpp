#include "game/TimeSeed.h"

#include <ctime>
#include <optional>

namespace {
std::optional<std::uint32_t> pinnedSeed;
} // namespace

std::uint32_t timeSeed() {
    if (pinnedSeed) {
        return *pinnedSeed;
    }
    // The engines take 32 bits: the low 32 bits of the time, as the
    // Mersenne Twister itself would keep them.
    return static_cast<std::uint32_t>(std::time(nullptr));
}

void pinTimeSeed(std::uint32_t seconds) {
    pinnedSeed = seconds;
}

void unpinTimeSeed() {
    pinnedSeed.reset();
}
