#include "game/CosSin.h"
#include "game/VectorMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {
std::int32_t bitsOf(float value) {
    std::int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Units in the last place between two finite floats of the same sign.
std::int32_t ulpsApart(float a, float b) {
    if (a == b) {
        return 0; // +0 and -0 included
    }
    const std::int32_t distance = bitsOf(a) - bitsOf(b);
    return distance < 0 ? -distance : distance;
}

// Floats numbered in order, negative ones below positive ones (both zeros
// are 0), so that a span can be walked with a stride.
std::int64_t orderOf(float value) {
    const std::int32_t bits = bitsOf(value);
    return bits >= 0 ? bits : -static_cast<std::int64_t>(bits & 0x7fffffff);
}

float floatAt(std::int64_t order) {
    const std::uint32_t bits = order >= 0 ? static_cast<std::uint32_t>(order)
                                          : static_cast<std::uint32_t>(-order) | 0x80000000u;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
} // namespace

// Against the true value rounded to float (glibc's double-precision sine and
// cosine are correctly rounded in practice): never more than one ulp apart,
// and nearly always exactly it. The game turns by up to 40 degrees; the
// wider ranges guard the quadrant reduction.
TEST(CosSin, IsWithinAnUlpOfTheTrueValue) {
    struct Span {
        float from;
        float to;
        int stride; // floats skipped between two tested ones
    };
    const Span spans[] = {
        {-0.7f, 0.7f, 4099},  // the game's turns and spreads
        {-7.0f, 7.0f, 65537}, // every quadrant, twice
        {-1000.0f, 1000.0f, 1 << 20},
        {-1e-30f, 1e-30f, 1 << 16}, // tiny angles: cosine 1, sine the angle
    };
    for (const Span& span : spans) {
        long tested = 0;
        long inexact = 0;
        for (std::int64_t at = orderOf(span.from); at <= orderOf(span.to); at += span.stride) {
            const float x = floatAt(at);
            const CosSin ours = computeCosSin(x);
            const float cosine = static_cast<float>(std::cos(static_cast<double>(x)));
            const float sine = static_cast<float>(std::sin(static_cast<double>(x)));
            ASSERT_LE(ulpsApart(ours.cosine, cosine), 1) << "cos " << x;
            ASSERT_LE(ulpsApart(ours.sine, sine), 1) << "sin " << x;
            inexact += (ours.cosine != cosine) + (ours.sine != sine);
            ++tested;
        }
        EXPECT_GT(tested, 1000);
        EXPECT_LE(inexact * 10000, tested) << "more than one result in 10,000 off by an ulp in ["
                                           << span.from << ", " << span.to << "]";
    }
}

TEST(CosSin, ExactAtTheQuadrantsAndOddInSine) {
    EXPECT_EQ(computeCosSin(0.0f).cosine, 1.0f);
    EXPECT_EQ(bitsOf(computeCosSin(0.0f).sine), bitsOf(0.0f));
    EXPECT_EQ(bitsOf(computeCosSin(-0.0f).sine), bitsOf(-0.0f));
    for (const float x : {0.1f, 0.5f, 0.6981317f, 2.0f, 5.0f}) {
        EXPECT_EQ(computeCosSin(-x).sine, -computeCosSin(x).sine) << x;
        EXPECT_EQ(computeCosSin(-x).cosine, computeCosSin(x).cosine) << x;
    }
    EXPECT_TRUE(std::isnan(computeCosSin(INFINITY).sine));
    EXPECT_TRUE(std::isnan(computeCosSin(NAN).cosine));
}

TEST(CosSin, RotatesByDegreesCounterClockwise) {
    const glm::vec2 up = rotateDegrees(glm::vec2(1.0f, 0.0f), 90.0f);
    EXPECT_NEAR(up.x, 0.0f, 1e-7f);
    EXPECT_FLOAT_EQ(up.y, 1.0f);
    const glm::vec2 turned = rotateDegrees(glm::vec2(0.6f, 0.8f), -40.0f);
    EXPECT_NEAR(glm::length(turned), 1.0f, 1e-6f);
    EXPECT_NEAR(std::atan2(turned.y, turned.x) - std::atan2(0.8f, 0.6f), -0.6981317f, 1e-6f);
}
