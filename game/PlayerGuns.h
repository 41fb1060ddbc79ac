#pragma once

// The figures of one of the player's guns, in the order of Gun's constructor.
struct GunFigures {
    const char* name; // shown in the potion lines
    int shotInterval; // frames between shots
    int pelletsPerShot;
    float spreadDegrees; // each bullet turned by up to this either way
    float projectileDamage;
    float projectileSpeed; // world units a frame
};

constexpr float SPEED_BULLET = 11.0f;

// The guns the player is equipped with, in the order of the keys "1" to "4".
// Tests and the playtester read the figures from here, so a change to one is
// a change everywhere and fails the one test that pins them.
constexpr GunFigures PLAYER_GUNS[4] = {
    {"Magnum", 22, 1, 5.0f, 30.0f, SPEED_BULLET},
    {"Shotgun", 40, 12, 20.0f, 7.0f, SPEED_BULLET},
    {"MP5", 8, 1, 11.0f, 20.0f, SPEED_BULLET},
    {"M16", 23, 3, 5.1f, 10.0f, SPEED_BULLET},
};
