#pragma once

#include <glm/glm.hpp>

#include <cstddef>
#include <vector>

// A uniform grid of square cells over the map, holding numbered points: item
// i stands for element i of a list kept beside the grid (the humans, the
// zombies), and the grid is told of every move and removal in that list.
//
// It only proposes candidates. query() finds every item whose point lies
// within `reach` of a point on both axes, and some farther ones; the caller's
// own exact test decides, in the caller's order. A point outside the map is
// kept in the nearest edge cell, so nothing is ever lost: such points are
// merely proposed more often.
class SpatialGrid {
public:
    static constexpr int NONE = -1;

    // A rectangle of cells, corners included.
    struct Cells {
        int x0;
        int y0;
        int x1;
        int y1;
    };

    // A grid of `columns` x `rows` cells, each `cellSize` units across, with
    // the lower-left corner of cell (0, 0) at the origin. Empty after a
    // change of shape; otherwise the items stay.
    void setShape(int columns, int rows, float cellSize);

    // Forgets every item, in time proportional to their number.
    void clear();

    int size() const { return static_cast<int>(nodes.size()); }
    glm::vec2 pointOf(int item) const { return nodes[static_cast<std::size_t>(item)].point; }

    // Adds item number size() at `point`.
    void add(glm::vec2 point);

    // Item `item` now stands at `point`.
    void move(int item, glm::vec2 point);

    // Removes `item` as the lists remove an element: the last item takes its
    // number (and keeps its point).
    void removeBySwap(int item);

    // The cells that a square of half-side reach + QUERY_SLACK round `point`
    // overlaps. Their items are the candidates within `reach`. The slack
    // covers the rounding of the callers' float tests, which is far below one
    // unit anywhere on a map of up to 1024 tiles; beyond the map every point
    // shares the edge cells and is proposed anyway.
    Cells cellsAround(glm::vec2 point, float reach) const;

    // The items of one cell, in no particular order: the first (or NONE),
    // then each next one until NONE.
    int firstIn(int x, int y) const { return heads[static_cast<std::size_t>(y * columns + x)]; }
    int nextAfter(int item) const { return nodes[static_cast<std::size_t>(item)].next; }

    // Replaces `found` by the items of cellsAround(point, reach).
    void query(glm::vec2 point, float reach, std::vector<int>& found) const;

    int cellCount() const { return columns * rows; }

    static constexpr float QUERY_SLACK = 1.0f;

private:
    int columnOf(float x) const;
    int rowOf(float y) const;
    int cellOf(glm::vec2 point) const;
    void link(int item, int cell);
    void unlink(int item);

    // Each cell is a list of items linked forward. An item's point and link
    // lie together, so following a list reads one place per item; unlinking
    // walks its cell, which holds a few items.
    struct Node {
        glm::vec2 point;
        int next;
        int cell;
    };

    int columns = 0;
    int rows = 0;
    float cellSize = 0.0f;
    float perCell = 0.0f;   // 1 / cellSize: exact for the powers of two used
    std::vector<int> heads; // the first item of each cell, or NONE
    std::vector<Node> nodes;
};
