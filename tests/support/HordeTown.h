#pragma once

#include <string>
#include <vector>

namespace testsupport {

// A large generated town for big crowds, the same every time: a brick border
// round a floor dotted with 3 x 3 blocks (brick, red brick and glass in
// turn), 12 tiles apart across and 10 up, a little under 8 % of the tiles.
// The player starts in the middle; there are no zombie starts.
inline std::vector<std::string> hordeTownRows(int width, int height) {
    const char blocks[] = {'B', 'R', 'G'};
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row(static_cast<std::size_t>(width), '.');
        for (int x = 0; x < width; ++x) {
            const bool border = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            const bool block = x % 12 >= 5 && x % 12 <= 7 && y % 10 >= 4 && y % 10 <= 6;
            if (border) {
                row[static_cast<std::size_t>(x)] = 'B';
            } else if (block) {
                row[static_cast<std::size_t>(x)] = blocks[(x / 12 + y / 10) % 3];
            }
        }
        rows.push_back(row);
    }
    rows[static_cast<std::size_t>(height / 2)][static_cast<std::size_t>(width / 2 + 2)] = '@';
    return rows;
}

// The same as the text of a level file with `humans` humans in its header.
inline std::string hordeTownFile(int width, int height, unsigned int humans) {
    std::string text = "Humans: " + std::to_string(humans) + "\n";
    for (const std::string& row : hordeTownRows(width, height)) {
        text += row + "\n";
    }
    return text;
}

} // namespace testsupport
