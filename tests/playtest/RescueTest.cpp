// What the rescuing bot weighs: which zombie in view is about to catch a
// human, whether a shot could hit a human instead, and what it then does.
#include "playtest/Rescue.h"

#include "../game/GameTestSupport.h"
#include "playtest/PersonLimits.h"
#include "playtest/Strategy.h"
#include "playtest/TownMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int MAGNUM = 0;

// A 20 x 14 room, with a wall across column 10 from row 1 to row 9 when
// `divided`: the way round it is the gap in rows 10 to 12.
TownMap room(bool divided) {
    std::vector<std::string> rows = gametest::walledRoom(20, 14);
    if (divided) {
        for (int y = 1; y <= 9; ++y) {
            rows[static_cast<std::size_t>(y)][10] = 'B';
        }
    }
    return TownMap(rows);
}

Snapshot snapshot(glm::vec2 me, std::vector<glm::vec2> zombies, std::vector<glm::vec2> humans) {
    Snapshot seen;
    seen.frame = 1000;
    seen.playerCentre = me;
    seen.playerSpeed = 4.11f;
    seen.zombies = std::move(zombies);
    seen.humans = std::move(humans);
    return seen;
}

struct PerilCase {
    const char* name;
    bool divided;
    glm::vec2 me;
    glm::vec2 zombie;
    std::vector<glm::vec2> humans;
    bool peril;      // whether the zombie goes for a human
    glm::vec2 human; // the one it goes for
    bool walled;
};

} // namespace

TEST(RescueTest, APerilIsAZombieWhoseNearestAgentIsAHumanOtherThanThePlayer) {
    const PerilCase cases[] = {
        {"nearer the player", false, {200, 400}, {500, 400}, {{900, 400}}, false, {}, false},
        {"nearer a human",
         false,
         {200, 400},
         {600, 600},
         {{700, 600}, {100, 100}},
         true,
         {700, 600},
         false},
        // The player is first in the game's list, so it wins a tie.
        {"a tie goes to the player", false, {400, 400}, {600, 400}, {{800, 400}}, false, {}, false},
        {"nobody else in view", false, {200, 400}, {600, 400}, {}, false, {}, false},
        // Zombies choose by the straight line, walls or not.
        {"behind a wall", true, {100, 300}, {600, 300}, {{740, 300}}, true, {740, 300}, true},
    };
    for (const PerilCase& c : cases) {
        const TownMap town = room(c.divided);
        const std::vector<Peril> perils =
            findPerils(snapshot(c.me, {c.zombie}, c.humans), c.me, town);
        ASSERT_EQ(perils.size(), c.peril ? 1u : 0u) << c.name;
        if (c.peril) {
            EXPECT_EQ(perils[0].zombie, c.zombie) << c.name;
            EXPECT_EQ(perils[0].human, c.human) << c.name;
            EXPECT_FLOAT_EQ(perils[0].gap, glm::length(c.human - c.zombie)) << c.name;
            EXPECT_EQ(perils[0].walled, c.walled) << c.name;
        }
    }
}

// A zombie pressing against a wall waits for its human to move into the
// open; one in the open walks straight on, so it comes first even from
// further away.
TEST(RescueTest, PerilsComeMostUrgentFirstAndAWallHoldsAZombieBack) {
    const TownMap town = room(true);
    const glm::vec2 me(100, 800);
    const glm::vec2 pressing(600, 300); // 140 from its human, through the wall
    const glm::vec2 open(1000, 700);    // 300 from its human, nothing between
    const std::vector<Peril> perils =
        findPerils(snapshot(me, {pressing, open}, {{740, 300}, {1000, 400}}), me, town);
    ASSERT_EQ(perils.size(), 2u);
    EXPECT_EQ(perils[0].zombie, open);
    EXPECT_EQ(perils[1].zombie, pressing);
    EXPECT_FLOAT_EQ(urgency(perils[1]), 140.0f * WALLED_FACTOR);
}

TEST(RescueTest, AShotSparesOnlyHumansOutsideTheConeOrBehindAWall) {
    struct Case {
        const char* name;
        bool divided;
        glm::vec2 human;
        float cone;
        bool spared;
    };
    // From (300, 400) at a zombie at (560, 400), west of the dividing wall.
    const Case cases[] = {
        {"on the line beyond the target: a miss flies on", false, {900, 400}, 9.0f, false},
        {"between the gun and the target", false, {450, 400}, 9.0f, false},
        {"at the muzzle", false, {320, 410}, 9.0f, false},
        {"behind the player", false, {100, 400}, 9.0f, true},
        {"far off the line", false, {800, 700}, 9.0f, true},
        // 15 degrees off the line, 500 away: its body reaches 4 degrees further.
        {"beside the Magnum's cone", false, {783, 529}, 9.0f, true},
        {"its body reaching into the cone from 11 degrees", false, {791, 495}, 9.0f, false},
        {"inside the MP5's cone", false, {783, 529}, 15.0f, false},
        {"beyond a wall on the line", true, {800, 400}, 9.0f, true},
    };
    for (const Case& c : cases) {
        const TownMap town = room(c.divided);
        EXPECT_EQ(shotSparesHumans({300, 400}, {560, 400}, c.cone, {c.human}, town), c.spared)
            << c.name;
    }
}

