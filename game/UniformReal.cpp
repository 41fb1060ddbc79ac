#include "game/UniformReal.h"

#include <cstdint>

static_assert(std::mt19937::min() == 0 && std::mt19937::max() == UINT32_MAX,
              "the draws assume an engine giving exactly 32 random bits");

UniformReal::UniformReal(float low, float high) : low(low), high(high) {}

float UniformReal::operator()(std::mt19937& engine) const {
    // One draw of 32 bits, rounded to a float and scaled into [0, 1]. The
    // rounding can reach 1 itself, which is kept just below it. Then one
    // multiplication and one addition, each rounded to float (no fused
    // multiply-add: the game's build switches contraction off).
    float unit = static_cast<float>(static_cast<std::uint32_t>(engine())) * 0x1p-32f;
    if (unit >= 1.0f) {
        unit = 0x1.fffffep-1f; // the largest float below 1
    }
    return unit * (high - low) + low;
}
