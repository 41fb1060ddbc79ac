#pragma once

#include "playtest/PersonLimits.h"
#include "playtest/Snapshot.h"
#include "playtest/TownMap.h"

#include <cstdint>
#include <random>
#include <vector>

class GameInspector;

// The playtester's eyes and hands. After every frame it copies from the
// game's lists the positions of what lies in the camera's view (the agents
// and potions whose centres the 1024 x 768 window would show at the current
// zoom), and the player's own centre and speed; it reads no pixel. It hands
// a strategy only what it saw the profile's reaction frames ago, and turns
// the strategy's wishes into SDL events within a person's limits (see
// PersonLimits.h). Nothing else reaches the game.
class Person {
public:
    Person(const TownMap& town, std::uint32_t seed, const PersonProfile& profile = EXPERT_PERSON);

    // After a frame: what was in the camera's view at its end.
    void see(GameInspector& game, long frame);

    // Before frame `frame`: the newest snapshot at least the profile's
    // reaction frames old, or nullptr early in the round.
    const Snapshot* recall(long frame) const;

    // Where its own centre is now, from that snapshot and the keys it held since.
    glm::vec2 reckonCentre(const Snapshot& seen, long frame) const;

    const PersonProfile& limits() const { return profile; }

    // Before frame `frame`: pushes the events that carry out `intent`.
    void act(const Intent& intent, glm::vec2 centre, long frame);

private:
    std::size_t slot(long frame) const;
    void setKey(int keyIndex, bool down);
    void movePointer(const Intent& intent, glm::vec2 centre, long frame);

    const TownMap& town;
    PersonProfile profile;
    std::mt19937 random;
    std::vector<Snapshot> seen;        // ring, indexed by frame
    std::vector<glm::ivec2> heldMoves; // ring: the w/a/s/d direction held in each frame
    bool keysDown[4] = {};             // w, a, s, d
    bool buttonDown = false;
    glm::vec2 pointer{WINDOW_WIDTH / 2.0f, WINDOW_HEIGHT / 4.0f};
    float aimError = 0.0f; // degrees
    long lastGunFrame = -GUN_CHANGE_FRAMES;
    int gunInHand = 0;
    int gunKeyHeld = -1;
};
