/*
 * Checks guns and bullets on their own, mostly without a running world: when a held trigger fires,
 * how pellets spread, how long boosts last, and where a bullet is stopped or touches an agent.
 * Guns append their shots to a vector that the test then inspects. Spread depends on a time seed,
 * so those tests pin it before firing, which makes the angles repeatable. Only the last test uses
 * the scratch world, to take the guns that the player really carries.
 */
#include "game/Bullet.h"
#include "game/Gun.h"
#include "game/Level.h"
#include "game/PlayerGuns.h"
#include "game/Zombie.h"

#include "GameTestSupport.h"
#include "ScratchWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using gametest::makeGun;
using gametest::near;
using gametest::PinnedSeed;
using gametest::ScratchWorld;

namespace {

const glm::vec2 NO_AIM(1, 0);
const glm::vec2 ORIGIN(350, 350);

// The player's guns, in key order.
const GunFigures& MAGNUM = PLAYER_GUNS[0];
const GunFigures& SHOTGUN = PLAYER_GUNS[1];
const GunFigures& MP5 = PLAYER_GUNS[2];
const GunFigures& M16 = PLAYER_GUNS[3];

// Every angle is measured from `aim`, counter-clockwise positive.
float degreesFrom(glm::vec2 aim, glm::vec2 direction) {
    // The cross product is the sine part and the dot product the cosine part, so the lengths
    // cancel and the result lies within -180 to 180. Aim (1, 0) and direction (0, 1) give cross 1,
    // dot 0, hence 90 degrees.
    const float cross = aim.x * direction.y - aim.y * direction.x;
    return glm::degrees(std::atan2(cross, glm::dot(aim, direction)));
}

// Lets time pass with the trigger released, which advances both the shot counter and any boost
// running out. The vector is there only because update needs one.
void idle(Gun& gun, int updates) {
    std::vector<Bullet> none;
    for (int i = 0; i < updates; ++i) {
        gun.update(false, ORIGIN, NO_AIM, none);
    }
}

} // namespace

TEST(GunTiming, FiresOnceTheIntervalHasPassedWithTheButtonHeld) {
    struct Case {
        const char* what;
        int idleFirst;
        int held;
        std::size_t bullets;
    };
    // The Magnum's interval is 22 updates, idle ones included: 21 idle plus 1 held fires, 20 plus
    // 1 does not. The row with 30 idle shows that a ready gun stays ready, since a counter
    // wrapping at 22 would stand at 9 on the 31st update and not fire.
    const std::vector<Case> cases = {
        {"21 held updates", 0, 21, 0},
        {"22 held updates", 0, 22, 1},
        {"43 held updates", 0, 43, 1},
        {"44 held updates", 0, 44, 2},
        {"the counter ran while idle: fires at once", 30, 1, 1},
        {"21 idle, fires on the 22nd update", 21, 1, 1},
        {"20 idle, then 1 held is too early", 20, 1, 0},
    };
    for (const Case& c : cases) {
        Gun magnum = makeGun(MAGNUM);
        idle(magnum, c.idleFirst);
        std::vector<Bullet> bullets;
        for (int i = 0; i < c.held; ++i) {
            magnum.update(true, ORIGIN, NO_AIM, bullets);
        }
        EXPECT_EQ(bullets.size(), c.bullets) << c.what;
    }
}

TEST(GunSpread, ShotgunPelletsLeaveTheOriginWithin20Degrees) {
    const PinnedSeed seed(1700000000);
    Gun shotgun = makeGun(SHOTGUN);
    const glm::vec2 aim = glm::normalize(glm::vec2(1, 1));
    std::vector<Bullet> bullets;
    shotgun.fire(ORIGIN, aim, bullets);

    ASSERT_EQ(bullets.size(), 12u);
    // Both start outside the allowed 20 degrees on the opposite side, so the first pellet replaces
    // them.
    float lowest = 90.0f;
    float highest = -90.0f;
    for (const Bullet& pellet : bullets) {
        EXPECT_EQ(pellet.getPosition(), ORIGIN);
        EXPECT_EQ(pellet.getDamage(), 7.0f);
        EXPECT_NEAR(glm::length(pellet.getDirection()), 1.0f, 1e-5f);
        const float angle = degreesFrom(aim, pellet.getDirection());
        EXPECT_GE(angle, -20.0f - 1e-3f);
        EXPECT_LE(angle, 20.0f + 1e-3f);
        lowest = std::min(lowest, angle);
        highest = std::max(highest, angle);
    }
    EXPECT_GT(highest - lowest, 1.0f) << "each pellet draws its own angle";
}

