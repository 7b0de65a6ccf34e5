#include "battles/Direction.h"

#include <cstdlib>

namespace velmora {

namespace {

// The arctangent of k / 64 in 256ths of a turn, rounded, k = 0..64.
constexpr uint8_t kArcTangent[65] = {0,  1,  1,  2,  3,  3,  4,  4,  5,  6,  6,  7,  8,  8,  9,  9,  10,
                                     11, 11, 12, 12, 13, 13, 14, 15, 15, 16, 16, 17, 17, 18, 18, 19, 19,
                                     20, 20, 21, 21, 22, 22, 23, 23, 24, 24, 25, 25, 25, 26, 26, 27, 27,
                                     27, 28, 28, 29, 29, 29, 30, 30, 30, 31, 31, 31, 32, 32};

} // namespace

uint8_t DirectionFromVector(int32_t dx, int32_t dy) {
    int64_t x = dx, y = dy;
    // Halved until the quotient below fits; both axes alike keep the angle.
    while (x < -32767 || x > 32767) {
        x >>= 1;
        y >>= 1;
    }
    if (y == 0) return x > 0 ? 64 : 192;
    const int64_t q = x * 65536 / y;
    const int64_t magnitude = std::llabs(q);
    int32_t c = magnitude <= 65536 ? kArcTangent[(magnitude + 512) / 1024]
                                   : 64 - kArcTangent[(std::llabs((int64_t{1} << 30) / q) + 128) / 256];
    if (q < 0) c = -c;
    return static_cast<uint8_t>(y < 0 ? -c : 128 - c);
}

} // namespace velmora
