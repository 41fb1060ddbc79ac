#include "game/Level.h"
#include "game/Potion.h"

#include "GameTestSupport.h"
#include "ScratchWorld.h"
#include "support/FatalExit.h"

#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <string>

using gametest::near;
using gametest::ScratchWorld;

namespace {

// Written just before the death statement's frame, so the regex can tell
// that nothing else (no victory text in a lost frame) comes between.
const std::string FRAME_START = "<frame>";

std::string victoryText(int zombiesKilled, int humansKilled, int remaining, int infected) {
    return "\nYou win!\nZombies killed: " + std::to_string(zombiesKilled) +
           "\nHumans killed: " + std::to_string(humansKilled) +
           "\nHumans remaining: " + std::to_string(remaining) +
           "\nHumans become zombie: " + std::to_string(infected) + "\n";
}

const char* const QUIT_MESSAGE = "runtimerror fake derp I just want to quit mkay";

// The player alone at (320, 320), its centre at (350, 350), far from where
// the tests put the other agents.
class GameRules : public ScratchWorld {
protected:
    void SetUp() override {
        ScratchWorld::SetUp();
        clearAgents();
    }

    // Leaves one potion, `ticksLeft` updates from expiring, under the player's centre.
    Potion& potionUnderPlayer(int ticksLeft) {
        std::vector<Potion>& potions = world.potions();
        potions.erase(potions.begin() + 1, potions.end());
        Potion& potion = potions[0];
        while (potion.getTicksLeft() > ticksLeft) {
            potion.update();
        }
        placePlayer(potion.getPosition() - glm::vec2(AGENT_HALF_SIZE));
        return potion;
    }

    const Gun& magnum() { return *world.player()->getGun(0); }
};

} // namespace

TEST_F(GameRules, OneZombieInfectsEveryHumanItTouchesInOneStep) {
    Zombie* zombie = addZombie({300, 100});
    addHuman({250, 100}); // centres 50 apart on either side
    addHuman({350, 100});
    Human* bystander = addHuman({600, 450}); // moves into the first victim's slot

    world.stepAgents();

    EXPECT_EQ(world.humansInfected(), 2);
    ASSERT_EQ(world.humans().size(), 2u);
    EXPECT_EQ(world.humans()[1], bystander);
    ASSERT_EQ(world.zombies().size(), 3u);
    EXPECT_EQ(world.zombies()[0], zombie);
    // Each new zombie stands where its human was pushed to, at zombie speed.
    EXPECT_TRUE(near(world.zombies()[1]->getPosition(), {245, 100}));
    EXPECT_TRUE(near(world.zombies()[2]->getPosition(), {357.5f, 100}));
    EXPECT_TRUE(near(zombie->getPosition(), {297.5f, 100}));
    for (const Zombie* born : {world.zombies()[1], world.zombies()[2]}) {
        EXPECT_FLOAT_EQ(born->getSpeed(), 1.3f);
        EXPECT_FLOAT_EQ(born->getHealth(), 90.0f);
    }
}

TEST_F(GameRules, HumanMovedIntoTheFreedSlotWaitsForTheNextFrame) {
    addZombie({300, 100});
    addHuman({250, 100});
    Human* second = addHuman({350, 100}); // the last human: it fills slot 1

    world.stepAgents();
    EXPECT_EQ(world.humansInfected(), 1);
    ASSERT_EQ(world.humans().size(), 2u);
    EXPECT_EQ(world.humans()[1], second);
    EXPECT_EQ(second->getPosition(), glm::vec2(350, 100)) << "not tested, not pushed";

    world.stepAgents();
    EXPECT_EQ(world.humansInfected(), 2);
    EXPECT_EQ(world.humans().size(), 1u);
    EXPECT_EQ(world.zombies().size(), 3u);
}

TEST_F(GameRules, ZombieBornThisFrameCatchesThePlayerAtOnce) {
    // In a line: zombie, human, player, centres 50 and 60 apart. The infection
    // pushes the human 5 units towards the player, and the zombie made there
    // is examined in the same step.
    addZombie({200, 300});
    addHuman({250, 300});
    placePlayer({310, 300});
    EXPECT_FATAL_MATCHING(
        {
            std::cout << FRAME_START << std::flush;
            world.testVictory();
            world.stepAgents();
        },
        testsupport::escapeRegex(FRAME_START) + testsupport::fatalFrame("Ha LOSER!!!!111"));
}

