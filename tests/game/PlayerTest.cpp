/*
 * Drives a Player frame by frame with simulated keys and mouse, and checks movement, gun
 * selection, firing and potion boosts. Each test builds a Rig, which owns the input, camera,
 * bullet list and room that the player works on. A test sets keys and aim first, then calls
 * frames(), because the player reads the input during its update. Expected gun figures come from
 * PLAYER_GUNS, so tuning that table does not break the tests.
 */
#include "game/Player.h"
#include "engine/InputTracker.h"
#include "engine/OrthoCamera.h"
#include "game/Gun.h"
#include "game/PlayerGuns.h"
#include "game/Zombie.h"

#include "GameTestSupport.h"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using gametest::isFinite;
using gametest::makeGun;
using gametest::near;

namespace {

// SDL's number for the left mouse button. It goes through press() like a key, and is not the 1
// key, which is SDLK_1.
constexpr unsigned int LEFT_BUTTON = 1;

// The index in PLAYER_GUNS is also the gun's index in the player after equip(), as the guns are
// given in table order.
const GunFigures& MAGNUM = PLAYER_GUNS[0];
const GunFigures& SHOTGUN = PLAYER_GUNS[1];

// A player in an open 12 x 10 room, wired to input, camera and bullet list of
// its own, as the game wires it.
struct Rig {
    explicit Rig(float speed = 4.0f, glm::vec2 start = {320, 320}) {
        // Position (0, 0), zoom 1: pixel (x, y) shows the world point (x - 400, 300 - y).
        camera.init(800, 600);
        // The player works through these addresses on later updates, so a Rig must stay where it
        // was built: a copy's player would still use the first one's input and bullets.
        player.init(speed, start, &input, &camera, &bullets);
    }

    // The first `count` of the game's guns, in the game's order.
    void equip(int count = 4) {
        // A count must not exceed the entries of PLAYER_GUNS. The Rig keeps no pointer to the guns
        // it gives; tests reach them through getGun().
        for (int i = 0; i < count; ++i) {
            player.giveGun(new Gun(makeGun(PLAYER_GUNS[i])));
        }
    }

    // Inverts the camera mapping given in the constructor: the world point (350, 450) becomes
    // pixel (750, -150). It holds only while the camera stays at (0, 0) with zoom 1, even when the
    // player walks.
    void aimAt(glm::vec2 world) { input.setMousePosition(world.x + 400.0f, 300.0f - world.y); }
    void press(unsigned int key) { input.setKeyDown(key); }
    void release(unsigned int key) { input.setKeyUp(key); }

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            player.update(rows, humans, zombies);
        }
    }

    // With 64 units to a tile the floor runs from x = 64 to x = 704. The humans and zombies stay
    // empty, so walls alone can stop the player.
    std::vector<std::string> rows = gametest::walledRoom(12, 10);
    std::vector<Human*> humans;
    std::vector<Zombie*> zombies;
    Vantor::InputTracker input;
    Vantor::OrthoCamera camera;
    std::vector<Bullet> bullets;
    Player player;
};

// The unsigned angle between two vectors, neither of which may be zero. Rounding can lift the
// cosine of parallel vectors just above 1, where acos would give NaN; hence the clamp.
float degreesBetween(glm::vec2 a, glm::vec2 b) {
    const float cosine = glm::dot(glm::normalize(a), glm::normalize(b));
    return glm::degrees(std::acos(glm::clamp(cosine, -1.0f, 1.0f)));
}

} // namespace

TEST(PlayerControl, KeysMoveBySpeedWithoutNormalising) {
    struct Case {
        const char* what;
        std::vector<SDL_Keycode> keys;
        glm::vec2 moves;
    };
    // Opposite keys do not cancel out. On a diagonal the player covers about 5.66 units rather
    // than 4, since each axis gets the full speed.
    const std::vector<Case> cases = {
        {"nothing held", {}, {0, 0}},
        {"d", {SDLK_d}, {4, 0}},
        {"a", {SDLK_a}, {-4, 0}},
        {"d wins over a", {SDLK_a, SDLK_d}, {4, 0}},
        {"w", {SDLK_w}, {0, 4}},
        {"s", {SDLK_s}, {0, -4}},
        {"w wins over s", {SDLK_s, SDLK_w}, {0, 4}},
        {"diagonal covers the speed on each axis", {SDLK_d, SDLK_w}, {4, 4}},
        {"all four", {SDLK_a, SDLK_s, SDLK_d, SDLK_w}, {4, 4}},
    };
    for (const Case& c : cases) {
        Rig rig;
        for (const SDL_Keycode key : c.keys) {
            rig.press(static_cast<unsigned int>(key));
        }
        rig.frames(1);
        EXPECT_EQ(rig.player.getPosition(), glm::vec2(320, 320) + c.moves) << c.what;
    }
}

