#pragma once

#include "game/Bullet.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

// Turns a held fire button into bullets at its own rate, each pellet turned
// by its own random angle. Only the selected gun is updated, so its counters
// stand still while another gun is in hand.
class Gun {
public:
    // The bullet speed is kept as a whole number, truncated towards zero.
    Gun(std::string name, int shotInterval, int pelletsPerShot, float spreadDegrees,
        float projectileDamage, float projectileSpeed);

    void update(bool fireHeld, const glm::vec2& origin, glm::vec2 direction,
                std::vector<Bullet>& bullets);

    // Every shot in the same second draws the same angles: the engine is
    // made afresh from the time seed for each shot.
    void fire(const glm::vec2& origin, const glm::vec2& direction, std::vector<Bullet>& bullets);

    // Four times the damage, or half the frames between shots, for 1500 of
    // this gun's updates. A boost already running only restarts its count.
    void boostDamage();
    void boostFireRate();

    std::string getName() const;
    int getShotInterval() const;
    float getProjectileDamage() const;

private:
    std::string name;
    int shotInterval;
    int pelletsPerShot;
    float spreadDegrees;
    int projectileSpeed;
    float projectileDamage;
    int framesSinceShot;
    unsigned int damageBoostFrames;
    unsigned int fireRateBoostFrames;
};
