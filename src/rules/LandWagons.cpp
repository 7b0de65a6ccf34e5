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

// A town shut by a siege lets no wagon through its gates.
bool TownClosedToWagons(const CGameState& state, uint8_t town) {
    const CTown* t = state.world.GetTown(town);
    return t && (t->situation & TownSituation::kSiege) != 0;
}

bool WagonOwnerTold(const CEvent& ev) { return (ev.U8At(wagon::kNotice) & wagon::kTold) != 0; }

// The robbers' share in percent; a share past the whole cargo takes the
// whole cargo and no more.
uint32_t WagonRobbersShare(const CEvent& ev) { return std::min<uint32_t>(ev.U8At(wagon::kNotice) >> 1, 100); }

// The wagon's letters go to its owner only when he is told; they name the
// town they speak of and, unless `bare`, the wagon's two towns.
void PostWagonLetter(CGameState& state, const CEvent& ev, uint8_t type, uint8_t town, bool bare = false) {
    if (!WagonOwnerTold(ev)) return;
    CLetter l;
    l.type = type;
    l.key = town;
    if (!bare) {
        l.SetU16At(8, ev.U8At(wagon::kOrigin));
        l.SetU16At(10, ev.U8At(wagon::kDestination));
    }
    state.letters.PostLetter(ev.U8At(wagon::kOwner), l);
}

void ShowWagonCarriage(const CEvent& ev, uint16_t index, uint8_t town) {
    IGameView& view = GameView();
    if (WagonOwnerTold(ev) && view.ShowsTown(town)) view.AddWagonCarriage(town, index);
}

void LetWagonCarriageGo(const CEvent& ev, uint16_t index, uint8_t town) {
    IGameView& view = GameView();
    if (WagonOwnerTold(ev) && view.ShowsTown(town)) view.ReleaseWagonCarriage(town, index);
}

bool LoadWagon(CGameState& state, uint16_t index, CEvent& ev) {
    CWorld& world = state.world;
    const uint8_t owner = ev.U8At(wagon::kOwner);
    CKontor* office = world.FindKontor(owner, ev.U8At(wagon::kOrigin), false);
    CMerchant* m = world.GetMerchant(owner);
    if (!office || !m || ev.U8At(wagon::kDestination) >= world.GetTownCount()) return false;

    const int good = ev.U8At(wagon::kGood);
    if (IsValidGood(good)) {
        const int64_t unit = GoodTradeUnit(good);
        const int64_t needed = int64_t{ev.U16At(wagon::kAmount)} * unit;
        const int64_t stock = office->stock[good];
        if (stock >= needed) {
            office->stock[good] = static_cast<int32_t>(stock - needed);
        } else {
            // Only whole units leave the office.
            const int64_t units = std::max<int64_t>(stock / unit, 0);
            office->stock[good] = static_cast<int32_t>(stock - units * unit);
            ev.SetU16At(wagon::kAmount, static_cast<uint16_t>(units));
        }
        ev.SetF32At(wagon::kPrice, office->avgPrice[good]);
    }
    const int32_t cost = ev.U16At(wagon::kCost);
    m->cash -= cost;
    AddSaturated(m->accounts[kAccOtherPayments], cost);

    ev.SetU8At(wagon::kStage, wagon::kAtGate);
    ev.SetU8At(wagon::kCountdown, 0);
    ev.dueTick += 1;
    ShowWagonCarriage(ev, index, ev.U8At(wagon::kOrigin));
    return true;
}

bool WagonAtGate(CGameState& state, uint16_t index, CEvent& ev) {
    const uint8_t origin = ev.U8At(wagon::kOrigin);
    if (TownClosedToWagons(state, origin)) {
        // The wagon never left: it unloads back into the same office.
        PostWagonLetter(state, ev, kLetterWagonTurnedBack, origin);
        ev.SetU8At(wagon::kStage, wagon::kEntering);
        ev.SetU8At(wagon::kDestination, origin);
    } else {
        // The carriage sets the countdown to 255 when it reaches the gate;
        // without one the wagon leaves after 256 ticks.
        const uint8_t was = ev.U8At(wagon::kCountdown);
        ev.SetU8At(wagon::kCountdown, static_cast<uint8_t>(was + 1));
        if (was == 255) {
            ev.SetU8At(wagon::kStage, wagon::kOnRoad);
            LetWagonCarriageGo(ev, index, origin);
        }
    }
    ev.dueTick += 1;
    return true;
}

bool WagonOnRoad(CGameState& state, CEvent& ev) {
    ev.SetU8At(wagon::kCountdown, 255);
    ev.SetU8At(wagon::kStage, static_cast<uint8_t>(ev.U8At(wagon::kStage) + 1));
    ev.dueTick += WagonTravelTicks(state, ev.U8At(wagon::kOrigin), ev.U8At(wagon::kDestination));
    return true;
}

