#include "game/Bullet.h"

#include "engine/Resources.h"
#include "game/Agent.h"
#include "game/Level.h"

#include <cmath>

namespace {
constexpr float BULLET_RADIUS = 5.0f;
constexpr float BULLET_SIZE = 10.0f;
static_assert(BULLET_TOUCH_REACH == AGENT_HALF_SIZE + BULLET_RADIUS, "between centres");
} // namespace

Bullet::Bullet(glm::vec2 position, glm::vec2 direction, float speed, float damage)
    : damage(damage), speed(speed), position(position), direction(direction) {}

bool Bullet::update(const std::vector<std::string>& rows) {
    position += direction * speed;
    return isBlocked(rows);
}

// Blocked outside the grid (the level's width is row 0's length, whatever the
// length of the bullet's own row), past the end of a short row, and on any
// tile that is not floor.
bool Bullet::isBlocked(const std::vector<std::string>& rows) const {
    const int gridX = static_cast<int>(std::floor(position.x / TILE_SIZE));
    const int gridY = static_cast<int>(std::floor(position.y / TILE_SIZE));
    if (gridX >= static_cast<int>(rows[0].size())) {
        return true;
    }
    return !isFloor(rows, gridX, gridY);
}

bool Bullet::isTouching(const Agent* agent) const {
    return agent->isWithinReach(position, BULLET_TOUCH_REACH);
}

float Bullet::getDamage() const {
    return damage;
}

glm::vec2 Bullet::getPosition() const {
    return position;
}

glm::vec2 Bullet::getDirection() const {
    return direction;
}

// The 10 x 10 square starts 5 units right of and above `position`, so the
// drawn disc sits a little off the collision centre.
void Bullet::draw(Vantor::GlyphRenderer& renderer) const {
    static const GLuint circleTexture = Vantor::Resources::fetchTexture("Textures/circle.png").id;
    const glm::vec4 destRect(position.x + BULLET_RADIUS, position.y + BULLET_RADIUS, BULLET_SIZE,
                             BULLET_SIZE);
    const glm::vec4 uvRect(0.0f, 0.0f, 1.0f, 1.0f);
    Color color;
    color.set(75, 75, 75, 255);
    renderer.draw(destRect, uvRect, circleTexture, 0.0f, color);
}
