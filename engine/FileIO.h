#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace Vantor {

class FileIO {
public:
    // Reads the whole file, byte for byte, into `buffer` (resized to fit).
    // A file that cannot be opened, is a directory, or is 2 GiB or larger is
    // reported on standard error in perror's form ("path: reason") and gives
    // false with `buffer` untouched. An empty file is not a failure.
    static bool readWholeFile(std::string filePath, std::vector<unsigned char>& buffer);

    // Opens `filePath` for reading. A directory opens fine as a stream on
    // Linux and then reads as nothing, so it is refused here. On failure errno
    // holds the reason, ready for perror; nothing is printed.
    static bool openForReading(const std::string& filePath, std::ifstream& file,
                               std::ios::openmode mode = std::ios::in);
};

} // namespace Vantor