// The bot through the one door every strategy has: a snapshot in, an intent out.
class RescueBotTest : public ::testing::Test {
protected:
    Intent decide(const TownMap& town, const Snapshot& seen) {
        Strategy bot(StrategyKind::Bot, town);
        return bot.decide(seen, seen.playerCentre, seen.frame + 21);
    }
};

TEST_F(RescueBotTest, ShootsFirstTheZombieAboutToCatchSomeone) {
    const TownMap town = room(false);
    const glm::vec2 me(400, 448);
    const glm::vec2 coming(730, 448);   // 330 from the player, nobody nearer
    const glm::vec2 catching(400, 800); // 352 from the player, 150 from a human
    const Intent intent = decide(town, snapshot(me, {coming, catching}, {{250, 800}}));
    EXPECT_TRUE(intent.aim);
    EXPECT_EQ(intent.aimAt, catching);
    EXPECT_TRUE(intent.fire);
}

TEST_F(RescueBotTest, HoldsFireWhereAMissCouldHitAHumanUnlessTheZombieIsUponIt) {
    const TownMap town = room(false);
    const glm::vec2 me(300, 448);
    struct Case {
        const char* name;
        glm::vec2 zombie;
        bool fire;
    };
    const Case cases[] = {
        {"a human behind the zombie", {600, 448}, false},
        {"the zombie at arm's length", {420, 448}, true},
    };
    for (const Case& c : cases) {
        const Intent intent = decide(town, snapshot(me, {c.zombie}, {{1000, 448}}));
        EXPECT_TRUE(intent.aim) << c.name;
        EXPECT_EQ(intent.aimAt, c.zombie) << c.name;
        EXPECT_EQ(intent.fire, c.fire) << c.name;
    }
}

TEST_F(RescueBotTest, TakesTheMagnumWhereTheMp5sSpreadCouldHitSomeone) {
    const TownMap town = room(false);
    // The zombie 300 away, at the MP5's range; a human 15 degrees off the line.
    const Intent intent = decide(town, snapshot({300, 400}, {{600, 400}}, {{783, 529}}));
    EXPECT_EQ(intent.gun, MAGNUM);
    EXPECT_TRUE(intent.fire);
}

// A gun key goes down at most once a second, so for a moment the gun in
// hand is not the one wanted; the shot leaves from the one in hand.
TEST_F(RescueBotTest, HoldsFireWhileTheGunInHandCouldHitSomeone) {
    const TownMap town = room(false);
    Strategy bot(StrategyKind::Bot, town);
    const Snapshot nobodyNear = snapshot({300, 400}, {{600, 400}}, {});
    Intent intent = bot.decide(nobodyNear, nobodyNear.playerCentre, 1021);
    ASSERT_EQ(intent.gun, 2) << "the MP5 at this range";
    ASSERT_TRUE(intent.fire);

    Snapshot someoneNear = snapshot({300, 400}, {{600, 400}}, {{783, 529}});
    someoneNear.frame = 1001;
    intent = bot.decide(someoneNear, someoneNear.playerCentre, 1022);
    EXPECT_EQ(intent.gun, MAGNUM);
    EXPECT_FALSE(intent.fire) << "the MP5 is still in hand";

    someoneNear.frame = 1000 + GUN_CHANGE_FRAMES;
    intent = bot.decide(someoneNear, someoneNear.playerCentre, 1021 + GUN_CHANGE_FRAMES);
    EXPECT_EQ(intent.gun, MAGNUM);
    EXPECT_TRUE(intent.fire) << "the Magnum in hand a second later";
}

TEST_F(RescueBotTest, WalksRoundTheWallToAZombieAboutToCatchSomeone) {
    const TownMap town = room(true);
    // The player west of the wall; the zombie east of it, 100 from a human.
    const Intent intent = decide(town, snapshot({352, 224}, {{928, 224}}, {{1028, 224}}));
    EXPECT_FALSE(intent.fire);
    EXPECT_EQ(intent.moveY, 1) << "north, towards the way round";
}
