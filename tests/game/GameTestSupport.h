#pragma once

#include "game/Gun.h"
#include "game/PlayerGuns.h"
#include "game/TimeSeed.h"

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// Readable failure messages for positions and directions.
namespace glm {
inline void PrintTo(const vec2& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ")";
}
} // namespace glm

namespace gametest {

// Fixes the seed of every random engine made while it lives.
class PinnedSeed {
public:
    explicit PinnedSeed(std::uint32_t seconds) { pinTimeSeed(seconds); }
    ~PinnedSeed() { unpinTimeSeed(); }
    PinnedSeed(const PinnedSeed&) = delete;
    PinnedSeed& operator=(const PinnedSeed&) = delete;
};

// A gun with `figures`, made as the game makes the player's.
Gun makeGun(const GunFigures& figures);

// A width x height map: floor inside a border of brick.
std::vector<std::string> walledRoom(int width, int height);

// A level file: the "Humans: N" header, then the rows, each ended by `eol`.
std::string levelFile(unsigned int humans, const std::vector<std::string>& rows,
                      const std::string& eol = "\n");

// The same with a header line of the test's own, well formed or not.
std::string levelFileWithHeader(const std::string& header, const std::vector<std::string>& rows,
                                const std::string& eol = "\n");

::testing::AssertionResult near(glm::vec2 actual, glm::vec2 expected, float tolerance = 1e-4f);

bool isFinite(glm::vec2 v);

} // namespace gametest
