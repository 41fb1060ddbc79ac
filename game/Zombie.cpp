#include "game/Zombie.h"

#include "game/Human.h"
#include "game/VectorMath.h"

#include <limits>

Zombie::Zombie() {
    health = 90.0f;
}

Zombie::~Zombie() = default;

void Zombie::init(float speed, glm::vec2 position) {
    this->speed = speed;
    this->position = position;
    color.set(0, 161, 0, 255);
}

Human* Zombie::nearestHuman(const std::vector<Human*>& humans) const {
    float best = 16777215.0f;
    // The squared distance of the best so far. A human whose square is no
    // smaller has a rounded root no smaller, which cannot win; its root is
    // skipped. A smaller square may still round to an equal root, so the
    // roots decide, and the earlier human keeps a tie as before.
    float bestSquared = std::numeric_limits<float>::infinity();
    Human* nearest = nullptr;
    // Every agent has the same size, so corner distances are centre distances.
    for (Human* human : humans) {
        const glm::vec2 offset = human->getPosition() - position;
        const float squared = glm::dot(offset, offset);
        if (squared >= bestSquared) {
            continue;
        }
        const float distance = glm::length(offset);
        if (distance < best) {
            best = distance;
            bestSquared = squared;
            nearest = human;
        }
    }
    return nearest;
}

void Zombie::update(const std::vector<std::string>& rows, std::vector<Human*>& humans,
                    std::vector<Zombie*>& /*zombies*/) {
    chase(rows, nearestHuman(humans));
}

void Zombie::chase(const std::vector<std::string>& rows, const Human* target) {
    if (target != nullptr) {
        const glm::vec2 distVec = target->getPosition() - position;
        // Standing exactly on the target: no direction to walk this frame.
        if (hasDirection(distVec)) {
            position += glm::normalize(distVec) * speed;
        }
    }
    pushOutOfWalls(rows);
}
