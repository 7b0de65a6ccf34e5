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
#include "world/Random.h"
#include "world/Town.h"
#include "world/TownTable.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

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

// The tick a wagon at the gate was loaded: every step there adds one to
// both its due tick and its countdown.
uint32_t WagonLoadedAt(const CEvent& e) { return e.dueTick - 1u - e.U8At(wagon::kCountdown); }

bool OnSameRoad(const CEvent& e, const CEvent& ev) {
    return e.type == EREIGNIS_GEBURTSTAG && e.U8At(wagon::kOwner) == ev.U8At(wagon::kOwner) &&
           e.U8At(wagon::kOrigin) == ev.U8At(wagon::kOrigin) &&
           e.U8At(wagon::kDestination) == ev.U8At(wagon::kDestination);
}

// The draw for a convoy that left the office at `loaded`. Every machine
// draws the same from the tick and the road, and nothing the sender puts in
// his commands moves it.
uint32_t ConvoyDraw(uint32_t loaded, const CEvent& ev) {
    const uint32_t road = ev.U8At(wagon::kOwner) | uint32_t{ev.U8At(wagon::kOrigin)} << 8 |
                          uint32_t{ev.U8At(wagon::kDestination)} << 16;
    CRandom draw(loaded * 2654435761u ^ road);
    draw.Next();
    // The low bits of one step follow the seed too closely.
    return draw.Next() >> 16;
}

