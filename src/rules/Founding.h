#pragma once
// New merchants and new trading offices, and the news of them.

#include <cstdint>

namespace velmora {

class CGameState;
class CKontor;

// Adds a merchant to the world (`CWorld::AddMerchant`); a human's arrival
// (kind 0) is announced to everybody by a letter of type 14 in the global
// list. Returns his index, or 0xFFFF when none could be added.
uint16_t AddMerchant(CGameState& state, uint8_t homeTown, uint16_t kind, uint8_t traitA, uint8_t traitB);
// The merchant's office in the town, founded when he has none there
// (`CWorld::FindKontor` with create). A new office is told to the view (the
// local player's chart marks the town; the town view draws it) and, once
// the game runs, announced by a letter of type 13 in the global list.
CKontor* FoundKontor(CGameState& state, uint16_t merchant, uint16_t town);

} // namespace velmora
