#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Limits that keep a broken or hostile level from exhausting memory: its
// text, its grid and the humans it asks for.
constexpr std::size_t LEVEL_MAX_BYTES = 4 * 1024 * 1024;
constexpr std::size_t LEVEL_MAX_SIDE = 1024;
constexpr unsigned int LEVEL_MAX_HUMANS = 10000;

// What a level file says: the number of humans and the map rows, in file
// order, without their line terminators.
struct ParsedLevel {
    unsigned int humanCount = 0;
    std::vector<std::string> rows;
};

// Splits a level file's text and checks that the game can run on it. Returns
// an empty string and fills `level` when it can; otherwise the problem, in
// words that follow "Invalid level <file>: ". Never reads past `text`.
std::string parseLevel(const std::string& text, ParsedLevel& level);
