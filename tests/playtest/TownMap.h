#pragma once

#include <glm/glm.hpp>

#include <string>
#include <vector>

// The walls of the town as the playtester knows them: which tiles are floor,
// how far each floor tile lies from the nearest wall, and the shortest walk
// between tiles. Positions are world units; tiles are 64 units square.
class TownMap {
public:
    explicit TownMap(const std::vector<std::string>& rows);

    int width() const { return columns; }
    int height() const { return rowCount; }
    bool isFloorTile(int x, int y) const;
    glm::ivec2 tileOf(glm::vec2 point) const;
    glm::vec2 tileCentre(glm::ivec2 tile) const;

    // Tiles from the tile to the nearest wall (1 next to a wall).
    int clearance(glm::ivec2 tile) const;

    // Whether an agent box (60 units across) centred on `centre` touches no wall.
    bool boxFits(glm::vec2 centre) const;

    // Where a body walking `frames` frames in `direction` at `speed` ends,
    // sliding along walls as the player's push-out roughly does.
    glm::vec2 walk(glm::vec2 centre, glm::vec2 direction, float speed, int frames) const;

    // Whether a bullet flies from `from` to `to` without meeting a wall.
    bool lineIsClear(glm::vec2 from, glm::vec2 to) const;

    // Walking distance in tiles from every tile to `goal` (-1 where unreachable).
    std::vector<int> distancesTo(glm::ivec2 goal) const;

    // The next tile to walk to from `from` on a shortest way to the goal of
    // `distances`, or `from` itself when there is none.
    glm::ivec2 nextStep(glm::ivec2 from, const std::vector<int>& distances) const;

    int index(glm::ivec2 tile) const { return tile.y * columns + tile.x; }

private:
    std::vector<std::string> rows;
    int columns = 0;
    int rowCount = 0;
    std::vector<int> clearances;
};
