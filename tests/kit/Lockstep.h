#pragma once
// Two machines of one game in lockstep, as a network game runs them: each
// tick both advance, a client posts nothing, and the host's commands reach
// both in the order posted.

#include "common/Hash.h"
#include "rules/GameCommand.h"
#include "rules/Tick.h"
#include "session/SaveBlocks.h"
#include "sim/GameState.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace velmora::test {

// The shared game: the save image's blocks and the statistics. The rand
// is each machine's own.
inline uint64_t SharedGameHash(const CGameState& state) {
    ByteWriter w;
    for (const SaveBlock& b : SaveBlocks()) b.save(state, w);
    state.statistics.Save(w);
    return HashBytes(w.Data());
}

// One day of both machines; the ids of the host's commands are added to
// `sent`. Ends with a fatal failure when the client posts anything.
inline void RunLockstepDay(CGameState& host, CGameState& client, std::vector<int32_t>& sent) {
    for (uint32_t t = 0; t < kTicksPerDay; ++t) {
        AdvanceTick(host);
        AdvanceTick(client);
        ASSERT_TRUE(client.outbox.empty()) << "a client posts nothing, tick " << client.world.tick;
        std::vector<CGameCommand> batch;
        batch.swap(host.outbox);
        for (CGameCommand cmd : batch) {
            cmd.sender = 0;
            sent.push_back(cmd.id);
            ExecuteCommand(host, cmd);
            ExecuteCommand(client, cmd);
        }
        // What the batch queued in turn (the sync check's reports to the
        // host) is the sessions' business, not the world's.
        host.outbox.clear();
        client.outbox.clear();
    }
}

} // namespace velmora::test
