#pragma once

#include <glm/glm.hpp>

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

    // An empty grid of `columns` x `rows` cells, each `cellSize` units
    // across, with the lower-left corner of cell (0, 0) at the origin. Keeps
    // its storage when the shape is unchanged.
    void reset(int columns, int rows, float cellSize);

    // Forgets every item, in time proportional to their number.
    void clear();

    int size() const { return static_cast<int>(points.size()); }
    glm::vec2 pointOf(int item) const { return points[static_cast<std::size_t>(item)]; }

    // Adds item number size() at `point`.
    void add(glm::vec2 point);

    // Item `item` now stands at `point`.
    void move(int item, glm::vec2 point);

    // Removes `item` as the lists remove an element: the last item takes its
    // number (and keeps its point).
    void removeBySwap(int item);

    // Replaces `found` by the items of every cell that a square of half-side
    // reach + QUERY_SLACK round `point` overlaps, in no particular order.
    // The slack covers the rounding of the callers' float tests, which is far
    // below one unit anywhere on a map of up to 1024 tiles; beyond the map
    // every point shares the edge cells and is proposed anyway.
    void query(glm::vec2 point, float reach, std::vector<int>& found) const;

    // How many cells query() would visit, and how many there are: a search
    // that would visit as many cells as there are items is better made
    // without the grid.
    int cellsWithin(glm::vec2 point, float reach) const;
    int cellCount() const { return columns * rows; }

    static constexpr float QUERY_SLACK = 1.0f;

private:
    int columnOf(float x) const;
    int rowOf(float y) const;
    int cellOf(glm::vec2 point) const;
    void link(int item, int cell);
    void unlink(int item);

    int columns = 0;
    int rows = 0;
    float cellSize = 1.0f;
    // Each cell is a doubly linked list of items: the first item of the cell
    // (or NONE), and for each item its neighbours and its cell.
    std::vector<int> heads;
    std::vector<int> next;
    std::vector<int> previous;
    std::vector<int> cells;
    std::vector<glm::vec2> points;
};
