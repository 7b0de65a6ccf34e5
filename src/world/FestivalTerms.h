#pragma once
// What a town's festival asks: how far ahead it is announced and what its
// musicians and comedians cost. Both follow the town's population on the
// day they are asked for, so a town founded late in a game has them too.

#include "world/World.h"

#include <algorithm>
#include <cstdint>

namespace velmora {

// A festival is announced 10 to 30 days ahead, in steps of two days.
inline constexpr uint32_t kFestivalDelayStep = 2 * kTicksPerDay;
inline constexpr uint32_t kLongestFestivalLead = 30 * kTicksPerDay;

// (population mod 11 + 5) x 512 ticks.
inline uint32_t FestivalDelay(int32_t population) {
    return (static_cast<uint32_t>(std::max(population, 0)) % 11 + 5) * kFestivalDelayStep;
}

// population / 2 + 100.
inline int32_t FestivalCost(int32_t population) { return std::max(population, 0) / 2 + 100; }

} // namespace velmora
