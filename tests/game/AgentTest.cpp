/*
 * Checks how agents move, collide, take damage and choose targets, with positions worked out by
 * hand. Agents are placed by a corner, and their centre lies 30 further along both axes, while
 * tiles are 64 wide; most expected numbers follow from these two sizes. The wall, contact and
 * damage tests call one agent method directly, whereas the wandering and chase tests drive whole
 * updates and look at the position or direction left behind. Expected results sit in tables whose
 * rows build fresh agents, so no position or health carries over from one row to the next.
 */
#include "game/Human.h"
#include "game/Level.h"
#include "game/Zombie.h"

#include "GameTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using gametest::isFinite;
using gametest::near;
using gametest::walledRoom;

namespace {

// The position is the corner, not the centre: {322, 258} puts the centre on (352, 288). With the
// default speed of 0 an agent takes no steps of its own, so a change of position comes from a
// push.
std::unique_ptr<Zombie> zombieAt(glm::vec2 position, float speed = 0.0f) {
    auto zombie = std::make_unique<Zombie>();
    zombie->init(speed, position);
    return zombie;
}

std::unique_ptr<Human> humanAt(glm::vec2 position, float speed = 0.0f) {
    auto human = std::make_unique<Human>();
    human->init(speed, position);
    return human;
}

// A room with one brick tile in column 5, row 4: its centre is (352, 288).
std::vector<std::string> roomWithPillar() {
    // The first index is the row and so gives y, the second is the column and gives x: [4][5]
    // covers x from 320 to 384 and y from 256 to 320.
    std::vector<std::string> rows = walledRoom(12, 10);
    rows[4][5] = 'B';
    return rows;
}

// Six rows of six floor tiles with no wall around them, so that an agent can reach past the edge
// of the grid.
std::vector<std::string> allFloor() {
    return std::vector<std::string>(6, "......");
}

std::vector<std::string> allFloorWithShortRow() {
    std::vector<std::string> rows = allFloor();
    // Only row 2 (y from 128 to 192) ends early, after column 2, so its missing tiles begin at x =
    // 192. Rows 1 and 3 still have floor there.
    rows[2] = "...";
    return rows;
}

} // namespace

TEST(AgentWalls, PushOutOfWalls) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        glm::vec2 start;
        bool touched;
        glm::vec2 end;
    };
    // A push is 62 (half a tile, 32, plus half an agent, 30) less the distance between the
    // centres, along the axis where that is smaller. From {265, 236} the centre is (295, 266): the
    // depth is 62 - 57 = 5 in x and 62 - 22 = 40 in y, so x drops by 5. In the short row, {170,
    // 140} has its centre at x = 200 and the missing tile's is at 224: the depth is 62 - 24 = 38,
    // giving 132.
    const std::vector<Case> cases = {
        {"four corners on floor", roomWithPillar(), {100, 100}, false, {100, 100}},
        // Centre 57 left of and 22 below the tile centre.
        {"into the tile on the right by 5 in x, 40 in y",
         roomWithPillar(),
         {265, 236},
         true,
         {260, 236}},
        {"equal depths of 10 go along y", roomWithPillar(), {270, 206}, true, {270, 196}},
        // All four corners on the one tile: it is listed four times, but only
        // the first push moves the agent.
        {"centre on the tile centre goes 62 up", roomWithPillar(), {322, 258}, true, {322, 320}},
        {"left of column 0 is wall", allFloor(), {-10, 130}, true, {0, 130}},
        {"below row 0 is wall", allFloor(), {130, -10}, true, {130, 0}},
        {"past the end of a short row is wall",
         allFloorWithShortRow(),
         {170, 140},
         true,
         {132, 140}},
    };
    for (const Case& c : cases) {
        auto agent = zombieAt(c.start);
        EXPECT_EQ(agent->pushOutOfWalls(c.rows), c.touched) << c.what;
        EXPECT_TRUE(near(agent->getPosition(), c.end)) << c.what;
    }
}

TEST(AgentWalls, PushedOutOfTheRightTileLeavesTheCentre62Away) {
    const std::vector<std::string> rows = roomWithPillar();
    auto agent = zombieAt({265, 236});
    ASSERT_TRUE(agent->pushOutOfWalls(rows));
    EXPECT_FLOAT_EQ(352.0f - agent->getCentre().x, 62.0f);
    // Its right edge now lies on the tile's edge, which still counts as the
    // tile, but at a depth of 0: a second call moves it no further.
    const glm::vec2 resolved = agent->getPosition();
    // The result is left unchecked here because contact at depth 0 still counts as touching; what
    // matters is that the position stays exactly the same.
    agent->pushOutOfWalls(rows);
    EXPECT_EQ(agent->getPosition(), resolved);
}