TEST(GunSpread, ShotsInTheSameSecondRepeatTheirPattern) {
    const glm::vec2 aim(0, 1);
    // Returns the 24 directions of two shots from a new gun. The pin ends with each call, so the
    // next call can set another second.
    auto pattern = [&](std::uint32_t second) {
        const PinnedSeed seed(second);
        Gun shotgun = makeGun(SHOTGUN);
        std::vector<Bullet> bullets;
        shotgun.fire(ORIGIN, aim, bullets);
        shotgun.fire(ORIGIN, aim, bullets); // the engine is made afresh for each shot
        std::vector<glm::vec2> directions;
        for (const Bullet& pellet : bullets) {
            directions.push_back(pellet.getDirection());
        }
        return directions;
    };
    const std::vector<glm::vec2> first = pattern(1700000000);
    ASSERT_EQ(first.size(), 24u);
    EXPECT_EQ(std::vector<glm::vec2>(first.begin(), first.begin() + 12),
              std::vector<glm::vec2>(first.begin() + 12, first.end()));
    EXPECT_EQ(pattern(1700000000), first) << "a second gun, the same second";
    EXPECT_NE(pattern(1700000001), first) << "the next second";
}

TEST(GunSpread, BulletSpeedIsTruncatedToAWholeNumber) {
    // The room is large enough that the step from x = 350 to 361 stays over floor, so update
    // reports no block. Without truncation the bullet would end at 361.9.
    const std::vector<std::string> rows = gametest::walledRoom(12, 10);
    Gun gun("Straight", 1, 1, 0.0f, 1.0f, 11.9f);
    std::vector<Bullet> bullets;
    gun.fire(ORIGIN, NO_AIM, bullets);
    ASSERT_EQ(bullets.size(), 1u);
    EXPECT_FALSE(bullets[0].update(rows));
    EXPECT_EQ(bullets[0].getPosition(), ORIGIN + glm::vec2(11, 0));
}

TEST(GunBoosts, LastFor1500UpdatesAndRestartWithoutStacking) {
    struct Case {
        const char* what;
        std::function<Gun()> make;
        void (Gun::*boost)();
        std::function<float(const Gun&)> read;
        float before;
        float during;
        float after;
    };
    const auto damage = [](const Gun& gun) { return gun.getProjectileDamage(); };
    // Cast to float so that damage and interval share one reader type in the table.
    const auto interval = [](const Gun& gun) { return static_cast<float>(gun.getShotInterval()); };
    const std::vector<Case> cases = {
        {"Magnum damage", [] { return makeGun(MAGNUM); }, &Gun::boostDamage, damage, 30.0f, 120.0f,
         30.0f},
        // Halved in whole frames and doubled back: one frame lower afterwards.
        {"M16 fire rate", [] { return makeGun(M16); }, &Gun::boostFireRate, interval, 23.0f, 11.0f,
         22.0f},
        {"MP5 fire rate", [] { return makeGun(MP5); }, &Gun::boostFireRate, interval, 8.0f, 4.0f,
         8.0f},
    };
    for (const Case& c : cases) {
        Gun gun = c.make();
        EXPECT_EQ(c.read(gun), c.before) << c.what;
        (gun.*c.boost)();
        EXPECT_EQ(c.read(gun), c.during) << c.what;
        idle(gun, 1499);
        EXPECT_EQ(c.read(gun), c.during) << c.what << " after 1499 updates";
        idle(gun, 1);
        EXPECT_EQ(c.read(gun), c.after) << c.what << " after 1500 updates";
        // Expiry must act once only: undoing the M16's boost a second time would double its
        // interval from 22 to 44.
        idle(gun, 2000);
        EXPECT_EQ(c.read(gun), c.after) << c.what << " long after";

        // A new gun is needed because the first may not be back at its starting figure, as with
        // the M16. Boosting again after 1000 updates must keep the single-boost value, 120 and not
        // 480 for the Magnum, and 1499 more updates take it to 2499 after the first boost, well
        // past the original end.
        Gun again = c.make();
        (again.*c.boost)();
        idle(again, 1000);
        (again.*c.boost)();
        EXPECT_EQ(c.read(again), c.during) << c.what << " boosted twice";
        idle(again, 1499);
        EXPECT_EQ(c.read(again), c.during) << c.what << " restarted count";
        idle(again, 1);
        EXPECT_EQ(c.read(again), c.after) << c.what << " after the restarted count";
    }
}

