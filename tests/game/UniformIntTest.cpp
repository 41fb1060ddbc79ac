#include "game/UniformInt.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>

// The game's integer draws must be GCC's, so that a seed gives the same round
// wherever the game is built. Here, built with GCC's library, the standard
// distribution is the reference: the same numbers, and the same number of
// draws taken from the engine, including the redraws.
TEST(UniformInt, DrawsAsTheStandardDistributionOfGccsLibrary) {
    struct Range {
        int low;
        int high;
    };
    const Range ranges[] = {
        {7, 7},                 // one value: still takes a draw
        {0, 1},                 // a coin
        {0, 2},                 // the potion's kind
        {500, 800},             // its life
        {-5, 5},                // across zero
        {2, 98},                // a level's columns
        {0, INT_MAX},           // 2^31 values: never redrawn
        {INT_MIN, 0},           // 2^31 + 1 values: about every other draw redrawn
        {INT_MIN, INT_MAX - 1}, // all but one int: one draw in 2^32 redrawn
        {INT_MIN, INT_MAX},     // every int: the draw itself, shifted
    };
    for (const Range& range : ranges) {
        for (const std::uint32_t seed : {1u, 5489u, 1712345678u}) {
            std::mt19937 ours(seed);
            std::mt19937 reference(seed);
            const UniformInt draw(range.low, range.high);
            std::uniform_int_distribution<int> standard(range.low, range.high);
            for (int i = 0; i < 20000; ++i) {
                ASSERT_EQ(draw(ours), standard(reference))
                    << "[" << range.low << ", " << range.high << "] seed " << seed << " draw " << i;
            }
            EXPECT_TRUE(ours == reference)
                << "[" << range.low << ", " << range.high << "] seed " << seed << ": engine states";
        }
    }
}