// Two agents overlap when their centres are less than 60 apart, and each gives way by half the
// overlap. At offset (30, 40) the distance is 50 and the overlap 10, so each moves 5 along (0.6,
// 0.8): this one by (-3, -4), the other by (3, 4).
TEST(AgentContact, SeparateFrom) {
    struct Case {
        const char* what;
        glm::vec2 offset; // of the other agent from this one
        bool overlapped;
        glm::vec2 thisMoves;
    };
    const std::vector<Case> cases = {
        {"touching at 60", {60, 0}, false, {0, 0}},
        {"touching at 60 vertically", {0, -60}, false, {0, 0}},
        {"apart", {61, 0}, false, {0, 0}},
        {"50 apart along x", {50, 0}, true, {-5, 0}},
        {"50 apart the other way", {-50, 0}, true, {5, 0}},
        {"50 apart on a diagonal", {30, 40}, true, {-3, -4}},
        // No line between them: this one steps +x, the other -x.
        {"coinciding centres", {0, 0}, true, {30, 0}},
    };
    const glm::vec2 start(300, 300);
    for (const Case& c : cases) {
        auto self = zombieAt(start);
        auto other = humanAt(start + c.offset);
        EXPECT_EQ(self->separateFrom(other.get()), c.overlapped) << c.what;
        EXPECT_TRUE(near(self->getPosition(), start + c.thisMoves)) << c.what;
        // The other agent has to move by the same amount the opposite way, hence the minus sign.
        // One call changes both agents.
        EXPECT_TRUE(near(other->getPosition(), start + c.offset - c.thisMoves)) << c.what;
        if (c.overlapped) {
            // Checked only after an overlap, since pairs that were already apart keep their
            // distance, such as 61.
            EXPECT_NEAR(glm::length(self->getCentre() - other->getCentre()), 60.0f, 1e-4f)
                << c.what;
        }
    }
}

