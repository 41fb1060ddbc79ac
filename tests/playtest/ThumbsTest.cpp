// The controller playtester's limits, each pinned by the figure a person
// has, as PersonTest pins the keyboard's: everything is read from the events
// the engine's controller adapter pushes, as the game reads them. The figures
// are written out rather than read from Thumbs.h on purpose.
#include "playtest/Thumbs.h"

#include "../game/ScratchWorld.h"
#include "engine/ControllerAdapter.h"
#include "playtest/TownMap.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

namespace {

struct ProfileCase {
    PersonProfile profile;
    int reactionFrames;
    float turnDegreesPerSecond;
    float aimErrorDegrees;
};

const ProfileCase PROFILES[] = {
    {EXPERT_PERSON, 20, 360.0f, 3.0f},
    {CASUAL_PERSON, 36, 240.0f, 6.0f},
};

// Where the adapter aims from in the 1024 x 768 window: the player's centre
// at zoom 1.
const glm::vec2 ANCHOR(542, 354);
constexpr float PI = 3.14159265f;

struct Pushed {
    long frame;
    SDL_Event event;
};

class ThumbsTest : public gametest::ScratchWorld {
protected:
    void SetUp() override {
        testsupport::readControllersInBackground();
        ScratchWorld::SetUp();
        world.camera().init(1024, 768);
        world.camera().moveTo(world.player()->getPosition());
        world.camera().update();
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    void TearDown() override { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }

    // The frame's end: the adapter reads the controller and pushes; the key
    // and mouse events are kept as frame `frame`'s.
    void endFrame(long frame) {
        adapter.update(static_cast<Uint32>(frame * 1000 / 144), glm::ivec2(1024, 768), 0);
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
            if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP ||
                event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN ||
                event.type == SDL_MOUSEBUTTONUP) {
                pushed.push_back({frame, event});
            }
        }
    }

    void actFor(Thumbs& thumbs, const std::vector<Intent>& intents, long frames) {
        for (long frame = 0; frame < frames; ++frame) {
            thumbs.act(intents[static_cast<std::size_t>(frame) % intents.size()], playerCentre(),
                       frame);
            endFrame(frame);
        }
    }

    glm::vec2 playerCentre() { return world.player()->getCentre(); }

    // The bearing of each pushed pointer position from the anchor, world
    // degrees, with its frame.
    std::vector<std::pair<long, float>> bearings() const {
        std::vector<std::pair<long, float>> found;
        for (const Pushed& p : pushed) {
            if (p.event.type == SDL_MOUSEMOTION) {
                const glm::vec2 at(p.event.motion.x - ANCHOR.x, ANCHOR.y - p.event.motion.y);
                found.emplace_back(p.frame, std::atan2(at.y, at.x) * 180.0f / PI);
            }
        }
        return found;
    }

    Vantor::ControllerAdapter adapter;
    std::vector<Pushed> pushed;
};

Intent aimingAt(glm::vec2 point) {
    Intent intent;
    intent.aim = true;
    intent.aimAt = point;
    return intent;
}

float turnBetween(float from, float to) {
    return std::fabs(std::remainder(to - from, 360.0f));
}

} // namespace

TEST_F(ThumbsTest, RecallsASnapshotNoSoonerThanTheReactionAfterItWasSeen) {
    const TownMap town(world.level().getRows());
    for (const ProfileCase& c : PROFILES) {
        Thumbs thumbs(town, SEED, c.profile);
        for (long frame = 0; frame < 100; ++frame) {
            if (const Snapshot* seen = thumbs.recall(frame)) {
                EXPECT_EQ(frame - seen->frame, c.reactionFrames + 1) << c.profile.name;
            } else {
                EXPECT_LE(frame, c.reactionFrames) << c.profile.name;
            }
            thumbs.see(world, frame);
        }
    }
}

