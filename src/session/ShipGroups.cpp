/*
 * Turns a change to a merchant's ship group into commands on the session's queue, and never
 * touches the group itself. The two send functions look up the merchant, drop ships he does not
 * own and hand the rest to QueueShipGroup. That function lets CMerchant split the list into
 * packets and queues one command for each, in order.
 */
#include "session/ShipGroups.h"

#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/World.h"

#include <vector>

namespace velmora {

namespace {

bool IsGroup(int group) { return group >= 0 && group < CMerchant::kShipGroups; }

CGameCommand FromPacket(const ShipGroupPacket& p) {
    CGameCommand cmd(CMerchant::kShipGroupCommand);
    std::array<uint8_t, 16> args{};
    // The arguments are bytes 4 to 19 of the packet; the four bytes before them are not copied.
    for (size_t i = 0; i < args.size(); ++i) args[i] = p[4 + i];
    cmd.SetArgBytes(args);
    return cmd;
}

} // namespace

void SendShipGroup(CGameSession& session, uint16_t merchant, int group, std::span<const uint16_t> ships, bool flag) {
    const CGameState& state = session.State();
    const CMerchant* m = state.world.GetMerchant(merchant);
    if (!m || !IsGroup(group)) return;
    std::vector<uint16_t> own;
    for (uint16_t s : ships)
        if (m->OwnsShip(state.world, state.ships, s)) own.push_back(s);
    QueueShipGroup(session, merchant, group, flag, true, own);
}

void SendShipGroupAppend(CGameSession& session, uint16_t merchant, int group, std::span<const uint16_t> ships) {
    const CGameState& state = session.State();
    const CMerchant* m = state.world.GetMerchant(merchant);
    if (!m || !IsGroup(group)) return;
    std::vector<uint16_t> own;
    for (uint16_t s : ships)
        if (m->OwnsShip(state.world, state.ships, s)) own.push_back(s);
    bool flag = false;
    // Packets carry the flag even for an append, so the group's present value is sent again.
    m->GetShipGroup(group, &flag);
    QueueShipGroup(session, merchant, group, flag, false, own);
}

void QueueShipGroup(CGameSession& session, uint16_t merchant, int group, bool flag, bool replace,
                    std::span<const uint16_t> ships) {
    if (merchant >= session.State().world.GetMerchantCount()) return;
    for (const ShipGroupPacket& p : CMerchant::BuildShipGroupPackets(merchant, group, flag, replace, ships))
        session.QueueCommand(FromPacket(p));
}

} // namespace velmora
