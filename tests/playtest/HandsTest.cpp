// The limits a person keeps with either hand, keyboard and mouse (Person) or
// a game controller (Thumbs), each pinned by the figure a person has, so that
// loosening one in either hand or in the profiles fails here. The figures are
// written out rather than read from PersonLimits.h on purpose. What only one
// hand has is pinned in PersonTest and ThumbsTest.
#include "playtest/HandsFixture.h"

#include "playtest/TownMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

using handstest::EitherHand;
using handstest::Hand;
using handstest::Pushed;

namespace {

class HandsTest : public handstest::HandsFixture {};

struct HandCase {
    const char* what;
    Hand hand;
    PersonProfile profile;
    int reactionFrames; // frames that run between seeing and deciding
    float aimErrorDegrees;
    // What whole pixels add to a settled aim's bearing 300 pixels out: half a
    // pixel for the mouse, the adapter's own rounding besides for the stick.
    float aimRounding;
};

const HandCase HANDS[] = {
    {"keyboard and mouse, expert", Hand::KeysAndMouse, EXPERT_PERSON, 20, 3.0f, 0.15f},
    {"keyboard and mouse, casual", Hand::KeysAndMouse, CASUAL_PERSON, 36, 6.0f, 0.15f},
    {"controller, expert", Hand::Controller, EXPERT_PERSON, 20, 3.0f, 0.2f},
    {"controller, casual", Hand::Controller, CASUAL_PERSON, 36, 6.0f, 0.2f},
};

} // namespace

// Frames f - reaction to f - 1 run between the snapshot taken at the end of
// frame f - reaction - 1 and the decision before frame f; nothing younger is
// ever handed out, and what is handed out is what that frame showed.
TEST_F(HandsTest, RecallsASnapshotNoSoonerThanTheReactionAfterItWasSeen) {
    const TownMap town(world.level().getRows());
    for (const HandCase& c : HANDS) {
        EitherHand hand(c.hand, town, SEED, c.profile);
        clearAgents();
        Zombie* zombie = addZombie({100, 100});
        long recalled = 0;
        for (long frame = 0; frame < 200; ++frame) {
            if (const Snapshot* seen = hand.recall(frame)) {
                ASSERT_GE(frame - seen->frame, c.reactionFrames + 1)
                    << c.what << ": frame " << frame;
                EXPECT_EQ(frame - seen->frame, c.reactionFrames + 1)
                    << c.what << ": the newest old enough";
                ASSERT_EQ(seen->zombies.size(), 1u) << c.what;
                EXPECT_EQ(seen->zombies[0].x, 130.0f + static_cast<float>(seen->frame))
                    << c.what << ": what frame " << seen->frame << " showed";
                ++recalled;
            }
            zombie->init(0.0f, {100.0f + static_cast<float>(frame), 100.0f});
            hand.see(world, frame);
        }
        EXPECT_EQ(recalled, 200 - c.reactionFrames - 1) << c.what;
    }
}

// Once the pointer has settled on a steady target, its bearing from the
// player's drawn centre differs from the target's by up to the profile's
// angle either way, and does differ.
TEST_F(HandsTest, AimsWithinTheProfilesError) {
    const TownMap town(world.level().getRows());
    for (const HandCase& c : HANDS) {
        EitherHand hand(c.hand, town, SEED, c.profile);
        pushed.clear();
        const Intent target = handstest::aimingAt(playerCentre() + glm::vec2(300, 0));
        for (long frame = 0; frame < 12 * 60; ++frame) {
            hand.act(target, playerCentre(), frame);
            collect(frame);
        }
        // A stick moves the pointer only when it turns: the bearing at a
        // frame's end is that of the last motion so far.
        const auto seen = bearings();
        ASSERT_FALSE(seen.empty()) << c.what;
        float widest = 0.0f;
        std::size_t last = 0;
        // A new error every 12 frames; by the 12th the pointer has caught up
        // with it, once it has come from where it started (60 frames).
        for (long frame = 71; frame < 12 * 60; frame += 12) {
            while (last + 1 < seen.size() && seen[last + 1].first <= frame) {
                ++last;
            }
            const float degrees = seen[last].second;
            EXPECT_LE(std::fabs(degrees), c.aimErrorDegrees + c.aimRounding)
                << c.what << ": frame " << frame;
            widest = std::max(widest, std::fabs(degrees));
        }
        EXPECT_GE(widest, c.aimErrorDegrees * 0.8f) << c.what;
    }
}

// A gun key, or the button that makes it, at most once a second, however
// often the strategy asks for another gun; it does change guns when asked.
TEST_F(HandsTest, ChangesGunsAtMostOnceASecond) {
    const TownMap town(world.level().getRows());
    std::vector<Intent> intents(4);
    for (int gun = 0; gun < 4; ++gun) {
        intents[static_cast<std::size_t>(gun)].gun = gun;
    }
    for (const HandCase& c : HANDS) {
        EitherHand hand(c.hand, town, SEED, c.profile);
        pushed.clear();
        for (long frame = 0; frame < 1000; ++frame) {
            hand.act(intents[static_cast<std::size_t>(frame) % 4], playerCentre(), frame);
            collect(frame);
        }
        std::vector<long> presses;
        for (const Pushed& p : pushed) {
            if (p.event.type == SDL_KEYDOWN && p.event.key.keysym.sym >= SDLK_1 &&
                p.event.key.keysym.sym <= SDLK_4) {
                presses.push_back(p.frame);
            }
        }
        ASSERT_GE(presses.size(), 6u) << c.what;
        for (std::size_t i = 1; i < presses.size(); ++i) {
            EXPECT_GE(presses[i] - presses[i - 1], 144)
                << c.what << ": presses " << i - 1 << " and " << i;
        }
    }
}

// Whatever a strategy wishes, the game sees only w, a, s, d, the gun keys
// and the left button, besides the pointer's motion: never a zoom key,
// Escape or another button.
TEST_F(HandsTest, ReachTheGameOnlyAsAPersonsKeysAndTheLeftButton) {
    const TownMap town(world.level().getRows());
    const std::vector<Intent> intents = handstest::randomIntents(playerCentre(), 3000);
    const std::set<SDL_Keycode> keys = {SDLK_w, SDLK_a, SDLK_s, SDLK_d,
                                        SDLK_1, SDLK_2, SDLK_3, SDLK_4};
    for (const HandCase& c : HANDS) {
        EitherHand hand(c.hand, town, SEED, c.profile);
        pushed.clear();
        for (long frame = 0; frame < static_cast<long>(intents.size()); ++frame) {
            hand.act(intents[static_cast<std::size_t>(frame)], playerCentre(), frame);
            collect(frame);
        }
        std::set<SDL_Keycode> used;
        bool clicked = false;
        for (const Pushed& p : pushed) {
            const SDL_Event& e = p.event;
            if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
                EXPECT_EQ(keys.count(e.key.keysym.sym), 1u)
                    << c.what << ": key " << SDL_GetKeyName(e.key.keysym.sym) << " at frame "
                    << p.frame;
                used.insert(e.key.keysym.sym);
            } else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
                EXPECT_EQ(e.button.button, SDL_BUTTON_LEFT) << c.what << ": frame " << p.frame;
                clicked = true;
            } else {
                EXPECT_EQ(e.type, static_cast<Uint32>(SDL_MOUSEMOTION))
                    << c.what << ": frame " << p.frame;
            }
        }
        EXPECT_EQ(used, keys) << c.what;
        EXPECT_TRUE(clicked) << c.what;
    }
}
