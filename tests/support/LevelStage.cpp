/*
 * Builds a temporary folder in the game's layout, carrying one error code through the steps so
 * that the first failure skips the rest, and removes the folder on destruction.
 */
#include "support/LevelStage.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace testsupport {

// The file system calls take the path as it is: no shell ever reads it.
LevelStage::LevelStage(const std::string& level) {
    namespace fs = std::filesystem;
    // mkdtemp writes the chosen name over the X's, so it needs a buffer it may change.
    std::string pattern = (fs::temp_directory_path() / "gravenfold-stage-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("cannot make a folder for the level");
        std::exit(3);
    }
    directory = pattern;
    const fs::path stage = directory;
    std::error_code error;
    // An absolute path: a relative link target would be looked up from inside the stage folder.
    const fs::path root = fs::current_path(error);
    if (!error) {
        fs::create_directory(stage / "Levels", error);
    }
    if (!error) {
        fs::copy_file(level, stage / "Levels" / "level1.txt", error);
    }
    for (const char* folder : {"Shaders", "Textures"}) {
        if (!error) {
            fs::create_directory_symlink(root / folder, stage / folder, error);
        }
    }
    if (error) {
        std::cerr << "cannot stage level " << level << ": " << error.message() << std::endl;
        // exit() does not run this object's destructor, so the half-made folder is removed here,
        // after the message, because this call overwrites the error.
        fs::remove_all(stage, error);
        std::exit(3);
    }
}

LevelStage::~LevelStage() {
    std::error_code error;
    std::filesystem::remove_all(directory, error);
    if (error) {
        std::cerr << "could not remove " << directory << ": " << error.message() << std::endl;
    }
}

} // namespace testsupport
