#pragma once

#include <random>

// A real number drawn evenly from [low, high). The standard distribution
// leaves its algorithm to each library, and libraries differ (near the top
// of the range, one keeps a draw below 1 where another can reach it): the
// same seed would give other rounds on another platform. This one draws
// exactly as GCC's library does from a 32-bit Mersenne Twister, everywhere.
class UniformReal {
public:
    UniformReal(float low, float high);

    float operator()(std::mt19937& engine) const;

private:
    float low;
    float high;
};
