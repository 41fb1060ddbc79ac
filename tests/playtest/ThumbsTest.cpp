// What only the controller's hands have, each pinned by the figure a person
// has, as PersonTest pins the keyboard's: the stick's turning speed, the walk
// reckoned as the game walks it, and the walking and firing held as wished.
// Everything is read from what the engine's controller adapter pushes and
// holds, as the game reads it. HandsTest pins what both hands keep. The
// figures are written out rather than read from Thumbs.h on purpose.
#include "playtest/HandsFixture.h"

#include "engine/ControllerAdapter.h"
#include "playtest/TownMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using handstest::aimingAt;

namespace {

struct ProfileCase {
    PersonProfile profile;
    float turnDegreesPerSecond;
};

const ProfileCase PROFILES[] = {
    {EXPERT_PERSON, 360.0f},
    {CASUAL_PERSON, 240.0f},
};

class ThumbsTest : public handstest::HandsFixture {
protected:
    // The frame's end: the adapter reads the controller and pushes, and what
    // it pushed is kept as frame `frame`'s.
    void endFrame(long frame) {
        adapter.update(static_cast<Uint32>(frame * 1000 / 144), glm::ivec2(1024, 768), 0);
        collect(frame);
    }

    void actFor(Thumbs& thumbs, const std::vector<Intent>& intents, long frames) {
        for (long frame = 0; frame < frames; ++frame) {
            thumbs.act(intents[static_cast<std::size_t>(frame) % intents.size()], playerCentre(),
                       frame);
            endFrame(frame);
        }
    }

    Vantor::ControllerAdapter adapter;
};

float turnBetween(float from, float to) {
    return std::fabs(std::remainder(to - from, 360.0f));
}

} // namespace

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

// The controller holds exactly what the strategy wishes, frame by frame:
// the left stick walks the way wished (eight directions, or none) and the
// trigger fires while firing is wished.
TEST_F(ThumbsTest, HoldsTheWalkAndTheTriggerAsWished) {
    const TownMap town(world.level().getRows());
    Thumbs thumbs(town, SEED);
    const std::vector<Intent> intents = handstest::randomIntents(playerCentre(), 3000);
    using C = Vantor::ControllerAdapter;
    for (long frame = 0; frame < static_cast<long>(intents.size()); ++frame) {
        const Intent& intent = intents[static_cast<std::size_t>(frame)];
        thumbs.act(intent, playerCentre(), frame);
        endFrame(frame);
        ASSERT_EQ(adapter.holds(C::WalkRight), intent.moveX > 0) << "frame " << frame;
        ASSERT_EQ(adapter.holds(C::WalkLeft), intent.moveX < 0) << "frame " << frame;
        ASSERT_EQ(adapter.holds(C::WalkUp), intent.moveY > 0) << "frame " << frame;
        ASSERT_EQ(adapter.holds(C::WalkDown), intent.moveY < 0) << "frame " << frame;
        ASSERT_EQ(adapter.holds(C::Fire), intent.fire) << "frame " << frame;
    }
}
