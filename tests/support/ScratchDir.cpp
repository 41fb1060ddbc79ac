/*
 * Gives tests files on disk that vanish with their owner. The constructor claims a uniquely named
 * directory, path and write place names under it, and the destructor deletes the tree. The regex
 * from pattern repeats the constructor's prefix, so the two must change together.
 */
#include "support/ScratchDir.h"
#include "support/FatalExit.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testsupport {

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gravenfold-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so the string holds the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a scratch directory");
    }
    dir = pattern;
}

ScratchDir::~ScratchDir() {
    // With an error code passed in, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

std::string ScratchDir::path(const std::string& name) const {
    return (std::filesystem::path(dir) / name).string();
}

std::string ScratchDir::pattern(const std::string& name) {
    const std::string temp = std::filesystem::temp_directory_path().string();
    return escapeRegex(temp) + "/gravenfold-[A-Za-z0-9]+/" + escapeRegex(name);
}

std::string ScratchDir::write(const std::string& name, const std::string& contents) const {
    const std::filesystem::path file = std::filesystem::path(dir) / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    return file.string();
}

const ScratchDir& processScratchDir() {
    static const ScratchDir dir;
    return dir;
}

std::string readFile(const std::string& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace testsupport
