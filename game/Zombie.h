#pragma once

#include "game/Agent.h"

// Walks straight at the nearest human (the player included) and slides along
// walls; it never steers around anything.
class Zombie : public Agent {
public:
    Zombie();
    ~Zombie() override;

    void init(float speed, glm::vec2 position);
    void update(const std::vector<std::string>& rows, std::vector<Human*>& humans,
                std::vector<Zombie*>& zombies) override;

    // One frame of walking at `target` (none: standing still), then out of
    // the walls. update() is chase(rows, nearestHuman(humans)).
    void chase(const std::vector<std::string>& rows, const Human* target);

    // The nearest human by a linear scan; the earlier one wins a tie. Null
    // when the list is empty, or when every human is 16777215 or farther.
    Human* nearestHuman(const std::vector<Human*>& humans) const;
};
