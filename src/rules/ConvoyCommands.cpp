// Convoys formed, joined, left and dissolved (commands 21 to 24), sent on an
// expedition off the chart's west edge with its orders (30, 31), and set to
// leave for a town after some days (32).

#include "rules/ConvoyCommands.h"
#include "rules/ConvoyMoves.h"
#include "rules/GameCommand.h"
#include "rules/SailCommands.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/ExpeditionTable.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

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

// A convoy that waits in its town, or one that leaves for a town after
// some days.
bool CheckCreateConvoy(const CGameState& state, const cmd::CreateConvoy& c, int32_t slot) {
    const CShip* s = UsedShip(state, c.ship);
    if (!s || !SenderActsFor(state, slot, s->owner)) return false;
    return c.waits != 0 || IsTown(state, c.town);
}

void OnCreateConvoy(CGameState& state, const cmd::CreateConvoy& c) {
    state.ships.FormConvoy(state.world, static_cast<uint16_t>(c.ship), c.waits != 0, c.days,
                           static_cast<uint8_t>(c.town));
}

// --- 22: dissolving ----------------------------------------------------------

bool CheckDissolveConvoy(const CGameState& state, const cmd::DissolveConvoy& order, int32_t slot) {
    const CConvoy* c = UsedConvoy(state, order.convoy);
    return c && SenderActsFor(state, slot, c->owner);
}

void OnDissolveConvoy(CGameState& state, const cmd::DissolveConvoy& order) {
    const uint16_t town = state.ships.GetConvoy(static_cast<uint16_t>(order.convoy))->town;
    DissolveConvoy(state, static_cast<uint16_t>(order.convoy));
    // The convoy's ships lie in the harbour one by one now.
    if (town < 0xFF) GameView().RebuildHarbour(static_cast<uint8_t>(town));
}

// --- 23: a ship leaves its convoy ----------------------------------------------

bool CheckLeaveConvoy(const CGameState& state, const cmd::LeaveConvoy& order, int32_t slot) {
    const CShip* s = UsedShip(state, order.ship);
    return s && UsedConvoy(state, s->convoy) && SenderActsFor(state, slot, s->owner);
}

void OnLeaveConvoy(CGameState& state, const cmd::LeaveConvoy& order) {
    const uint16_t index = static_cast<uint16_t>(order.ship);
    const uint16_t ci = state.ships.GetShip(index)->convoy;
    CConvoy& c = *state.ships.GetConvoy(ci);
    // Without its lead the convoy breaks up.
    if (c.lead == index) {
        const uint16_t town = c.town;
        DissolveConvoy(state, ci);
        if (town < 0xFF) GameView().RebuildHarbour(static_cast<uint8_t>(town));
        return;
    }
    state.ships.RemoveFromConvoy(state.world, index);
    c.UpdateTotals(state.ships);
    if (c.town < 0xFF) GameView().RebuildHarbour(static_cast<uint8_t>(c.town));
}

// --- 24: a ship joins ----------------------------------------------------------

// The sender plays the joining ship's owner; whether the convoy takes it
// is the convoy's rule.
bool CheckJoinConvoy(const CGameState& state, const cmd::JoinConvoy& order, int32_t slot) {
    const CShip* member = UsedShip(state, order.member);
    const CShip* s = UsedShip(state, order.ship);
    return member && s && UsedConvoy(state, member->convoy) && SenderActsFor(state, slot, s->owner);
}

void OnJoinConvoy(CGameState& state, const cmd::JoinConvoy& order) {
    JoinConvoy(state, static_cast<uint16_t>(order.member), static_cast<uint16_t>(order.ship));
}

// --- 30: an expedition ---------------------------------------------------------

bool CheckStartExpedition(const CGameState& state, const cmd::StartExpedition& order, int32_t slot) {
    return order.money >= 0 && order.money <= kMaxCommandAmount && order.expedition < kExpeditionNumbers &&
           OwnLedConvoy(state, order.convoy, slot);
}

