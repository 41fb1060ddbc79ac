#pragma once

#include "engine/GlyphRenderer.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

constexpr float TILE_SIZE = 64.0f;

// The town: a grid of one-character tiles read from a text file. Row 0 is the
// file's first map line and lies at the bottom of the world (y grows up).
//
// The wall tiles are batched once, while loading; draw() only renders that
// finished batch and never rebuilds it.
class Level {
public:
    // Loads the file or ends the process with a message naming the file and
    // the problem. Needs a current GL context.
    explicit Level(const std::string& fileName);

    void draw() const;

    const std::vector<std::string>& getRows() const;
    int getWidth() const; // length of row 0
    int getHeight() const;
    unsigned int getHumanCount() const;
    glm::vec2 getPlayerStart() const;
    const std::vector<glm::ivec2>& getZombieStarts() const;

private:
    static std::string readFile(const std::string& fileName);
    void buildTiles();

    std::vector<std::string> rows;
    unsigned int humanCount = 0;
    Vantor::GlyphRenderer tileBatch;
    glm::ivec2 playerStart{0, 0};
    std::vector<glm::ivec2> zombieStarts;
};

// Whether the tile at column x, row y is floor. Anything outside the grid,
// including a cell past the end of a short row, is solid.
bool isFloor(const std::vector<std::string>& rows, int x, int y);
