#pragma once

// What the playtester may do, and no more: the limits of a person at the
// keyboard and mouse. Person enforces them between a strategy's wishes and
// the game's event queue.
//
// - Sight: only agents and potions whose centre lies inside the camera's view
//   (the 1024 x 768 window at the current zoom) are seen, never the whole
//   map. The walls are known, as they are to anyone who has walked the town.
// - Reaction: every decision is made on a snapshot at least 20 frames
//   (about 140 ms) old. Its own position since then is reckoned from the keys
//   it pressed, as a person knows where they are walking.
// - Aim: every aim point is off by a random angle, uniform in +-3 degrees,
//   drawn from the playtester's own seeded engine (a new one every 12
//   frames), on top of the gun's own spread. The pointer moves at most 1,500
//   window pixels a second (10.42 a frame).
// - Keys: w, a, s, d only (eight directions); a gun key 1 to 4 at most once
//   every 144 frames (once a second). No zoom keys: the view stays at zoom 1.
// - Mouse: the left button, held or let go.

constexpr int WINDOW_WIDTH = 1024;
constexpr int WINDOW_HEIGHT = 768;
constexpr int FRAMES_PER_SECOND = 144;
constexpr int REACTION_FRAMES = 20;
constexpr float AIM_ERROR_DEGREES = 3.0f;
constexpr int AIM_ERROR_FRAMES = 12;
constexpr float POINTER_PIXELS_PER_SECOND = 1500.0f;
constexpr float POINTER_PIXELS_PER_FRAME = POINTER_PIXELS_PER_SECOND / FRAMES_PER_SECOND;
constexpr int GUN_CHANGE_FRAMES = 144;
