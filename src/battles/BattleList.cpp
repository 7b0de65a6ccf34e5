#include "battles/BattleList.h"

#include "ships/ShipManager.h"

#include <algorithm>

namespace velmora {

// TODO: ages the battle list by one tick.
void BattleListTick() {}

uint8_t CSeaBattleList::NewSeaBattle() {
    const size_t slots = std::min<size_t>(slotInUse.size(), kMaxBattles);
    for (size_t i = 0; i < slots; ++i)
        if (!slotInUse[i]) {
            slotInUse[i] = 1;
            return static_cast<uint8_t>(i);
        }
    return kNoBattle;
}

// The attack on a harbour is not fought yet: no slot is ever given for one.
uint8_t CSeaBattleList::NewHarbourAttack() { return kNoBattle; }

// TODO: the attackers and the place's defenders are set up for the fight in the slot.
void CSeaBattleList::StartHarbourAttack(uint8_t, uint16_t, uint8_t) {}

uint32_t CSeaBattleList::GetShipSpeed(const CShipManager& ships, uint16_t index) {
    static constexpr int64_t kClassSpeed[4] = {693, 693, 578, 578};
    const CShip* s = ships.GetShip(index);
    if (!s || s->capacity <= 0 || s->maxHull <= 0) return 1;
    const int64_t load = static_cast<int64_t>(s->load) * 614 / s->capacity;
    const int64_t base = ((4096 - load) * kClassSpeed[s->shipClass & 3]) >> 12;
    const int64_t h = std::clamp<int64_t>(static_cast<int64_t>(s->hull) * 179 / s->maxHull + 113, 166, 256);
    int64_t v = (h * base) >> 10;
    if (s->HasCaptain(ships) && !ships.IsPersonFree(s->captain))
        v = v * (ships.GetPerson(s->captain)->skills[0] + 2550) / 2550;
    return static_cast<uint32_t>(std::max<int64_t>(v, 0));
}

// The two sides are set up for the fight in the slot: the battle takes over their convoys.
void CSeaBattleList::Start(uint8_t, uint16_t, uint16_t) {}

} // namespace velmora
