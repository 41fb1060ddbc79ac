#pragma once

#include "support/Digest.h"
#include "support/GameInspector.h"

#include "engine/Vertex.h"
#include "game/Bullet.h"
#include "game/Gun.h"
#include "game/Potion.h"

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>

namespace testsupport {

// Feeds the values the rules touch to the digest, field by field, so that
// padding never enters it.
class WorldDigest : public Digest {
public:
    using Digest::add;
    void add(float value) { add(&value, sizeof value); }
    void add(int value) { add(&value, sizeof value); }
    // Counts as 64 bits whatever the width of size_t (32 bits in
    // WebAssembly), so that every platform feeds the same bytes.
    void add(std::size_t value) {
        const std::uint64_t wide = value;
        add(&wide, sizeof wide);
    }
    void add(glm::vec2 value) {
        add(value.x);
        add(value.y);
    }
    void add(Color value) { add(&value, sizeof value); }
};

// Everything the rules touch, after one frame.
inline void addWorld(WorldDigest& digest, GameInspector& world) {
    digest.add(world.humans().size());
    for (const Human* human : world.humans()) {
        digest.add(human->getPosition());
        digest.add(human->getDirection());
        digest.add(human->getHealth());
        digest.add(human->getSpeed());
    }
    digest.add(world.zombies().size());
    for (const Zombie* zombie : world.zombies()) {
        digest.add(zombie->getPosition());
        digest.add(zombie->getHealth());
    }
    digest.add(world.bullets().size());
    for (const Bullet& bullet : world.bullets()) {
        digest.add(bullet.getPosition());
        digest.add(bullet.getDirection());
        digest.add(bullet.getDamage());
    }
    for (const Potion& potion : world.potions()) {
        digest.add(potion.getPosition());
        digest.add(static_cast<int>(potion.getKind()));
        digest.add(potion.getTicksLeft());
        digest.add(potion.getColor());
    }
    digest.add(world.humansKilled());
    digest.add(world.zombiesKilled());
    digest.add(world.humansInfected());
    const Player* player = world.player();
    digest.add(player->getSelectedGun());
    for (int i = 0; i < 4; ++i) {
        digest.add(player->getGun(i)->getShotInterval());
        digest.add(player->getGun(i)->getProjectileDamage());
    }
}

} // namespace testsupport
