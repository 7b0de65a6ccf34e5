#pragma once
// The whole game's state as one number, for determinism guards: the save
// image's blocks, the statistics and the session's rand. Two runs from one
// start must give the same hash; a recorded hash pins today's results so a
// change that drifts the same way in both runs is still caught.

#include <cstdint>

namespace velmora {
class CGameState;
}

namespace velmora::test {

uint64_t HashState(const CGameState& state);

// The game's hash with what the session keeps beside it while players
// gather and never saves: the lobby's slots, names, chat and state, and the
// merchant each slot plays. A lobby command changes only these.
uint64_t HashStateAndLobby(const CGameState& state);

} // namespace velmora::test
