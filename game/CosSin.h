#pragma once

// The cosine and sine of an angle in radians, computed by the game itself so
// that every platform turns by exactly the same amounts: C libraries round
// the last bit of their single-precision sine and cosine differently, and one
// bit is enough to send a round elsewhere within seconds.
//
// Accurate to within an ulp of the true value (nearly always correctly
// rounded) for |radians| up to a million; the game turns by at most 40
// degrees. Beyond that the reduction loses precision but stays the same on
// every platform.
struct CosSin {
    float cosine;
    float sine;
};

CosSin computeCosSin(float radians);
