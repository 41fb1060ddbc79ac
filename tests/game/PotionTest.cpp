/*
 * Checks where potions appear, how long they last, how their seed is formed and when an agent
 * touches them. A potion draws its properties from a seed made of the current second and an
 * offset, so the tests pin the second before constructing one and get the same potion on each run.
 * Ranges are checked by going through many seeds and collecting the results in sets, whose ends
 * and sizes show that the limits are reached.
 */
#include "game/Potion.h"
#include "game/Level.h"
#include "game/Zombie.h"

#include "GameTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>
#include <vector>

using gametest::PinnedSeed;

namespace {

// Floor in column 0 (never used), glass, a short row, and floor in the last
// column and the last row.
const std::vector<std::string> TRICKY_ROWS = {
    "BBBBB", // row 0: width 5, so columns 1 to 4 and rows 1 to 4 are drawn
    "B....", "..G..", "B.", "B.B..",
};

// Gathers what a potion shows through its getters into a tuple of copies, which can be compared
// with == and ordered in a std::set. It holds no reference to the potion, so a temporary may be
// passed.
auto propertiesOf(const Potion& potion) {
    const Color color = potion.getColor();
    return std::make_tuple(potion.getPosition().x, potion.getPosition().y, color.r, color.g,
                           color.b, color.a, static_cast<int>(potion.getKind()),
                           potion.getTicksLeft());
}

} // namespace

TEST(PotionLife, ExpiresOnExactlyItsLastTick) {
    for (const std::uint32_t second : {1u, 2u, 1700000000u}) {
        const PinnedSeed seed(second);
        Potion potion(TRICKY_ROWS, 0);
        // Read before the first update, while it still holds the full life. With a life of 500,
        // updates 1 to 499 must return false and update 500 true.
        const int life = potion.getTicksLeft();
        ASSERT_GE(life, 500);
        ASSERT_LE(life, 800);
        for (int tick = 1; tick < life; ++tick) {
            ASSERT_FALSE(potion.update()) << "tick " << tick << " of " << life;
        }
        EXPECT_TRUE(potion.update()) << "tick " << life;
    }
}

TEST(PotionLife, LastsFrom500To800UpdatesBothIncluded) {
    std::set<int> lives;
    for (std::uint32_t second = 0; second < 5000; ++second) {
        const PinnedSeed seed(second);
        lives.insert(Potion(TRICKY_ROWS, 0).getTicksLeft());
    }
    EXPECT_EQ(*lives.begin(), 500);
    EXPECT_EQ(*lives.rbegin(), 800);
    // From 500 to 800 there are 301 whole numbers, so this size together with the two ends leaves
    // no gap. With 5000 seeds each life has about 16 chances to come up.
    EXPECT_EQ(lives.size(), 301u) << "every life in between comes up";
}

TEST(PotionPlacement, AlwaysOnFloorAwayFromColumnAndRowZero) {
    std::set<int> columns;
    std::set<int> rows;
    std::set<int> offsets;
    std::set<int> kinds;
    for (std::uint32_t second = 0; second < 500; ++second) {
        const PinnedSeed seed(second);
        const Potion potion(TRICKY_ROWS, 3);
        const glm::vec2 position = potion.getPosition();
        // Recovers the tile from the position: x = 96 gives column 1 and an offset of 32. This
        // works because the offset within a tile stays below 64.
        const int x = static_cast<int>(std::floor(position.x / TILE_SIZE));
        const int y = static_cast<int>(std::floor(position.y / TILE_SIZE));
        const float offsetX = position.x - TILE_SIZE * static_cast<float>(x);
        const float offsetY = position.y - TILE_SIZE * static_cast<float>(y);
        // Row 2 has floor in column 0, so the floor check below would not notice a potion placed
        // there.
        ASSERT_GE(x, 1) << "second " << second;
        ASSERT_GE(y, 1) << "second " << second;
        // Row 3 is just "B.", so drawing column 4 there falls past its end and has to be rejected.
        ASSERT_TRUE(isFloor(TRICKY_ROWS, x, y)) << "second " << second << ": " << x << ", " << y;
        ASSERT_LE(offsetX, 32.0f);
        ASSERT_LE(offsetY, 32.0f);
        ASSERT_EQ(offsetX, std::floor(offsetX)) << "whole units";
        ASSERT_EQ(offsetY, std::floor(offsetY)) << "whole units";
        ASSERT_GE(potion.getTicksLeft(), 500);
        ASSERT_LE(potion.getTicksLeft(), 800);
        ASSERT_EQ(potion.getColor().a, 255);
        columns.insert(x);
        rows.insert(y);
        offsets.insert(static_cast<int>(offsetX));
        offsets.insert(static_cast<int>(offsetY));
        kinds.insert(static_cast<int>(potion.getKind()));
    }
    // Shows that the draw includes its upper end; a range one too short would still pass the
    // checks in the loop.
    EXPECT_EQ(columns.count(4), 1u) << "the last column of row 0's length is used";
    EXPECT_EQ(rows.count(4), 1u) << "the last row is used";
    EXPECT_EQ(*offsets.begin(), 0);
    EXPECT_EQ(*offsets.rbegin(), 32);
    EXPECT_EQ(kinds, (std::set<int>{0, 1, 2}));
}