TEST(AgentHealth, TakeDamageReportsDeathAtOrBelowZero) {
    struct Case {
        const char* what;
        bool zombie; // 90 health, else a human's 35
        // Hits land in order on the same agent, and dead[i] is the result expected from hits[i],
        // so both lists need the same length. Damage adds up: 45 and 45 kill a zombie only on the
        // second hit.
        std::vector<float> hits;
        std::vector<bool> dead;
    };
    const std::vector<Case> cases = {
        {"zombie left with half a point", true, {89.5f}, {false}},
        {"zombie exactly to zero", true, {90.0f}, {true}},
        {"zombie in two halves", true, {45.0f, 45.0f}, {false, true}},
        {"human exactly to zero", false, {35.0f}, {true}},
        {"human below zero", false, {50.0f}, {true}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Agent> agent;
        if (c.zombie) {
            agent = zombieAt({0, 0});
        } else {
            agent = humanAt({0, 0});
        }
        for (std::size_t i = 0; i < c.hits.size(); ++i) {
            EXPECT_EQ(agent->takeDamage(c.hits[i]), c.dead[i]) << c.what << ", hit " << i;
        }
    }
}

// The start is far enough from the walls that 21 steps of one unit reach none of them; a wall
// contact would turn the human early and spoil the count.
TEST(HumanWandering, WalksStraightFor20UpdatesAndTurnsOnThe21st) {
    const std::vector<std::string> rows = walledRoom(12, 10);
    std::vector<Human*> humans;
    std::vector<Zombie*> zombies;
    auto human = humanAt({320, 320}, 1.0f);
    // Read from the human instead of being assumed, as the test needs only a unit vector that
    // stays the same. At speed 1 each update then moves the human by exactly this vector.
    const glm::vec2 direction = human->getDirection();
    ASSERT_NEAR(glm::length(direction), 1.0f, 1e-5f);

    for (int frame = 1; frame <= 20; ++frame) {
        const glm::vec2 before = human->getPosition();
        human->update(rows, humans, zombies);
        ASSERT_EQ(human->getDirection(), direction) << "update " << frame;
        EXPECT_TRUE(near(human->getPosition(), before + direction));
    }
    human->update(rows, humans, zombies);
    EXPECT_NE(human->getDirection(), direction) << "update 21";
}

// Ten updates use up part of the straight run before the contact. If the contact did not restart
// the count, the next turn would fall within the 20 updates checked afterwards, and the loop would
// fail.
TEST(HumanWandering, WallContactRestartsTheTurnSchedule) {
    const std::vector<std::string> rows = walledRoom(12, 10);
    std::vector<Human*> humans;
    std::vector<Zombie*> zombies;
    // Speed 0: the human only turns, so its one wall contact is the one made here.
    auto human = humanAt({320, 320});
    for (int frame = 0; frame < 10; ++frame) {
        human->update(rows, humans, zombies);
    }
    // init places it again (4 units into the left wall) but keeps the turn counter at 10.
    human->init(0.0f, {60, 320});
    // Taken after init, so that the update below is the only thing that can account for a
    // different direction.
    const glm::vec2 beforeContact = human->getDirection();
    human->update(rows, humans, zombies);
    // The wall ends at x = 64, so the push is 4 in x. The body spans y from 320 to 380, all within
    // row 5, so y is unchanged.
    EXPECT_EQ(human->getPosition(), glm::vec2(64, 320));
    const glm::vec2 afterContact = human->getDirection();
    EXPECT_NE(afterContact, beforeContact) << "a wall contact turns the human";

    for (int frame = 1; frame <= 20; ++frame) {
        human->update(rows, humans, zombies);
        ASSERT_EQ(human->getDirection(), afterContact) << "update " << frame << " after contact";
    }
    human->update(rows, humans, zombies);
    EXPECT_NE(human->getDirection(), afterContact) << "update 21 after contact";
}

TEST(HumanWandering, StaysFiniteAndInsideAClosedRoom) {
    const std::vector<std::string> rows = walledRoom(6, 6); // floor from 64 to 320 on both axes
    std::vector<Human*> humans;
    std::vector<Zombie*> zombies;
    auto human = humanAt({150, 150}, 3.0f);
    for (int frame = 0; frame < 5000; ++frame) {
        human->update(rows, humans, zombies);
        const glm::vec2 centre = human->getCentre();
        ASSERT_TRUE(isFinite(centre) && isFinite(human->getDirection())) << "update " << frame;
        // The bound is on the centre, not the edges. A human resting against a wall has its centre
        // at 94 or 290, which leaves 30 units of slack on either side.
        ASSERT_TRUE(centre.x > 64 && centre.x < 320 && centre.y > 64 && centre.y < 320)
            << "update " << frame << ": centre " << ::testing::PrintToString(centre);
    }
}

TEST(ZombieChase, NearestHumanPrefersTheEarlierOnATie) {
    struct Case {
        const char* what;
        std::vector<glm::vec2> humans; // offsets from the zombie
        int nearest;                   // -1: none
    };
    // Ties need exactly equal distances: (60, 80) is 100 long, the same as (0, 100). The tied
    // pairs show that list order decides, not direction.
    const std::vector<Case> cases = {
        {"nobody", {}, -1},
        {"one", {{500, 500}}, 0},
        {"tie along the axes", {{100, 0}, {0, 100}}, 0},
        {"tie the other way round", {{0, -100}, {-100, 0}}, 0},
        {"tie with a diagonal", {{0, 100}, {60, 80}}, 0},
        {"later one nearer", {{200, 0}, {0, 100}}, 1},
        {"nearest in the middle", {{0, 300}, {-10, 0}, {0, 300}}, 1},
    };
    const glm::vec2 start(300, 300);
    for (const Case& c : cases) {
        auto zombie = zombieAt(start);
        // Owns the humans while the raw pointers in the other list are in use. Growing this vector
        // moves the pointers, not the humans, so those addresses stay valid.
        std::vector<std::unique_ptr<Human>> owned;
        std::vector<Human*> humans;
        for (const glm::vec2& offset : c.humans) {
            owned.push_back(humanAt(start + offset));
            humans.push_back(owned.back().get());
        }
        // The index is converted only once -1 is ruled out; an empty list must give a null
        // pointer.
        const Human* expected =
            c.nearest < 0 ? nullptr : humans[static_cast<std::size_t>(c.nearest)];
        EXPECT_EQ(zombie->nearestHuman(humans), expected) << c.what;
    }
}

TEST(ZombieChase, StepsItsSpeedStraightAtTheNearestHuman) {
    struct Case {
        const char* what;
        glm::vec2 start;
        std::vector<glm::vec2> humans; // offsets from the start
        glm::vec2 moves;
    };
    // A step is the unit vector to the target times 1.3: (30, 40) / 50 * 1.3 = (0.78, 1.04). It is
    // not shortened near the target, so from one unit away the zombie ends 0.3 beyond it. Several
    // of these humans are closer than 60, yet the zombie moves by its step alone: its update does
    // not separate it from humans.
    const std::vector<Case> cases = {
        {"along x", {320, 320}, {{100, 0}}, {1.3f, 0}},
        {"on a diagonal", {320, 320}, {{30, 40}}, {0.78f, 1.04f}},
        {"the nearer of two", {320, 320}, {{0, 200}, {-50, 0}}, {-1.3f, 0}},
        {"one unit away: steps past", {320, 320}, {{0, -1}}, {0, -1.3f}},
        {"on its target: stays", {320, 320}, {{0, 0}}, {0, 0}},
        {"nobody to chase: stays", {320, 320}, {}, {0, 0}},
        // 4 units into the left wall: only the push moves it.
        {"nobody to chase, in a wall: pushed out only", {60, 320}, {}, {4, 0}},
    };
    const std::vector<std::string> rows = walledRoom(12, 10);
    for (const Case& c : cases) {
        auto zombie = zombieAt(c.start, 1.3f);
        std::vector<std::unique_ptr<Human>> owned;
        std::vector<Human*> humans;
        for (const glm::vec2& offset : c.humans) {
            owned.push_back(humanAt(c.start + offset));
            humans.push_back(owned.back().get());
        }
        // The list includes the zombie being updated, and the expected moves hold only if its own
        // entry does not displace it.
        std::vector<Zombie*> zombies{zombie.get()};
        zombie->update(rows, humans, zombies);
        // Matters most for the human at offset (0, 0), where the direction has no length and
        // dividing by it would give NaN.
        EXPECT_TRUE(isFinite(zombie->getPosition())) << c.what;
        EXPECT_TRUE(near(zombie->getPosition(), c.start + c.moves)) << c.what;
    }
}
