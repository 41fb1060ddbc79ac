#include "game/SpatialGrid.h"

#include "GameTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// 12 x 10 cells of 64 units, as over the test levels.
constexpr int COLUMNS = 12;
constexpr int ROWS = 10;
constexpr float CELL = 64.0f;

SpatialGrid gridOf(const std::vector<glm::vec2>& points) {
    SpatialGrid grid;
    grid.setShape(COLUMNS, ROWS, CELL);
    for (const glm::vec2& point : points) {
        grid.add(point);
    }
    return grid;
}

bool finds(const SpatialGrid& grid, glm::vec2 from, float reach, int item) {
    std::vector<int> found;
    grid.query(from, reach, found);
    return std::count(found.begin(), found.end(), item) == 1;
}

} // namespace

// Every point within the reach on both axes is proposed: at the game's three
// reaches exactly and a float below them, along both axes and diagonally,
// from query points on, just below and between cell borders.
TEST(SpatialGrid, ProposesEverythingWithinTheReach) {
    const float reaches[] = {60.0f, 35.0f, 46.0f}; // agents, bullets, potions
    const glm::vec2 froms[] = {
        {128, 128},                          // on a corner of four cells
        {std::nextafter(128.0f, 0.0f), 192}, // just below a border
        {160, 160},                          // in the middle of a cell
        {64 + 60, 64 + 35},                  // a reach beyond a border
        {0, 0},                              // the map's corner
        {COLUMNS * CELL, ROWS * CELL},       // the opposite corner, on the edge
        {std::nextafter(768.0f, 0.0f), 320}, // just inside the right edge
    };
    const glm::vec2 directions[] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                    {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    for (const float reach : reaches) {
        for (const glm::vec2& from : froms) {
            for (const glm::vec2& direction : directions) {
                for (const float distance : {reach, std::nextafter(reach, 0.0f), reach / 2}) {
                    const glm::vec2 point = from + direction * distance;
                    const SpatialGrid grid = gridOf({{9999, 9999}, point});
                    EXPECT_TRUE(finds(grid, from, reach, 1))
                        << "reach " << reach << " from " << ::testing::PrintToString(from) << " to "
                        << ::testing::PrintToString(point);
                }
            }
        }
    }
}

TEST(SpatialGrid, KeepsPointsOnCellBordersInTheCellAboveThem) {
    struct Case {
        const char* what;
        glm::vec2 point;
        glm::vec2 near;   // a query here, reach 1, finds it
        glm::vec2 beside; // a query here, reach 1, does not
    };
    const std::vector<Case> cases = {
        {"on a vertical border", {128, 100}, {130, 100}, {124, 100}},
        {"on a horizontal border", {100, 192}, {100, 194}, {100, 188}},
        {"on a corner", {128, 192}, {130, 194}, {124, 188}},
        {"a float below a border", {std::nextafter(128.0f, 0.0f), 100}, {126, 100}, {190, 100}},
    };
    for (const Case& c : cases) {
        const SpatialGrid grid = gridOf({c.point});
        EXPECT_TRUE(finds(grid, c.near, 1.0f, 0)) << c.what;
        EXPECT_FALSE(finds(grid, c.beside, 1.0f, 0)) << c.what;
    }
}

// Outside the map a point goes to the nearest edge cell: it is proposed to
// every query near it there, however far out, and never lost.
TEST(SpatialGrid, KeepsPointsFarOutsideTheMapInTheEdgeCells) {
    struct Case {
        const char* what;
        glm::vec2 point;
        glm::vec2 from;
        bool found;
    };
    const std::vector<Case> cases = {
        {"far below and left, queried beside it", {-100000, -100000}, {-99990, -100000}, true},
        {"far below and left, queried at the map's corner", {-100000, -100000}, {10, 10}, true},
        {"far right", {1e9f, 300}, {1e9f - 50, 300}, true},
        {"far above", {300, 1e30f}, {300, 1e30f}, true},
        {"just left of the map", {-0.5f, 300}, {30, 300}, true},
        {"far left, queried from the far right", {-100000, 300}, {100000, 300}, false},
        {"far outside, queried in the middle of the map", {-100000, -100000}, {400, 300}, false},
    };
    for (const Case& c : cases) {
        const SpatialGrid grid = gridOf({c.point});
        EXPECT_EQ(finds(grid, c.from, 60.0f, 0), c.found) << c.what;
    }
}

// A push can move an agent into another cell, or several cells on; the grid
// is told, and proposes it from where it now stands.
TEST(SpatialGrid, FollowsAPointMovedAcrossCells) {
    struct Case {
        const char* what;
        glm::vec2 from;
        glm::vec2 to;
    };
    const std::vector<Case> cases = {
        {"within its cell", {100, 100}, {110, 90}},
        {"over a border", {126, 100}, {131, 100}},
        {"onto a border", {126, 100}, {128, 128}},
        {"several cells on", {100, 100}, {600, 500}},
        {"out of the map", {100, 100}, {-5000, 100}},
        {"back into the map", {-5000, 100}, {300, 300}},
    };
    for (const Case& c : cases) {
        SpatialGrid grid = gridOf({{300, 600}, c.from, {500, 100}});
        grid.move(1, c.to);
        EXPECT_EQ(grid.pointOf(1), c.to) << c.what;
        EXPECT_TRUE(finds(grid, c.to, 1.0f, 1)) << c.what;
        if (glm::length(c.to - c.from) > 200.0f) {
            EXPECT_FALSE(finds(grid, c.from, 1.0f, 1)) << c.what << ": left behind";
        }
        EXPECT_TRUE(finds(grid, {300, 600}, 1.0f, 0)) << c.what;
        EXPECT_TRUE(finds(grid, {500, 100}, 1.0f, 2)) << c.what;
    }
}

// As the game's lists do: the last item takes the removed one's number.
TEST(SpatialGrid, RemovesAsTheListsRemove) {
    struct Case {
        const char* what;
        int removed;
        std::vector<glm::vec2> after;
    };
    const std::vector<glm::vec2> points = {{100, 100}, {105, 100}, {400, 400}, {700, 600}};
    const std::vector<Case> cases = {
        {"the first", 0, {{700, 600}, {105, 100}, {400, 400}}},
        {"one in the same cell as another", 1, {{100, 100}, {700, 600}, {400, 400}}},
        {"the last", 3, {{100, 100}, {105, 100}, {400, 400}}},
    };
    for (const Case& c : cases) {
        SpatialGrid grid = gridOf(points);
        grid.removeBySwap(c.removed);
        ASSERT_EQ(grid.size(), static_cast<int>(c.after.size())) << c.what;
        for (int item = 0; item < grid.size(); ++item) {
            const glm::vec2 point = c.after[static_cast<std::size_t>(item)];
            EXPECT_EQ(grid.pointOf(item), point) << c.what;
            EXPECT_TRUE(finds(grid, point, 1.0f, item)) << c.what << ": item " << item;
        }
        std::vector<int> found;
        grid.query({384, 320}, 1000.0f, found);
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, std::vector<int>({0, 1, 2})) << c.what << ": each item once";
    }
}