TEST_F(GameRules, EachBulletIsSpentOnTheFirstAgentItTouches) {
    struct Case {
        const char* what;
        std::optional<glm::vec2> zombieAt;
        std::optional<glm::vec2> humanAt;
        glm::vec2 bulletAt;
        glm::vec2 direction;
        float speed;
        float damage;
        std::size_t zombiesLeft;
        std::size_t humansLeft; // the player included
        std::size_t bulletsLeft;
        float zombieHealth;
        float humanHealth;
        int zombiesKilled;
        int humansKilled;
    };
    const std::vector<Case> cases = {
        {"zombie and human both touched: the surviving zombie takes it",
         glm::vec2(400, 100),
         glm::vec2(440, 100),
         {450, 130},
         {1, 0},
         0,
         10,
         1,
         2,
         0,
         80,
         35,
         0,
         0},
        {"exactly the zombie's health",
         glm::vec2(400, 100),
         std::nullopt,
         {430, 130},
         {1, 0},
         0,
         90,
         0,
         1,
         0,
         0,
         0,
         1,
         0},
        {"a human alone",
         std::nullopt,
         glm::vec2(440, 100),
         {470, 130},
         {1, 0},
         0,
         35,
         0,
         1,
         0,
         0,
         0,
         0,
         1},
        {"moved over floor onto a zombie",
         glm::vec2(400, 100),
         std::nullopt,
         {419, 130},
         {1, 0},
         11,
         10,
         1,
         1,
         0,
         80,
         0,
         0,
         0},
        // Ends at (63, 130), 31 from the zombie's centre but over the wall.
        {"moved off the floor: removed before the hit tests",
         glm::vec2(64, 100),
         std::nullopt,
         {74, 130},
         {-1, 0},
         11,
         10,
         1,
         1,
         0,
         90,
         0,
         0,
         0},
        {"on the player's centre: never hit",
         std::nullopt,
         std::nullopt,
         {350, 350},
         {1, 0},
         0,
         50,
         0,
         1,
         1,
         0,
         0,
         0,
         0},
    };
    for (const Case& c : cases) {
        clearAgents();
        world.bullets().clear();
        const int zombiesKilled = world.zombiesKilled();
        const int humansKilled = world.humansKilled();
        if (c.zombieAt) {
            addZombie(*c.zombieAt);
        }
        if (c.humanAt) {
            addHuman(*c.humanAt);
        }
        world.bullets().emplace_back(c.bulletAt, c.direction, c.speed, c.damage);

        world.stepBullets();

        EXPECT_EQ(world.bullets().size(), c.bulletsLeft) << c.what;
        ASSERT_EQ(world.zombies().size(), c.zombiesLeft) << c.what;
        ASSERT_EQ(world.humans().size(), c.humansLeft) << c.what;
        if (c.zombiesLeft == 1) {
            EXPECT_EQ(world.zombies()[0]->getHealth(), c.zombieHealth) << c.what;
        }
        if (c.humansLeft == 2) {
            EXPECT_EQ(world.humans()[1]->getHealth(), c.humanHealth) << c.what;
        }
        EXPECT_EQ(world.player()->getHealth(), 100.0f) << c.what;
        EXPECT_EQ(world.zombiesKilled() - zombiesKilled, c.zombiesKilled) << c.what;
        EXPECT_EQ(world.humansKilled() - humansKilled, c.humansKilled) << c.what;
    }
}

TEST_F(GameRules, VictoryIsDeclaredAtTheStartOfTheFrameAfterTheLastZombieDies) {
    addZombie({100, 100});
    addHuman({150, 100}); // infected
    Human* shot = addHuman({500, 100});
    world.stepAgents();
    ASSERT_EQ(world.humansInfected(), 1);
    ASSERT_EQ(world.zombies().size(), 2u);

    for (const Agent* target : {static_cast<const Agent*>(world.zombies()[0]),
                                static_cast<const Agent*>(world.zombies()[1])}) {
        world.bullets().emplace_back(target->getCentre(), glm::vec2(1, 0), 0.0f, 90.0f);
    }
    world.bullets().emplace_back(shot->getCentre(), glm::vec2(1, 0), 0.0f, 35.0f);
    world.stepBullets();
    world.stepPotions();
    ASSERT_TRUE(world.zombies().empty()) << "the frame that kills the last zombie runs to its end";
    ASSERT_EQ(world.humans().size(), 1u);

    EXPECT_FATAL_MATCHING(
        {
            std::cout << FRAME_START << std::flush;
            world.testVictory();
        },
        testsupport::escapeRegex(FRAME_START + victoryText(2, 1, 1, 1)) +
            testsupport::fatalFrame(QUIT_MESSAGE));
}

