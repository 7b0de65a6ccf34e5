/*
 * Carries ship-group changes between machines. QueueShipGroup turns a group into packets, wraps
 * each in a command and hands it to the sink or, when none is set, to the session's queue. On the
 * receiving side OnSetShipGroup checks the bytes and writes the ships into the merchant. A packet
 * marked as first replaces the group and the others append, so the first must be applied before
 * its followers.
 */
#include "world/MerchantCommands.h"

#include "rules/GameCommand.h"
#include "sim/GameState.h"
#include "session/GameSession.h"
#include "ships/ShipManager.h"
#include "world/World.h"

namespace velmora {

namespace {

CommandSink& Sink() {
    static CommandSink sink;
    return sink;
}

// Drops the packet's first four bytes: p[4] becomes b[0] in OnSetShipGroup.
CGameCommand FromPacket(const ShipGroupPacket& p) {
    CGameCommand cmd(CMerchant::kShipGroupCommand);
    std::array<uint8_t, 16> args{};
    for (size_t i = 0; i < args.size(); ++i) args[i] = p[4 + i];
    cmd.SetArgBytes(args);
    return cmd;
}

// Command 191: a piece of a merchant's ship group from another machine.
void OnSetShipGroup(CGameState& state, CGameCommand& cmd) {
    const std::array<uint8_t, 16> b = cmd.ArgBytes();
    // The top bit is a separate mark, so 0x83 means merchant 3 with `first` set.
    const uint16_t merchant = b[0] & 0x7F;
    const bool first = (b[0] & 0x80) != 0;
    const int group = b[1] & 0x7F;
    const bool flag = (b[1] & 0x80) != 0;
    // The group and merchant bytes come from a peer: both are checked before
    // they index anything.
    if (group >= CMerchant::kShipGroups || merchant >= state.world.GetMerchantCount()) return;
    // The local player's machine applied his own group when he made it.
    if (merchant == state.seat.localMerchant) return;
    if (!SenderActsFor(state, cmd, merchant)) return;
    uint16_t ships[CMerchant::kShipsPerPacket];
    size_t n = 0;
    for (; n < CMerchant::kShipsPerPacket; ++n) {
        const uint16_t s = static_cast<uint16_t>(b[2 + 2 * n] | (b[3 + 2 * n] << 8));
        // The first index outside the fleet ends the list; if that is the very first one, an empty
        // list is passed on.
        if (s >= state.ships.ShipCount()) break;
        ships[n] = s;
    }
    CMerchant* m = state.world.GetMerchant(merchant);
    if (first)
        m->SetShipGroup(group, std::span<const uint16_t>(ships, n), flag, false);
    else
        m->AppendShipGroup(group, std::span<const uint16_t>(ships, n), false);
}

} // namespace

void RegisterMerchantCommands(CCommandTable& table) { table.Register(kSetShipGroup, OnSetShipGroup); }

// Hands back the previous sink so the caller can restore it; an empty one brings back the
// session's queue.
CommandSink SetMerchantCommandSink(CommandSink sink) {
    CommandSink old = std::move(Sink());
    Sink() = std::move(sink);
    return old;
}

void QueueShipGroup(uint16_t merchant, int group, bool flag, bool replace, std::span<const uint16_t> ships) {
    if (merchant >= g_World.GetMerchantCount()) return;
    for (const ShipGroupPacket& p : CMerchant::BuildShipGroupPackets(merchant, group, flag, replace, ships)) {
        if (Sink())
            Sink()(FromPacket(p));
        else
            g_Session.QueueCommand(FromPacket(p));
    }
}

} // namespace velmora