TEST(BulletFlight, StopsOnEverythingButFloor) {
    // Row 0 is all floor, so the cells left of and below it are blocked for
    // being outside the grid, not for a wall.
    const std::vector<std::string> rows = {
        "......",   // row 0: the level's width is 6
        ".G.X.B",   // row 1: glass, an unknown tile, brick
        "...",      // row 2: short
        "........", // row 3: longer than row 0
    };
    struct Case {
        const char* what;
        glm::vec2 end; // where this frame's move ends
        bool blocked;
    };
    // Cells are 64 units wide, and the row number grows with y: (352, 96) is column 5 of row 1,
    // the brick. The ends at -0.5 matter because plain truncation to an integer would give cell 0,
    // which is floor here. At x = 383.5 the column is still 5, while 384 is column 6, outside row
    // 0's six cells.
    const std::vector<Case> cases = {
        {"floor", {96, 32}, false},
        {"floor at the short row's last cell", {160, 160}, false},
        {"left of column 0", {-0.5f, 32}, true},
        {"below row 0", {96, -0.5f}, true},
        {"glass", {96, 96}, true},
        {"brick", {352, 96}, true},
        {"an unknown tile", {224, 96}, true},
        {"past the end of a short row", {288, 160}, true},
        {"right of row 0", {416, 32}, true},
        {"above the last row", {96, 288}, true},
        // For bullets the grid ends at row 0's length, even where a longer
        // row has floor beyond it.
        {"past row 0's length on a longer row", {480, 224}, true},
        {"row 0's last column on a longer row", {383.5f, 224}, false},
        {"at exactly row 0's length on a longer row", {384, 224}, true},
    };
    for (const Case& c : cases) {
        // Starts one step of 11 to the left, so a single update lands exactly on the end point.
        // The position is checked for blocked bullets too: they stay where the move ended and are
        // not put back.
        Bullet bullet(c.end - glm::vec2(11, 0), {1, 0}, 11.0f, 10.0f);
        EXPECT_EQ(bullet.update(rows), c.blocked) << c.what;
        EXPECT_EQ(bullet.getPosition(), c.end) << c.what;
    }
}

TEST(BulletFlight, TouchesAnAgentCloserThan35ToItsCentre) {
    struct Case {
        glm::vec2 offset; // of the bullet from the agent's centre
        bool touching;
    };
    // The limit is strict and measured as a straight distance, not per axis: (20.94, 27.92) is
    // 34.9 away and touches, while (-21, 28) is exactly 35 and does not.
    const std::vector<Case> cases = {
        {{0, 0}, true},    {{34.9f, 0}, true},       {{35, 0}, false},   {{0, -34.9f}, true},
        {{0, -35}, false}, {{20.94f, 27.92f}, true}, {{-21, 28}, false}, // 35 on a diagonal
    };
    Zombie zombie;
    zombie.init(0.0f, {100, 100});
    // An agent's position is its corner, and the centre lies 30 further along each axis.
    const glm::vec2 centre(130, 130);
    for (const Case& c : cases) {
        const Bullet bullet(centre + c.offset, {1, 0}, 11.0f, 10.0f);
        EXPECT_EQ(bullet.isTouching(&zombie), c.touching) << ::testing::PrintToString(c.offset);
    }
}

// The guns as the game equips the player, each with the bullets, spread
// and damage of its figures.
TEST_F(ScratchWorld, EveryGunOfThePlayerSpreadsOverItsWholeRange) {
    const glm::vec2 aim = glm::normalize(glm::vec2(-3, 4));
    for (int i = 0; i < 4; ++i) {
        const GunFigures& figures = PLAYER_GUNS[i];
        // A copy, so firing leaves the player's own gun unchanged. Index i must name the same gun
        // in both the player's slots and the figures table.
        Gun gun = *world.player()->getGun(i);
        float lowest = 180.0f;
        float highest = -180.0f;
        // Shots under one seed repeat their pattern, so every shot gets a new second. Even a gun
        // with one pellet per shot then yields 400 different draws to measure.
        for (std::uint32_t second = 0; second < 400; ++second) {
            const PinnedSeed seed(second);
            std::vector<Bullet> bullets;
            gun.fire(ORIGIN, aim, bullets);
            ASSERT_EQ(bullets.size(), static_cast<std::size_t>(figures.pelletsPerShot))
                << figures.name;
            for (const Bullet& pellet : bullets) {
                ASSERT_EQ(pellet.getDamage(), figures.projectileDamage) << figures.name;
                const float angle = degreesFrom(aim, pellet.getDirection());
                lowest = std::min(lowest, angle);
                highest = std::max(highest, angle);
            }
        }
        // Within the range (up to the rounding of turning and measuring),
        // and reaching out to both of its ends.
        const float spread = figures.spreadDegrees;
        EXPECT_GE(lowest, -spread - 1e-3f) << figures.name;
        EXPECT_LT(highest, spread + 1e-3f) << figures.name;
        // For the shotgun's 20 degrees, some pellet must pass 19.4 on each side. This catches a
        // spread that is too narrow or one-sided, which the bounds above would let through.
        EXPECT_LT(lowest, -0.97f * spread) << figures.name;
        EXPECT_GT(highest, 0.97f * spread) << figures.name;
    }
}
