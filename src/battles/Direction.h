#pragma once
// Directions of the battle area: bytes of 256 steps, clockwise, 0 toward
// decreasing y, 64 toward increasing x. Every battle computes them from one
// integer table, so that each machine finds the same course.

#include <cstdint>

namespace velmora {

// The direction of the vector (dx, dy); (0, 0) gives 192.
uint8_t DirectionFromVector(int32_t dx, int32_t dy);

} // namespace velmora