bool WagonArrives(CGameState& state, uint16_t index, CEvent& ev) {
    const uint8_t destination = ev.U8At(wagon::kDestination);
    if (!TownClosedToWagons(state, destination)) {
        if (const uint32_t share = WagonRobbersShare(ev); share != 0) {
            const uint32_t amount = ev.U16At(wagon::kAmount);
            ev.SetU16At(wagon::kAmount, static_cast<uint16_t>(amount - amount * share / 100));
            PostWagonLetter(state, ev, kLetterWagonRobbed, destination);
        }
        ShowWagonCarriage(ev, index, destination);
        ev.SetU8At(wagon::kStage, wagon::kEntering);
        ev.SetU8At(wagon::kCountdown, 255);
        ev.dueTick += 1;
        return true;
    }
    if (ev.U8At(wagon::kStage) == wagon::kArriving) {
        // The wagon drives home.
        PostWagonLetter(state, ev, kLetterWagonTurnedBack, destination);
        ev.SetU8At(wagon::kDestination, ev.U8At(wagon::kOrigin));
        ev.SetU8At(wagon::kOrigin, destination);
        ev.SetU8At(wagon::kStage, wagon::kOnRoadHome);
        ev.dueTick += wagon::kTurnBackTicks;
        return true;
    }
    // Shut out at both ends: the wagon breaks up and its cargo is lost.
    PostWagonLetter(state, ev, kLetterWagonDissolved, destination, true);
    return false;
}

bool WagonEntersTown(CEvent& ev) {
    // The carriage brings the countdown to 0 when it reaches the office.
    const uint8_t was = ev.U8At(wagon::kCountdown);
    ev.SetU8At(wagon::kCountdown, static_cast<uint8_t>(was - 1));
    if (was == 0) {
        ev.SetU8At(wagon::kStage, wagon::kUnloading);
        ev.dueTick += wagon::kUnloadTicks;
    } else {
        ev.dueTick += 1;
    }
    return true;
}

bool UnloadWagon(CGameState& state, uint16_t index, CEvent& ev) {
    const uint8_t origin = ev.U8At(wagon::kOrigin), destination = ev.U8At(wagon::kDestination);
    const uint8_t owner = ev.U8At(wagon::kOwner);
    const int good = ev.U8At(wagon::kGood);
    CKontor* office = state.world.FindKontor(owner, destination, false);
    // Without an office to take it the cargo is lost.
    if (office && IsValidGood(good)) {
        const int64_t added = int64_t{ev.U16At(wagon::kAmount)} * GoodTradeUnit(good);
        const int64_t old = office->stock[good];
        const int64_t now = old + added;
        if (now < 1) {
            office->stock[good] = 0;
            office->avgPrice[good] = 0.0f;
        } else {
            const double sum = double(old) * office->avgPrice[good] + double(added) * ev.F32At(wagon::kPrice);
            office->avgPrice[good] = static_cast<float>(sum / double(now));
            office->stock[good] = static_cast<int32_t>(std::min<int64_t>(now, kMaxMarketAmount));
        }
        if (destination != origin) PostWagonLetter(state, ev, kLetterWagonArrived, destination);
    }
    if (WagonOwnerTold(ev)) {
        GameView().InterruptForEvent(owner, 0, 0, destination, wagon::kArrivalNews, uint16_t(origin + destination * 256));
        LetWagonCarriageGo(ev, index, destination);
    }
    return false;
}

} // namespace

int32_t landconvoy::Barrels(int good, int32_t amount) {
    if (!IsValidGood(good) || amount <= 0) return 0;
    return static_cast<int32_t>(int64_t{amount} * GoodTradeUnit(good) / kBarrelUnits);
}

uint32_t WagonTravelTicks(const CGameState& state, uint8_t from, uint8_t to) {
    const CWorld& world = state.world;
    if (from < world.GetTownCount() && to < world.GetTownCount()) {
        const uint8_t a = world.townTableIndex[from], b = world.townTableIndex[to];
        for (const LandRoute& r : kLandRoutes)
            if ((r.townA == a && r.townB == b) || (r.townA == b && r.townB == a))
                return wagon::kRoadTicksPerFactor * r.wagonTime;
    }
    return wagon::kRoadTicksPerFactor;
}

bool OnGeburtstag(CGameState& state, uint16_t index, CEvent& ev) {
    switch (ev.U8At(wagon::kStage)) {
    case wagon::kLoading: return LoadWagon(state, index, ev);
    case wagon::kAtGate: return WagonAtGate(state, index, ev);
    case wagon::kOnRoad:
    case wagon::kOnRoadHome: return WagonOnRoad(state, ev);
    case wagon::kArriving:
    case wagon::kArrivingHome: return WagonArrives(state, index, ev);
    case wagon::kEntering: return WagonEntersTown(ev);
    case wagon::kUnloading: return UnloadWagon(state, index, ev);
    default: return false; // a stage no wagon reaches: a damaged record ends
    }
}

void RegisterLandWagonEvents(CEventHandlerTable& table) { table.SetHandler(EREIGNIS_GEBURTSTAG, OnGeburtstag); }

} // namespace velmora