TEST(PlayerControl, NumberKeysSelectGunsTheHighestHeldWinning) {
    struct Case {
        const char* what;
        int guns;
        std::vector<SDL_Keycode> keys;
        int selected;
    };
    // Key n selects index n - 1. A key for a missing gun is passed over, so 2 with 4 still selects
    // index 1 when there are two guns.
    const std::vector<Case> cases = {
        {"the first gun given", 4, {}, 0},
        {"2", 4, {SDLK_2}, 1},
        {"3", 4, {SDLK_3}, 2},
        {"2 and 4", 4, {SDLK_2, SDLK_4}, 3},
        {"4 pressed before 1", 4, {SDLK_4, SDLK_1}, 3},
        {"1 and 3", 4, {SDLK_1, SDLK_3}, 2},
        {"a gun the player lacks", 2, {SDLK_3}, 0},
        {"2 with 4 it lacks", 2, {SDLK_2, SDLK_4}, 1},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.equip(c.guns);
        for (const SDL_Keycode key : c.keys) {
            rig.press(static_cast<unsigned int>(key));
        }
        rig.frames(1);
        EXPECT_EQ(rig.player.getSelectedGun(), c.selected) << c.what;
    }
}

TEST(PlayerControl, SelectionStaysAfterTheKeyIsReleased) {
    Rig rig;
    rig.equip();
    rig.press(SDLK_3);
    rig.frames(1);
    rig.release(SDLK_3);
    // This frame runs with no number key held and must not fall back to the first gun.
    rig.frames(1);
    EXPECT_EQ(rig.player.getSelectedGun(), 2);
    EXPECT_EQ(rig.player.getGun(2)->getName(), "MP5");
}

TEST(PlayerFiring, MagnumFiresOnceItsIntervalHasPassedFromTheMovedCentre) {
    Rig rig;
    rig.equip();
    rig.press(LEFT_BUTTON);
    rig.press(SDLK_d);
    rig.aimAt({5000, 350}); // far to the right, level with the centre

    // The frames before the first shot count as well: the gun fires on frame shotInterval, not on
    // the first frame the button is down. Nothing here steps the bullets, so the size of the list
    // is the number of shots fired.
    rig.frames(MAGNUM.shotInterval - 1);
    EXPECT_TRUE(rig.bullets.empty());
    rig.frames(1);
    ASSERT_EQ(rig.bullets.size(), 1u);
    const Bullet& shot = rig.bullets[0];
    EXPECT_EQ(shot.getPosition(), rig.player.getCentre()) << "this frame's centre, after moving";
    EXPECT_EQ(shot.getDamage(), MAGNUM.projectileDamage);
    // The spread may turn the shot either way by up to spreadDegrees; the extra 0.01 absorbs
    // rounding in the angle.
    EXPECT_LE(degreesBetween(shot.getDirection(), {1, 0}), MAGNUM.spreadDegrees + 0.01f);

    rig.frames(MAGNUM.shotInterval - 1);
    EXPECT_EQ(rig.bullets.size(), 1u);
    rig.frames(1);
    EXPECT_EQ(rig.bullets.size(), 2u);
}

TEST(PlayerFiring, WithoutGunsMovesAndCollidesButNeverFires) {
    Rig rig;
    rig.press(LEFT_BUTTON);
    rig.press(SDLK_d);
    rig.aimAt({0, 0});
    rig.frames(50);
    // 50 frames at speed 4 add 200 to the starting 320.
    EXPECT_EQ(rig.player.getPosition(), glm::vec2(520, 320));
    rig.frames(100);
    // The right wall begins at 704 and the agent is 60 wide, so 644 is the furthest it gets; that
    // takes 31 of these 100 frames.
    EXPECT_EQ(rig.player.getPosition(), glm::vec2(644, 320)) << "held by the right wall";
    EXPECT_TRUE(rig.bullets.empty());
    EXPECT_EQ(rig.player.getSelectedGun(), -1);
}

TEST(PlayerFiring, AimOnTheOwnCentreCountsFramesButFiresNothing) {
    Rig rig;
    rig.equip();
    rig.press(LEFT_BUTTON);
    // The aim now has zero length, and normalising it would give NaN. The finite checks catch such
    // a value reaching the position or a bullet.
    rig.aimAt(rig.player.getCentre());
    rig.frames(MAGNUM.shotInterval - 1);
    EXPECT_TRUE(rig.bullets.empty());
    EXPECT_TRUE(isFinite(rig.player.getPosition()));

    rig.aimAt(rig.player.getCentre() + glm::vec2(0, 100));
    rig.frames(1);
    ASSERT_EQ(rig.bullets.size(), 1u) << "the frames aimed at the centre counted towards the shot";
    EXPECT_TRUE(isFinite(rig.bullets[0].getDirection()));
    EXPECT_LE(degreesBetween(rig.bullets[0].getDirection(), {0, 1}), MAGNUM.spreadDegrees + 0.01f);
}

