// Contact at the very edge of the reach, ulp by ulp. The rules decide
// contact with a float square root: (reach - length) > 0, with length the
// rounded root of the rounded sum of squares. Near the reach the rounding
// decides, and at 35 it rounds a squared distance below 35 squared up to a
// root of exactly 35: no contact. These tests pin that result against the
// same formula written out here, so that no shortcut on squared distances
// can change it.

#include "game/Bullet.h"
#include "game/Human.h"
#include "game/Potion.h"
#include "game/Zombie.h"

#include "GameTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int AXIS_ULPS = 48; // steps either side of the reach
constexpr int GRID_ULPS = 8;

// What the rules compute for two points: whether `reach` minus the rounded
// distance is above zero.
bool reaches(glm::vec2 a, glm::vec2 b, float reach) {
    const glm::vec2 d = a - b;
    const float squared = d.x * d.x + d.y * d.y;
    return reach - std::sqrt(squared) > 0.0f;
}

// Whether the rounded squared distance lies below reach² although the rounded
// root is at least reach: the case that a comparison of squares alone gets wrong.
bool squaresMislead(glm::vec2 a, glm::vec2 b, float reach) {
    const glm::vec2 d = a - b;
    const float squared = d.x * d.x + d.y * d.y;
    return squared < reach * reach && std::sqrt(squared) >= reach;
}

// Float `steps` ulps away from `value` (towards zero when negative).
float ulpsFrom(float value, int steps) {
    for (; steps > 0; --steps) {
        value = std::nextafter(value, 1000.0f);
    }
    for (; steps < 0; ++steps) {
        value = std::nextafter(value, 0.0f);
    }
    return value;
}

// Offsets of length about `reach`, ulp by ulp: along each axis, and on a
// grid around the (0.6, 0.8) diagonal, where sums of two rounded squares
// reach the float just below reach².
std::vector<glm::vec2> offsetsAround(float reach) {
    std::vector<glm::vec2> offsets;
    for (int i = -AXIS_ULPS; i <= AXIS_ULPS; ++i) {
        offsets.emplace_back(ulpsFrom(reach, i), 0.0f);
        offsets.emplace_back(0.0f, -ulpsFrom(reach, i));
    }
    for (int i = -GRID_ULPS; i <= GRID_ULPS; ++i) {
        for (int j = -GRID_ULPS; j <= GRID_ULPS; ++j) {
            offsets.emplace_back(ulpsFrom(reach * 0.6f, i), ulpsFrom(reach * 0.8f, j));
        }
    }
    return offsets;
}

Human* humanAt(glm::vec2 position) {
    auto* human = new Human;
    human->init(0.0f, position);
    return human;
}

const glm::vec2 HALF(AGENT_HALF_SIZE, AGENT_HALF_SIZE);

} // namespace

TEST(ContactBoundary, AgentsSeparateExactlyWhenTheRootIsBelowTheirDiameter) {
    // Near the origin, where positions keep the ulp steps of the offsets.
    const glm::vec2 base(-AGENT_HALF_SIZE, -AGENT_HALF_SIZE);
    for (const glm::vec2& offset : offsetsAround(AGENT_DIAMETER)) {
        Human* self = humanAt(base + offset);
        Human* other = humanAt(base);
        const glm::vec2 selfBefore = self->getPosition();
        const glm::vec2 otherBefore = other->getPosition();
        const bool expected = reaches(selfBefore + HALF, otherBefore + HALF, AGENT_DIAMETER);
        const std::string at =
            "offset (" + std::to_string(offset.x) + ", " + std::to_string(offset.y) + ")";

        EXPECT_EQ(self->separateFrom(other), expected) << at;
        if (!expected) {
            EXPECT_EQ(self->getPosition(), selfBefore) << at;
            EXPECT_EQ(other->getPosition(), otherBefore) << at;
        }
        delete self;
        delete other;
    }
}

TEST(ContactBoundary, BulletTouchesExactlyWhenTheRootIsBelow35) {
    // Centred on the origin, so that the bullet's offset is its exact distance vector.
    Human* agent = humanAt(-HALF);
    const glm::vec2 centre = agent->getPosition() + HALF;
    int misleading = 0;
    for (const glm::vec2& offset : offsetsAround(35.0f)) {
        const Bullet bullet(centre - offset, {1.0f, 0.0f}, 11.0f, 10.0f);
        EXPECT_EQ(bullet.isTouching(agent), reaches(bullet.getPosition(), centre, 35.0f))
            << "offset (" << offset.x << ", " << offset.y << ")";
        misleading += squaresMislead(bullet.getPosition(), centre, 35.0f) ? 1 : 0;
    }
    EXPECT_GT(misleading, 0) << "no case where the square is below 35² but the root is 35";
    delete agent;
}

TEST(ContactBoundary, PotionIsTouchedExactlyWhenTheRootIsBelow46) {
    gametest::PinnedSeed seed(1700000000);
    const std::vector<std::string> rows = gametest::walledRoom(12, 10);
    const Potion potion(rows, 3); // lies at whole units, so coarser steps reach it
    for (const glm::vec2& offset : offsetsAround(46.0f)) {
        Human* agent = humanAt(potion.getPosition() + offset - HALF);
        EXPECT_EQ(potion.isTouching(agent),
                  reaches(potion.getPosition(), agent->getPosition() + HALF, 46.0f))
            << "offset (" << offset.x << ", " << offset.y << ")";
        delete agent;
    }
}

TEST(ContactBoundary, NearestHumanTiesOnTheRoundedDistanceGoToTheEarlier) {
    // 21² + 28² is 1225 exactly; with 28 one ulp lower the sum rounds to the
    // float just below 1225. Both roots round to 35: a tie, by the rules'
    // measure, though the squares differ.
    Zombie zombie;
    zombie.init(0.0f, {0.0f, 0.0f});
    Human* exact = humanAt({21.0f, 28.0f});
    Human* justBelow = humanAt({21.0f, std::nextafter(28.0f, 0.0f)});
    ASSERT_LT(21.0f * 21.0f + justBelow->getPosition().y * justBelow->getPosition().y, 1225.0f);

    EXPECT_EQ(zombie.nearestHuman({exact, justBelow}), exact);
    EXPECT_EQ(zombie.nearestHuman({justBelow, exact}), justBelow);
    delete exact;
    delete justBelow;
}
