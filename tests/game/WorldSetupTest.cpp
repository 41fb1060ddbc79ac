/*
 * Checks what a world holds straight after it is populated, before any frame has run. The gun
 * table is compared on its own; the fixture tests read the world that SetUp built from
 * DEFAULT_LEVEL under the pinned seed. Two of them also populate further games from small levels
 * of their own, which leaves the fixture's world as it was.
 */
#include "game/Level.h"
#include "game/PlayerGuns.h"
#include "game/Potion.h"

#include "GameTestSupport.h"
#include "ScratchWorld.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

using gametest::PinnedSeed;
using gametest::ScratchWorld;

// Every figure of the four guns, written out. Tests that need a gun's figures
// read them from PLAYER_GUNS; a change to one fails here, and in the tests
// that pin a rule on a named gun (the Magnum's 22 frames, the M16's 23 that
// a fire-rate potion leaves at 22).
TEST(PlayerGuns, AreTheFourGunsWithTheirFiguresInKeyOrder) {
    struct Figures {
        const char* name;
        int shotInterval;
        int pelletsPerShot;
        float spreadDegrees;
        float projectileDamage;
        float projectileSpeed;
    };
    const Figures expected[] = {
        {"Magnum", 22, 1, 5.0f, 30.0f, 11.0f},
        {"Shotgun", 40, 12, 20.0f, 7.0f, 11.0f},
        {"MP5", 8, 1, 11.0f, 20.0f, 11.0f},
        {"M16", 23, 3, 5.1f, 10.0f, 11.0f},
    };
    // The loop indexes both arrays by the length of `expected`, so a shorter PLAYER_GUNS has to
    // stop the test here rather than be read past its end.
    ASSERT_EQ(std::size(PLAYER_GUNS), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const GunFigures& gun = PLAYER_GUNS[i];
        const Figures& want = expected[i];
        EXPECT_STREQ(gun.name, want.name) << "key " << i + 1;
        EXPECT_EQ(gun.shotInterval, want.shotInterval) << want.name;
        EXPECT_EQ(gun.pelletsPerShot, want.pelletsPerShot) << want.name;
        EXPECT_EQ(gun.spreadDegrees, want.spreadDegrees) << want.name;
        EXPECT_EQ(gun.projectileDamage, want.projectileDamage) << want.name;
        EXPECT_EQ(gun.projectileSpeed, want.projectileSpeed) << want.name;
    }
}

