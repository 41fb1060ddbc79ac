// What only the keyboard and mouse have, each pinned by the figure a person
// has, so that loosening one in Person or in its profiles fails here: the
// pointer's speed, its own speed read from what it saw, and the window's
// view. HandsTest pins what both hands keep. The figures below are written
// out rather than read from PersonLimits.h on purpose.
#include "playtest/HandsFixture.h"

#include "playtest/TownMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using handstest::aimingAt;
using handstest::Pushed;

namespace {

struct ProfileCase {
    PersonProfile profile;
    int reactionFrames;
    float pointerPixelsPerSecond; // window pixels
};

const ProfileCase PROFILES[] = {
    {EXPERT_PERSON, 20, 1500.0f},
    {CASUAL_PERSON, 36, 1000.0f},
};

// A pushed pointer position is rounded to whole pixels, so two of them may
// lie up to half a pixel further apart each way than the pointer moved.
const float ROUNDING = std::sqrt(0.5f);

class PersonLimitsTest : public handstest::HandsFixture {
protected:
    // Acts on intents[frame % size] for `frames` frames, collecting the events.
    void actFor(Person& person, const std::vector<Intent>& intents, long frames) {
        for (long frame = 0; frame < frames; ++frame) {
            person.act(intents[static_cast<std::size_t>(frame) % intents.size()], playerCentre(),
                       frame);
            collect(frame);
        }
    }

    std::vector<glm::vec2> motions() const {
        std::vector<glm::vec2> points;
        for (const Pushed& p : pushed) {
            if (p.event.type == SDL_MOUSEMOTION) {
                points.emplace_back(p.event.motion.x, p.event.motion.y);
            }
        }
        return points;
    }
};

} // namespace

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
