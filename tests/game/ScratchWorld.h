#pragma once

#include "GameTestSupport.h"

#include "game/Game.h"
#include "support/GameInspector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace gametest {

// A 12 x 10 walled room: the player starts at (320, 320), zombies at
// (576, 128), (128, 512) and (640, 512), three humans at random.
extern const char* const DEFAULT_LEVEL;

// Writes `levelText` as Levels/level1.txt in a fresh directory beside a link
// to the project's Textures folder, and populates the world from there. The
// working directory is the project root before and after.
void populateFrom(GameInspector& world, const std::string& levelText);

// A real Game populated from DEFAULT_LEVEL with the seed pinned, and ways to
// put agents exactly where a test wants them.
class ScratchWorld : public ::testing::Test {
protected:
    static constexpr std::uint32_t SEED = 1700000000;

    void SetUp() override;

    void clearAgents() { world.clearAgents(); }
    // Standing still (speed 0) unless told otherwise.
    Human* addHuman(glm::vec2 position) { return world.addHuman(position, 0.0f); }
    Zombie* addZombie(glm::vec2 position) { return world.addZombie(position, 0.0f); }
    void placePlayer(glm::vec2 position) { world.placePlayer(position); }

    PinnedSeed seed{SEED};
    Game game;
    GameInspector world{game};
};

} // namespace gametest
