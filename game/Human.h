#pragma once

#include "game/Agent.h"

// Wanders at random: walks straight, turns by up to 40 degrees either way
// every 21st frame and whenever it touches a wall.
class Human : public Agent {
public:
    Human();
    ~Human() override;

    void init(float speed, glm::vec2 position);
    void update(const std::vector<std::string>& rows, std::vector<Human*>& humans,
                std::vector<Zombie*>& zombies) override;

    glm::vec2 getDirection() const;

protected:
    glm::vec2 direction;
    int framesSinceTurn;
};
