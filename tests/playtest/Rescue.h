#pragma once

#include "playtest/Snapshot.h"
#include "playtest/TownMap.h"

#include <vector>

// What a player who means to save people weighs in one snapshot: which humans
// in view are about to be caught, and by which zombie, and whether a shot
// could hit a human instead.

// A zombie in view and the human it goes for.
struct Peril {
    glm::vec2 zombie{0.0f}; // centres
    glm::vec2 human{0.0f};
    float gap = 0.0f;    // between the two centres
    bool walled = false; // a wall on the straight line holds the zombie for now
};

// A zombie held by a wall presses against it until its human moves into
// the open, so it counts as this many times as far away.
constexpr float WALLED_FACTOR = 2.5f;

// How far a peril's zombie has to walk, in effect, to catch its human.
inline float urgency(const Peril& peril) {
    return peril.walled ? peril.gap * WALLED_FACTOR : peril.gap;
}

// One peril for every zombie in view whose nearest agent in view (as a zombie
// chooses: the straight line, walls or not) is a human and not the player at
// `me`; a zombie nearer to the player comes for the player. Most urgent first.
std::vector<Peril> findPerils(const Snapshot& seen, glm::vec2 me, const TownMap& town);

// Whether bullets fired from `from` at `target`, each off the line by up to
// `coneDegrees`, spare every human: a human whose body reaches into that cone
// and has no wall between it and the gun could be hit, in front of the target
// or behind it (a bullet that misses flies on until it meets a wall).
bool shotSparesHumans(glm::vec2 from, glm::vec2 target, float coneDegrees,
                      const std::vector<glm::vec2>& humans, const TownMap& town);
