// The playtester's limits, each pinned by the figure a person has, so that
// loosening one in Person or in its profiles fails here. The figures below are
// written out rather than read from PersonLimits.h on purpose.
#include "playtest/Person.h"

#include "../game/ScratchWorld.h"
#include "playtest/PersonLimits.h"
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
    int reactionFrames;           // frames that run between seeing and deciding
    float pointerPixelsPerSecond; // window pixels
    float aimErrorDegrees;
};

const ProfileCase PROFILES[] = {
    {EXPERT_PERSON, 20, 1500.0f, 3.0f},
    {CASUAL_PERSON, 36, 1000.0f, 6.0f},
};

// A pushed pointer position is rounded to whole pixels, so two of them may
// lie up to half a pixel further apart each way than the pointer moved.
const float ROUNDING = std::sqrt(0.5f);

struct Pushed {
    long frame;
    SDL_Event event;
};

class PersonLimitsTest : public gametest::ScratchWorld {
protected:
    void SetUp() override {
        ScratchWorld::SetUp();
        // As in a round: the 1024 x 768 window's camera on the player, zoom 1.
        world.camera().init(1024, 768);
        world.camera().moveTo(world.player()->getPosition());
        world.camera().update();
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    void TearDown() override { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }

    // Everything pushed since the last call, as frame `frame`'s events.
    void collect(long frame) {
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
            pushed.push_back({frame, event});
        }
    }

    // Acts on intents[frame % size] for `frames` frames, collecting the events.
    void actFor(Person& person, const std::vector<Intent>& intents, long frames) {
        for (long frame = 0; frame < frames; ++frame) {
            person.act(intents[static_cast<std::size_t>(frame) % intents.size()], playerCentre(),
                       frame);
            collect(frame);
        }
    }

    glm::vec2 playerCentre() { return world.player()->getCentre(); }

    std::vector<glm::vec2> motions() const {
        std::vector<glm::vec2> points;
        for (const Pushed& p : pushed) {
            if (p.event.type == SDL_MOUSEMOTION) {
                points.emplace_back(p.event.motion.x, p.event.motion.y);
            }
        }
        return points;
    }

    std::vector<Pushed> pushed;
};

Intent aimingAt(glm::vec2 point) {
    Intent intent;
    intent.aim = true;
    intent.aimAt = point;
    return intent;
}

} // namespace

// Frames f - reaction to f - 1 run between the snapshot taken at the end of
// frame f - reaction - 1 and the decision before frame f; nothing younger is
// ever handed out, and what is handed out is what that frame showed.
TEST_F(PersonLimitsTest, RecallsASnapshotNoSoonerThanTheReactionAfterItWasSeen) {
    const TownMap town(world.level().getRows());
    for (const ProfileCase& c : PROFILES) {
        Person person(town, SEED, c.profile);
        clearAgents();
        Zombie* zombie = addZombie({100, 100});
        long recalled = 0;
        for (long frame = 0; frame < 200; ++frame) {
            if (const Snapshot* seen = person.recall(frame)) {
                ASSERT_GE(frame - seen->frame, c.reactionFrames + 1)
                    << c.profile.name << ": frame " << frame;
                EXPECT_EQ(frame - seen->frame, c.reactionFrames + 1)
                    << c.profile.name << ": the newest old enough";
                ASSERT_EQ(seen->zombies.size(), 1u) << c.profile.name;
                EXPECT_EQ(seen->zombies[0].x, 130.0f + static_cast<float>(seen->frame))
                    << c.profile.name << ": what frame " << seen->frame << " showed";
                ++recalled;
            }
            zombie->init(0.0f, {100.0f + static_cast<float>(frame), 100.0f});
            person.see(world, frame);
        }
        EXPECT_EQ(recalled, 200 - c.reactionFrames - 1) << c.profile.name;
    }
}

