/*
 * Opens files and loads them whole into memory, using errno to carry the reason for a failure from
 * the opening step to the perror line.
 */
#include "engine/FileIO.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace Vantor {

namespace {
// The size is held as a signed 32-bit count; larger files are refused.
constexpr std::streamoff MAX_FILE_SIZE = INT32_MAX;
} // namespace

bool FileIO::openForReading(const std::string& filePath, std::ifstream& file,
                            std::ios::openmode mode) {
    // With an error code passed, a missing path yields false instead of throwing, and the open
    // below then reports the reason.
    std::error_code ignored;
    if (std::filesystem::is_directory(filePath, ignored)) {
        errno = EISDIR;
        return false;
    }
    errno = 0;
    file.open(filePath, mode | std::ios::in);
    return !file.fail();
}

bool FileIO::readWholeFile(std::string filePath, std::vector<unsigned char>& buffer) {
    std::ifstream file;
    if (!openForReading(filePath, file, std::ios::binary)) {
        std::perror(filePath.c_str());
        return false;
    }

    file.seekg(0, std::ios::end);
    const std::streamoff end = file.tellg();
    file.seekg(0, std::ios::beg);
    const std::streamoff fileSize = end - file.tellg();
    // Stream seeks need not set errno, so it is filled in by hand; 2147483647 bytes still pass,
    // one more gives EFBIG.
    if (end < 0 || fileSize > MAX_FILE_SIZE) {
        errno = end < 0 ? EIO : EFBIG;
        std::perror(filePath.c_str());
        return false;
    }

    buffer.resize(static_cast<std::size_t>(fileSize));
    if (fileSize > 0) {
        file.read(reinterpret_cast<char*>(buffer.data()), fileSize);
    }
    return true;
}

} // namespace Vantor
