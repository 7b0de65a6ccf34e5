#pragma once
// A command as a peer sends it: through the command table's check from the
// sender's slot, then run. A refused command must leave the game as it was.

#include "kit/StateHash.h"
#include "rules/GameCommand.h"
#include "session/GameSession.h"
#include "sim/GameState.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace velmora::test {

// Whether the table accepted `cmd` sent from `slot`.
inline bool RunCommandFrom(CGameState& state, CGameCommand cmd, int32_t slot) {
    cmd.sender = slot;
    const bool accepted = GameCommandTable().Accepts(state, cmd);
    const uint64_t before = HashState(state);
    ExecuteCommand(state, cmd);
    if (!accepted) {
        EXPECT_EQ(HashState(state), before) << GameCommandName(cmd.id) << " refused yet changed the game";
    }
    return accepted;
}

// The commands a window queued with the session since the last call, taken
// out of its outgoing block.
inline std::vector<CGameCommand> TakeQueued(CGameSession& session) {
    std::vector<CGameCommand> out(session.outgoing.Commands().begin(), session.outgoing.Commands().end());
    session.outgoing.Reset();
    return out;
}

} // namespace velmora::test
