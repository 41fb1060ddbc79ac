/*
 * Keeps numbered points sorted into square cells so that neighbours are found without scanning all
 * of them. The heads array starts a linked list per cell, and the nodes, indexed by item number,
 * carry the links. Adding, moving and removing go through link and unlink, which keep a node's
 * stored cell in step with the list it hangs in. setShape must come first, as it creates the
 * cells.
 */
#include "game/SpatialGrid.h"

namespace {
// The cell index along one axis: floor(coordinate / cell size), clamped to
// the grid. Decided in float, so that a huge coordinate (or a NaN, which goes
// to 0) never overflows the conversion; below 0 everything clamps to 0, so
// the conversion, which truncates, only ever sees values where it floors.
int clampedCell(float coordinate, float perCell, int count) {
    const float cell = coordinate * perCell;
    // Written as a negation so that NaN, which fails every comparison, also lands here.
    if (!(cell >= 0.0f)) {
        return 0;
    }
    // Tested before the conversion: with 3 columns of 64 units, x = 200 gives 3.125 and is clamped
    // to 2.
    if (cell >= static_cast<float>(count - 1)) {
        return count - 1;
    }
    return static_cast<int>(cell);
}
} // namespace

void SpatialGrid::setShape(int columnCount, int rowCount, float size) {
    const int newColumns = columnCount < 1 ? 1 : columnCount;
    const int newRows = rowCount < 1 ? 1 : rowCount;
    if (newColumns == columns && newRows == rows && size == cellSize) {
        return;
    }
    nodes.clear();
    columns = newColumns;
    rows = newRows;
    cellSize = size;
    perCell = 1.0f / size;
    heads.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), NONE);
}

void SpatialGrid::clear() {
    for (const Node& node : nodes) {
        // Resetting only the occupied cells keeps the cost independent of the grid's size.
        heads[static_cast<std::size_t>(node.cell)] = NONE;
    }
    nodes.clear();
}

void SpatialGrid::add(glm::vec2 point) {
    // Taken before the push, so it is the new node's index.
    const int item = size();
    nodes.push_back(Node{point, NONE, NONE});
    link(item, cellOf(point));
}

void SpatialGrid::move(int item, glm::vec2 point) {
    Node& node = nodes[static_cast<std::size_t>(item)];
    node.point = point;
    const int cell = cellOf(point);
    if (cell != node.cell) {
        unlink(item);
        link(item, cell);
    }
}

void SpatialGrid::removeBySwap(int item) {
    const int last = size() - 1;
    unlink(item);
    if (item != last) {
        const Node moved = nodes[static_cast<std::size_t>(last)];
        // The last item must leave its list under its old number before that number disappears.
        // Removing 1 of 5 items relinks item 4 as item 1, then drops slot 4.
        unlink(last);
        nodes[static_cast<std::size_t>(item)].point = moved.point;
        link(item, moved.cell);
    }
    nodes.pop_back();
}

SpatialGrid::Cells SpatialGrid::cellsAround(glm::vec2 point, float reach) const {
    // With 64-unit cells, x = 100 and reach 30 span 69 to 131, so columns 1 to 2.
    const float half = reach + QUERY_SLACK;
    return Cells{columnOf(point.x - half), rowOf(point.y - half), columnOf(point.x + half),
                 rowOf(point.y + half)};
}

void SpatialGrid::query(glm::vec2 point, float reach, std::vector<int>& found) const {
    found.clear();
    const Cells cells = cellsAround(point, reach);
    for (int y = cells.y0; y <= cells.y1; ++y) {
        for (int x = cells.x0; x <= cells.x1; ++x) {
            for (int item = firstIn(x, y); item != NONE; item = nextAfter(item)) {
                found.push_back(item);
            }
        }
    }
}

int SpatialGrid::columnOf(float x) const {
    return clampedCell(x, perCell, columns);
}

int SpatialGrid::rowOf(float y) const {
    return clampedCell(y, perCell, rows);
}

int SpatialGrid::cellOf(glm::vec2 point) const {
    // Row by row, the same layout firstIn uses.
    return rowOf(point.y) * columns + columnOf(point.x);
}

void SpatialGrid::link(int item, int cell) {
    Node& node = nodes[static_cast<std::size_t>(item)];
    node.cell = cell;
    node.next = heads[static_cast<std::size_t>(cell)];
    // New items go to the front, so a cell lists its latest arrival first.
    heads[static_cast<std::size_t>(cell)] = item;
}

void SpatialGrid::unlink(int item) {
    const Node& node = nodes[static_cast<std::size_t>(item)];
    // Pointing at the link itself lets the head and later nodes be handled alike. The item must be
    // in its cell's list, or the walk would run past the end.
    int* link = &heads[static_cast<std::size_t>(node.cell)];
    while (*link != item) {
        link = &nodes[static_cast<std::size_t>(*link)].next;
    }
    *link = node.next;
}
