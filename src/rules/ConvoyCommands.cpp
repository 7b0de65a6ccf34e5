// Convoys formed, joined, left and dissolved (commands 21 to 24), sent on an
// expedition off the chart's west edge with its orders (30, 31), and set to
// leave for a town after some days (32).

#include "rules/ConvoyMoves.h"
#include "rules/GameCommand.h"
#include "rules/SailCommands.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/ExpeditionTable.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

using Cmd = CGameCommand;

// Where an expedition leaves the chart, and the destination byte of its
// sail order.
constexpr int32_t kExpeditionX = 118;
constexpr int32_t kExpeditionY = 1600;
constexpr int32_t kExpeditionDestination = 255;
// Expedition numbers run 0..2.
constexpr uint16_t kExpeditionNumbers = 3;
// An order's byte: bit 0 and bit 1, the two trade switches of a stop.
constexpr int32_t kExpeditionOrderFlags = 3;
constexpr uint16_t kDepartureMark = kShipChangedState;

const CConvoy* UsedConvoy(const CGameState& state, int32_t index) {
    if (index < 0 || index >= state.ships.ConvoyCount()) return nullptr;
    const CConvoy* c = state.ships.GetConvoy(static_cast<uint16_t>(index));
    return c && c->IsUsed() ? c : nullptr;
}

// A convoy the sender's merchant owns, led by a ship.
bool OwnLedConvoy(const CGameState& state, int32_t index, int32_t slot) {
    const CConvoy* c = UsedConvoy(state, index);
    return c && UsedShip(state, c->lead) && SenderActsFor(state, slot, c->owner);
}

// A convoy still in port may set out only when its lead may sail.
bool LeadMaySail(const CGameState& state, const CConvoy& c) {
    if (c.state >= kShipAtSea) return true;
    return state.ships.GetShip(c.lead)->GetSailStatus(state.world, state.ships);
}

// --- 21: a new convoy --------------------------------------------------------

// a1 ship; a2 non-zero: the convoy waits in its town; otherwise a3.b0 days
// before it leaves for town a4.
bool CheckCreateConvoy(const CGameState& state, const Cmd& cmd, int32_t slot) {
    const CShip* s = UsedShip(state, cmd.a1);
    if (!s || !SenderActsFor(state, slot, s->owner)) return false;
    return cmd.a2 != 0 || IsTown(state, cmd.a4);
}

void OnCreateConvoy(CGameState& state, const Cmd& cmd) {
    state.ships.FormConvoy(state.world, static_cast<uint16_t>(cmd.a1), cmd.a2 != 0, Cmd::Byte(cmd.a3, 0),
                           static_cast<uint8_t>(cmd.a4));
}

// --- 22: dissolving ----------------------------------------------------------

bool CheckDissolveConvoy(const CGameState& state, const Cmd& cmd, int32_t slot) {
    const CConvoy* c = UsedConvoy(state, cmd.a1);
    return c && SenderActsFor(state, slot, c->owner);
}

void OnDissolveConvoy(CGameState& state, const Cmd& cmd) { DissolveConvoy(state, static_cast<uint16_t>(cmd.a1)); }

// --- 23: a ship leaves its convoy ----------------------------------------------

bool CheckLeaveConvoy(const CGameState& state, const Cmd& cmd, int32_t slot) {
    const CShip* s = UsedShip(state, cmd.a1);
    return s && UsedConvoy(state, s->convoy) && SenderActsFor(state, slot, s->owner);
}

void OnLeaveConvoy(CGameState& state, const Cmd& cmd) {
    const uint16_t index = static_cast<uint16_t>(cmd.a1);
    const uint16_t ci = state.ships.GetShip(index)->convoy;
    CConvoy& c = *state.ships.GetConvoy(ci);
    // Without its lead the convoy breaks up.
    if (c.lead == index) {
        DissolveConvoy(state, ci);
        return;
    }
    state.ships.RemoveFromConvoy(state.world, index);
    c.UpdateTotals(state.ships);
}

// --- 24: a ship joins ----------------------------------------------------------

// a1 a ship of the convoy, a2 the ship that joins: the sender plays the
// joining ship's owner; whether the convoy takes it is the convoy's rule.
bool CheckJoinConvoy(const CGameState& state, const Cmd& cmd, int32_t slot) {
    const CShip* member = UsedShip(state, cmd.a1);
    const CShip* s = UsedShip(state, cmd.a2);
    return member && s && UsedConvoy(state, member->convoy) && SenderActsFor(state, slot, s->owner);
}

void OnJoinConvoy(CGameState& state, const Cmd& cmd) {
    JoinConvoy(state, static_cast<uint16_t>(cmd.a1), static_cast<uint16_t>(cmd.a2));
}

// --- 30: an expedition ---------------------------------------------------------

