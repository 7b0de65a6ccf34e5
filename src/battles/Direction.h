#pragma once
// Directions of the battle area: bytes of 256 steps, clockwise, 0 toward
// decreasing y, 64 toward increasing x. Every battle computes them, and the
// sines of them, from integer tables, so that each machine finds the same
// course.

#include <cmath>
#include <cstdint>

namespace velmora {

// The whole square root of a squared distance. The floating root is only a
// first guess: the integer correction after it makes the result the exact
// integer root on every machine, whatever its floating point gives, and the
// battles take thousands of distances a step.
inline int64_t DistanceRoot(int64_t v) {
    if (v <= 0) return 0;
    uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(v)));
    const uint64_t u = static_cast<uint64_t>(v);
    while (r > 0 && r * r > u) --r;
    while ((r + 1) * (r + 1) <= u) ++r;
    return static_cast<int64_t>(r);
}

// The direction of the vector (dx, dy); (0, 0) gives 192.
uint8_t DirectionFromVector(int32_t dx, int32_t dy);

// The sine of a quarter turn in 64 steps, 16.16: entry k is sin(k / 64 of a
// quarter turn) × 65536, rounded; the last entry is exactly 1.
inline constexpr int32_t kSineTable[65] = {
    0,     1608,  3216,  4821,  6424,  8022,  9616,  11204, 12785, 14359, 15924, 17479, 19024,
    20557, 22078, 23586, 25080, 26558, 28020, 29466, 30893, 32303, 33692, 35062, 36410, 37736,
    39040, 40320, 41576, 42806, 44011, 45190, 46341, 47464, 48559, 49624, 50660, 51665, 52639,
    53581, 54491, 55368, 56212, 57022, 57798, 58538, 59244, 59914, 60547, 61145, 61705, 62228,
    62714, 63162, 63572, 63944, 64277, 64571, 64827, 65043, 65220, 65358, 65457, 65516, 65536};

// The sine and cosine of a direction byte, 16.16 (64 gives sine 1, 0 gives
// cosine 1). A ship at direction d moves by (sine, -cosine).
constexpr int32_t SineOf(uint8_t direction) {
    const int k = direction & 63;
    const int32_t magnitude = (direction & 64) ? kSineTable[64 - k] : kSineTable[k];
    return (direction & 128) ? -magnitude : magnitude;
}
constexpr int32_t CosineOf(uint8_t direction) { return SineOf(static_cast<uint8_t>(direction + 64)); }

} // namespace velmora
