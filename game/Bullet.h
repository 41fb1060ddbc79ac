#pragma once

#include "engine/GlyphRenderer.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

class Agent;

// How close a bullet's position must come to an agent's centre to touch it:
// the agent's half size (30) and the bullet's radius (5).
constexpr float BULLET_TOUCH_REACH = 35.0f;

// Flies straight, with no lifetime limit, until it leaves the floor tiles or
// the game spends it on the first agent it touches.
class Bullet {
public:
    Bullet(glm::vec2 position, glm::vec2 direction, float speed, float damage);

    // Moves the bullet; true when it is no longer over a floor tile.
    bool update(const std::vector<std::string>& rows);

    // Whether the bullet's circle (radius 5 about `position`) overlaps the agent's.
    bool isTouching(const Agent* agent) const;

    float getDamage() const;
    glm::vec2 getPosition() const;
    glm::vec2 getDirection() const;

    void draw(Vantor::GlyphRenderer& renderer) const;

private:
    bool isBlocked(const std::vector<std::string>& rows) const;

    float damage;
    float speed;
    glm::vec2 position;
    glm::vec2 direction;
};