// The size is asserted first because the rest indexes the list. Human 0 must be the very object
// that player() returns, not an equal one, so the last loop starts at 1 to meet only the header's
// three, who have their own speed and health.
TEST_F(ScratchWorld, PlayerComesFirstWithItsFourGunsAndTheMagnumInHand) {
    ASSERT_EQ(world.humans().size(), 4u) << "the player and the header's three";
    Player* player = world.player();
    EXPECT_EQ(static_cast<Human*>(player), world.humans()[0]);
    // The @ is in column 5 of text row 5, both counted from 0 with the header left out; with tiles
    // of 64 that is 5 * 64 = 320 on both axes.
    EXPECT_EQ(player->getPosition(), glm::vec2(320, 320));
    EXPECT_FLOAT_EQ(player->getSpeed(), 4.11f);
    EXPECT_EQ(player->getHealth(), 100.0f);
    EXPECT_EQ(player->getSelectedGun(), 0);
    EXPECT_TRUE(world.bullets().empty());

    struct GunCase {
        const char* name;
        int shotInterval;
        float damage;
    };
    const GunCase guns[] = {
        {"Magnum", 22, 30.0f}, {"Shotgun", 40, 7.0f}, {"MP5", 8, 20.0f}, {"M16", 23, 10.0f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(player->getGun(i)->getName(), guns[i].name);
        EXPECT_EQ(player->getGun(i)->getShotInterval(), guns[i].shotInterval) << guns[i].name;
        EXPECT_EQ(player->getGun(i)->getProjectileDamage(), guns[i].damage) << guns[i].name;
    }
    // The guns are numbered 0 to 3, so 4 is the first number past them and must throw.
    EXPECT_THROW(player->getGun(4), std::out_of_range);

    for (std::size_t i = 1; i < world.humans().size(); ++i) {
        EXPECT_FLOAT_EQ(world.humans()[i]->getSpeed(), 0.9804f);
        EXPECT_EQ(world.humans()[i]->getHealth(), 35.0f);
    }
}

TEST_F(ScratchWorld, ZombiesStandOnTheMarkersInReadingOrder) {
    // The text is read row by row from the top, and left to right within a row. The Z in column 9
    // of row 2 gives (576, 128) and comes first; the two in row 8, columns 2 and 10, follow as
    // (128, 512) and (640, 512).
    const std::vector<glm::vec2> markers = {{576, 128}, {128, 512}, {640, 512}};
    ASSERT_EQ(world.zombies().size(), markers.size());
    for (std::size_t k = 0; k < markers.size(); ++k) {
        EXPECT_EQ(world.zombies()[k]->getPosition(), markers[k]) << "zombie " << k;
        EXPECT_FLOAT_EQ(world.zombies()[k]->getSpeed(), 1.3f);
        EXPECT_EQ(world.zombies()[k]->getHealth(), 90.0f);
    }
}

// No figures are written out: each potion is made a second time from the same row count and
// offset, and must come out equal. That holds only while the seed is pinned, and comparing by
// index pins the order of the list too.
TEST_F(ScratchWorld, EightPotionsMadeWithOffsetsZeroToSeven) {
    ASSERT_EQ(world.potions().size(), 8u);
    for (int i = 0; i < 8; ++i) {
        const Potion expected(world.level().getRows(), i);
        const Potion& potion = world.potions()[static_cast<std::size_t>(i)];
        EXPECT_EQ(potion.getPosition(), expected.getPosition()) << "potion " << i;
        EXPECT_EQ(potion.getKind(), expected.getKind()) << "potion " << i;
        EXPECT_EQ(potion.getTicksLeft(), expected.getTicksLeft()) << "potion " << i;
    }
}

// The player counts as a human, so a header of 0 still leaves a list of one.
TEST_F(ScratchWorld, NoHumansInTheHeaderLeavesThePlayerAlone) {
    Game fresh;
    GameInspector freshWorld(fresh);
    gametest::populateFrom(freshWorld, "Humans: 0\nBBBB\nB@.B\nB..B\nBBBB\n");
    ASSERT_EQ(freshWorld.humans().size(), 1u);
    EXPECT_EQ(static_cast<Human*>(freshWorld.player()), freshWorld.humans()[0]);
    EXPECT_TRUE(freshWorld.zombies().empty());
}

TEST_F(ScratchWorld, HumansStartOnWholeTilesInsideTheOuterTwoRowsAndColumns) {
    // Width 5 and height 6: columns 2 to 3 and rows 2 to 4, bounds included.
    const std::string level = "Humans: 40\n"
                              "BBBBB\n"
                              "B...B\n"
                              "B.@.B\n"
                              "B...B\n"
                              "B...B\n"
                              "BBBBB\n";
    std::set<int> columns;
    std::set<int> rows;
    // The last value is above 2147483647, the largest signed 32-bit int, so the full unsigned
    // range of the seed is touched.
    for (const std::uint32_t second : {1u, 2u, 3u, 1700000000u, 4000000000u}) {
        // Hides the fixture's member of the same name. It has to be made before the game is
        // populated, since the humans' places are drawn then.
        const PinnedSeed seed(second);
        Game fresh;
        GameInspector freshWorld(fresh);
        gametest::populateFrom(freshWorld, level);
        ASSERT_EQ(freshWorld.humans().size(), 41u);
        for (std::size_t i = 1; i < freshWorld.humans().size(); ++i) {
            const glm::vec2 position = freshWorld.humans()[i]->getPosition();
            // The cast drops any fraction of a tile, and multiplying back shows whether there was
            // one: with tiles of 64, x = 130 gives column 2, but 2 * 64 = 128 differs and fails.
            const int column = static_cast<int>(position.x / TILE_SIZE);
            const int row = static_cast<int>(position.y / TILE_SIZE);
            ASSERT_EQ(position, glm::vec2(column * TILE_SIZE, row * TILE_SIZE))
                << "second " << second;
            ASSERT_TRUE(column >= 2 && column <= 3 && row >= 2 && row <= 4)
                << "second " << second << ": column " << column << ", row " << row;
            columns.insert(column);
            rows.insert(row);
        }
    }
    // The loop has shown that nobody stands outside the bounds; equality here shows that every
    // allowed column and row was also reached, over the 200 humans of the five seeds together.
    EXPECT_EQ(columns, (std::set<int>{2, 3}));
    EXPECT_EQ(rows, (std::set<int>{2, 3, 4}));
}
