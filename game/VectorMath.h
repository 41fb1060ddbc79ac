#pragma once

#include <glm/glm.hpp>

#include <cmath>

// The game's angles are degrees, turned counter-clockwise for positive values.
inline glm::vec2 rotateDegrees(glm::vec2 v, float degrees) {
    const float r = degrees * 0.017453292f;
    const float c = std::cos(r);
    const float s = std::sin(r);
    return glm::vec2(v.x * c - v.y * s, v.x * s + v.y * c);
}

// A zero vector has no direction: normalising it would give NaNs that spread
// into positions. Callers skip the move or shot instead.
inline bool hasDirection(glm::vec2 v) {
    return v.x != 0.0f || v.y != 0.0f;
}
