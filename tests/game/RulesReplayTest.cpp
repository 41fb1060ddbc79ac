// Replays the rules on a town with a pinned seed and a crowd, and compares a
// digest of everything they touch, bit for bit, with the digest recorded from
// the plain nested loops. Faster storage or searching must leave every
// outcome, and its order, exactly as it was.
//
// The town is tests/game/levels/replay_town.txt, a frozen copy of the default
// level as it was when the digest was recorded: the shipped level may be
// tuned, the recorded digest may not change with it.

#include "game/CosSin.h"
#include "game/Level.h"
#include "game/Potion.h"
#include "game/UniformReal.h"

#include "GameTestSupport.h"
#include "ScratchWorld.h"
#include "support/GLContext.h"
#include "support/GameInspector.h"
#include "support/HordeTown.h"
#include "support/ScratchDir.h"
#include "support/WorldDigest.h"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using gametest::PinnedSeed;

namespace {

constexpr std::uint32_t SEED = 1712345678;
constexpr int FRAMES = 600;
constexpr int EXTRA_HUMANS = 420;
constexpr int EXTRA_ZOMBIES = 8;
constexpr int VISIT_EVERY = 75; // frames between the player's visits to a potion
constexpr int BULLETS_PER_FRAME = 3;
// A zombie touching the player ends the process. Between its visits to the
// potions the player waits far outside the map, out of every zombie's reach.
const glm::vec2 OUT_OF_REACH(-100000.0f, -100000.0f);

// A bullet's direction at `radians`, the same on every platform: the game's
// own cosine and sine.
glm::vec2 direction(float radians) {
    const CosSin turn = computeCosSin(radians);
    return glm::vec2(turn.cosine, turn.sine);
}

class RulesReplay : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ensureGLContext();
        const std::string town = testsupport::readFile("tests/game/levels/replay_town.txt");
        ASSERT_FALSE(town.empty()) << "run from the project root";
        gametest::populateFrom(world, town);
        world.camera().init(1024, 768);
        addCrowd();
        // The MP5 with fire held: it shoots while the player visits a potion.
        world.input().setKeyDown(SDLK_3);
        world.input().setKeyDown(1);
    }

    // Agents on random floor spots, at fractional positions and often
    // overlapping, so that pushes, infections and hits all happen.
    void addCrowd() {
        std::mt19937 random(7);
        const Level& level = world.level();
        const UniformReal x(64.0f, (level.getWidth() - 2) * TILE_SIZE);
        const UniformReal y(64.0f, (level.getHeight() - 2) * TILE_SIZE);
        for (int i = 0; i < EXTRA_HUMANS; ++i) {
            world.addHuman(floorSpot(random, x, y), SPEED_HUMAN);
        }
        for (int i = 0; i < EXTRA_ZOMBIES; ++i) {
            world.addZombie(floorSpot(random, x, y), SPEED_ZOMBIE);
        }
    }

    // Bullets from random floor spots in random directions, some of them
    // starting inside agents.
    void addBullets() {
        const UniformReal x(64.0f, (world.level().getWidth() - 2) * TILE_SIZE);
        const UniformReal y(64.0f, (world.level().getHeight() - 2) * TILE_SIZE);
        const UniformReal angle(0.0f, 6.2831853f);
        for (int i = 0; i < BULLETS_PER_FRAME; ++i) {
            const float a = angle(bulletRandom);
            const glm::vec2 spot = floorSpot(bulletRandom, x, y);
            world.bullets().emplace_back(spot, direction(a), SPEED_BULLET, 20.0f);
        }
    }

    bool zombieNear(glm::vec2 position) {
        for (const Zombie* zombie : world.zombies()) {
            if (glm::length(zombie->getPosition() - position) < 300.0f) {
                return true;
            }
        }
        return false;
    }

    glm::vec2 floorSpot(std::mt19937& random, const UniformReal& x, const UniformReal& y) {
        for (;;) {
            // One draw per statement: the order of arguments' evaluation is
            // the compiler's choice, and the digest must not depend on it.
            glm::vec2 spot;
            spot.x = x(random);
            spot.y = y(random);
            const int column = static_cast<int>(std::floor(spot.x / TILE_SIZE));
            const int row = static_cast<int>(std::floor(spot.y / TILE_SIZE));
            if (isFloor(world.level().getRows(), column, row)) {
                return spot;
            }
        }
    }

    // One frame's rules as the game runs them, with the camera between.
    void runRules(int frame) {
        const float angle = static_cast<float>(frame) * 0.07f;
        const CosSin aim = computeCosSin(angle);
        world.input().setMousePosition(512.0f + 300.0f * aim.cosine, 384.0f + 300.0f * aim.sine);
        const std::size_t which = static_cast<std::size_t>(frame / VISIT_EVERY) % 8;
        const glm::vec2 visit = world.potions()[which].getPosition() - glm::vec2(AGENT_HALF_SIZE);
        if (frame % VISIT_EVERY == 0 && !zombieNear(visit)) {
            // Onto a potion for one frame, to collect it and fire a shot.
            world.placePlayer(visit);
        } else {
            world.placePlayer(OUT_OF_REACH);
        }
        addBullets();
        world.stepAgents();
        world.stepBullets();
        world.stepPotions();
        world.camera().moveTo(world.player()->getPosition());
        world.camera().update();
    }

    PinnedSeed seed{SEED};
    std::mt19937 bulletRandom{11};
    Game game;
    GameInspector world{game};
};

} // namespace

