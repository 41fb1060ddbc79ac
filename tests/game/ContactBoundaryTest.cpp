// Contact at the very edge of the reach, ulp by ulp. The rules decide
// contact with a float square root: (reach - length) > 0, with length the
// rounded root of the rounded sum of squares. Near the reach the rounding
// decides, and at 35 it rounds a squared distance below 35 squared up to a
// root of exactly 35: no contact. The cases are written out, each distance a
// float a few ulps from the reach, so that no shortcut on squared distances,
// and no other rounding, can change what touches.

#include "game/Bullet.h"
#include "game/Human.h"
#include "game/Potion.h"
#include "game/Zombie.h"

#include "GameTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* what;
    glm::vec2 at; // the centre of one; the other is at the origin, or is the potion
    bool touching;
};

// An agent whose centre is exactly `centre`: every centre below lies where
// subtracting and adding back the half size is exact.
std::unique_ptr<Human> agentCentredAt(glm::vec2 centre) {
    auto human = std::make_unique<Human>();
    human->init(0.0f, centre - glm::vec2(AGENT_HALF_SIZE));
    EXPECT_EQ(human->getCentre(), centre) << "not exact: the case is not what it says";
    return human;
}

} // namespace

TEST(ContactBoundary, AgentsSeparateExactlyWhenTheRootIsBelowTheirDiameter) {
    // 36² + 48² is 3600 exactly. Unlike 35², no float just below 60² has a
    // root that rounds up to 60.
    const std::vector<Case> cases = {
        {"60 less one ulp along x", {59.9999962f, 0.0f}, true},
        {"60 along x", {60.0f, 0.0f}, false},
        {"60 less one ulp along y", {0.0f, 59.9999962f}, true},
        {"60 along y", {0.0f, 60.0f}, false},
        {"(36, 48): 60 on a diagonal", {36.0f, 48.0f}, false},
        {"(36, 48 less one ulp)", {36.0f, 47.9999962f}, true},
        {"(36 less one ulp, 48)", {35.9999962f, 48.0f}, true},
        {"60 and one ulp", {60.0000038f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        const auto self = agentCentredAt(c.at);
        const auto other = agentCentredAt({0.0f, 0.0f});
        EXPECT_EQ(self->separateFrom(other.get()), c.touching) << c.what;
        if (!c.touching) {
            EXPECT_EQ(self->getCentre(), c.at) << c.what << ": moved";
            EXPECT_EQ(other->getCentre(), glm::vec2(0.0f, 0.0f)) << c.what << ": moved";
        }
    }
}

TEST(ContactBoundary, BulletTouchesExactlyWhenTheRootIsBelow35) {
    // 21² + 28² is 1225 exactly. With 28 one ulp lower the sum rounds to the
    // float just below 1225, whose root rounds to 35: no touch, though the
    // square is below 35². Two ulps lower it touches.
    const std::vector<Case> cases = {
        {"35 less one ulp along x", {34.9999962f, 0.0f}, true},
        {"35 along x", {35.0f, 0.0f}, false},
        {"35 less one ulp along -y", {0.0f, -34.9999962f}, true},
        {"35 along -y", {0.0f, -35.0f}, false},
        {"(21, 28): 35 on a diagonal", {21.0f, 28.0f}, false},
        {"(21, 28 less one ulp): the square below 35², the root 35", {21.0f, 27.9999981f}, false},
        {"(21 less one ulp, 28): the same", {20.9999981f, 28.0f}, false},
        {"(21, 28 less two ulps)", {21.0f, 27.9999962f}, true},
    };
    const auto agent = agentCentredAt({0.0f, 0.0f});
    for (const Case& c : cases) {
        const Bullet bullet(c.at, {1.0f, 0.0f}, 11.0f, 10.0f);
        EXPECT_EQ(bullet.isTouching(agent.get()), c.touching) << c.what;
    }
}

TEST(ContactBoundary, PotionIsTouchedExactlyWhenTheRootIsBelow46) {
    gametest::PinnedSeed seed(1700000000);
    const std::vector<std::string> rows = gametest::walledRoom(12, 10);
    const Potion potion(rows, 3);
    // Where this seed lays it. The agents' centres are written out: beside it
    // a float steps by 2^-15 (3.1e-5) from 256 on and by 2^-16 below.
    ASSERT_EQ(potion.getPosition(), glm::vec2(272.0f, 136.0f));
    const std::vector<Case> cases = {
        {"45.999969 along x", {317.999969f, 136.0f}, true},
        {"46 along x", {318.0f, 136.0f}, false},
        {"45.999985 along -x", {226.000015f, 136.0f}, true},
        {"46 along -x", {226.0f, 136.0f}, false},
        {"45.999985 along y", {272.0f, 181.999985f}, true},
        {"46 along y", {272.0f, 182.0f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(potion.isTouching(agentCentredAt(c.at).get()), c.touching) << c.what;
    }
}

TEST(ContactBoundary, NearestHumanTiesOnTheRoundedDistanceGoToTheEarlier) {
    // 21² + 28² is 1225 exactly; with 28 one ulp lower the sum rounds to the
    // float just below 1225. Both roots round to 35: a tie, by the rules'
    // measure, though the squares differ.
    Zombie zombie;
    zombie.init(0.0f, {0.0f, 0.0f});
    Human exactHuman;
    exactHuman.init(0.0f, {21.0f, 28.0f});
    Human justBelowHuman;
    justBelowHuman.init(0.0f, {21.0f, 27.9999981f});
    Human* exact = &exactHuman;
    Human* justBelow = &justBelowHuman;
    ASSERT_LT(21.0f * 21.0f + 27.9999981f * 27.9999981f, 1225.0f);

    EXPECT_EQ(zombie.nearestHuman({exact, justBelow}), exact);
    EXPECT_EQ(zombie.nearestHuman({justBelow, exact}), justBelow);
}
