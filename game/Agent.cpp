#include "game/Agent.h"

#include "engine/Resources.h"
#include "game/Level.h"
#include "game/VectorMath.h"

#include <cmath>

namespace {
// Half a tile serves as a wall tile's radius.
constexpr float TILE_HALF_SIZE = TILE_SIZE / 2.0f;
} // namespace

Agent::Agent() : position(0.0f, 0.0f), color{0, 0, 0, 0}, speed(0.0f), health(0.0f) {}

Agent::~Agent() = default;

bool Agent::pushOutOfWalls(const std::vector<std::string>& rows) {
    std::vector<glm::vec2> cTilePoss;
    collectWallTile(cTilePoss, rows, position.x, position.y);
    collectWallTile(cTilePoss, rows, position.x + AGENT_DIAMETER, position.y);
    collectWallTile(cTilePoss, rows, position.x, position.y + AGENT_DIAMETER);
    collectWallTile(cTilePoss, rows, position.x + AGENT_DIAMETER, position.y + AGENT_DIAMETER);
    if (cTilePoss.empty()) {
        return false;
    }
    // Each push sees the position left by the previous one, so a tile
    // already resolved on one axis moves the agent no further.
    for (const glm::vec2& tileCentre : cTilePoss) {
        pushOutOfTile(tileCentre);
    }
    return true;
}

// A tile under two corners is listed twice. Cells outside the grid count as
// walls, so an agent that somehow leaves the map is pushed back, not lost.
void Agent::collectWallTile(std::vector<glm::vec2>& cTilePoss, const std::vector<std::string>& rows,
                            float px, float py) const {
    const glm::vec2 cornerPos(std::floor(px / TILE_SIZE), std::floor(py / TILE_SIZE));
    if (!isFloor(rows, static_cast<int>(cornerPos.x), static_cast<int>(cornerPos.y))) {
        cTilePoss.push_back(cornerPos * TILE_SIZE + glm::vec2(TILE_HALF_SIZE, TILE_HALF_SIZE));
    }
}

void Agent::pushOutOfTile(glm::vec2 tileCentre) {
    const float minDistance = AGENT_HALF_SIZE + TILE_HALF_SIZE;
    const glm::vec2 distVec = getCentre() - tileCentre;
    const float xDepth = minDistance - std::abs(distVec.x);
    const float yDepth = minDistance - std::abs(distVec.y);
    if (xDepth <= 0.0f && yDepth <= 0.0f) {
        return;
    }
    // Out along the shallower axis; ties go along y.
    if (yDepth > xDepth) {
        position.x += distVec.x < 0.0f ? -xDepth : xDepth;
    } else {
        position.y += distVec.y < 0.0f ? -yDepth : yDepth;
    }
}

bool Agent::pushApart(Agent* other) {
    const glm::vec2 distVec = getCentre() - other->getCentre();
    const float depth = AGENT_DIAMETER - glm::length(distVec);
    if (depth <= 0.0f) {
        return false;
    }
    // Two agents on the very same spot have no line between them; this one
    // steps right and the other left, so they come apart all the same.
    const glm::vec2 direction =
        hasDirection(distVec) ? glm::normalize(distVec) : glm::vec2(1.0f, 0.0f);
    const glm::vec2 collisionDepthVec = direction * depth / 2.0f;
    position += collisionDepthVec;
    other->position -= collisionDepthVec;
    return true;
}

bool Agent::takeDamage(float amount) {
    health -= amount;
    return health <= 0.0f;
}

float Agent::getHealth() const {
    return health;
}

float Agent::getSpeed() const {
    return speed;
}

Color Agent::getColor() const {
    return color;
}

void Agent::draw(Vantor::GlyphRenderer& renderer) const {
    // Resolved once per process: drawing an agent costs no store lookup.
    static const GLuint circleTexture = Vantor::Resources::fetchTexture("Textures/circle.png").id;
    const glm::vec4 destRect(position.x, position.y, AGENT_DIAMETER, AGENT_DIAMETER);
    const glm::vec4 uvRect(0.0f, 0.0f, 1.0f, 1.0f);
    renderer.draw(destRect, uvRect, circleTexture, 0.0f, color);
}
