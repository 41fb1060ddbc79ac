#pragma once

#include <string>

namespace testsupport {

// A fresh directory under the system's temporary directory, removed with all
// its contents when the object goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // Writes `contents` byte for byte to `name` inside the directory (parent
    // folders are created) and returns the file's full path.
    std::string write(const std::string& name, const std::string& contents) const;
    std::string path(const std::string& name) const;
    const std::string& root() const { return dir; }

    // A regex for `name` inside any scratch directory. A death test's child
    // re-runs the test and so gets a directory of its own: its messages
    // cannot name the parent's.
    static std::string pattern(const std::string& name);

private:
    std::string dir;
};

// One directory for the whole process. Being static, it is also removed
// when a death-test child ends through exit(), which skips the stack.
const ScratchDir& processScratchDir();

// Reads a file whole, for comparing with what a test wrote.
std::string readFile(const std::string& path);

} // namespace testsupport
