#pragma once
// The players' own merchants and their names.

#include <cstdint>

namespace velmora {

class CGameState;
class CGameCommand;

// The mark of a player's merchant whose seat nobody has taken (a loaded
// game's players until they choose theirs); the computer runs him meanwhile.
inline constexpr uint16_t kFreeSeat = 0x8000;

// What a player chose in the lobby: his home town and whether he plays a man.
struct PlayerLobbyChoice {
    uint8_t homeTown = 0;
    uint8_t male = 1;
};

// Command 167: a human player's merchant with his start money, person,
// office and ships in his home town; the merchant of the command's slot
// and, at that slot's machine, the local player. Gives his index, or
// 0xFFFF when none could be added.
uint16_t CreatePlayerMerchant(CGameState& state, const CGameCommand& cmd);
// Points the merchant's names at user-name slot `slot` of the name lists,
// emptied; a slot beyond the user names leaves him his built-in names.
void ReserveCustomNames(CGameState& state, uint16_t merchant, uint32_t slot);

} // namespace velmora
