#pragma once
// Limits of the world that records of every subsystem size their arrays by,
// and the save version their blocks are written in.

#include <cstdint>

namespace velmora {

// The save version this build writes.
inline constexpr uint32_t kSaveVersion = 135;

// Towns in play at most; per-town arrays of merchants and offices have this
// many entries even when fewer towns are in play.
inline constexpr int kMaxTowns = 40;

} // namespace velmora
