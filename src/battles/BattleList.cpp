#include "battles/BattleList.h"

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

// TODO: the two sides are set up for the fight in the slot: the battle takes over their convoys.
void CSeaBattleList::Start(uint8_t, uint16_t, uint16_t) {}

} // namespace velmora
