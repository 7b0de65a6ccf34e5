// Feeds arbitrary lobby commands (162 to 168) and the host's messages of a
// joining player (203 to 205) to a machine in the lobby of a small game:
// every 21 bytes are one command, the first byte choosing its id and sender
// slot. The lobby's texts must stay within their bounds, the slots'
// merchants within the game, and a command the table refuses must leave
// the game's hash as it was. When the game ends, no slot plays a merchant
// of it any more.
#include "common/ByteStream.h"
#include "kit/SmallGame.h"
#include "kit/Lockstep.h"
#include "rules/GameCommand.h"
#include "session/GameSession.h"
#include "session/MapSetup.h"
#include "sim/GameState.h"
#include "world/World.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmora;
    static constexpr int32_t kIds[] = {162, 163, 164, 165, 166, 167, 168, 203, 204, 205};
    static CGameSession session;
    test::MakeSmallGame(session);
    session.ownSlot = 1;
    session.modeFlags = kSessionNetwork;
    session.OpenLobby(4);
    session.mapSetup.reset();
    for (size_t at = 0; at + 21 <= size; at += 21) {
        ByteReader r(std::span<const uint8_t>(data + at + 1, 20));
        CGameCommand cmd;
        cmd.Read(r);
        cmd.id = kIds[data[at] % 10];
        cmd.sender = (data[at] >> 4) & 7;
        CGameState& state = session.MutableState();
        if (cmd.id <= kLoadMissions) {
            const bool accepted = GameCommandTable().Accepts(state, cmd);
            const uint64_t before = test::SharedGameHash(state);
            ExecuteCommand(state, cmd);
            state.outbox.clear();
            if (!accepted && test::SharedGameHash(state) != before) std::abort();
        } else {
            session.HandleMessage(cmd, 0);
        }
        const CLobbyTable& lobby = session.State().lobby;
        for (size_t s = 0; s < lobby.slots.size(); ++s) {
            if (lobby.slots[s].name.size() > CLobbyTable::kMaxName) std::abort();
            if (lobby.slots[s].pendingChat.size() > CLobbyTable::kMaxChatLine) std::abort();
            const uint16_t m = session.State().slotMerchant[s];
            if (m != kNoSlotMerchant && m >= session.State().world.GetMerchantCount()) std::abort();
        }
        if (session.mapSetup && (session.mapSetup->count < 0 || session.mapSetup->count > CMapSetup::kMaxEntries))
            std::abort();
        if (lobby.chat.size() > CLobbyTable::kMaxChatLines) std::abort();
        if (!session.IsNetwork()) break;
    }
    // The game ends: no slot keeps a merchant of it into the next, where the
    // index would be another merchant's or none.
    session.ResetGameState();
    for (uint16_t m : session.State().slotMerchant)
        if (m != kNoSlotMerchant) std::abort();
    return 0;
}