// Robbers wait for a whole convoy: every wagon one merchant loaded for one
// road in one tick, the goods of one send. The first of them to take its
// first step at the gate decides for all, from their goods as loaded and
// the escort their carts were paid for: whether they are robbed, what each
// loses (its share, taken on arrival), and which wagon tells the owner: the
// first of the series that loses something, in good order.
void LieInWaitForConvoy(CGameState& state, CEvent& ev) {
    const uint32_t loaded = WagonLoadedAt(ev);
    std::vector<uint16_t> series;
    bool decided = false;
    state.events.WalkPending([&](uint16_t i, const CEvent& e) {
        if (!OnSameRoad(e, ev) || e.U8At(wagon::kStage) != wagon::kAtGate || WagonLoadedAt(e) != loaded) return false;
        // A wagon of the series past its first step: the draw was made.
        decided = e.U8At(wagon::kCountdown) != 0;
        if (!decided) series.push_back(i);
        return decided;
    });
    if (decided || series.empty()) return;

    landconvoy::GoodAmounts goods{};
    int paid = landconvoy::kEscortLevels, any = landconvoy::kEscortLevels;
    for (uint16_t i : series) {
        const CEvent& e = *state.events.GetEvent(i);
        const int good = e.U8At(wagon::kGood);
        const int escort = std::min<int>(e.U8At(wagon::kEscort), landconvoy::kEscortLevels - 1);
        any = std::min(any, escort);
        // The escort is what the carts were paid for; a wagon riding on
        // them brings none of its own.
        if (e.U16At(wagon::kCost) != 0) paid = std::min(paid, escort);
        if (IsValidGood(good)) {
            uint16_t& sum = goods[static_cast<size_t>(good)];
            sum = static_cast<uint16_t>(std::min<uint32_t>(uint32_t{sum} + e.U16At(wagon::kAmount), 0xFFFF));
        }
    }
    const int chosen = paid < landconvoy::kEscortLevels ? paid : any;
    int32_t cartLoad = 0;
    int64_t value = 0;
    for (int g = 0; g < kGoodsCount; ++g) {
        const uint16_t n = goods[static_cast<size_t>(g)];
        cartLoad += landconvoy::Barrels(g, n);
        value += std::llround(static_cast<double>(n) * GoodTradeUnit(g) * kGoodBasePrice[static_cast<size_t>(g)]);
    }
    if (cartLoad == 0) return;
    const int recommended = landconvoy::RecommendedEscort(value, cartLoad);
    if (!landconvoy::IsRobbed(ConvoyDraw(loaded, ev), chosen, recommended)) return;

    const int d = recommended - chosen;
    const uint32_t toLose = 4u *
                            static_cast<uint32_t>(landconvoy::Cost(cartLoad, recommended) -
                                                  landconvoy::Cost(cartLoad, chosen)) /
                            static_cast<uint32_t>(d);
    landconvoy::GoodAmounts lost = landconvoy::RobberyLosses(goods, toLose);
    std::stable_sort(series.begin(), series.end(), [&](uint16_t a, uint16_t b) {
        return state.events.GetEvent(a)->U8At(wagon::kGood) < state.events.GetEvent(b)->U8At(wagon::kGood);
    });
    uint16_t teller = kNoEvent;
    for (uint16_t i : series) {
        CEvent& e = *state.events.GetEvent(i);
        const int good = e.U8At(wagon::kGood);
        const uint32_t amount = e.U16At(wagon::kAmount);
        if (!IsValidGood(good) || amount == 0) continue;
        uint16_t& left = lost[static_cast<size_t>(good)];
        const uint32_t take = std::min<uint32_t>(left, amount);
        left = static_cast<uint16_t>(left - take);
        // Twice the share in percent, in the bits above the owner's notice.
        const uint32_t share = std::min<uint32_t>(take * 200u / amount, 0xFEu) & 0xFEu;
        e.SetU8At(wagon::kNotice, static_cast<uint8_t>(share | (e.U8At(wagon::kNotice) & wagon::kTold)));
        if (share != 0 && teller == kNoEvent) teller = i;
    }
    // The owner hears of the convoy through the wagon that was robbed.
    if (teller == kNoEvent) return;
    const uint8_t origin = ev.U8At(wagon::kOrigin);
    for (uint16_t i : series) {
        CEvent& e = *state.events.GetEvent(i);
        const bool tells = i == teller;
        if (tells == WagonOwnerTold(e)) continue;
        if (!tells) LetWagonCarriageGo(e, i, origin);
        e.SetU8At(wagon::kNotice, static_cast<uint8_t>(tells ? e.U8At(wagon::kNotice) | wagon::kTold
                                                              : e.U8At(wagon::kNotice) & ~wagon::kTold));
        if (tells) ShowWagonCarriage(e, i, origin);
    }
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
        if (was == 0) LieInWaitForConvoy(state, ev);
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

int32_t landconvoy::Cost(int32_t cartLoad, int escort) {
    const size_t level = static_cast<size_t>(std::clamp(escort, 0, kEscortLevels - 1));
    return CartsFor(cartLoad) * kCartRates[level];
}

int landconvoy::RecommendedEscort(int64_t goodsValue, int32_t cartLoad) {
    if (goodsValue <= int64_t{kLowEscortValue} * cartLoad) return 0;
    if (goodsValue <= int64_t{kMediumEscortValue} * cartLoad) return 1;
    return 2;
}

int32_t landconvoy::UnitValue(int good) {
    return IsValidGood(good)
               ? static_cast<int32_t>(std::lround(static_cast<double>(GoodTradeUnit(good)) * GoodBasePrice(good)))
               : 0;
}

bool landconvoy::IsRobbed(uint32_t draw, int chosen, int recommended) {
    return chosen < recommended && static_cast<int>(draw & 3u) < recommended - chosen;
}

landconvoy::GoodAmounts landconvoy::RobberyLosses(const GoodAmounts& amounts, uint32_t valueToLose) {
    GoodAmounts lost{};
    std::array<int, kGoodsCount> order{};
    std::iota(order.begin(), order.end(), 0);
    // The dearest goods by their price of a load; equal ones keep good order.
    std::stable_sort(order.begin(), order.end(), [](int a, int b) {
        return std::lround(kGoodBasePrice[size_t(a)] * 2000.0f) > std::lround(kGoodBasePrice[size_t(b)] * 2000.0f);
    });
    uint32_t left = valueToLose;
    for (int g : order) {
        const size_t i = static_cast<size_t>(g);
        const uint32_t v = static_cast<uint32_t>(UnitValue(g));
        // A unit worth nothing is not worth taking; the robbers go on.
        if (v == 0 || amounts[i] == 0) continue;
        const uint32_t take = std::min<uint32_t>((left + v - 1) / v, amounts[i]);
        lost[i] = static_cast<uint16_t>(take);
        if (left <= take * v) break;
        left -= take * v;
    }
    return lost;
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
