// The battle's shot slots and whether this machine shows the battle.

#include "battles/BattleList.h"
#include "battles/SeaBattle.h"

namespace velmora {

uint16_t CSeaBattle::AllocShotSlot() {
    // The three views of the slots agree before anything is handed out.
    shotBitmapWords = static_cast<uint16_t>(shotBitmap.size());
    if (shotSlotCount > shotBitmapWords * 32u) shotSlotCount = static_cast<uint16_t>(shotBitmapWords * 32u);
    if (shots.size() != shotSlotCount) shots.resize(shotSlotCount);
    for (uint16_t slot = 0; slot < shotSlotCount; ++slot)
        if (!ShotInFlight(slot)) return slot;
    if (shotSlotCount > kNoShot - kShotSlotGrowth) return kNoShot;
    const uint16_t first = shotSlotCount;
    shotBitmap.push_back(0);
    ++shotBitmapWords;
    shotSlotCount = static_cast<uint16_t>(shotSlotCount + kShotSlotGrowth);
    shots.resize(shotSlotCount);
    return first;
}

bool CSeaBattle::IsShown() const { return list.shownBattle == battleIndex; }

} // namespace velmora