TEST(PotionSeeding, TheSeedIsTheSecondPlusTheOffset) {
    struct Case {
        const char* what;
        std::uint32_t secondA;
        int offsetA;
        std::uint32_t secondB;
        int offsetB;
    };
    // 100 + 5 and 105 + 0 are the same seed. 0xFFFFFFFF + 1 is 2 to the 32nd, whose low 32 bits
    // are 0.
    const std::vector<Case> cases = {
        {"same second, same offset", 1700000000u, 3, 1700000000u, 3},
        {"offset moved into the second", 100u, 5, 105u, 0},
        {"the sum keeps its low 32 bits", 0xFFFFFFFFu, 1, 0u, 0},
    };
    for (const Case& c : cases) {
        // The second must be pinned before each construction, as that is when the potion takes its
        // seed.
        pinTimeSeed(c.secondA);
        const Potion a(TRICKY_ROWS, c.offsetA);
        pinTimeSeed(c.secondB);
        const Potion b(TRICKY_ROWS, c.offsetB);
        unpinTimeSeed();
        EXPECT_EQ(propertiesOf(a), propertiesOf(b)) << c.what;
    }
}

TEST(PotionSeeding, TheEightStartOffsetsGiveEightDifferentPotions) {
    const PinnedSeed seed(1700000000);
    std::set<decltype(propertiesOf(std::declval<Potion>()))> seen;
    for (int offset = 0; offset < 8; ++offset) {
        seen.insert(propertiesOf(Potion(TRICKY_ROWS, offset)));
    }
    // Equal tuples would collapse in the set, so a size of 8 means that no two potions agree in
    // everything.
    EXPECT_EQ(seen.size(), 8u);
}

TEST(PotionPickUp, TouchesAnAgentWhoseCentreIsCloserThan46) {
    struct Case {
        glm::vec2 offset; // of the agent's centre from the potion's position
        bool touching;
    };
    // The limit itself does not count as touching. Distance is measured in a straight line, as the
    // diagonal case shows: its parts add up to more than 46, yet it touches.
    const std::vector<Case> cases = {
        {{0, 0}, true},    {{45.9f, 0}, true},  {{46, 0}, false},         {{0, -45.9f}, true},
        {{0, -46}, false}, {{-45.9f, 0}, true}, {{27.54f, 36.72f}, true}, // 45.9 on a diagonal
    };
    const PinnedSeed seed(1700000000);
    const Potion potion(gametest::walledRoom(12, 10), 0);
    for (const Case& c : cases) {
        Zombie agent;
        // init() takes the agent's corner, so half its size is subtracted to put its centre at the
        // wanted offset.
        agent.init(0.0f, potion.getPosition() + c.offset - glm::vec2(AGENT_HALF_SIZE));
        EXPECT_EQ(potion.isTouching(&agent), c.touching) << ::testing::PrintToString(c.offset);
    }
}
