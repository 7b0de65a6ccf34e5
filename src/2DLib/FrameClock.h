#pragma once
// The frame clock: every value in milliseconds of the system timer. The
// game clock is the sum of all frame deltas since the start and is the time
// base of animations, motions and timers; the frame loop advances it at the
// end of every frame, tests set it directly.

#include <cstdint>

namespace velmora {

struct CFrameClock {
    uint32_t frameTime = 0;   // timer at the end of the last frame, less the pause offset
    uint32_t frameDelta = 10; // length of the last frame
    uint32_t gameClock = 0;   // sum of all frame deltas
    uint32_t pauseOffset = 0; // time left out of the clock (screen grabs)
};

extern CFrameClock g_FrameClock;

inline uint32_t GetGameClock() { return g_FrameClock.gameClock; }

} // namespace velmora
