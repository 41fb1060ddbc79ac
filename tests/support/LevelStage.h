#pragma once

#include <string>

namespace testsupport {

// A scratch folder laid out as the game reads its files, for playing a level
// other than the shipped one (the game always opens Levels/level1.txt): a
// copy of the level there, and links to the working directory's Shaders and
// Textures. Removed with its contents when the object goes. Ends the process
// with status 3, saying why, when it cannot be made.
class LevelStage {
public:
    explicit LevelStage(const std::string& level);
    ~LevelStage();
    LevelStage(const LevelStage&) = delete;
    LevelStage& operator=(const LevelStage&) = delete;

    const std::string& folder() const { return directory; }

private:
    std::string directory;
};

} // namespace testsupport
