// Rounding to 64-bit integers, for geometry whose intermediate offsets can exceed 32 bits (the
// distance between two 32-bit coordinates needs 33).
#pragma once

#include <cstdint>

// Real to integer, halves to the even neighbour, as RoundHalfEven but clamped to the 64-bit
// range (NaN gives 0).
int64_t RoundHalfEven64(double v);
