/*
 * Answers geometric questions about a town given as rows of tiles: how far a tile is from a wall,
 * where a body ends up when it walks, whether a straight line is clear and which way leads to a
 * goal. Positions in world units become tiles through tileOf, and isFloorTile then decides what is
 * passable. Wall clearances are computed once on construction, while route distances are built per
 * goal by distancesTo and handed back to nextStep, which picks one tile at a time.
 */
#include "playtest/TownMap.h"

#include "game/Agent.h"
#include "game/Level.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace {
// The four straight steps must stay first: distancesTo uses only those, while the clearance search
// and nextStep use all eight.
const glm::ivec2 NEIGHBOURS[8] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                  {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
} // namespace

// Needs at least one row, since the first one sets the width for the whole grid.
TownMap::TownMap(const std::vector<std::string>& rows)
    : rows(rows), columns(static_cast<int>(rows[0].size())),
      rowCount(static_cast<int>(rows.size())) {
    // Breadth first from every wall tile at once.
    clearances.assign(static_cast<std::size_t>(columns * rowCount), -1);
    std::deque<glm::ivec2> queue;
    for (int y = 0; y < rowCount; ++y) {
        for (int x = 0; x < columns; ++x) {
            if (!isFloorTile(x, y)) {
                clearances[static_cast<std::size_t>(index({x, y}))] = 0;
                queue.push_back({x, y});
            }
        }
    }
    while (!queue.empty()) {
        const glm::ivec2 tile = queue.front();
        queue.pop_front();
        for (const glm::ivec2& step : NEIGHBOURS) {
            const glm::ivec2 next = tile + step;
            if (next.x < 0 || next.y < 0 || next.x >= columns || next.y >= rowCount) {
                continue;
            }
            // -1 marks a tile not reached yet. The queue is first in, first out, so the first
            // value written is the smallest. A diagonal counts as one step: a tile 2 across and 1
            // up from its nearest wall gets 2.
            int& value = clearances[static_cast<std::size_t>(index(next))];
            if (value == -1) {
                value = clearances[static_cast<std::size_t>(index(tile))] + 1;
                queue.push_back(next);
            }
        }
    }
}

bool TownMap::isFloorTile(int x, int y) const {
    return isFloor(rows, x, y);
}

// Rounds down rather than towards zero, so a point just below 0 falls in tile -1 and not in tile
// 0.
glm::ivec2 TownMap::tileOf(glm::vec2 point) const {
    return glm::ivec2(static_cast<int>(std::floor(point.x / TILE_SIZE)),
                      static_cast<int>(std::floor(point.y / TILE_SIZE)));
}

glm::vec2 TownMap::tileCentre(glm::ivec2 tile) const {
    return (glm::vec2(tile) + 0.5f) * TILE_SIZE;
}

int TownMap::clearance(glm::ivec2 tile) const {
    if (tile.x < 0 || tile.y < 0 || tile.x >= columns || tile.y >= rowCount) {
        return 0;
    }
    return clearances[static_cast<std::size_t>(index(tile))];
}

bool TownMap::boxFits(glm::vec2 centre) const {
    const float half = AGENT_HALF_SIZE;
    const glm::vec2 corners[4] = {centre + glm::vec2(-half, -half), centre + glm::vec2(half, -half),
                                  centre + glm::vec2(-half, half), centre + glm::vec2(half, half)};
    for (const glm::vec2& corner : corners) {
        const glm::ivec2 tile = tileOf(corner);
        if (!isFloorTile(tile.x, tile.y)) {
            return false;
        }
    }
    return true;
}

// The direction is not normalised, so (1, 1) at speed 3 moves 3 along both axes. From (100, 100)
// it tries (103, 103), then slides to (103, 100), then to (100, 103).
glm::vec2 TownMap::walk(glm::vec2 centre, glm::vec2 direction, float speed, int frames) const {
    for (int i = 0; i < frames; ++i) {
        const glm::vec2 both = centre + direction * speed;
        const glm::vec2 alongX = centre + glm::vec2(direction.x * speed, 0.0f);
        const glm::vec2 alongY = centre + glm::vec2(0.0f, direction.y * speed);
        if (boxFits(both)) {
            centre = both;
        } else if (direction.x != 0.0f && boxFits(alongX)) {
            centre = alongX;
        } else if (direction.y != 0.0f && boxFits(alongY)) {
            centre = alongY;
        } else {
            // Nothing changes between frames, so a blocked body would stay blocked for the rest of
            // them.
            break;
        }
    }
    return centre;
}

bool TownMap::lineIsClear(glm::vec2 from, glm::vec2 to) const {
    const float length = glm::length(to - from);
    // Keeps samples less than 16 units apart: a length of 40 gives 3 steps of about 13.3. The
    // added 1 avoids dividing by zero when both ends coincide.
    const int steps = static_cast<int>(length / 16.0f) + 1;
    for (int i = 0; i <= steps; ++i) {
        const glm::vec2 point = from + (to - from) * (static_cast<float>(i) / steps);
        const glm::ivec2 tile = tileOf(point);
        if (!isFloorTile(tile.x, tile.y)) {
            return false;
        }
    }
    return true;
}

// Counts straight steps only. Tiles that cannot reach the goal keep -1, as does the whole grid
// when the goal is not floor.
std::vector<int> TownMap::distancesTo(glm::ivec2 goal) const {
    std::vector<int> distances(static_cast<std::size_t>(columns * rowCount), -1);
    if (!isFloorTile(goal.x, goal.y)) {
        return distances;
    }
    std::deque<glm::ivec2> queue{goal};
    distances[static_cast<std::size_t>(index(goal))] = 0;
    while (!queue.empty()) {
        const glm::ivec2 tile = queue.front();
        queue.pop_front();
        for (int i = 0; i < 4; ++i) {
            const glm::ivec2 next = tile + NEIGHBOURS[i];
            if (!isFloorTile(next.x, next.y)) {
                continue;
            }
            int& value = distances[static_cast<std::size_t>(index(next))];
            if (value == -1) {
                value = distances[static_cast<std::size_t>(index(tile))] + 1;
                queue.push_back(next);
            }
        }
    }
    return distances;
}

// Expects distances made by distancesTo on this same map. Returns the starting tile at the goal or
// when no route exists.
glm::ivec2 TownMap::nextStep(glm::ivec2 from, const std::vector<int>& distances) const {
    if (!isFloorTile(from.x, from.y)) {
        return from;
    }
    int best = distances[static_cast<std::size_t>(index(from))];
    glm::ivec2 bestTile = from;
    for (const glm::ivec2& step : NEIGHBOURS) {
        const glm::ivec2 next = from + step;
        if (!isFloorTile(next.x, next.y)) {
            continue;
        }
        // A diagonal step only where both tiles beside it are floor, or the
        // body would catch on the corner.
        if (step.x != 0 && step.y != 0 &&
            (!isFloorTile(from.x + step.x, from.y) || !isFloorTile(from.x, from.y + step.y))) {
            continue;
        }
        const int value = distances[static_cast<std::size_t>(index(next))];
        // Takes the lowest neighbour, so an allowed diagonal can win: from a tile at 5, straight
        // steps reach 4 at best and a diagonal can reach 3.
        if (value >= 0 && (best < 0 || value < best)) {
            best = value;
            bestTile = next;
        }
    }
    return bestTile;
}
