#include "game/Level.h"

#include "engine/Engine.h"
#include "engine/FileIO.h"
#include "engine/Resources.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace {
// Limits that keep a broken or hostile file from exhausting memory: the
// level's text, its grid, and the humans it asks for.
constexpr std::streamoff MAX_FILE_BYTES = 4 * 1024 * 1024;
constexpr std::size_t MAX_SIDE = 1024;
constexpr unsigned long MAX_HUMANS = 10000;

// Humans are placed in columns and rows 2 .. size - 2, so both need 4.
constexpr std::size_t MIN_SIDE = 4;

[[noreturn]] void refuse(const std::string& fileName, const std::string& problem) {
    Vantor::fatalExit("Invalid level " + fileName + ": " + problem);
}

std::streamoff fileSize(std::ifstream& file) {
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    return size;
}

// A line feed ends a line; a carriage return just before it belongs to the
// terminator, so CR LF files load like LF files.
bool readLine(std::ifstream& file, std::string& line) {
    if (!std::getline(file, line)) {
        return false;
    }
    if (!file.eof() && !line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return true;
}

// The count must be plain decimal digits: extracting "-5" into an unsigned
// would wrap it to four billion humans.
bool parseHumanCount(const std::string& token, unsigned int& count) {
    if (token.empty() || token.size() > 5 ||
        token.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const unsigned long value = std::stoul(token);
    if (value > MAX_HUMANS) {
        return false;
    }
    count = static_cast<unsigned int>(value);
    return true;
}

// Floor once loaded: the markers are replaced by floor.
bool becomesFloor(const std::vector<std::string>& rows, int x, int y) {
    const std::string& row = rows[static_cast<std::size_t>(y)];
    if (static_cast<std::size_t>(x) >= row.size()) {
        return false;
    }
    const char tile = row[static_cast<std::size_t>(x)];
    return tile == '.' || tile == '@' || tile == 'Z';
}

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
    if (y < 0 || x < 0 || static_cast<std::size_t>(y) >= rows.size()) {
        return false;
    }
    const std::string& row = rows[static_cast<std::size_t>(y)];
    return static_cast<std::size_t>(x) < row.size() && row[static_cast<std::size_t>(x)] == '.';
}

Level::Level(const std::string& fileName) {
    readFile(fileName);
    validate(fileName);
    buildTiles();
}

void Level::readFile(const std::string& fileName) {
    std::ifstream file;
    if (!Vantor::FileIO::openForReading(fileName, file)) {
        Vantor::fatalExit("Failed to open level: " + fileName);
    }
    if (fileSize(file) > MAX_FILE_BYTES) {
        refuse(fileName, "the file is larger than 4 MiB");
    }

    std::string tmp;
    readLine(file, tmp);
    std::istringstream header(tmp);
    std::string label;
    std::string count;
    if (!(header >> label >> count)) {
        refuse(fileName, "the first line must hold a label and the number of humans");
    }
    if (!parseHumanCount(count, humanCount)) {
        refuse(fileName, "the number of humans must be a whole number from 0 to " +
                             std::to_string(MAX_HUMANS) + ", not \"" + count + "\"");
    }

    while (readLine(file, tmp)) {
        rows.push_back(tmp);
    }
}

void Level::validate(const std::string& fileName) const {
    if (rows.size() < MIN_SIDE) {
        refuse(fileName,
               "it has " + std::to_string(rows.size()) + " map rows; it needs at least 4");
    }
    if (rows[0].size() < MIN_SIDE) {
        refuse(fileName, "its first map row has " + std::to_string(rows[0].size()) +
                             " tiles; it needs at least 4");
    }
    if (rows.size() > MAX_SIDE) {
        refuse(fileName, "it has more than 1024 map rows");
    }
    for (const std::string& row : rows) {
        if (row.size() > MAX_SIDE) {
            refuse(fileName, "a map row is longer than 1024 tiles");
        }
    }

    // Potions lie on floor in columns 1 .. width - 1 and rows 1 .. height - 1;
    // without one such tile their placement would never end.
    for (int y = 1; y < getHeight(); ++y) {
        for (int x = 1; x < getWidth(); ++x) {
            if (becomesFloor(rows, x, y)) {
                return;
            }
        }
    }
    refuse(fileName, "it has no floor tile where a potion could lie");
}

void Level::buildTiles() {
    const glm::vec4 uvRect(0.0f, 0.0f, 1.0f, 1.0f);
    Color color;
    color.set(255, 255, 255, 255);

    tileBatch.init();
    tileBatch.begin(Vantor::ByTexture);
    for (std::size_t y = 0; y < rows.size(); ++y) {
        for (std::size_t x = 0; x < rows[y].size(); ++x) {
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
                playerStart = glm::ivec2(tileX, tileY);
                rows[y][x] = '.';
            } else if (tile == 'Z') {
                zombieStarts.emplace_back(tileX, tileY);
                rows[y][x] = '.';
            } else {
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
