#pragma once

#include "game/CosSin.h"

#include <glm/glm.hpp>

// The game's angles are degrees, turned counter-clockwise for positive values.
// The cosine and sine are the game's own, so a turn is the same everywhere.
inline glm::vec2 rotateDegrees(glm::vec2 v, float degrees) {
    const CosSin turn = computeCosSin(degrees * 0.017453292f);
    return glm::vec2(v.x * turn.cosine - v.y * turn.sine, v.x * turn.sine + v.y * turn.cosine);
}

// A zero vector has no direction: normalising it would give NaNs that spread
// into positions. Callers skip the move or shot instead.
inline bool hasDirection(glm::vec2 v) {
    return v.x != 0.0f || v.y != 0.0f;
}
