#include "rules/Tavern.h"

#include "common/Goods.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr int kBeer = 3;
constexpr uint8_t kMostBeerShortDays = 9;
// A tavern person's slot: 0 absent, 255 present and free, any other value
// the merchant who engaged him.
constexpr uint8_t kAbsent = 0;
constexpr uint8_t kPresent = 255;
// A thief works only where three trading offices make it worth his while.
constexpr int kOfficesForThief = 3;
// From this many the beggars always hide a thief.
constexpr float kThiefSureFrom = 30.0f;
constexpr float kThiefShare = 0.0333333f;
// A traveller nobody engaged leaves this close to his deadline.
constexpr uint32_t kTravellerPatience = 9 * kTicksPerDay;
// The goods the travelling trader deals in: 0, 1, 2, 3, 5, 7..14 and 18.
constexpr uint32_t kTraderGoods = 0x47FAF;
// He offers what lies this far above the town's second threshold.
constexpr int32_t kTraderSurplus = 40000;
// What the town itself sells him at most.
constexpr int32_t kTownTraderAmount = 30000;
// A merchant who comes from another town, with this computer flag, sells
// through the trader from his ship in port.
constexpr uint16_t kTraderShipFlag = 0x4;
constexpr int kWeaponSmith = 3;
constexpr int32_t kDealerStockShown = 10;
// A blank supply request runs a year.
constexpr uint32_t kRequestTerm = kTicksPerYear;

bool EngagedBy(uint8_t slot, uint16_t merchant) { return slot != kAbsent && slot != kPresent && slot == merchant; }

// The trading offices in the town, counted up to `enough`.
int CountOffices(const CWorld& world, const CTown& town, int enough) {
    int n = 0;
    world.Kontors().ForEachInChain(town.firstKontor, &CKontor::nextInTown, [&](uint16_t, const CKontor&) {
        return ++n >= enough ? Walk::Stop : Walk::Next;
    });
    return n;
}

// Whether the thief sits in the tavern today: a sure thing among enough
// beggars, otherwise on a share of the days of the month that grows with
// the beggars and shrinks with the guards.
bool ThiefComes(const CTown& town, uint8_t day) {
    // A town without people has no thief (and nothing to divide by).
    if (town.population <= 0) return false;
    const float guardsShare =
        static_cast<float>(int32_t{town.guards[0]} * 500) / static_cast<float>(town.population);
    const float g = static_cast<float>(town.citizens[3]) * 0.01f + 1.0f - guardsShare;
    if (g >= kThiefSureFrom) return true;
    const float h = g * kThiefShare;
    const float v = static_cast<float>(day) * h;
    return v - std::trunc(v) < h;
}

int32_t SecondThreshold(const CTown& town, int good) { return town.thresholds[static_cast<size_t>(good)][1]; }

} // namespace

void UpdateTavern(CGameState& state, CTown& town) {
    const CWorld& world = state.world;
    if (town.stock[kBeer] <= 0) {
        if (town.beerShortDays < kMostBeerShortDays) ++town.beerShortDays;
    } else if (town.beerShortDays > 0) {
        --town.beerShortDays;
    }

    if (CountOffices(world, town, kOfficesForThief) < kOfficesForThief)
        town.thief = kAbsent;
    else if (town.thief == kAbsent || town.thief == kPresent)
        town.thief = ThiefComes(town, world.day) ? kPresent : kAbsent;

    if (town.traveller >= world.GetMerchantCount() &&
        uint64_t{town.travellerTick} < uint64_t{world.tick} + kTravellerPatience)
        town.traveller = kAbsent;

    if (town.trader == kAbsent || town.trader == kPresent) {
        const uint32_t mix = (uint32_t{town.index} + world.day) ^ static_cast<uint32_t>(town.citizens[2]);
        const bool marketOpen = (town.buildingFlags & TownBuildings::kMarketOpen) != 0;
        town.trader = (mix & 3) == 0 && marketOpen ? kPresent : kAbsent;
    }
}

void HireTavernCaptain(CGameState& state, uint16_t shipIndex) {
    CShip* ship = state.ships.GetShip(shipIndex);
    if (!ship) return;
    CTown* town = state.world.GetTown(ship->town);
    if (!town) return;
    const uint16_t person = town->FindTavernCaptain(state.ships, ship->owner);
    // He leaves the tavern's list: a person is in one list at a time, and a
    // captain still listed as a guest could be hired by a second ship.
    if (person == 0xFFFF || !town->RemoveTavernPerson(state.ships, person)) return;
    ship->captain = person;
    ship->changeFlags |= kShipChangedCrew;
}

bool IsThiefAvailable(const CGameState& state, const CTown& town, uint16_t merchant) {
    if (town.thief != kPresent) return EngagedBy(town.thief, merchant);
    const CKontor* first = state.world.GetKontor(town.firstKontor);
    return first && state.world.GetKontor(first->nextInTown) != nullptr;
}

bool IsTravellerAvailable(const CTown& town, uint16_t merchant) {
    return town.traveller == kPresent || EngagedBy(town.traveller, merchant);
}

