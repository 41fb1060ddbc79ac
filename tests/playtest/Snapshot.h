#pragma once

#include <glm/glm.hpp>

#include <vector>

// What was in the camera's view at the end of one frame, copied from the
// game's lists: the player (always in view) and the agents and potions whose
// centres lay inside the view.
struct Snapshot {
    long frame = -1;
    glm::vec2 playerCentre{0.0f};
    float playerSpeed = 0.0f;       // units a frame, a speed potion included
    std::vector<glm::vec2> zombies; // centres
    std::vector<glm::vec2> humans;  // centres, the player left out
    std::vector<glm::vec2> potions; // pick-up centres
};

// A strategy's wish for the next frames; Person turns it into events within
// a person's limits.
struct Intent {
    int moveX = 0; // -1 a, 0 none, +1 d
    int moveY = 0; // -1 s, 0 none, +1 w
    bool fire = false;
    bool aim = false;      // whether aimAt means anything
    glm::vec2 aimAt{0.0f}; // world point to put the pointer on
    int gun = -1;          // 0..3 for keys 1..4; -1 keeps the gun in hand
};
