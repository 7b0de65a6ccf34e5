#pragma once
// What a convoy does that reaches beyond the ship records: setting out,
// sailing and arriving, the expedition off the chart's west edge, a ship
// joining, and dissolving with the escort fees of a public convoy.

#include <cstdint>

namespace velmora {

class CGameState;

// The convoy sets out at its slowest member's speed; false when it stays.
bool ConvoyDepart(CGameState& state, uint16_t convoy);
// One tick under way; false when the convoy arrived (or stopped for a
// battle or an expedition).
bool ConvoyMove(CGameState& state, uint16_t convoy, bool flag32);
void ConsiderExpedition(CGameState& state, uint16_t convoy);
void LeaveOnExpedition(CGameState& state, uint16_t convoy);
void ReturnFromExpedition(CGameState& state, uint16_t convoy, uint32_t departureTick);
bool JoinConvoy(CGameState& state, uint16_t shipInConvoy, uint16_t joining);
void DissolveConvoy(CGameState& state, uint16_t convoy);

void PostConvoyLetter(CGameState& state, int type, uint16_t merchant, uint8_t town, uint16_t nameIndex,
                      int32_t amount, uint16_t convoyOwner);

} // namespace velmora