TEST_F(GameRules, LevelWithoutZombiesIsWonOnTheFirstFrame) {
    Game fresh;
    GameInspector freshWorld(fresh);
    gametest::populateFrom(freshWorld, "Humans: 2\n"
                                       "BBBBB\n"
                                       "B...B\n"
                                       "B.@.B\n"
                                       "BBBBB\n");
    EXPECT_FATAL_MATCHING(
        {
            std::cout << FRAME_START << std::flush;
            freshWorld.testVictory();
        },
        testsupport::escapeRegex(FRAME_START + victoryText(0, 0, 3, 0)) +
            testsupport::fatalFrame(QUIT_MESSAGE));
}

TEST_F(GameRules, PotionThatExpiresAsThePlayerTouchesItHasNoEffect) {
    potionUnderPlayer(1);
    const float speed = world.player()->getSpeed();

    testing::internal::CaptureStdout();
    world.stepPotions();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    EXPECT_EQ(world.player()->getSpeed(), speed);
    EXPECT_EQ(magnum().getProjectileDamage(), 30.0f);
    EXPECT_EQ(magnum().getShotInterval(), 22);
    const Potion fresh(world.level().getRows(), 0);
    EXPECT_EQ(world.potions()[0].getTicksLeft(), fresh.getTicksLeft()) << "replaced";
}

TEST_F(GameRules, TouchedPotionIsAppliedAndReplacedWithOffsetZero) {
    const PotionKind kind = potionUnderPlayer(2).getKind();

    testing::internal::CaptureStdout();
    world.stepPotions();
    const std::string printed = testing::internal::GetCapturedStdout();

    switch (kind) {
    case PotionKind::Speed:
        EXPECT_EQ(printed, "Picked up a speed potion!\n");
        EXPECT_FLOAT_EQ(world.player()->getSpeed(), 8.22f);
        break;
    case PotionKind::Damage:
        EXPECT_EQ(printed, "Picked up a damage potion for your Magnum!\n");
        EXPECT_EQ(magnum().getProjectileDamage(), 120.0f);
        break;
    case PotionKind::FireRate:
        EXPECT_EQ(printed, "Picked up a firerate potion for your Magnum!\n");
        EXPECT_EQ(magnum().getShotInterval(), 11);
        break;
    }
    const Potion fresh(world.level().getRows(), 0);
    const Potion& replacement = world.potions()[0];
    EXPECT_EQ(replacement.getPosition(), fresh.getPosition());
    EXPECT_EQ(replacement.getKind(), fresh.getKind());
    EXPECT_EQ(replacement.getTicksLeft(), fresh.getTicksLeft());
}