// a1 the money taken along, a2.lo convoy, a2.hi expedition number, a3.b0
// the expedition's mark.
bool CheckStartExpedition(const CGameState& state, const Cmd& cmd, int32_t slot) {
    return cmd.a1 >= 0 && cmd.a1 <= kMaxCommandAmount && Cmd::Hi(cmd.a2) < kExpeditionNumbers &&
           OwnLedConvoy(state, Cmd::Lo(cmd.a2), slot);
}

void OnStartExpedition(CGameState& state, const Cmd& cmd) {
    const uint16_t ci = Cmd::Lo(cmd.a2);
    if (!LeadMaySail(state, *state.ships.GetConvoy(ci))) return;
    SailShip(state, state.ships.GetConvoy(ci)->lead, kExpeditionDestination, kExpeditionX, kExpeditionY);
    CConvoy& c = *state.ships.GetConvoy(ci);
    c.SetExpeditionNumber(Cmd::Hi(cmd.a2));
    for (int k = 0; k < CConvoy::kExpeditionOrders; ++k) c.SetExpeditionOrder(k, 0xFFFF, 0xFFFF, 0);
    // The money goes aboard, as much as he has.
    if (CMerchant* owner = state.world.GetMerchant(c.owner)) {
        const int32_t money = std::min(cmd.a1, std::max(owner->cash, 0));
        owner->AddCash(-money, -1);
        c.purse += money;
    }
    // The computer convoys hold back their own expeditions for at least the
    // days this one names; a shorter mark leaves a longer calm as it is.
    state.world.expeditionCalmDays = std::max(state.world.expeditionCalmDays, Cmd::Byte(cmd.a3, 0));
}

// --- 31: an expedition's order ---------------------------------------------------

// a1.lo convoy, a1.hi order 0..3, a2.lo and a2.hi the order's place, a3.b0
// its byte.
bool CheckSetExpeditionOrder(const CGameState& state, const Cmd& cmd, int32_t slot) {
    // The place lies on the expedition map, and the byte holds the two
    // trade switches.
    if (Cmd::Lo(cmd.a2) >= CExpeditionTable::kMapWidth || Cmd::Hi(cmd.a2) >= CExpeditionTable::kMapHeight ||
        cmd.a3 < 0 || cmd.a3 > kExpeditionOrderFlags)
        return false;
    return Cmd::Hi(cmd.a1) < CConvoy::kExpeditionOrders && OwnLedConvoy(state, Cmd::Lo(cmd.a1), slot);
}

void OnSetExpeditionOrder(CGameState& state, const Cmd& cmd) {
    CConvoy& c = *state.ships.GetConvoy(Cmd::Lo(cmd.a1));
    if (!LeadMaySail(state, c)) return;
    c.SetExpeditionOrder(Cmd::Hi(cmd.a1), Cmd::Lo(cmd.a2), Cmd::Hi(cmd.a2), Cmd::Byte(cmd.a3, 0));
}

// --- 32: a timed departure -------------------------------------------------------

// a1 convoy, a2 destination town, a3 days to wait.
bool CheckScheduleConvoyDeparture(const CGameState& state, const Cmd& cmd, int32_t slot) {
    const CConvoy* c = UsedConvoy(state, cmd.a1);
    return c && IsTown(state, cmd.a2) && cmd.a3 >= 0 && cmd.a3 <= 255 && SenderActsFor(state, slot, c->owner);
}

void OnScheduleConvoyDeparture(CGameState& state, const Cmd& cmd) {
    CConvoy& c = *state.ships.GetConvoy(static_cast<uint16_t>(cmd.a1));
    if (c.destTown == cmd.a2 || c.state != kShipIdle || !IsTown(state, c.town)) return;
    c.destTown = static_cast<uint8_t>(cmd.a2);
    c.timer = static_cast<uint16_t>(cmd.a3 * kTicksPerDay);
    c.state = kShipWaiting;
    ForMembers(state.ships, c, [&](uint16_t, CShip& s) {
        s.changeFlags |= kDepartureMark;
        s.timer = c.timer;
        s.state = kShipWaiting;
    });
}

constexpr CommandEntry kConvoyCommands[] = {
    {kCreateConvoy, CommandOrigin::Player, CheckCreateConvoy, OnCreateConvoy},
    {kDissolveConvoy, CommandOrigin::Player, CheckDissolveConvoy, OnDissolveConvoy},
    {kLeaveConvoy, CommandOrigin::Player, CheckLeaveConvoy, OnLeaveConvoy},
    {kJoinConvoy, CommandOrigin::Player, CheckJoinConvoy, OnJoinConvoy},
    {kStartExpedition, CommandOrigin::Player, CheckStartExpedition, OnStartExpedition},
    {kSetExpeditionOrder, CommandOrigin::Player, CheckSetExpeditionOrder, OnSetExpeditionOrder},
    {kScheduleConvoyDeparture, CommandOrigin::Player, CheckScheduleConvoyDeparture, OnScheduleConvoyDeparture},
};

} // namespace

void RegisterConvoyCommands(CCommandTable& table) { table.Register(kConvoyCommands); }

} // namespace velmora
