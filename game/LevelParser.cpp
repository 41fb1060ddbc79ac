#include "game/LevelParser.h"

#include <cstdio>
#include <sstream>

namespace {
// Humans are placed in columns and rows 2 .. size - 2, so both need 4.
constexpr std::size_t MIN_SIDE = 4;

// A line feed ends a line, and a carriage return just before it belongs to
// the terminator, so CR LF files read like LF files. A last line without a
// terminator still counts; nothing after the final line feed does.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        std::size_t length = end - start;
        if (length > 0 && text[end - 1] == '\r') {
            --length;
        }
        lines.push_back(text.substr(start, length));
        start = end + 1;
    }
    return lines;
}

// Plain decimal digits only: extracting "-5" into an unsigned would wrap it
// to four billion humans. Leading zeros are allowed in any number; what is
// left after them must be short enough to convert without overflow.
bool parseHumanCount(const std::string& token, unsigned int& count) {
    if (token.empty() || token.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const std::size_t firstNonZero = token.find_first_not_of('0');
    const std::string digits = firstNonZero == std::string::npos ? "0" : token.substr(firstNonZero);
    if (digits.size() > 5) {
        return false;
    }
    const unsigned long value = std::stoul(digits);
    if (value > LEVEL_MAX_HUMANS) {
        return false;
    }
    count = static_cast<unsigned int>(value);
    return true;
}

// A token as the message shows it: printable ASCII as is, other bytes as
// \xNN, and no more than the first 20 bytes, so that a header of a million
// digits or of binary junk still gives a one-line message.
std::string quoted(const std::string& token) {
    constexpr std::size_t SHOWN = 20;
    std::string shown;
    for (std::size_t i = 0; i < token.size() && i < SHOWN; ++i) {
        const unsigned char byte = static_cast<unsigned char>(token[i]);
        if (byte >= 0x20 && byte < 0x7f) {
            shown += static_cast<char>(byte);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
        }
    }
    if (token.size() > SHOWN) {
        shown += "...";
    }
    return "\"" + shown + "\"";
}

// Floor once loaded: the markers are replaced by floor.
bool becomesFloor(const std::vector<std::string>& rows, std::size_t x, std::size_t y) {
    if (x >= rows[y].size()) {
        return false;
    }
    const char tile = rows[y][x];
    return tile == '.' || tile == '@' || tile == 'Z';
}

std::string checkMap(const std::vector<std::string>& rows) {
    if (rows.size() < MIN_SIDE) {
        return "it has " + std::to_string(rows.size()) + " map rows; it needs at least 4";
    }
    if (rows[0].size() < MIN_SIDE) {
        return "its first map row has " + std::to_string(rows[0].size()) +
               " tiles; it needs at least 4";
    }
    if (rows.size() > LEVEL_MAX_SIDE) {
        return "it has more than 1024 map rows";
    }
    for (const std::string& row : rows) {
        if (row.size() > LEVEL_MAX_SIDE) {
            return "a map row is longer than 1024 tiles";
        }
    }
    // Potions lie on floor in columns 1 .. width - 1 and rows 1 .. height - 1;
    // without one such tile their placement would never end.
    for (std::size_t y = 1; y < rows.size(); ++y) {
        for (std::size_t x = 1; x < rows[0].size(); ++x) {
            if (becomesFloor(rows, x, y)) {
                return "";
            }
        }
    }
    return "it has no floor tile where a potion could lie";
}
} // namespace

std::string parseLevel(const std::string& text, ParsedLevel& level) {
    if (text.size() > LEVEL_MAX_BYTES) {
        return "the file is larger than 4 MiB";
    }
    std::vector<std::string> lines = splitLines(text);

    std::istringstream header(lines.empty() ? std::string() : lines[0]);
    std::string label;
    std::string count;
    if (!(header >> label >> count)) {
        return "the first line must hold a label and the number of humans";
    }
    unsigned int humanCount = 0;
    if (!parseHumanCount(count, humanCount)) {
        return "the number of humans must be a whole number from 0 to " +
               std::to_string(LEVEL_MAX_HUMANS) + ", not " + quoted(count);
    }

    std::vector<std::string> rows(lines.begin() + 1, lines.end());
    const std::string problem = checkMap(rows);
    if (!problem.empty()) {
        return problem;
    }
    level.humanCount = humanCount;
    level.rows = std::move(rows);
    return "";
}
