#include "rules/LandWagons.h"

#include "common/Goods.h"
#include "common/Saturating.h"
#include "rules/EventDispatch.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Event.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownTable.h"
#include "world/World.h"

#include <algorithm>
#include <cstdint>

namespace velmora {

namespace {

using namespace wagon;

// A town shut by a siege lets no wagon through its gates.
bool TownClosedToWagons(const CGameState& state, uint8_t town) {
    const CTown* t = state.world.GetTown(town);
    return t && (t->situation & TownSituation::kSiege) != 0;
}

bool OwnerTold(const CEvent& ev) { return (ev.U8At(kNotice) & kTold) != 0; }

// The robbers' share in percent; a share past the whole cargo takes the
// whole cargo and no more.
uint32_t RobbersShare(const CEvent& ev) { return std::min<uint32_t>(ev.U8At(kNotice) >> 1, 100); }

// The wagon's letters go to its owner only when he is told; they name the
// town they speak of and, unless `bare`, the wagon's two towns.
void PostWagonLetter(CGameState& state, const CEvent& ev, uint8_t type, uint8_t town, bool bare = false) {
    if (!OwnerTold(ev)) return;
    CLetter l;
    l.type = type;
    l.key = town;
    if (!bare) {
        l.SetU16At(8, ev.U8At(kOrigin));
        l.SetU16At(10, ev.U8At(kDestination));
    }
    state.letters.PostLetter(ev.U8At(kOwner), l);
}

void AddCarriage(const CEvent& ev, uint16_t index, uint8_t town) {
    IGameView& view = GameView();
    if (OwnerTold(ev) && view.ShowsTown(town)) view.AddWagonCarriage(town, index);
}

void ReleaseCarriage(const CEvent& ev, uint16_t index, uint8_t town) {
    IGameView& view = GameView();
    if (OwnerTold(ev) && view.ShowsTown(town)) view.ReleaseWagonCarriage(town, index);
}

bool Load(CGameState& state, uint16_t index, CEvent& ev) {
    CWorld& world = state.world;
    const uint8_t owner = ev.U8At(kOwner);
    CKontor* office = world.FindKontor(owner, ev.U8At(kOrigin), false);
    CMerchant* m = world.GetMerchant(owner);
    if (!office || !m || ev.U8At(kDestination) >= world.GetTownCount()) return false;

    const int good = ev.U8At(kGood);
    if (IsValidGood(good)) {
        const int64_t unit = GoodTradeUnit(good);
        const int64_t needed = int64_t{ev.U16At(kAmount)} * unit;
        const int64_t stock = office->stock[good];
        if (stock >= needed) {
            office->stock[good] = static_cast<int32_t>(stock - needed);
        } else {
            // Only whole units leave the office.
            const int64_t units = std::max<int64_t>(stock / unit, 0);
            office->stock[good] = static_cast<int32_t>(stock - units * unit);
            ev.SetU16At(kAmount, static_cast<uint16_t>(units));
        }
        ev.SetF32At(kPrice, office->avgPrice[good]);
    }
    const int32_t cost = ev.U16At(kCost);
    m->cash -= cost;
    AddSaturated(m->accounts[kAccOtherPayments], cost);

    ev.SetU8At(kStage, kAtGate);
    ev.SetU8At(kCountdown, 0);
    ev.dueTick += 1;
    AddCarriage(ev, index, ev.U8At(kOrigin));
    return true;
}

bool WaitAtGate(CGameState& state, uint16_t index, CEvent& ev) {
    const uint8_t origin = ev.U8At(kOrigin);
    if (TownClosedToWagons(state, origin)) {
        // The wagon never left: it unloads back into the same office.
        PostWagonLetter(state, ev, kLetterWagonTurnedBack, origin);
        ev.SetU8At(kStage, kEntering);
        ev.SetU8At(kDestination, origin);
    } else {
        // The carriage sets the countdown to 255 when it reaches the gate;
        // without one the wagon leaves after 256 ticks.
        const uint8_t was = ev.U8At(kCountdown);
        ev.SetU8At(kCountdown, static_cast<uint8_t>(was + 1));
        if (was == 255) {
            ev.SetU8At(kStage, kOnRoad);
            ReleaseCarriage(ev, index, origin);
        }
    }
    ev.dueTick += 1;
    return true;
}

bool Travel(CGameState& state, CEvent& ev) {
    ev.SetU8At(kCountdown, 255);
    ev.SetU8At(kStage, static_cast<uint8_t>(ev.U8At(kStage) + 1));
    ev.dueTick += WagonTravelTicks(state, ev.U8At(kOrigin), ev.U8At(kDestination));
    return true;
}

bool Arrive(CGameState& state, uint16_t index, CEvent& ev) {
    const uint8_t destination = ev.U8At(kDestination);
    if (!TownClosedToWagons(state, destination)) {
        if (const uint32_t share = RobbersShare(ev); share != 0) {
            const uint32_t amount = ev.U16At(kAmount);
            ev.SetU16At(kAmount, static_cast<uint16_t>(amount - amount * share / 100));
            PostWagonLetter(state, ev, kLetterWagonRobbed, destination);
        }
        AddCarriage(ev, index, destination);
        ev.SetU8At(kStage, kEntering);
        ev.SetU8At(kCountdown, 255);
        ev.dueTick += 1;
        return true;
    }
    if (ev.U8At(kStage) == kArriving) {
        // The wagon drives home.
        PostWagonLetter(state, ev, kLetterWagonTurnedBack, destination);
        ev.SetU8At(kDestination, ev.U8At(kOrigin));
        ev.SetU8At(kOrigin, destination);
        ev.SetU8At(kStage, kOnRoadHome);
        ev.dueTick += kTurnBackTicks;
        return true;
    }
    // Shut out at both ends: the wagon breaks up and its cargo is lost.
    PostWagonLetter(state, ev, kLetterWagonDissolved, destination, true);
    return false;
}

bool EnterTown(CEvent& ev) {
    // The carriage brings the countdown to 0 when it reaches the office.
    const uint8_t was = ev.U8At(kCountdown);
    ev.SetU8At(kCountdown, static_cast<uint8_t>(was - 1));
    if (was == 0) {
        ev.SetU8At(kStage, kUnloading);
        ev.dueTick += kUnloadTicks;
    } else {
        ev.dueTick += 1;
    }
    return true;
}

bool Unload(CGameState& state, uint16_t index, CEvent& ev) {
    const uint8_t origin = ev.U8At(kOrigin), destination = ev.U8At(kDestination);
    const uint8_t owner = ev.U8At(kOwner);
    const int good = ev.U8At(kGood);
    CKontor* office = state.world.FindKontor(owner, destination, false);
    // Without an office to take it the cargo is lost.
    if (office && IsValidGood(good)) {
        const int64_t added = int64_t{ev.U16At(kAmount)} * GoodTradeUnit(good);
        const int64_t old = office->stock[good];
        const int64_t now = old + added;
        if (now < 1) {
            office->stock[good] = 0;
            office->avgPrice[good] = 0.0f;
        } else {
            const double sum = double(old) * office->avgPrice[good] + double(added) * ev.F32At(kPrice);
            office->avgPrice[good] = static_cast<float>(sum / double(now));
            office->stock[good] = static_cast<int32_t>(std::min<int64_t>(now, kMaxMarketAmount));
        }
        if (destination != origin) PostWagonLetter(state, ev, kLetterWagonArrived, destination);
    }
    if (OwnerTold(ev)) {
        GameView().InterruptForEvent(owner, 0, 0, destination, kArrivalNews, uint16_t(origin + destination * 256));
        ReleaseCarriage(ev, index, destination);
    }
    return false;
}

} // namespace

uint32_t WagonTravelTicks(const CGameState& state, uint8_t from, uint8_t to) {
    const CWorld& world = state.world;
    if (from < world.GetTownCount() && to < world.GetTownCount()) {
        const uint8_t a = world.townTableIndex[from], b = world.townTableIndex[to];
        for (const LandRoute& r : kLandRoutes)
            if ((r.townA == a && r.townB == b) || (r.townA == b && r.townB == a))
                return kRoadTicksPerFactor * r.wagonTime;
    }
    return kRoadTicksPerFactor;
}

bool OnGeburtstag(CGameState& state, uint16_t index, CEvent& ev) {
    switch (ev.U8At(kStage)) {
    case kLoading: return Load(state, index, ev);
    case kAtGate: return WaitAtGate(state, index, ev);
    case kOnRoad:
    case kOnRoadHome: return Travel(state, ev);
    case kArriving:
    case kArrivingHome: return Arrive(state, index, ev);
    case kEntering: return EnterTown(ev);
    case kUnloading: return Unload(state, index, ev);
    default: return false; // a stage no wagon reaches: a damaged record ends
    }
}

void RegisterLandWagonEvents(CEventHandlerTable& table) { table.SetHandler(EREIGNIS_GEBURTSTAG, OnGeburtstag); }

} // namespace velmora