TEST_F(RulesReplay, CrowdOnTheDefaultLevelReplaysBitForBit) {
    testsupport::WorldDigest digest;
    const Player* player = world.player();
    const float initialSpeed = player->getSpeed();
    const int initialInterval = player->getGun(2)->getShotInterval();
    const float initialDamage = player->getGun(2)->getProjectileDamage();
    bool boosted = false;
    for (int frame = 0; frame < FRAMES; ++frame) {
        runRules(frame);
        testsupport::addWorld(digest, world);
        boosted = boosted || player->getSpeed() != initialSpeed ||
                  player->getGun(2)->getShotInterval() != initialInterval ||
                  player->getGun(2)->getProjectileDamage() != initialDamage;
    }

    // The replay only guards what it exercises: all of it.
    EXPECT_GT(world.humansInfected(), 200);
    EXPECT_GT(world.humansKilled(), 100);
    EXPECT_GT(world.zombiesKilled(), 5);
    EXPECT_GT(world.humans().size(), 1u);
    EXPECT_TRUE(boosted) << "no potion collected";

    // Recorded from the plain nested loops, before any change made for speed,
    // and recorded again from them when the game took its own cosine, sine
    // and real draws (its turns changed in the last bit).
    // Humans share random engines seeded on their first use in the process,
    // so the digest holds for a process that makes its first human here, as
    // CTest runs it (one test per process).
    EXPECT_EQ(digest.value(), 0xff02da5e841cedfdull)
        << std::hex << "digest 0x" << digest.value() << " (run this test in a process of its own)";
}

namespace {

// Big crowds, as a horde makes them: agents dense and overlapping (so pushes
// run along chains and infections pass through touching humans), some of them
// started inside walls (and pushed out), bullets in flight from random floor
// spots, the player far outside the map. Each digest was recorded from the
// plain nested loops.
class CrowdReplay : public ::testing::Test {
protected:
    void SetUp() override { testsupport::ensureGLContext(); }

    void populate(const std::string& levelText, int humans, int zombies) {
        gametest::populateFrom(world, levelText);
        world.clearAgents();
        world.placePlayer(OUT_OF_REACH);
        const Level& level = world.level();
        // Anywhere inside the border, walls included.
        x = UniformReal(TILE_SIZE, (level.getWidth() - 1) * TILE_SIZE - AGENT_DIAMETER);
        y = UniformReal(TILE_SIZE, (level.getHeight() - 1) * TILE_SIZE - AGENT_DIAMETER);
        for (int i = 0; i < humans; ++i) {
            world.addHuman(spot(), SPEED_HUMAN);
        }
        for (int i = 0; i < zombies; ++i) {
            world.addZombie(spot(), SPEED_ZOMBIE);
        }
    }

    glm::vec2 spot() {
        glm::vec2 at; // one draw per statement, as above
        at.x = x(random);
        at.y = y(random);
        return at;
    }

    // From floor spots in random directions; every fourth bullet kills a
    // zombie outright.
    void addBullets(int count) {
        const UniformReal angle(0.0f, 6.2831853f);
        for (int i = 0; i < count; ++i) {
            glm::vec2 at = spot();
            while (!isFloor(world.level().getRows(), static_cast<int>(at.x / TILE_SIZE),
                            static_cast<int>(at.y / TILE_SIZE))) {
                at = spot();
            }
            const float a = angle(random);
            const float damage = i % 4 == 0 ? 90.0f : 20.0f;
            world.bullets().emplace_back(at, direction(a), SPEED_BULLET, damage);
        }
    }

    std::uint64_t replay(int frames, int bulletsPerFrame) {
        testsupport::WorldDigest digest;
        for (int frame = 0; frame < frames; ++frame) {
            addBullets(bulletsPerFrame);
            world.stepAgents();
            world.stepBullets();
            world.stepPotions();
            testsupport::addWorld(digest, world);
        }
        return digest.value();
    }

    PinnedSeed seed{SEED};
    std::mt19937 random{2024};
    UniformReal x{0.0f, 1.0f};
    UniformReal y{0.0f, 1.0f};
    Game game;
    GameInspector world{game};
};

} // namespace

// About 3,000 agents on 5,000 floor tiles: clusters of touching humans, 75
// zombies to start the chains. Within 300 frames the crowd is all but gone,
// and the zombies chase the player far outside the map.
TEST_F(CrowdReplay, ThreeThousandAgentsReplayBitForBit) {
    populate(testsupport::hordeTownFile(80, 70, 0), 2925, 75);
    const std::uint64_t value = replay(300, 6);

    EXPECT_GT(world.humansInfected(), 2500);
    EXPECT_GT(world.humansKilled(), 30);
    EXPECT_GT(world.zombiesKilled(), 300);
    // Recorded from the plain nested loops; one test per process, as above.
    EXPECT_EQ(value, 0x166aef5d461fe9a7ull) << std::hex << "digest 0x" << value;
}

// 10,000 agents, as many humans as a level may ask for, on 16,000 floor tiles.
TEST_F(CrowdReplay, TenThousandAgentsReplayBitForBit) {
    populate(testsupport::hordeTownFile(150, 120, 0), 9750, 250);
    const std::uint64_t value = replay(100, 20);

    EXPECT_GT(world.humansInfected(), 9000);
    EXPECT_GT(world.humansKilled(), 50);
    EXPECT_GT(world.zombiesKilled(), 300);
    // Recorded from the plain nested loops; one test per process, as above.
    EXPECT_EQ(value, 0xb0f5a12d0beb62c8ull) << std::hex << "digest 0x" << value;
}
