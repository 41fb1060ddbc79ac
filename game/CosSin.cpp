#include "game/CosSin.h"

#include <cmath>

// Everything here is double-precision arithmetic that IEEE 754 defines bit
// for bit (the game's build switches off fused multiply-adds), rounded once
// to float at the end, so no C library is involved.

namespace {
// pi/2 split in three so that k * PIO2_HI and k * PIO2_MID are exact for the
// quadrant counts reached (Cody and Waite's reduction): their trailing bits
// are zero.
constexpr double TWO_OVER_PI = 0x1.45f306dc9c883p-1;
constexpr double PIO2_HI = 0x1.921fb544p+0;       // the first 33 bits of pi/2
constexpr double PIO2_MID = 0x1.0b4611a6p-34;     // the next 33
constexpr double PIO2_LO = 0x1.3198a2e037073p-69; // the rest, rounded

// Taylor series to the 17th and 18th power: on [-pi/4, pi/4] the first term
// left out is below 2^-60 of the result, far below a float's last bit.
double sineKernel(double x) {
    const double z = x * x;
    double p = -1.0 / 355687428096000.0; // -1/17!
    p = p * z + 1.0 / 1307674368000.0;
    p = p * z - 1.0 / 6227020800.0;
    p = p * z + 1.0 / 39916800.0;
    p = p * z - 1.0 / 362880.0;
    p = p * z + 1.0 / 5040.0;
    p = p * z - 1.0 / 120.0;
    p = p * z + 1.0 / 6.0;
    return x - x * z * p;
}

double cosineKernel(double x) {
    const double z = x * x;
    double p = 1.0 / 6402373705728000.0; // 1/18!
    p = p * z - 1.0 / 20922789888000.0;
    p = p * z + 1.0 / 87178291200.0;
    p = p * z - 1.0 / 479001600.0;
    p = p * z + 1.0 / 3628800.0;
    p = p * z - 1.0 / 40320.0;
    p = p * z + 1.0 / 720.0;
    p = p * z - 1.0 / 24.0;
    p = p * z + 1.0 / 2.0;
    return 1.0 - z * p;
}
} // namespace

CosSin computeCosSin(float radians) {
    const double x = radians;
    if (!std::isfinite(x)) {
        const float nan = std::nanf("");
        return CosSin{nan, nan};
    }
    if (x == 0.0) {
        return CosSin{1.0f, radians}; // keeps the sign of a negative zero
    }
    // The nearest multiple of pi/2, and what is left, within pi/4 of zero.
    const double k = std::floor(x * TWO_OVER_PI + 0.5);
    const double rest = ((x - k * PIO2_HI) - k * PIO2_MID) - k * PIO2_LO;
    const double c = cosineKernel(rest);
    const double s = sineKernel(rest);
    // The quadrant turns (c, s) by a quarter turn at a time; fmod keeps its
    // sign, hence the correction.
    int quadrant = static_cast<int>(std::fmod(k, 4.0));
    if (quadrant < 0) {
        quadrant += 4;
    }
    switch (quadrant) {
    case 1:
        return CosSin{static_cast<float>(-s), static_cast<float>(c)};
    case 2:
        return CosSin{static_cast<float>(-c), static_cast<float>(-s)};
    case 3:
        return CosSin{static_cast<float>(s), static_cast<float>(-c)};
    default:
        return CosSin{static_cast<float>(c), static_cast<float>(s)};
    }
}
