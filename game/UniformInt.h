#pragma once

#include <cstdint>
#include <random>

// A whole number drawn evenly from [low, high], both included. The standard
// distribution leaves its algorithm to each library, and libraries differ:
// the same seed would give other rounds on another platform. This one draws
// exactly as GCC's library does from a 32-bit Mersenne Twister, everywhere.
class UniformInt {
public:
    UniformInt(int low, int high);

    int operator()(std::mt19937& engine) const;

private:
    // An offset in [0, count) from one or more draws; count is at least 1.
    static std::uint32_t drawBelow(std::mt19937& engine, std::uint32_t count);

    int low;
    int high;
};
