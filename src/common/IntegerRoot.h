#pragma once
// The whole square root, in integers only: every machine of a network game
// gets the same root, whatever its floating point does.

#include <cstdint>

namespace velmora {

// The integer part of the square root, exact for every 64-bit input; 0 for
// 0 and below.
constexpr int64_t IntegerSqrt(int64_t v) {
    if (v <= 0) return 0;
    int64_t r = 0;
    int64_t bit = int64_t{1} << 62;
    while (bit > v) bit >>= 2;
    for (; bit > 0; bit >>= 2) {
        if (v >= r + bit) {
            v -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
    }
    return r;
}

} // namespace velmora
