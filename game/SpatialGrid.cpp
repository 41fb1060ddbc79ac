#include "game/SpatialGrid.h"

#include <cmath>

namespace {
// The cell index along one axis: floor(coordinate / cell size), clamped to
// the grid, and decided in float so that a huge coordinate (or a NaN, which
// goes to 0) never overflows the conversion.
int clampedCell(float coordinate, float cellSize, int count) {
    const float cell = std::floor(coordinate / cellSize);
    if (!(cell >= 0.0f)) {
        return 0;
    }
    if (cell >= static_cast<float>(count - 1)) {
        return count - 1;
    }
    return static_cast<int>(cell);
}
} // namespace

void SpatialGrid::reset(int columnCount, int rowCount, float size) {
    clear();
    if (columnCount == columns && rowCount == rows && size == cellSize) {
        return;
    }
    columns = columnCount < 1 ? 1 : columnCount;
    rows = rowCount < 1 ? 1 : rowCount;
    cellSize = size;
    heads.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), NONE);
}

void SpatialGrid::clear() {
    for (const int cell : cells) {
        heads[static_cast<std::size_t>(cell)] = NONE;
    }
    next.clear();
    previous.clear();
    cells.clear();
    points.clear();
}

void SpatialGrid::add(glm::vec2 point) {
    const int item = size();
    next.push_back(NONE);
    previous.push_back(NONE);
    cells.push_back(NONE);
    points.push_back(point);
    link(item, cellOf(point));
}

void SpatialGrid::move(int item, glm::vec2 point) {
    points[static_cast<std::size_t>(item)] = point;
    const int cell = cellOf(point);
    if (cell != cells[static_cast<std::size_t>(item)]) {
        unlink(item);
        link(item, cell);
    }
}

void SpatialGrid::removeBySwap(int item) {
    const int last = size() - 1;
    unlink(item);
    if (item != last) {
        const int cell = cells[static_cast<std::size_t>(last)];
        unlink(last);
        points[static_cast<std::size_t>(item)] = points[static_cast<std::size_t>(last)];
        link(item, cell);
    }
    next.pop_back();
    previous.pop_back();
    cells.pop_back();
    points.pop_back();
}

void SpatialGrid::query(glm::vec2 point, float reach, std::vector<int>& found) const {
    found.clear();
    const float half = reach + QUERY_SLACK;
    const int x0 = columnOf(point.x - half);
    const int x1 = columnOf(point.x + half);
    const int y0 = rowOf(point.y - half);
    const int y1 = rowOf(point.y + half);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            int item = heads[static_cast<std::size_t>(y * columns + x)];
            while (item != NONE) {
                found.push_back(item);
                item = next[static_cast<std::size_t>(item)];
            }
        }
    }
}

int SpatialGrid::cellsWithin(glm::vec2 point, float reach) const {
    const float half = reach + QUERY_SLACK;
    const int width = columnOf(point.x + half) - columnOf(point.x - half) + 1;
    const int height = rowOf(point.y + half) - rowOf(point.y - half) + 1;
    return width * height;
}

int SpatialGrid::columnOf(float x) const {
    return clampedCell(x, cellSize, columns);
}

int SpatialGrid::rowOf(float y) const {
    return clampedCell(y, cellSize, rows);
}

int SpatialGrid::cellOf(glm::vec2 point) const {
    return rowOf(point.y) * columns + columnOf(point.x);
}

void SpatialGrid::link(int item, int cell) {
    const std::size_t i = static_cast<std::size_t>(item);
    const int head = heads[static_cast<std::size_t>(cell)];
    cells[i] = cell;
    previous[i] = NONE;
    next[i] = head;
    if (head != NONE) {
        previous[static_cast<std::size_t>(head)] = item;
    }
    heads[static_cast<std::size_t>(cell)] = item;
}

void SpatialGrid::unlink(int item) {
    const std::size_t i = static_cast<std::size_t>(item);
    const int before = previous[i];
    const int after = next[i];
    if (before != NONE) {
        next[static_cast<std::size_t>(before)] = after;
    } else {
        heads[static_cast<std::size_t>(cells[i])] = after;
    }
    if (after != NONE) {
        previous[static_cast<std::size_t>(after)] = before;
    }
}