// The rectangle covers reach + QUERY_SLACK either way, not just the reach:
// a reach and a point with fractions, where the slack reaches into the next
// cell (the right, and the one below) and the bare reach would not.
TEST(SpatialGrid, CellsAroundKeepTheirSlackForAFractionalReach) {
    struct Case {
        const char* what;
        glm::vec2 point;
        float reach;
        SpatialGrid::Cells cells;
    };
    const std::vector<Case> cases = {
        // 100.25 + 27.5 = 127.75 stays in column 1; with the slack, 128.75 is in 2.
        {"into the column to the right", {100.25f, 300.0f}, 27.5f, {1, 4, 2, 5}},
        // 93 - 28.5 = 64.5 stays in row 1; with the slack, 63.5 is in row 0.
        {"into the row below", {300.0f, 93.0f}, 28.5f, {4, 0, 5, 1}},
    };
    const SpatialGrid grid = gridOf({});
    for (const Case& c : cases) {
        const SpatialGrid::Cells cells = grid.cellsAround(c.point, c.reach);
        EXPECT_EQ(cells.x0, c.cells.x0) << c.what;
        EXPECT_EQ(cells.y0, c.cells.y0) << c.what;
        EXPECT_EQ(cells.x1, c.cells.x1) << c.what;
        EXPECT_EQ(cells.y1, c.cells.y1) << c.what;
    }
}