// Pushes, infections and removals change what the next test of the same
// frame sees. Each row names one such rule; the agents stand still (speed 0)
// in a line at y = 150, centres given, the player far above them.
TEST_F(GameRules, EachPairTestSeesThePushesBeforeIt) {
    struct Case {
        const char* what;
        std::vector<float> humans; // centre x of humans[1...]
        std::vector<float> zombies;
        std::vector<float> humansAfter;
        std::vector<float> zombiesAfter;
        int infected;
    };
    const std::vector<Case> cases = {
        // 200 and 150 push each other 5 apart; 205 is then 58 from 263.
        {"a human's centre follows it after a push, for its next partner",
         {200, 150, 263},
         {},
         {204, 145, 264},
         {},
         0},
        // 150 pushes 200 to 205, which is then 58 from 263 in its own turn.
        {"a partner's centre follows it after a push, for its own turn",
         {150, 200, 263},
         {},
         {145, 204, 264},
         {},
         0},
        // The infection at 150 pushes the zombie to 205, within reach of the
        // human at 263, who is infected in the same frame. 600 is last, moves
        // into slot 1 and is not tested by this zombie.
        {"a zombie's centre follows it after an infection pushed it",
         {150, 263, 600},
         {200},
         {600},
         {204, 145, 264},
         2},
    };
    const float y = 150.0f;
    for (const Case& c : cases) {
        clearAgents();
        const int infected = world.humansInfected();
        for (const float x : c.humans) {
            addHuman(glm::vec2(x, y) - AGENT_HALF_SIZE);
        }
        for (const float x : c.zombies) {
            addZombie(glm::vec2(x, y) - AGENT_HALF_SIZE);
        }

        world.stepAgents();

        EXPECT_EQ(world.humansInfected() - infected, c.infected) << c.what;
        ASSERT_EQ(world.humans().size(), c.humansAfter.size() + 1) << c.what;
        for (std::size_t i = 0; i < c.humansAfter.size(); ++i) {
            EXPECT_EQ(world.humans()[i + 1]->getCentre(), glm::vec2(c.humansAfter[i], y))
                << c.what << ": human " << i + 1;
        }
        ASSERT_EQ(world.zombies().size(), c.zombiesAfter.size()) << c.what;
        for (std::size_t i = 0; i < c.zombiesAfter.size(); ++i) {
            EXPECT_EQ(world.zombies()[i]->getCentre(), glm::vec2(c.zombiesAfter[i], y))
                << c.what << ": zombie " << i;
        }
    }
}

// Removing a bullet moves the last one into its slot; that bullet is still
// moved, and still tested from the first target, in the same frame.
TEST_F(GameRules, BulletMovedIntoAFreedSlotIsStillUsedThisFrame) {
    struct Shot {
        glm::vec2 at;
        float speed;
        float damage;
    };
    struct Case {
        const char* what;
        std::vector<glm::vec2> zombies; // centres
        std::vector<glm::vec2> humans;
        std::vector<Shot> bullets; // all flying along +x
        std::vector<glm::vec2> bulletsAfter;
        std::vector<float> zombieHealth;
        std::vector<float> humanHealth;
    };
    const std::vector<Case> cases = {
        {"flight: the bullet moved into a freed slot is moved too",
         {},
         {},
         {{{700, 150}, 11, 10}, {{200, 150}, 11, 10}},
         {{211, 150}},
         {},
         {}},
        {"flight: two removals in a row",
         {},
         {},
         {{{700, 150}, 11, 10}, {{700, 200}, 11, 10}, {{200, 150}, 11, 10}},
         {{211, 150}},
         {},
         {}},
        {"zombies: the bullet moved into a spent one's slot is tested",
         {{200, 150}, {400, 150}},
         {},
         {{{200, 150}, 0, 10}, {{400, 150}, 0, 10}},
         {},
         {80, 80},
         {}},
        // The first bullet kills zombie 1; zombie 2 moves into slot 1, and the
        // next bullet finds it there, searching from zombie 0 again.
        {"zombies: after a kill, from the first zombie again",
         {{600, 400}, {200, 150}, {400, 150}},
         {},
         {{{200, 150}, 0, 90}, {{400, 150}, 0, 10}},
         {},
         {90, 80},
         {}},
        // Zombie 3 moves into slot 1 and both it and zombie 2 touch the next
        // bullet: the lowest number, 1, takes it. A grid not told of the
        // removal still has the zombie at (400, 150) as the lowest it proposes.
        {"zombies: after a kill, the zombie moved into the freed slot",
         {{600, 400}, {200, 150}, {400, 150}, {410, 150}},
         {},
         {{{200, 150}, 0, 90}, {{405, 150}, 0, 10}},
         {},
         {90, 80, 90},
         {}},
        {"humans: the bullet moved into a spent one's slot is tested",
         {},
         {{200, 150}, {400, 150}},
         {{{200, 150}, 0, 10}, {{400, 150}, 0, 10}},
         {},
         {},
         {25, 25}},
    };
    for (const Case& c : cases) {
        clearAgents();
        world.bullets().clear();
        for (const glm::vec2& centre : c.zombies) {
            addZombie(centre - AGENT_HALF_SIZE);
        }
        for (const glm::vec2& centre : c.humans) {
            addHuman(centre - AGENT_HALF_SIZE);
        }
        for (const Shot& shot : c.bullets) {
            world.bullets().emplace_back(shot.at, glm::vec2(1, 0), shot.speed, shot.damage);
        }

        world.stepBullets();

        ASSERT_EQ(world.bullets().size(), c.bulletsAfter.size()) << c.what;
        for (std::size_t i = 0; i < c.bulletsAfter.size(); ++i) {
            EXPECT_EQ(world.bullets()[i].getPosition(), c.bulletsAfter[i]) << c.what;
        }
        ASSERT_EQ(world.zombies().size(), c.zombieHealth.size()) << c.what;
        for (std::size_t i = 0; i < c.zombieHealth.size(); ++i) {
            EXPECT_EQ(world.zombies()[i]->getHealth(), c.zombieHealth[i])
                << c.what << ": zombie " << i;
        }
        ASSERT_EQ(world.humans().size(), c.humanHealth.size() + 1) << c.what;
        for (std::size_t i = 0; i < c.humanHealth.size(); ++i) {
            EXPECT_EQ(world.humans()[i + 1]->getHealth(), c.humanHealth[i])
                << c.what << ": human " << i + 1;
        }
    }
}