// Its own speed is seen like everything else: where it reckons it stands is
// walked at the speed of the snapshot, not at the speed the player has now.
TEST_F(PersonLimitsTest, ReckonsItsWalkAtTheSpeedItSawThen) {
    const TownMap town(world.level().getRows());
    for (const ProfileCase& c : PROFILES) {
        Person person(town, SEED, c.profile);
        const glm::vec2 start(200, 300);
        Intent right;
        right.moveX = 1;
        long frame = 0;
        const auto setSpeed = [&](float speed) {
            world.player()->init(speed, start, &world.input(), &world.camera(), &world.bullets());
        };
        setSpeed(1.0f);
        for (; frame <= c.reactionFrames + 1; ++frame) {
            person.act(right, playerCentre(), frame);
            person.see(world, frame);
        }
        setSpeed(4.0f); // a speed potion, taken after the snapshot below
        person.see(world, frame - 1);
        collect(frame);

        const Snapshot* seen = person.recall(frame);
        ASSERT_NE(seen, nullptr) << c.profile.name;
        EXPECT_EQ(seen->playerSpeed, 1.0f) << c.profile.name;
        // It held d in every frame since, at 1 unit a frame, in open floor.
        EXPECT_TRUE(gametest::near(person.reckonCentre(*seen, frame),
                                   seen->playerCentre + glm::vec2(c.reactionFrames, 0)))
            << c.profile.name;
    }
}

// The pointer never covers more than the profile's pixels a second: between
// any two of its pushed positions, however many frames apart, and it does
// move that fast while its target is far.
TEST_F(PersonLimitsTest, MovesThePointerNoFasterThanAPersonCan) {
    const TownMap town(world.level().getRows());
    const glm::vec2 me = playerCentre();
    // Far targets either side and above and below, so the pointer runs hard.
    const std::vector<Intent> intents = {aimingAt(me + glm::vec2(-500, 0)),
                                         aimingAt(me + glm::vec2(500, 300)),
                                         aimingAt(me + glm::vec2(0, -380))};
    for (const ProfileCase& c : PROFILES) {
        Person person(town, SEED, c.profile);
        pushed.clear();
        std::vector<Intent> held;
        for (const Intent& intent : intents) {
            held.insert(held.end(), 90, intent); // 90 frames each
        }
        actFor(person, held, 270);
        const std::vector<glm::vec2> points = motions();
        ASSERT_EQ(points.size(), 270u) << c.profile.name;
        const float perFrame = c.pointerPixelsPerSecond / 144.0f;
        float fastest = 0.0f;
        for (std::size_t i = 0; i < points.size(); ++i) {
            for (std::size_t j = i + 1; j < points.size(); ++j) {
                const float limit = static_cast<float>(j - i) * perFrame + 2.0f * ROUNDING;
                ASSERT_LE(glm::length(points[j] - points[i]), limit)
                    << c.profile.name << ": events " << i << " to " << j;
            }
            if (i > 0) {
                fastest = std::max(fastest, glm::length(points[i] - points[i - 1]));
            }
        }
        EXPECT_GE(fastest, perFrame - 2.0f * ROUNDING) << c.profile.name;
    }
}

// The aim misses by at most the profile's angle either way, and does miss:
// once the pointer has settled on a steady target, its bearing from the
// player's drawn centre differs from the target's by up to that angle.
TEST_F(PersonLimitsTest, AimsWithinTheProfilesError) {
    const TownMap town(world.level().getRows());
    const glm::vec2 offset(300, 0); // the target: 300 units right of the player
    for (const ProfileCase& c : PROFILES) {
        Person person(town, SEED, c.profile);
        pushed.clear();
        actFor(person, {aimingAt(playerCentre() + offset)}, 12 * 60);
        // Drawn at the window's centre: the player's corner sits there.
        const glm::vec2 drawnCentre(512 + 30, 384 - 30);
        float widest = 0.0f;
        for (const Pushed& p : pushed) {
            // The error changes every 12 frames; by the 12th the pointer has
            // caught up, once it has come from where it started (60 frames).
            if (p.event.type != SDL_MOUSEMOTION || p.frame % 12 != 11 || p.frame < 60) {
                continue;
            }
            const glm::vec2 at(p.event.motion.x - drawnCentre.x, drawnCentre.y - p.event.motion.y);
            const float degrees = std::atan2(at.y, at.x) * 180.0f / 3.14159265f;
            // Half a pixel at 300 pixels is a tenth of a degree.
            EXPECT_LE(std::fabs(degrees), c.aimErrorDegrees + 0.15f)
                << c.profile.name << ": frame " << p.frame;
            widest = std::max(widest, std::fabs(degrees));
        }
        EXPECT_GE(widest, c.aimErrorDegrees * 0.8f) << c.profile.name;
    }
}

