// The merchant's commands on the alderman's tasks: taking an open task from
// the town hall (75) and handing over a land route's materials at the city
// gate (59).
//
// Each check asks for the sender, the task record and the town; a refused
// command changes nothing, alike on every machine. What a delivery counts
// is what was found in the holder's office and ships, never what the packet
// claims.
#include "rules/AldermanTaskCommands.h"

#include "rules/AldermanTasks.h"
#include "rules/GameCommand.h"
#include "sim/GameState.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/TownProject.h"

#include <algorithm>

namespace velmora {

namespace {

using namespace task;

// Ships that hand over goods: lying in the town (not at sea, not in the
// yard) and not bound to an automatic route.
constexpr uint16_t kTaskShipAwayState = 4;
constexpr uint8_t kTaskShipRouteBound = 0x1;

bool ShipHandsOver(const CShip& s, uint8_t town) {
    return s.town == town && s.state < kTaskShipAwayState && (s.autoFlags & kTaskShipRouteBound) == 0;
}

// The pending type-50 record at the index; null for a free or other record.
const CEvent* PendingTask(const CGameState& state, int64_t index) {
    if (index < 0 || index >= state.events.Capacity()) return nullptr;
    for (uint16_t i : state.events.PendingIndices())
        if (i == index) {
            const CEvent* ev = state.events.GetEvent(i);
            return ev && ev->type == EREIGNIS_ELDERMANNAUFGABE ? ev : nullptr;
        }
    return nullptr;
}

// 75: only an open task (nobody holds it, not over) goes to a candidate who
// holds no other.
bool CheckAcceptAldermanTask(const CGameState& state, const cmd::AcceptAldermanTask& c, int32_t slot) {
    if (!IsMerchant(state, c.merchant) || !SenderActsFor(state, slot, static_cast<uint32_t>(c.merchant))) return false;
    const CEvent* ev = PendingTask(state, c.task);
    if (!ev || ev->U8At(kHolder) < state.world.GetMerchantCount() || ev->U8At(kKind) >= kOver) return false;
    const CMerchant* m = state.world.GetMerchant(static_cast<uint16_t>(c.merchant));
    return m->aldermanCandidate > 0 &&
           state.events.FindAldermanTask(state.world, static_cast<uint32_t>(c.merchant)) == kNoEvent;
}

void AcceptAldermanTask(CGameState& state, const cmd::AcceptAldermanTask& c) {
    const auto index = static_cast<uint16_t>(c.task);
    state.events.GetEvent(index)->SetU8At(kHolder, static_cast<uint8_t>(c.merchant));
    StartAldermanTask(state, index);
}

// 59: the material is a counter slot 0..3 or a good number.
bool CheckDeliverTaskGoods(const CGameState& state, const cmd::DeliverTaskGoods& c, int32_t slot) {
    const uint8_t town = c.town, merchant = c.merchant;
    if (!IsTown(state, town) || !IsMerchant(state, merchant) || !SenderActsFor(state, slot, merchant)) return false;
    if (c.units == 0 || c.blankA != 0 || c.blankB != 0) return false;
    const CEvent* ev = PendingTask(state, c.task);
    return ev && ev->U8At(kKind) == kLandRoute && ev->U8At(kHolder) == merchant &&
           (ev->U8At(16) == town || ev->U8At(17) == town) && ev->U8At(18) != 0;
}

// A material's counter: a slot below 4 as it is; a good picks its slot,
// any good but timber, bricks and tools counting as hemp.
int MaterialSlot(uint8_t material) {
    if (material < 4) return material;
    for (int i = 0; i < 3; ++i)
        if (kLandRouteGoods[i] == material) return i;
    return 3;
}

void DeliverTaskGoods(CGameState& state, const cmd::DeliverTaskGoods& c) {
    const uint8_t town = c.town, merchant = c.merchant;
    CEvent& ev = *state.events.GetEvent(c.task);
    const int slot = MaterialSlot(c.material);
    const int good = kLandRouteGoods[slot];
    const int32_t unit = GoodTradeUnit(good);
    // A counter holds at most 1023 units; the holder keeps what it could
    // not count rather than losing it.
    const int32_t wanted = std::min<int32_t>(c.units, kMaterialCounterMax - TaskMaterialCounter(ev, slot));
    if (wanted <= 0) return;
    int32_t taken = 0;
    if (CKontor* office = state.world.FindKontor(merchant, town, false))
        taken += TakeWholeUnits(office->stock[good], wanted, unit);
    CShipManager& ships = state.ships;
    ships.Ships().ForEachInChain(state.world.GetMerchant(merchant)->firstShip, &CShip::nextOfOwner,
                                 [&](uint16_t, CShip& s) {
                                     if (taken >= wanted * unit) return Walk::Stop;
                                     if (!ShipHandsOver(s, town)) return Walk::Next;
                                     const int32_t fromShip = TakeWholeUnits(s.cargo[good], wanted - taken / unit, unit);
                                     if (fromShip <= 0) return Walk::Next;
                                     taken += fromShip;
                                     s.RecountCargo();
                                     s.SetChangedFlags(ships, kShipChangedCargo);
                                     return Walk::Next;
                                 });
    SetTaskMaterialCounter(ev, slot, TaskMaterialCounter(ev, slot) + taken / unit);
}

constexpr CommandEntry kAldermanTaskCommands[] = {
    Handles<cmd::DeliverTaskGoods, CheckDeliverTaskGoods, DeliverTaskGoods>(),
    Handles<cmd::AcceptAldermanTask, CheckAcceptAldermanTask, AcceptAldermanTask>(),
};

} // namespace

int32_t TaskMaterialUnits(const CGameState& state, uint8_t town, uint8_t merchant, int good) {
    if (good < 0 || good >= kGoodsCount || merchant >= state.world.GetMerchantCount()) return 0;
    const int32_t unit = GoodTradeUnit(good);
    int32_t units = 0;
    if (const CKontor* office = state.world.FindKontor(merchant, town)) units += office->stock[good] / unit;
    state.ships.Ships().ForEachInChain(state.world.GetMerchant(merchant)->firstShip, &CShip::nextOfOwner,
                                       [&](uint16_t, const CShip& s) {
                                           if (ShipHandsOver(s, town)) units += s.cargo[good] / unit;
                                           return Walk::Next;
                                       });
    return units;
}

void RegisterAldermanTaskCommands(CCommandTable& table) { table.Register(kAldermanTaskCommands); }

} // namespace velmora
