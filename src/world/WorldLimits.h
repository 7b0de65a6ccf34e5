#pragma once
// Limits of the world that records of every subsystem size their arrays by.

namespace velmora {

// Towns in play at most; per-town arrays of merchants and offices have this
// many entries even when fewer towns are in play.
inline constexpr int kMaxTowns = 40;

} // namespace velmora
