// Feeds arbitrary bytes to the command packets a network game receives: the
// first byte picks the connection (a client slot, or the host's packet with
// its sender tag), the rest is the packet; with its top bit set, the rest is
// only the 20-byte records, so that mutations reach the checks rather than
// the packet's length test. Every command decoded is checked
// by the command table against a small two-player game; those it accepts
// are then executed, in order, on a fresh copy of that game loaded from its
// save image. A packet must never reach past what the game holds.
#include "common/ByteStream.h"
#include "kit/SmallGame.h"
#include "rules/GameCommand.h"
#include "session/CommandBlock.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/World.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace velmora;

// Merchants 1 and 2 are the players of client slots 1 and 2.
void SeatPlayers(CGameState& state) {
    state.slotMerchant.fill(kNoSlotMerchant);
    for (uint16_t m : {1, 2}) {
        state.slotMerchant[m] = m;
        state.world.GetMerchant(m)->computerFlags = 0;
    }
}

struct Game {
    CGameSession session;
    std::vector<uint8_t> image;
    Game() {
        test::MakeSmallGame(session);
        SeatPlayers(session.State());
        ByteWriter w;
        session.SaveGameState(session.State(), w);
        image = w.Data();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static Game* game = new Game;
    static CGameSession* scratch = new CGameSession;
    CCommandBlock block;
    const std::span<const uint8_t> packet(data + 1, size - 1);
    const int32_t slot = (data[0] & 0x7F) % (kSlotCount + 1);
    if (data[0] & 0x80) {
        ByteReader r(packet);
        for (size_t i = 0; i < CCommandBlock::kCapacity && r.Remaining() >= CGameCommand::kWireSize; ++i) {
            CGameCommand cmd;
            if (!cmd.Read(r)) std::abort();
            cmd.sender = slot % kSlotCount;
            block.Append(cmd);
        }
    } else if (!(slot == kSlotCount ? block.ReadHostPacket(packet) : block.ReadClientPacket(packet, slot))) {
        return 0;
    }
    const CCommandTable& table = GameCommandTable();
    bool any = false;
    for (const CGameCommand& cmd : block.Commands()) any |= table.Accepts(game->session.State(), cmd);
    if (!any) return 0;
    scratch->ResetGameState();
    CGameState& state = scratch->State();
    ByteReader r(game->image);
    std::string error;
    if (!scratch->LoadGameState(state, r, false, &error)) std::abort();
    SeatPlayers(state);
    for (const CGameCommand& cmd : block.Commands()) ExecuteCommand(state, cmd);
    return 0;
}
