#pragma once

#include "playtest/Person.h"
#include "playtest/PersonLimits.h"
#include "playtest/Snapshot.h"
#include "playtest/TownMap.h"
#include "support/VirtualController.h"

#include <cstdint>
#include <random>
#include <vector>

class GameInspector;

// How quickly a thumb turns the right stick, in degrees a second: the stick
// aims in a direction (the pointer goes a fixed way out from the player), so
// a thumb's limit is how fast that direction can swing round, as the
// pointer's speed is a hand's on a mouse.
struct ThumbProfile {
    const char* name;
    float turnDegreesPerSecond;
};

// A practised player: half a turn in half a second.
constexpr ThumbProfile EXPERT_THUMBS{"expert", 360.0f};
// Someone playing now and then: two thirds of that, as with the mouse.
constexpr ThumbProfile CASUAL_THUMBS{"casual", 240.0f};

// The thumbs that go with a person's profile, by its name.
const ThumbProfile& thumbsFor(const PersonProfile& person);

// The playtester with a game controller instead of the keyboard and mouse:
// the same eyes and reaction as Person (it sees through one), the same aim
// error, and hands that reach the game only through a virtual controller,
// read by the engine's controller adapter like a player's:
// - left stick: pushed fully in one of eight directions, or let go;
// - right stick: pushed fully while aiming, its direction turning at most
//   the thumb's degrees a second towards the aim (turned by the aim error,
//   a new one every 12 frames); let go otherwise, which leaves the pointer;
// - right trigger: fully down to fire, up otherwise;
// - A, B, X, Y for the guns, pressed for one frame at most once a second.
// The adapter reads the controller at the end of a frame, so what act() sets
// before frame f reaches the game in frame f + 1.
class Thumbs {
public:
    Thumbs(const TownMap& town, std::uint32_t seed, const PersonProfile& profile = EXPERT_PERSON);

    void see(GameInspector& game, long frame) { eyes.see(game, frame); }
    const Snapshot* recall(long frame) const { return eyes.recall(frame); }

    // Where its own centre is now, from that snapshot and the stick since.
    glm::vec2 reckonCentre(const Snapshot& seen, long frame) const;

    const PersonProfile& limits() const { return profile; }
    const ThumbProfile& thumb() const { return thumbs; }

    // Before frame `frame`: sets the controller to carry out `intent`.
    void act(const Intent& intent, glm::vec2 centre, long frame);

private:
    std::size_t slot(long frame) const;
    void aim(const Intent& intent, glm::vec2 centre, long frame);

    const TownMap& town;
    PersonProfile profile;
    const ThumbProfile& thumbs;
    Person eyes; // sees and recalls; its keyboard hands are never used
    testsupport::VirtualController pad;
    std::mt19937 random;
    std::vector<glm::ivec2> walked; // ring: the direction the game walks in each frame
    float aimError = 0.0f;          // degrees
    float stickDegrees = 0.0f;      // the right stick's direction, world angle
    long lastGunFrame = -GUN_CHANGE_FRAMES;
    int gunInHand = 0;
    int gunButtonHeld = -1;
};
