#include "game/Zombie.h"

#include "game/Human.h"
#include "game/VectorMath.h"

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
    Human* nearest = nullptr;
    // Every agent has the same size, so corner distances are centre distances.
    for (Human* human : humans) {
        const float distance = glm::length(human->getPosition() - position);
        if (distance < best) {
            best = distance;
            nearest = human;
        }
    }
    return nearest;
}

void Zombie::update(const std::vector<std::string>& rows, std::vector<Human*>& humans,
                    std::vector<Zombie*>& /*zombies*/) {
    const Human* target = nearestHuman(humans);
    if (target != nullptr) {
        const glm::vec2 distVec = target->getPosition() - position;
        // Standing exactly on the target: no direction to walk this frame.
        if (hasDirection(distVec)) {
            position += glm::normalize(distVec) * speed;
        }
    }
    pushOutOfWalls(rows);
}
