#pragma once

#include <string>

// What the playtester may do, and no more: the limits of a person at the
// keyboard and mouse. Person enforces them between a strategy's wishes and
// the game's event queue.
//
// - Sight: only agents and potions whose centre lies inside the camera's view
//   (the 1024 x 768 window at the current zoom) are seen, never the whole
//   map. The walls are known, as they are to anyone who has walked the town.
// - Reaction: every decision is made on a snapshot at least the profile's
//   reaction frames old, its own speed included. Its own position since then
//   is reckoned from the keys it pressed, as a person knows where they are
//   walking.
// - Aim: every aim point is off by a random angle, uniform within the
//   profile's aim error, drawn from the playtester's own seeded engine (a new
//   one every 12 frames), on top of the gun's own spread. The pointer moves at
//   most the profile's pixels a second.
// - Keys: w, a, s, d only (eight directions); a gun key 1 to 4 at most once
//   every 144 frames (once a second). No zoom keys: the view stays at zoom 1.
// - Mouse: the left button, held or let go.

constexpr int WINDOW_WIDTH = 1024;
constexpr int WINDOW_HEIGHT = 768;
constexpr int FRAMES_PER_SECOND = 144;
constexpr int AIM_ERROR_FRAMES = 12;
constexpr int GUN_CHANGE_FRAMES = 144;

// How quick and how steady a player is.
struct PersonProfile {
    const char* name;
    int reactionFrames;           // age of the newest snapshot a decision may use
    float aimErrorDegrees;        // the aim's random miss, either way
    float pointerPixelsPerSecond; // the pointer's top speed in window pixels
};

// A practised player: 140 ms reaction, +-3 degrees, 1,500 pixels a second
// (10.42 a frame). The figures and the guard are taken with this one.
constexpr PersonProfile EXPERT_PERSON{"expert", 20, 3.0f, 1500.0f};
// Someone playing now and then: 250 ms reaction, +-6 degrees, 1,000 pixels a
// second.
constexpr PersonProfile CASUAL_PERSON{"casual", 36, 6.0f, 1000.0f};

// The expert's reaction: what the strategies plan with, whoever plays.
constexpr int REACTION_FRAMES = EXPERT_PERSON.reactionFrames;

// The profile called `name`; ok is false (and the expert returned) when there
// is none.
inline PersonProfile personFromName(const std::string& name, bool& ok) {
    ok = true;
    if (name == CASUAL_PERSON.name) {
        return CASUAL_PERSON;
    }
    ok = name == EXPERT_PERSON.name;
    return EXPERT_PERSON;
}