// Only what the window shows: agents whose centre lies in the 1024 x 768
// view round the player's corner, however near the edge; none outside,
// however near.
TEST_F(PersonLimitsTest, SeesOnlyAgentsInsideTheView) {
    const TownMap town(world.level().getRows());
    Person person(town, SEED);
    clearAgents();
    const glm::vec2 camera = world.player()->getPosition();
    const glm::vec2 low = camera - glm::vec2(512, 384);
    const glm::vec2 high = camera + glm::vec2(512, 384);
    struct Case {
        const char* where;
        glm::vec2 centre;
        bool seen;
    };
    const std::vector<Case> cases = {
        {"left edge, inside", {low.x + 2, camera.y}, true},
        {"left edge, outside", {low.x - 2, camera.y}, false},
        {"right edge, inside", {high.x - 2, camera.y}, true},
        {"right edge, outside", {high.x + 2, camera.y}, false},
        {"bottom edge, inside", {camera.x, low.y + 2}, true},
        {"bottom edge, outside", {camera.x, low.y - 2}, false},
        {"top edge, inside", {camera.x, high.y - 2}, true},
        {"top edge, outside", {camera.x, high.y + 2}, false},
        {"a corner, outside", {high.x + 2, high.y + 2}, false},
        {"far away", {camera.x + 5000, camera.y}, false},
    };
    std::vector<glm::vec2> expected;
    for (const Case& c : cases) {
        addZombie(c.centre - glm::vec2(30));
        addHuman(c.centre - glm::vec2(30));
        if (c.seen) {
            expected.push_back(c.centre);
        }
    }
    person.see(world, 0);
    for (long frame = 1; frame <= 20; ++frame) {
        person.see(world, frame); // the world stands still meanwhile
    }
    const Snapshot* seen = person.recall(21);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->zombies, expected);
    EXPECT_EQ(seen->humans, expected);
}

// A gun key at most once a second, however often the strategy asks for
// another gun; it does change guns when asked.
TEST_F(PersonLimitsTest, PressesAGunKeyAtMostOnceASecond) {
    const TownMap town(world.level().getRows());
    Person person(town, SEED);
    std::vector<Intent> intents(4);
    for (int gun = 0; gun < 4; ++gun) {
        intents[static_cast<std::size_t>(gun)].gun = gun;
    }
    actFor(person, intents, 1000);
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

// Whatever a strategy wishes, only w, a, s, d, the gun keys and the left
// button are pushed, besides the pointer's motion: never a zoom key, Escape
// or another button.
TEST_F(PersonLimitsTest, PushesOnlyAPersonsKeysAndTheLeftButton) {
    const TownMap town(world.level().getRows());
    Person person(town, SEED);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> axis(-1, 1);
    std::uniform_int_distribution<int> gun(-1, 3);
    std::uniform_int_distribution<int> coin(0, 1);
    std::uniform_real_distribution<float> place(-600.0f, 600.0f);
    std::vector<Intent> intents(3000);
    for (Intent& intent : intents) {
        intent.moveX = axis(random);
        intent.moveY = axis(random);
        intent.fire = coin(random) == 1;
        intent.aim = coin(random) == 1;
        intent.aimAt = playerCentre() + glm::vec2(place(random), place(random));
        intent.gun = gun(random);
    }
    actFor(person, intents, static_cast<long>(intents.size()));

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
        } else {
            EXPECT_EQ(e.type, static_cast<Uint32>(SDL_MOUSEMOTION)) << "frame " << p.frame;
        }
    }
    EXPECT_EQ(used, keys);
    EXPECT_TRUE(clicked);
}
