#pragma once

#include <cstdint>

// Every random engine of the game is seeded from the calendar time in whole
// seconds, read here. Tests pin the seed to replay exact outcomes; the game
// itself never does.
std::uint32_t timeSeed();

void pinTimeSeed(std::uint32_t seconds);
void unpinTimeSeed();
