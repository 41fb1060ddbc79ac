#include "ScratchWorld.h"

#include "game/TimeSeed.h"
#include "support/GLContext.h"
#include "support/ScratchDir.h"

#include <filesystem>

namespace gametest {

const char* const DEFAULT_LEVEL = "Humans: 3\n"
                                  "BBBBBBBBBBBB\n"
                                  "B..........B\n"
                                  "B........Z.B\n"
                                  "B..........B\n"
                                  "B..........B\n"
                                  "B....@.....B\n"
                                  "B..........B\n"
                                  "B..........B\n"
                                  "B.Z.......ZB\n"
                                  "BBBBBBBBBBBB\n";

void populateFrom(GameInspector& world, const std::string& levelText) {
    namespace fs = std::filesystem;
    // Static, so that it is removed also when a death-test child ends through exit().
    static const testsupport::ScratchDir scratch;
    static int worlds = 0;
    const std::string name = "world" + std::to_string(++worlds);
    scratch.write(name + "/Levels/level1.txt", levelText);

    const fs::path root = fs::current_path();
    fs::create_directory_symlink(root / "Textures", scratch.path(name + "/Textures"));
    fs::current_path(scratch.path(name));
    world.populateWorld();
    fs::current_path(root);
}

void ScratchWorld::SetUp() {
    testsupport::ensureGLContext();
    pinTimeSeed(SEED);
    populateFrom(world, DEFAULT_LEVEL);
}

void ScratchWorld::TearDown() {
    unpinTimeSeed();
}

Human* ScratchWorld::addHuman(glm::vec2 position) {
    auto* human = new Human;
    human->init(0.0f, position);
    world.humans().push_back(human);
    return human;
}

Zombie* ScratchWorld::addZombie(glm::vec2 position) {
    auto* zombie = new Zombie;
    zombie->init(0.0f, position);
    world.zombies().push_back(zombie);
    return zombie;
}

void ScratchWorld::placePlayer(glm::vec2 position) {
    world.player()->init(world.player()->getSpeed(), position, &world.input(), &world.camera(),
                         &world.bullets());
}

} // namespace gametest
