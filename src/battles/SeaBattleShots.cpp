// The battle's shot slots, its own generator's companions and the offence a
// pirate's deed counts as.

#include "battles/BattleList.h"
#include "battles/SeaBattle.h"

namespace velmora {

namespace {

// Offence levels of a ship's deeds that count as an attack on the town in a
// town attack.
constexpr uint8_t kTownAttackOffence = 14;
constexpr int kWitnessLevelShift = 10;
constexpr uint16_t kWitnessChanceMask = 0x3FF;

} // namespace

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

void CSeaBattle::RaiseOffenceLevel(uint8_t level) {
    if (IsHarbourAttack() && (level == 9 || level == 11 || level == 12)) level = kTownAttackOffence;
    if ((witness >> kWitnessLevelShift) < level)
        witness = static_cast<uint16_t>((level << kWitnessLevelShift) | (witness & kWitnessChanceMask));
}

bool CSeaBattle::IsShown() const { return list.shownBattle == battleIndex; }

} // namespace velmora