TEST(PlayerPotions, EachKindPrintsItsLineAndBoostsWhatItShould) {
    struct Case {
        const char* what;
        bool armed;
        SDL_Keycode select; // 0: keep the first gun
        PotionKind kind;
        std::string line;
        float speed;
        // The gun whose figures are compared, or -1 for a player without guns, where both gun
        // checks are skipped.
        int gun;
        float damage;
        int shotInterval;
    };
    const std::vector<Case> cases = {
        {"speed", true, 0, PotionKind::Speed, "Picked up a speed potion!\n", 8.0f, 0,
         MAGNUM.projectileDamage, MAGNUM.shotInterval},
        {"damage for the Magnum", true, 0, PotionKind::Damage,
         "Picked up a damage potion for your Magnum!\n", 4.0f, 0, 4.0f * MAGNUM.projectileDamage,
         MAGNUM.shotInterval},
        {"fire rate for the Shotgun", true, SDLK_2, PotionKind::FireRate,
         "Picked up a firerate potion for your Shotgun!\n", 4.0f, 1, SHOTGUN.projectileDamage,
         SHOTGUN.shotInterval / 2},
        {"speed without guns", false, 0, PotionKind::Speed, "Picked up a speed potion!\n", 8.0f, -1,
         0, 0},
        {"damage without guns", false, 0, PotionKind::Damage, "", 4.0f, -1, 0, 0},
        {"fire rate without guns", false, 0, PotionKind::FireRate, "", 4.0f, -1, 0, 0},
    };
    for (const Case& c : cases) {
        Rig rig;
        if (c.armed) {
            rig.equip();
        }
        if (c.select != 0) {
            rig.press(static_cast<unsigned int>(c.select));
            // Selection happens in the update, so without this frame the potion would go to the
            // first gun.
            rig.frames(1);
        }
        // Captured around applyPotion alone. An unarmed player gets no line for a gun potion and
        // keeps the speed of 4.
        testing::internal::CaptureStdout();
        rig.player.applyPotion(c.kind);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line) << c.what;
        EXPECT_EQ(rig.player.getSpeed(), c.speed) << c.what;
        if (c.gun >= 0) {
            EXPECT_EQ(rig.player.getGun(c.gun)->getProjectileDamage(), c.damage) << c.what;
            EXPECT_EQ(rig.player.getGun(c.gun)->getShotInterval(), c.shotInterval) << c.what;
        }
    }
}

TEST(PlayerPotions, SpeedPotionDuringTheBoostOnlyRestartsIt) {
    Rig rig(4.11f);
    testing::internal::CaptureStdout();
    rig.player.applyPotion(PotionKind::Speed);
    rig.frames(1000);
    rig.player.applyPotion(PotionKind::Speed);
    testing::internal::GetCapturedStdout();
    // Doubling a float is exact, so 4.11f doubled equals 8.22f and needs no tolerance.
    EXPECT_EQ(rig.player.getSpeed(), 8.22f) << "not doubled twice";

    // By the end of these frames 2499 have passed since the first potion, well beyond its own
    // 1500.
    rig.frames(1499);
    EXPECT_EQ(rig.player.getSpeed(), 8.22f) << "1500 frames counted from the second potion";
    rig.frames(1);
    EXPECT_EQ(rig.player.getSpeed(), 4.11f);
    // Further frames must not take the boost off a second time.
    rig.frames(10);
    EXPECT_EQ(rig.player.getSpeed(), 4.11f);
}

TEST(PlayerPotions, GunBoostBelongsToTheGunInHandAndWaitsWhileItIsPutAway) {
    Rig rig;
    rig.equip();
    testing::internal::CaptureStdout();
    rig.player.applyPotion(PotionKind::Damage);
    testing::internal::GetCapturedStdout();

    rig.press(SDLK_2);
    // A whole boost's length with the Shotgun in hand. The Magnum's boost would be over by now if
    // it ran down while put away.
    rig.frames(1500);
    const float boosted = 4.0f * MAGNUM.projectileDamage;
    EXPECT_EQ(rig.player.getGun(0)->getProjectileDamage(), boosted) << "Magnum put away";
    EXPECT_EQ(rig.player.getGun(1)->getProjectileDamage(), SHOTGUN.projectileDamage)
        << "Shotgun never boosted";

    // The 2 has to go up first: with both keys held the higher number wins and the Magnum would
    // stay put away.
    rig.release(SDLK_2);
    rig.press(SDLK_1);
    rig.frames(1499);
    EXPECT_EQ(rig.player.getGun(0)->getProjectileDamage(), boosted);
    rig.frames(1);
    EXPECT_EQ(rig.player.getGun(0)->getProjectileDamage(), MAGNUM.projectileDamage);
}
