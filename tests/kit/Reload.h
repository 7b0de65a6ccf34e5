#pragma once
// A running game saved and loaded into a second state, for the tests that
// play both on and compare them.

#include "common/ByteStream.h"
#include "kit/TestSession.h"
#include "session/GameSession.h"
#include "session/SaveBlocks.h"
#include "sim/GameState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velmora::test {

// The game's save image as the session writes it.
inline std::vector<uint8_t> SavedGameImage(CGameState& state) {
    ByteWriter w;
    TestSession().SaveGameState(state, w);
    return w.Take();
}

// `state` saved and loaded into `into` (a fresh state when none is given),
// seated as `state` is. What the running game keeps beside its save goes on
// as it was: the session's generator, the day's hiring requests and the
// host's festival draw (a real load draws that anew). Null, with a failure,
// when the image does not load or does not save back to the same bytes.
inline std::unique_ptr<CGameState> ReloadedGame(CGameState& state, std::unique_ptr<CGameState> into = nullptr) {
    if (!into) into = std::make_unique<CGameState>();
    // A load keeps what the program read at start-up (the sea chart, the
    // town table, the name lists: the town names in the image are only a
    // copy), as the game's own load does.
    TakeProgramTables(state, *into);
    into->seat.ownSlot = state.seat.ownSlot;
    into->seat.localMerchant = state.seat.localMerchant;
    into->seat.modeFlags = state.seat.modeFlags;
    const std::vector<uint8_t> saved = SavedGameImage(state);
    ByteReader r(saved);
    std::string error;
    if (!TestSession().LoadGameState(*into, r, false, &error)) {
        ADD_FAILURE() << "the saved game does not load: " << error;
        return nullptr;
    }
    if (SavedGameImage(*into) != saved) {
        ADD_FAILURE() << "the loaded game saves other bytes";
        return nullptr;
    }
    into->rand.Seed(state.rand.State());
    into->jobRequests = state.jobRequests;
    into->world.festivalTown = state.world.festivalTown;
    into->world.festivalDueTick = state.world.festivalDueTick;
    return into;
}

} // namespace velmora::test
