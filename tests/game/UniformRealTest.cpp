#include "game/UniformReal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>

// The game's real draws must be GCC's, so that a seed gives the same round
// wherever the game is built. Here, built with GCC's library, the standard
// distribution is the reference, bit for bit.
TEST(UniformReal, DrawsAsTheStandardDistributionOfGccsLibrary) {
    struct Range {
        float low;
        float high;
    };
    const Range ranges[] = {
        {-1.0f, 1.0f},    // a human's first direction
        {-40.0f, 40.0f},  // a human's turn
        {-5.1f, 5.1f},    // the M16's spread
        {0.0f, 1.0f},     // the unit interval
        {64.0f, 7936.0f}, // a spot in a town
    };
    for (const Range& range : ranges) {
        for (const std::uint32_t seed : {1u, 5489u, 1712345678u}) {
            std::mt19937 ours(seed);
            std::mt19937 reference(seed);
            const UniformReal draw(range.low, range.high);
            std::uniform_real_distribution<float> standard(range.low, range.high);
            for (int i = 0; i < 20000; ++i) {
                const float a = draw(ours);
                const float b = standard(reference);
                ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0)
                    << "[" << range.low << ", " << range.high << ") seed " << seed << " draw " << i
                    << ": " << a << " against " << b;
            }
        }
    }
}

// A 32-bit draw this close to 2^32 rounds to 2^32 as a float: one draw in
// 2^25. Seed 1's engine gives 0xffffff8e as its 18,743,124th number.
TEST(UniformReal, KeepsADrawThatRoundsUpToOneBelowTheTop) {
    constexpr long DRAWS_BEFORE = 18743123;
    std::mt19937 ours(1);
    ours.discard(DRAWS_BEFORE);
    std::mt19937 peek = ours;
    ASSERT_EQ(peek(), 0xffffff8eu);
    std::mt19937 reference = ours;

    const float unit = UniformReal(0.0f, 1.0f)(ours);
    EXPECT_LT(unit, 1.0f);
    EXPECT_EQ(unit, 0x1.fffffep-1f);
    EXPECT_EQ(unit, std::uniform_real_distribution<float>(0.0f, 1.0f)(reference));
}