// What the stick set before a frame walks the player from the frame after
// (the adapter reads it at the frame's end); where it reckons it stands is
// where the game has it.
TEST_F(ThumbsTest, ReckonsItsWalkAsTheGameWalksIt) {
    clearAgents();
    const TownMap town(world.level().getRows());
    for (const ProfileCase& c : PROFILES) {
        placePlayer({300, 300});
        Thumbs thumbs(town, SEED, c.profile);
        Intent intent;
        for (long frame = 0; frame < 120; ++frame) {
            // Changing directions, all in open floor.
            intent.moveX = frame % 40 < 20 ? 1 : -1;
            intent.moveY = frame % 30 < 10 ? 0 : (frame % 30 < 20 ? 1 : -1);
            thumbs.act(intent, playerCentre(), frame);
            world.pumpEvents();
            world.stepAgents();
            // The frame's end, leaving the events to the game's next pump.
            adapter.update(0, glm::ivec2(1024, 768), 0);
            thumbs.see(world, frame);
            if (const Snapshot* seen = thumbs.recall(frame + 1)) {
                EXPECT_TRUE(
                    gametest::near(thumbs.reckonCentre(*seen, frame + 1), playerCentre(), 1e-3f))
                    << c.profile.name << ": frame " << frame;
            }
        }
    }
}

// The aim's direction never swings faster than the thumb's degrees a
// second, between any two pointer positions however many frames apart, and
// it does swing that fast while its target is far round.
TEST_F(ThumbsTest, TurnsTheStickNoFasterThanAThumbCan) {
    const TownMap town(world.level().getRows());
    const glm::vec2 me = playerCentre();
    std::vector<Intent> held;
    for (const glm::vec2 target :
         {glm::vec2(-500, 0), glm::vec2(500, 300), glm::vec2(0, -380), glm::vec2(10, 400)}) {
        held.insert(held.end(), 90, aimingAt(me + target));
    }
    for (const ProfileCase& c : PROFILES) {
        Thumbs thumbs(town, SEED, c.profile);
        pushed.clear();
        actFor(thumbs, held, static_cast<long>(held.size()));
        const auto seen = bearings();
        ASSERT_GE(seen.size(), 100u) << c.profile.name;
        const float perFrame = c.turnDegreesPerSecond / 144.0f;
        // Each position is rounded to whole pixels, up to 0.13 degrees at
        // 307 pixels out.
        const float rounding = 0.27f;
        float fastest = 0.0f;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            for (std::size_t j = i + 1; j < seen.size() && j < i + 200; ++j) {
                const float limit =
                    std::min(180.0f, static_cast<float>(seen[j].first - seen[i].first) * perFrame +
                                         rounding);
                ASSERT_LE(turnBetween(seen[i].second, seen[j].second), limit)
                    << c.profile.name << ": frames " << seen[i].first << " to " << seen[j].first;
            }
            if (i > 0 && seen[i].first == seen[i - 1].first + 1) {
                fastest = std::max(fastest, turnBetween(seen[i - 1].second, seen[i].second));
            }
        }
        EXPECT_GE(fastest, perFrame - rounding) << c.profile.name;
    }
}

// Once the stick has come round to a steady target, the aim misses by up to
// the profile's angle either way, and does miss.
TEST_F(ThumbsTest, AimsWithinTheProfilesError) {
    const TownMap town(world.level().getRows());
    for (const ProfileCase& c : PROFILES) {
        Thumbs thumbs(town, SEED, c.profile);
        pushed.clear();
        actFor(thumbs, {aimingAt(playerCentre() + glm::vec2(300, 0))}, 12 * 60);
        // The pointer moves only when the stick does: its bearing at a
        // frame's end is that of the last motion so far.
        const auto seen = bearings();
        ASSERT_FALSE(seen.empty()) << c.profile.name;
        float widest = 0.0f;
        std::size_t last = 0;
        // A new error every 12 frames; by the 12th the stick has turned to it.
        for (long frame = 59; frame < 12 * 60; frame += 12) {
            while (last + 1 < seen.size() && seen[last + 1].first <= frame) {
                ++last;
            }
            const float degrees = seen[last].second;
            EXPECT_LE(std::fabs(degrees), c.aimErrorDegrees + 0.2f)
                << c.profile.name << ": frame " << frame;
            widest = std::max(widest, std::fabs(degrees));
        }
        EXPECT_GE(widest, c.aimErrorDegrees * 0.8f) << c.profile.name;
    }
}

