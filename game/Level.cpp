/*
 * Loads a town map and answers questions about its grid. The constructor reads the file's bytes,
 * has parseLevel check them, takes over the rows and then runs buildTiles, which batches the wall
 * sprites and collects the start positions. That last step also rewrites the start markers as
 * floor, so isFloor gives the right answer for those tiles only once construction is over.
 */
#include "game/Level.h"

#include "engine/Engine.h"
#include "engine/FileIO.h"
#include "engine/Resources.h"
#include "game/LevelParser.h"

#include <algorithm>
#include <fstream>
#include <iostream>

namespace {
// The file is read whole, so its size is checked before anything is read.
std::streamoff fileSize(std::ifstream& file) {
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    return size;
}

// Null means the character is not a wall; buildTiles relies on that to go on to the markers.
const char* wallTexture(char tile) {
    switch (tile) {
    case 'B':
        return "Textures/bricks.png";
    case 'G':
        return "Textures/glass.png";
    case 'L':
        return "Textures/light_bricks.png";
    case 'R':
        return "Textures/red_bricks.png";
    default:
        return nullptr;
    }
}
} // namespace

bool isFloor(const std::vector<std::string>& rows, int x, int y) {
    // The signs are tested before the casts, since a negative index turned into size_t would
    // become huge.
    if (y < 0 || x < 0 || static_cast<std::size_t>(y) >= rows.size()) {
        return false;
    }
    const std::string& row = rows[static_cast<std::size_t>(y)];
    return static_cast<std::size_t>(x) < row.size() && row[static_cast<std::size_t>(x)] == '.';
}

Level::Level(const std::string& fileName) {
    ParsedLevel parsed;
    const std::string problem = parseLevel(readFile(fileName), parsed);
    if (!problem.empty()) {
        Vantor::fatalExit("Invalid level " + fileName + ": " + problem);
    }
    // Must precede buildTiles, which walks the member rows and edits them.
    rows = std::move(parsed.rows);
    humanCount = parsed.humanCount;
    buildTiles();
}

std::string Level::readFile(const std::string& fileName) {
    std::ifstream file;
    if (!Vantor::FileIO::openForReading(fileName, file, std::ios::binary)) {
        Vantor::fatalExit("Failed to open level: " + fileName);
    }
    // One byte over the limit is enough for the parser to refuse it.
    const std::streamoff size = fileSize(file);
    // A failed size query gives -1, which becomes 0, so the parser sees an empty text and reports
    // a bad first line. A 5,000,000-byte file is cut to 4,194,305 bytes.
    const std::size_t toRead =
        static_cast<std::size_t>(std::clamp<std::streamoff>(size, 0, LEVEL_MAX_BYTES + 1));
    std::string text(toRead, '\0');
    file.read(text.data(), static_cast<std::streamsize>(toRead));
    // Drops the zero padding if fewer bytes arrived than the size promised.
    text.resize(static_cast<std::size_t>(file.gcount()));
    return text;
}

void Level::buildTiles() {
    const glm::vec4 uvRect(0.0f, 0.0f, 1.0f, 1.0f);
    Color color;
    color.set(255, 255, 255, 255);

    tileBatch.init();
    tileBatch.begin(Vantor::ByTexture);
    for (std::size_t y = 0; y < rows.size(); ++y) {
        for (std::size_t x = 0; x < rows[y].size(); ++x) {
            // World position of the tile's lower-left corner: column 3, row 2 gives (192, 128).
            const int tileX = static_cast<int>(x) * static_cast<int>(TILE_SIZE);
            const int tileY = static_cast<int>(y) * static_cast<int>(TILE_SIZE);
            const glm::vec4 destRect(tileX, tileY, TILE_SIZE, TILE_SIZE);
            const char tile = rows[y][x];

            if (tile == '.') {
                continue;
            }
            if (const char* texturePath = wallTexture(tile)) {
                const GLuint texture = Vantor::Resources::fetchTexture(texturePath).id;
                tileBatch.draw(destRect, uvRect, texture, 0.0f, color);
            } else if (tile == '@') {
                // With several '@' the last one in row order wins; with none the start stays at
                // (0, 0).
                playerStart = glm::ivec2(tileX, tileY);
                rows[y][x] = '.';
            } else if (tile == 'Z') {
                zombieStarts.emplace_back(tileX, tileY);
                rows[y][x] = '.';
            } else {
                // The character stays in the grid: nothing is drawn there, yet isFloor treats the
                // tile as solid.
                std::cout << "Unexpected character/tile read level: " << tile << ", " << x << ", "
                          << y << std::endl;
            }
        }
    }
    tileBatch.end();
}

void Level::draw() const {
    tileBatch.render();
}

const std::vector<std::string>& Level::getRows() const {
    return rows;
}

int Level::getWidth() const {
    // Row 0 exists because the parser refuses maps of fewer than 4 rows.
    return static_cast<int>(rows[0].size());
}

int Level::getHeight() const {
    return static_cast<int>(rows.size());
}

unsigned int Level::getHumanCount() const {
    return humanCount;
}

glm::vec2 Level::getPlayerStart() const {
    return glm::vec2(playerStart);
}

const std::vector<glm::ivec2>& Level::getZombieStarts() const {
    return zombieStarts;
}
