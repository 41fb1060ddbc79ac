// Feeds arbitrary bytes to the level parser as a level file's text. Beyond
// not crashing, an accepted level must keep every promise the game relies
// on, and a refusal must read as one short printable line.
#include "game/LevelParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Aborting makes the fuzzer report the input as a crash, and unlike assert it also works in builds
// with NDEBUG.
void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "level parser broke a promise: %s\n", what);
        std::abort();
    }
}

bool becomesFloor(char tile) {
    return tile == '.' || tile == '@' || tile == 'Z';
}

void checkAccepted(const ParsedLevel& level) {
    require(level.humanCount <= LEVEL_MAX_HUMANS, "human count over the ceiling");
    require(level.rows.size() >= 4, "fewer than 4 rows");
    require(level.rows.size() <= LEVEL_MAX_SIDE, "more rows than the limit");
    require(level.rows[0].size() >= 4, "first row shorter than 4 tiles");
    bool potionTile = false;
    for (std::size_t y = 0; y < level.rows.size(); ++y) {
        const std::string& row = level.rows[y];
        require(row.size() <= LEVEL_MAX_SIDE, "row longer than the limit");
        require(row.find('\n') == std::string::npos, "line feed inside a row");
        // Row 0 and column 0 are skipped, and the width comes from the first row. Rows may differ
        // in length: with a first row of 5 and a row of 3, only x = 1 and 2 are looked at.
        for (std::size_t x = 1; y >= 1 && x < level.rows[0].size() && x < row.size(); ++x) {
            potionTile = potionTile || becomesFloor(row[x]);
        }
    }
    require(potionTile, "no tile where a potion could lie");
}

void checkRefused(const std::string& problem) {
    require(problem.size() < 200, "problem longer than one line");
    for (const char c : problem) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // Accepts space through tilde, so tabs and line feeds fail too.
        require(byte >= 0x20 && byte < 0x7f, "unprintable byte in the problem");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The explicit size keeps null bytes inside the text instead of ending it there.
    const std::string text(reinterpret_cast<const char*>(data), size);
    ParsedLevel level;
    const std::string problem = parseLevel(text, level);
    // An empty problem means the level was accepted, so each input is held to exactly one of the
    // two sets of promises.
    if (problem.empty()) {
        checkAccepted(level);
    } else {
        checkRefused(problem);
    }
    return 0;
}
