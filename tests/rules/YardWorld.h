#pragma once
// The small world of the yard and ship tests: two towns and two merchants
// of town 0 (0 human, 1 a computer merchant), with three ship names written
// into the test's folder.

#include "kit/TempDir.h"
#include "sim/GameState.h"
#include "world/World.h"

namespace velmora::test {

inline constexpr uint32_t kYardWorldStart = 1250 * kTicksPerYear + 100 * kTicksPerDay;

inline void MakeYardWorld(CGameState& state, const TempDir& dir) {
    dir.Write("scripts/Namen_spa.ini", "[PERSONENNAMEN]\nSchiffsnamen=3\n");
    dir.Write("scripts/NamenSchiffe_spa.txt", "Santa Ana\nLa Gaviota\nEl Halcon\n");
    state.names.Load();
    state.world.Clear(kYardWorldStart);
    state.world.AppendTown(0, 0, state.names);
    state.world.AppendTown(1, 0, state.names);
    state.world.AddMerchant(0, 0, 3, 4);
    state.world.AddMerchant(0, 1, 3, 4);
    state.ships.Clear(0, 3);
}

} // namespace velmora::test
