#include "game/UniformInt.h"

#include <cassert>
#include <cstdint>

static_assert(std::mt19937::min() == 0 && std::mt19937::max() == UINT32_MAX,
              "the draws assume an engine giving exactly 32 random bits");

// An empty range (a level narrower than the humans' margin) does no harm
// until it is drawn from, so only a draw checks it.
UniformInt::UniformInt(int low, int high) : low(low), high(high) {}

int UniformInt::operator()(std::mt19937& engine) const {
    assert(low <= high);
    const std::uint32_t lastOffset =
        static_cast<std::uint32_t>(high) - static_cast<std::uint32_t>(low);
    const std::uint32_t offset = lastOffset == UINT32_MAX ? static_cast<std::uint32_t>(engine())
                                                          : drawBelow(engine, lastOffset + 1);
    // Wraps modulo 2^32 by design: low + offset is in range as an int.
    return static_cast<int>(static_cast<std::uint32_t>(low) + offset);
}

std::uint32_t UniformInt::drawBelow(std::mt19937& engine, std::uint32_t count) {
    // Lemire's multiply-and-reject: the high half of draw * count is the
    // offset; a low half under the threshold marks one of the few draws that
    // would favour some offsets, and is drawn again. The threshold is below
    // count, so its division is needed only when the low half is too.
    std::uint64_t product = std::uint64_t{engine()} * count;
    std::uint32_t lowHalf = static_cast<std::uint32_t>(product);
    if (lowHalf < count) {
        const std::uint32_t threshold = (0u - count) % count;
        while (lowHalf < threshold) {
            product = std::uint64_t{engine()} * count;
            lowHalf = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<std::uint32_t>(product >> 32);
}