void OnStartExpedition(CGameState& state, const cmd::StartExpedition& order) {
    const uint16_t ci = order.convoy;
    if (!LeadMaySail(state, *state.ships.GetConvoy(ci))) return;
    SailShip(state, state.ships.GetConvoy(ci)->lead, kExpeditionDestination, kExpeditionX, kExpeditionY);
    CConvoy& c = *state.ships.GetConvoy(ci);
    c.SetExpeditionNumber(order.expedition);
    for (int k = 0; k < CConvoy::kExpeditionOrders; ++k) c.SetExpeditionOrder(k, 0xFFFF, 0xFFFF, 0);
    // The money goes aboard, as much as he has.
    if (CMerchant* owner = state.world.GetMerchant(c.owner)) {
        const int32_t money = std::min(order.money, std::max(owner->cash, 0));
        owner->AddCash(-money, -1);
        c.purse += money;
    }
    // The computer convoys hold back their own expeditions for at least the
    // days this one names; a shorter mark leaves a longer calm as it is.
    state.world.expeditionCalmDays = std::max(state.world.expeditionCalmDays, order.calmDays);
}

// --- 31: an expedition's order ---------------------------------------------------

// Order 0..3 of the convoy's expedition.
bool CheckSetExpeditionOrder(const CGameState& state, const cmd::SetExpeditionOrder& order, int32_t slot) {
    // The place lies on the expedition map, and the byte holds the two
    // trade switches.
    if (order.x >= CExpeditionTable::kMapWidth || order.y >= CExpeditionTable::kMapHeight || order.flags < 0 ||
        order.flags > kExpeditionOrderFlags)
        return false;
    return order.order < CConvoy::kExpeditionOrders && OwnLedConvoy(state, order.convoy, slot);
}

void OnSetExpeditionOrder(CGameState& state, const cmd::SetExpeditionOrder& order) {
    CConvoy& c = *state.ships.GetConvoy(order.convoy);
    if (!LeadMaySail(state, c)) return;
    c.SetExpeditionOrder(order.order, order.x, order.y, static_cast<uint8_t>(order.flags));
}

// --- 32: a timed departure -------------------------------------------------------

bool CheckScheduleConvoyDeparture(const CGameState& state, const cmd::ScheduleConvoyDeparture& order, int32_t slot) {
    const CConvoy* c = UsedConvoy(state, order.convoy);
    return c && IsTown(state, order.town) && order.days >= 0 && order.days <= 255 &&
           SenderActsFor(state, slot, c->owner);
}

void OnScheduleConvoyDeparture(CGameState& state, const cmd::ScheduleConvoyDeparture& order) {
    CConvoy& c = *state.ships.GetConvoy(static_cast<uint16_t>(order.convoy));
    if (c.destTown == order.town || c.state != kShipIdle || !IsTown(state, c.town)) return;
    c.destTown = static_cast<uint8_t>(order.town);
    c.timer = static_cast<uint16_t>(order.days * kTicksPerDay);
    c.state = kShipWaiting;
    ForMembers(state.ships, c, [&](uint16_t, CShip& s) {
        s.changeFlags |= kDepartureMark;
        s.timer = c.timer;
        s.state = kShipWaiting;
    });
}

constexpr CommandEntry kConvoyCommands[] = {
    Handles<cmd::CreateConvoy, CheckCreateConvoy, OnCreateConvoy>(),
    Handles<cmd::DissolveConvoy, CheckDissolveConvoy, OnDissolveConvoy>(),
    Handles<cmd::LeaveConvoy, CheckLeaveConvoy, OnLeaveConvoy>(),
    Handles<cmd::JoinConvoy, CheckJoinConvoy, OnJoinConvoy>(),
    Handles<cmd::StartExpedition, CheckStartExpedition, OnStartExpedition>(),
    Handles<cmd::SetExpeditionOrder, CheckSetExpeditionOrder, OnSetExpeditionOrder>(),
    Handles<cmd::ScheduleConvoyDeparture, CheckScheduleConvoyDeparture, OnScheduleConvoyDeparture>(),
};

} // namespace

void RegisterConvoyCommands(CCommandTable& table) { table.Register(kConvoyCommands); }

} // namespace velmora