// A gun button at most once a second, however often the strategy asks for
// another gun; it does change guns when asked.
TEST_F(ThumbsTest, PressesAGunButtonAtMostOnceASecond) {
    const TownMap town(world.level().getRows());
    Thumbs thumbs(town, SEED);
    std::vector<Intent> intents(4);
    for (int gun = 0; gun < 4; ++gun) {
        intents[static_cast<std::size_t>(gun)].gun = gun;
    }
    actFor(thumbs, intents, 1000);
    std::vector<long> presses;
    for (const Pushed& p : pushed) {
        if (p.event.type == SDL_KEYDOWN && p.event.key.keysym.sym >= SDLK_1 &&
            p.event.key.keysym.sym <= SDLK_4) {
            presses.push_back(p.frame);
        }
    }
    ASSERT_GE(presses.size(), 6u);
    for (std::size_t i = 1; i < presses.size(); ++i) {
        EXPECT_GE(presses[i] - presses[i - 1], 144) << "presses " << i - 1 << " and " << i;
    }
}

// Whatever a strategy wishes, the controller makes the game see only the
// walking keys it meant (eight directions), the gun keys and the left
// button, besides the pointer: never a zoom key or Escape.
TEST_F(ThumbsTest, ReachesTheGameOnlyAsAPersonsKeysAndTheLeftButton) {
    const TownMap town(world.level().getRows());
    Thumbs thumbs(town, SEED);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> axis(-1, 1);
    std::uniform_int_distribution<int> gun(-1, 3);
    std::uniform_int_distribution<int> coin(0, 1);
    std::uniform_real_distribution<float> place(-600.0f, 600.0f);
    using C = Vantor::ControllerAdapter;
    for (long frame = 0; frame < 3000; ++frame) {
        Intent intent;
        intent.moveX = axis(random);
        intent.moveY = axis(random);
        intent.fire = coin(random) == 1;
        intent.aim = coin(random) == 1;
        intent.aimAt = playerCentre() + glm::vec2(place(random), place(random));
        intent.gun = gun(random);
        thumbs.act(intent, playerCentre(), frame);
        endFrame(frame);
        ASSERT_EQ(adapter.holds(C::WalkRight), intent.moveX > 0) << "frame " << frame;
        ASSERT_EQ(adapter.holds(C::WalkLeft), intent.moveX < 0) << "frame " << frame;
        ASSERT_EQ(adapter.holds(C::WalkUp), intent.moveY > 0) << "frame " << frame;
        ASSERT_EQ(adapter.holds(C::WalkDown), intent.moveY < 0) << "frame " << frame;
        ASSERT_EQ(adapter.holds(C::Fire), intent.fire) << "frame " << frame;
    }

    const std::set<SDL_Keycode> keys = {SDLK_w, SDLK_a, SDLK_s, SDLK_d,
                                        SDLK_1, SDLK_2, SDLK_3, SDLK_4};
    std::set<SDL_Keycode> used;
    bool clicked = false;
    for (const Pushed& p : pushed) {
        const SDL_Event& e = p.event;
        if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
            EXPECT_EQ(keys.count(e.key.keysym.sym), 1u)
                << "key " << SDL_GetKeyName(e.key.keysym.sym) << " at frame " << p.frame;
            used.insert(e.key.keysym.sym);
        } else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
            EXPECT_EQ(e.button.button, SDL_BUTTON_LEFT) << "frame " << p.frame;
            clicked = true;
        }
    }
    EXPECT_EQ(used, keys);
    EXPECT_TRUE(clicked);
}
