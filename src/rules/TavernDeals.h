#pragma once
// The tavern's dealings that move goods and money: the travelling trader's
// sale and the arms dealer's trade. The commands of the tavern's persons
// that call them live in TavernCommands.cpp.

#include <cstdint>

namespace velmora {

class CGameState;

inline constexpr uint16_t kTavernNoShip = 0xFFFF;

// The trader's goods bought by `buyer` for `price` in all: `units` loads or
// barrels of `good` go into his ships from `firstShip` on (its convoy after
// it), or without a ship into his office in `town`, which gives up what the
// ships did not take from its market. `seller`, when a merchant, is paid.
// Nothing at all without an office to take them; nothing for no goods.
void TraderDeal(CGameState& state, uint16_t buyer, uint8_t seller, uint8_t good, uint8_t town, int32_t price,
                uint16_t units, uint16_t firstShip);

// What the arms dealer does for the merchant: `pieces` (of ten) of weapon
// 0..3 bought at `price` a piece into his ship `ship` and its convoy (or his
// office in the town for an index that names no ship in use, such as
// kTavernNoShip or the ship count), or sold from them. Buying stops
// when the town has no more, the cash runs out or the holds are full;
// selling sells no more than is carried. Nothing without a price or pieces.
void ArmsDealerDeal(CGameState& state, int32_t price, int32_t pieces, uint8_t town, uint16_t merchant,
                    uint8_t weapon, bool buys, uint16_t ship);

} // namespace velmora