// Many points, moves and removals against the plain definition: each query
// proposes every item within the reach on both axes, and each at most once.
TEST(SpatialGrid, AgreesWithAPlainScanThroughMovesAndRemovals) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> x(-200.0f, COLUMNS * CELL + 200.0f);
    std::uniform_real_distribution<float> y(-200.0f, ROWS * CELL + 200.0f);
    std::vector<glm::vec2> points;
    SpatialGrid grid;
    grid.setShape(COLUMNS, ROWS, CELL);
    std::vector<int> found;
    for (int round = 0; round < 3000; ++round) {
        glm::vec2 point;
        point.x = x(random);
        point.y = y(random);
        const int action = static_cast<int>(random() % 4);
        if (action == 0 || points.empty()) {
            grid.add(point);
            points.push_back(point);
        } else if (action == 1) {
            const int item = static_cast<int>(random() % points.size());
            grid.removeBySwap(item);
            points[static_cast<std::size_t>(item)] = points.back();
            points.pop_back();
        } else {
            const int item = static_cast<int>(random() % points.size());
            grid.move(item, point);
            points[static_cast<std::size_t>(item)] = point;
        }
        const float reach = (round % 3 == 0) ? 60.0f : (round % 3 == 1 ? 35.0f : 46.0f);
        grid.query(point, reach, found);
        std::vector<int> seen(points.size(), 0);
        for (const int item : found) {
            ASSERT_LT(item, static_cast<int>(points.size()));
            ++seen[static_cast<std::size_t>(item)];
        }
        for (std::size_t item = 0; item < points.size(); ++item) {
            ASSERT_LE(seen[item], 1) << "round " << round;
            const glm::vec2 offset = points[item] - point;
            if (std::abs(offset.x) < reach && std::abs(offset.y) < reach) {
                ASSERT_EQ(seen[item], 1) << "round " << round << ", item " << item;
            }
            ASSERT_EQ(grid.pointOf(static_cast<int>(item)), points[item]);
        }
    }
}

// The game keeps its grids from frame to frame and brings them up to the
// lists; a new level's shape starts them afresh.
TEST(SpatialGrid, KeepsItsItemsUntilClearedOrReshaped) {
    struct Case {
        const char* what;
        void (*change)(SpatialGrid&);
        int sizeAfter;
    };
    const std::vector<Case> cases = {
        {"the same shape again", [](SpatialGrid& grid) { grid.setShape(COLUMNS, ROWS, CELL); }, 2},
        {"cleared", [](SpatialGrid& grid) { grid.clear(); }, 0},
        {"more columns", [](SpatialGrid& grid) { grid.setShape(COLUMNS + 1, ROWS, CELL); }, 0},
        {"larger cells", [](SpatialGrid& grid) { grid.setShape(COLUMNS, ROWS, 2 * CELL); }, 0},
    };
    for (const Case& c : cases) {
        SpatialGrid grid = gridOf({{100, 100}, {700, 600}});
        c.change(grid);
        ASSERT_EQ(grid.size(), c.sizeAfter) << c.what;
        std::vector<int> found;
        grid.query({384, 320}, 1000.0f, found);
        EXPECT_EQ(found.size(), static_cast<std::size_t>(c.sizeAfter)) << c.what;
        grid.add({300, 300});
        EXPECT_TRUE(finds(grid, {300, 300}, 1.0f, c.sizeAfter)) << c.what << ": usable again";
    }
}