bool HasArmsDealer(const CTown& town, uint16_t merchant) {
    // While the town's own smiths work and the dealer has nothing in stock,
    // only a merchant who already engaged him finds him.
    const bool smithsAtWork = (town.situation & TownSituation::kSiege) == 0 && town.production[kWeaponSmith].workers > 0;
    bool nothingToSell = true;
    for (int g = kFirstWeaponGood; g < kGoodsCount; ++g)
        nothingToSell = nothingToSell && town.stock[static_cast<size_t>(g)] < kDealerStockShown;
    if (smithsAtWork && nothingToSell) return EngagedBy(town.armsDealer, merchant);
    return town.armsDealer == kPresent || EngagedBy(town.armsDealer, merchant);
}

bool HasTraderOffer(const CTown& town, uint16_t merchant) {
    if (town.trader != kPresent && !EngagedBy(town.trader, merchant)) return false;
    for (int g = 0; g < kTradeGoodsCount; ++g)
        if ((kTraderGoods >> g & 1) && int64_t{town.stock[static_cast<size_t>(g)]} >
                                           int64_t{SecondThreshold(town, g)} + kTraderSurplus)
            return true;
    return false;
}

namespace {

// How far the good lies above what the trader leaves the town; 0 for a good
// he does not deal in.
int64_t TraderSurplus(const CTown& town, int good) {
    if (good < 0 || good >= kTradeGoodsCount || !(kTraderGoods >> good & 1)) return 0;
    return int64_t{town.stock[static_cast<size_t>(good)]} - SecondThreshold(town, good) - kTraderSurplus;
}

} // namespace

const CShip* TraderShipInPort(const CGameState& state, const CTown& town) {
    const CShip* found = nullptr;
    state.ships.Ships().ForEachInChain(state.ships.portList, &CShip::next, [&](uint16_t, const CShip& s) {
        if (s.town != town.index) return Walk::Next;
        const CMerchant* owner = state.world.GetMerchant(s.owner);
        if (!owner || owner->homeTown == town.index || !(owner->computerFlags & kTraderShipFlag)) return Walk::Next;
        found = &s;
        return Walk::Stop;
    });
    return found;
}

std::optional<CTraderOffer> BuildTraderOffer(const CGameState& state, const CTown& town, uint16_t buyer) {
    // The good with the largest surplus, the lowest on ties.
    int good = -1;
    int64_t best = 0;
    for (int g = 0; g < kTradeGoodsCount; ++g) {
        const int64_t excess = TraderSurplus(town, g);
        if (excess > best) {
            best = excess;
            good = g;
        }
    }
    if (good < 0) return std::nullopt;
    return BuildTraderOfferOf(state, town, buyer, good);
}

std::optional<CTraderOffer> BuildTraderOfferOf(const CGameState& state, const CTown& town, uint16_t buyer, int good) {
    if (TraderSurplus(town, good) <= 0) return std::nullopt;
    CTraderOffer offer;
    offer.seller = town.index;
    int64_t amount = kTownTraderAmount;
    const CWorld& world = state.world;
    if (const CShip* ship = TraderShipInPort(state, town)) {
        offer.seller = ship->owner;
        amount = ship->capacity;
    }
    amount = std::min(amount, int64_t{town.stock[static_cast<size_t>(good)]} - SecondThreshold(town, good));
    const int32_t unit = GoodTradeUnit(good);
    const int64_t units = std::clamp<int64_t>(amount / unit, 1, 0xFFFF);
    const int32_t units32 = static_cast<int32_t>(units);
    const int32_t whole = units32 * unit;

    const MarketGood market = CPriceModel::MarketOf(town, good);
    const int64_t revenue = state.prices.GetSaleRevenue(good, market, whole);
    const int64_t cost = state.prices.GetPurchaseCost(good, market, whole);
    offer.units = static_cast<uint16_t>(units);
    offer.price = static_cast<uint32_t>((revenue + cost) >> 1);
    offer.tick = world.tick;
    offer.buyer = static_cast<uint8_t>(buyer);
    offer.good = static_cast<uint8_t>(good);
    offer.destination = 0xFFFF;
    offer.town = town.index;
    return offer;
}

namespace {

// The supply-contract event of the tavern that `merchant` holds; null none.
const CEvent* ContractOf(const CGameState& state, const CTown& town, uint16_t merchant) {
    constexpr size_t kContractor = 22;
    for (uint16_t index : town.supplyEvents) {
        const CEvent* ev = state.events.GetEvent(index);
        if (ev && ev->type == EREIGNIS_LIEFERUNG && ev->U8At(kContractor) == merchant) return ev;
    }
    return nullptr;
}

} // namespace

bool HasSupplyContractFor(const CGameState& state, const CTown& town, uint16_t merchant) {
    return ContractOf(state, town, merchant) != nullptr;
}

uint16_t GetSupplyContract(const CGameState& state, const CTown& town, uint16_t merchant, SupplyContract& out) {
    if (const CEvent* ev = ContractOf(state, town, merchant)) {
        out = ev->params;
        for (uint16_t index : town.supplyEvents)
            if (state.events.GetEvent(index) == ev) return index;
    }
    out.fill(0);
    out[0] = town.index;
    const uint32_t due = state.world.tick + kRequestTerm;
    for (int i = 0; i < 4; ++i) out[static_cast<size_t>(4 + i)] = static_cast<uint8_t>(due >> (8 * i));
    out[14] = static_cast<uint8_t>(merchant);
    return 0xFFFF;
}

} // namespace velmora
