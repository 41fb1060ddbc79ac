/*
 * Appends bullets to the caller's list while fire is held, and runs two temporary boosts. Each
 * update counts a frame, fires if due, and only then ages the boosts, so the update that ends a
 * boost still shoots with it. Boosts alter the live damage and interval in place until their
 * countdowns undo them.
 */
#include "game/Gun.h"

#include "game/TimeSeed.h"
#include "game/UniformReal.h"
#include "game/VectorMath.h"

#include <random>

namespace {
constexpr unsigned int BOOST_FRAMES = 1500;
constexpr float DAMAGE_FACTOR = 4.0f;
constexpr int FIRE_RATE_DIVISOR = 2;
} // namespace

Gun::Gun(std::string name, int shotInterval, int pelletsPerShot, float spreadDegrees,
         float projectileDamage, float projectileSpeed)
    : name(std::move(name)), shotInterval(shotInterval), pelletsPerShot(pelletsPerShot),
      spreadDegrees(spreadDegrees), projectileSpeed(static_cast<int>(projectileSpeed)),
      projectileDamage(projectileDamage), framesSinceShot(0), damageBoostFrames(0),
      fireRateBoostFrames(0) {}

void Gun::update(bool fireHeld, const glm::vec2& origin, glm::vec2 direction,
                 std::vector<Bullet>& bullets) {
    // The counter runs on while the button is up, so the first shot after a
    // pause leaves at once.
    ++framesSinceShot;
    // Not a test for equality: the counter passes the interval while the button is up, and a boost
    // can halve the interval below it.
    if (framesSinceShot >= shotInterval && fireHeld) {
        fire(origin, direction, bullets);
        framesSinceShot = 0;
    }

    if (damageBoostFrames > 0 && --damageBoostFrames == 0) {
        projectileDamage /= DAMAGE_FACTOR;
    }
    // Halved in whole frames and doubled back, an odd interval returns one lower.
    if (fireRateBoostFrames > 0 && --fireRateBoostFrames == 0) {
        shotInterval *= FIRE_RATE_DIVISOR;
    }
}

void Gun::fire(const glm::vec2& origin, const glm::vec2& direction, std::vector<Bullet>& bullets) {
    std::mt19937 randomEngine(timeSeed());
    const UniformReal randomRotate(-spreadDegrees, spreadDegrees);
    for (int i = 0; i < pelletsPerShot; ++i) {
        const glm::vec2 pelletDirection = rotateDegrees(direction, randomRotate(randomEngine));
        bullets.emplace_back(origin, pelletDirection, static_cast<float>(projectileSpeed),
                             projectileDamage);
    }
}

void Gun::boostDamage() {
    // Expiry divides only once, so multiplying again during a boost would leave the damage four
    // times too high for good.
    if (damageBoostFrames == 0) {
        projectileDamage *= DAMAGE_FACTOR;
    }
    damageBoostFrames = BOOST_FRAMES;
}

void Gun::boostFireRate() {
    // The same guard: an interval of 20 halved twice is 5, and the single doubling at expiry would
    // leave 10.
    if (fireRateBoostFrames == 0) {
        shotInterval /= FIRE_RATE_DIVISOR;
    }
    fireRateBoostFrames = BOOST_FRAMES;
}

std::string Gun::getName() const {
    return name;
}

int Gun::getShotInterval() const {
    return shotInterval;
}

float Gun::getProjectileDamage() const {
    return projectileDamage;
}
