/*
 * Builds the guns, level texts and comparisons that the game tests share. Level text is made in
 * stages: rows, such as those of a walled room, are joined under a header line, and the usual
 * header with a human count goes through the same general builder.
 */
#include "GameTestSupport.h"

#include <cmath>

namespace gametest {

Gun makeGun(const GunFigures& figures) {
    return Gun(figures.name, figures.shotInterval, figures.pelletsPerShot, figures.spreadDegrees,
               figures.projectileDamage, figures.projectileSpeed);
}

std::vector<std::string> walledRoom(int width, int height) {
    const std::string wall(static_cast<std::size_t>(width), 'B');
    // Width must be at least 2, since a negative count cast to size_t turns huge, and height at
    // least 1 for front() to exist. Width 12 gives B, ten dots, B.
    const std::string inside = "B" + std::string(static_cast<std::size_t>(width - 2), '.') + "B";
    std::vector<std::string> rows(static_cast<std::size_t>(height), inside);
    rows.front() = wall;
    rows.back() = wall;
    return rows;
}

std::string levelFile(unsigned int humans, const std::vector<std::string>& rows,
                      const std::string& eol) {
    return levelFileWithHeader("Humans: " + std::to_string(humans), rows, eol);
}

std::string levelFileWithHeader(const std::string& header, const std::vector<std::string>& rows,
                                const std::string& eol) {
    std::string text = header + eol;
    for (const std::string& row : rows) {
        text += row + eol;
    }
    return text;
}

::testing::AssertionResult near(glm::vec2 actual, glm::vec2 expected, float tolerance) {
    // The tolerance applies to each axis separately, and a NaN on either one fails.
    if (std::abs(actual.x - expected.x) <= tolerance &&
        std::abs(actual.y - expected.y) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ") is not within " << tolerance << " of ("
           << expected.x << ", " << expected.y << ")";
}

bool isFinite(glm::vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

} // namespace gametest