// The grids are kept from frame to frame; a world emptied and filled again
// leaves them with exactly its agents, by either step that brings them up to
// date, never with items past the end of the lists.
TEST_F(GameRules, GridsHoldExactlyTheAgentsAfterTheWorldIsClearedAndFilledAgain) {
    struct Case {
        const char* step;
        bool bullets; // the bullets' step, with one bullet far from everyone
    };
    for (const Case& c : {Case{"agents", false}, Case{"bullets", true}}) {
        clearAgents();
        for (int i = 0; i < 5; ++i) {
            addZombie({100.0f + 100.0f * i, 100});
            addHuman({100.0f + 100.0f * i, 500});
        }
        world.bullets().clear();
        const auto step = [&] {
            if (c.bullets) {
                world.bullets().emplace_back(glm::vec2(96, 320), glm::vec2(0, 1), 0.0f, 1.0f);
                world.stepBullets();
                world.bullets().clear();
            } else {
                world.stepAgents();
            }
        };
        step();
        EXPECT_EQ(world.zombieGridSize(), 5) << c.step;
        EXPECT_EQ(world.humanGridSize(), 6) << c.step;

        clearAgents();
        addZombie({600, 100});
        addHuman({600, 500});
        step();
        EXPECT_EQ(world.zombieGridSize(), 1) << c.step << ", filled again";
        EXPECT_EQ(world.humanGridSize(), 2) << c.step << ", filled again";
    }
}

// The zombie's search through the grid finds what the plain scan finds: the
// nearest human, the earlier in the list on a tie. Eighteen humans stand
// still along the top of the room, so that the search is a search and not
// left to the scan; the zombie at (500, 150) steps 1.3 towards its target.
TEST_F(GameRules, ZombieChasesTheNearestHumanAndTheEarlierOnATie) {
    struct Case {
        const char* what;
        std::vector<glm::vec2> humans; // before the fillers
        glm::vec2 step;
    };
    const std::vector<Case> cases = {
        {"a tie: the earlier, above", {{500, 250}, {600, 150}}, {0, 1.3f}},
        {"a tie: the earlier, to the right", {{600, 150}, {500, 250}}, {1.3f, 0}},
        {"a later one a unit nearer", {{500, 250}, {599, 150}}, {1.3f, 0}},
        {"a tie on a diagonal with one on an axis", {{560, 230}, {400, 150}}, {0.78f, 1.04f}},
    };
    const glm::vec2 start(500, 150);
    for (const Case& c : cases) {
        clearAgents();
        for (const glm::vec2& at : c.humans) {
            addHuman(at);
        }
        for (int i = 0; i < 9; ++i) {
            addHuman({80.0f + 70.0f * static_cast<float>(i), 500});
            addHuman({80.0f + 70.0f * static_cast<float>(i), 430});
        }
        Zombie* zombie = world.addZombie(start, SPEED_ZOMBIE);

        world.stepAgents();

        EXPECT_TRUE(near(zombie->getPosition(), start + c.step)) << c.what;
        EXPECT_EQ(world.humansInfected(), 0) << c.what;
    }
}
