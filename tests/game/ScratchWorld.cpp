/*
 * Populates a game from a level text by giving it a folder of its own to load from. The working
 * directory is the hand-over: populateFrom lays out the level and Textures in a scratch folder,
 * steps into it for populateWorld and steps back out. SetUp does this with DEFAULT_LEVEL once
 * there is a GL context.
 */
#include "ScratchWorld.h"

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
    const testsupport::ScratchDir& scratch = testsupport::processScratchDir();
    // Each call gets a new folder, world1, world2 and so on, so a test that populates a second
    // game meets no earlier level or Textures link.
    static int worlds = 0;
    const std::string name = "world" + std::to_string(++worlds);
    scratch.write(name + "/Levels/level1.txt", levelText);

    const fs::path root = fs::current_path();
    // Where the file system (or its library) has no symbolic links, as on
    // Windows, a copy does as well.
    std::error_code noLink;
    fs::create_directory_symlink(root / "Textures", scratch.path(name + "/Textures"), noLink);
    if (noLink) {
        fs::copy(root / "Textures", scratch.path(name + "/Textures"), fs::copy_options::recursive);
    }
    fs::current_path(scratch.path(name));
    world.populateWorld();
    fs::current_path(root);
}

void ScratchWorld::SetUp() {
    testsupport::ensureGLContext();
    populateFrom(world, DEFAULT_LEVEL);
}

} // namespace gametest
