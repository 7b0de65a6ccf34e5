#include "rules/Shipyard.h"

#include <algorithm>

#include "common/Goods.h"
#include "rules/ShipLife.h"
#include "sim/GameState.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "world/World.h"

namespace velmora {

namespace {

using i64 = int64_t;

constexpr int kYardLevels = 3;
constexpr uint8_t kClassClosed = 0x80;
constexpr int kQuayUnit = 1;
constexpr uint8_t kAutoRouteOn = 0x1;
constexpr uint8_t kConvoyClass = 4;
constexpr int32_t kHullPerLoad = 2800;

constexpr std::array<std::array<ShipBuildEntry, kYardLevels>, kShipClassCount> kBuildTable = {{
    {{{{7, 3, 3, 3, 20}, 17, 7650, 11414}, {{9, 3, 3, 3, 20}, 20, 8200, 12074}, {{11, 3, 3, 3, 20}, 24, 8800, 12784}}},
    {{{{12, 5, 5, 5, 30}, 29, 18270, 24450},
      {{14, 5, 5, 5, 30}, 32, 18720, 25010},
      {{16, 5, 5, 5, 30}, 34, 19890, 26290}}},
    {{{{18, 3, 4, 4, 40}, 46, 16560, 22296},
      {{20, 3, 4, 4, 40}, 50, 16500, 22346},
      {{22, 3, 4, 4, 40}, 53, 17490, 23446}}},
    {{{{30, 10, 10, 8, 50}, 58, 22968, 34442},
      {{33, 10, 10, 8, 50}, 64, 23040, 34679},
      {{36, 10, 10, 8, 50}, 69, 24840, 36644}}},
}};
// The whole-unit prices a ship's materials are valued at.
constexpr std::array<int32_t, kShipyardMaterials> kValuePrice = {55, 206, 255, 440, 55};
// New ships' capacity in loads by yard level, and the class's maximum.
constexpr std::array<std::array<int32_t, kYardLevels>, kShipClassCount> kBaseLoads = {
    {{15, 19, 23}, {28, 31, 34}, {45, 48, 52}, {55, 59, 65}}};
constexpr std::array<int32_t, kShipClassCount> kMaxLoads = {25, 35, 55, 70};
// One upgrade level: loads given up, then timber, pitch and tools.
struct UpgradeFigures {
    int32_t loads, timber, pitch, tools;
};
constexpr std::array<UpgradeFigures, kShipClassCount> kUpgrade = {{{3, 2, 1, 1}, {5, 3, 2, 2}, {8, 4, 3, 3}, {10, 5, 4, 4}}};
constexpr int32_t kUpgradeLoadPrice = 405;
// Weapon places (two kinds of place) by class and upgrade level.
constexpr std::array<std::array<std::array<uint8_t, 2>, kYardLevels>, kShipClassCount> kWeaponPlaces = {{
    {{{0, 0}, {4, 0}, {4, 2}}},
    {{{0, 0}, {4, 0}, {2, 4}}},
    {{{0, 4}, {0, 6}, {2, 8}}},
    {{{0, 6}, {2, 8}, {0, 12}}},
}};

int32_t UnitOf(int good) { return GoodTradeUnit(good); }

bool ValidClass(int c) { return c >= 0 && c < kShipClassCount; }

// The yard's level for a class (its level byte, above 2 counting as 2).
int YardLevel(const CTown& town, int shipClass) {
    return std::min<int>(town.shipyardBytes[static_cast<size_t>(shipClass)] & 0x7F, kYardLevels - 1);
}

int32_t QuayWorkers(const CTown& town) { return town.production[kQuayUnit].workers; }

// Whole loads or barrels of a good the merchant has at hand in the town: his
// office's store and the holds of his ships lying there, ships on an
// automatic route left out.
int32_t UnitsAtHand(const CGameState& state, const CTown& town, uint16_t merchant, int good) {
    const int32_t unit = UnitOf(good);
    int32_t units = 0;
    if (const CKontor* office = state.world.FindKontor(merchant, town.index))
        units += std::max(office->stock[good], 0) / unit;
    const CMerchant* m = state.world.GetMerchant(merchant);
    state.ships.Ships().ForEachInChain(m ? m->firstShip : kNoIndex, &CShip::nextOfOwner,
                                       [&](uint16_t, const CShip& s) {
                                           if (s.town != town.index || s.state >= kFirstShipStateOffQuay) return;
                                           if (s.autoFlags & kAutoRouteOn) return;
                                           units += std::max(s.cargo[good], 0) / unit;
                                       });
    return units;
}

// What is missing of a material is bought from the town; the quote is not
// possible when the town holds fewer whole units.
void BuyShortfall(const CGameState& state, const CTown& town, CShipyardQuote& q, int m) {
    const int good = kShipyardMaterialGoods[static_cast<size_t>(m)];
    int32_t missing = std::max(q.need[m] - q.have[m], 0);
    if (missing == 0) return;
    const int32_t inTown = std::max(town.stock[good], 0) / UnitOf(good);
    if (inTown < missing) {
        q.possible = false;
        missing = inTown;
    }
    q.bought[m] = missing;
    q.materialsCost += state.prices.GetPurchaseCost(good, CPriceModel::MarketOf(town, good), missing * UnitOf(good));
}

// Takes up to `units` of a good in whole units from a stock; gives how many.
int32_t TakeUnits(int32_t& stock, int32_t units, int32_t unit) {
    const int32_t taken = std::min(std::max(stock, 0) / unit, units);
    stock -= taken * unit;
    return taken;
}

// Whether the town's own step of today, which gives the yard its day's
// work, has run: the state is read after a tick's steps, so the step's own
// tick counts as run.
bool TownStepDone(const CGameState& state, const CTown& town) {
    const int stepTick = town.index < kSlotsPerDay ? 8 * town.index + kPhaseTownLow
                                                   : 8 * (town.index - kSlotsPerDay) + kPhaseTownHigh;
    return int(state.world.tick & 0xFF) >= stepTick;
}

// The yard's day's work at its present workforce (one man's when the quay
// has none, so that a date can still be given).
i64 YardWorkPerDay(const CTown& town) { return i64(100) * std::max<int32_t>(QuayWorkers(town), 1); }

// Days of the yard's work a ship of `missing` hull points still needs: the
// day's work goes to it alone and what is left of it on the launch day is
// lost, so every ship takes whole days, at least one.
i64 BuildDays(i64 missing, i64 perDay) { return std::max<i64>((std::max<i64>(missing, 0) + perDay - 1) / perDay, 1); }

// The tick of the day on which the yard launches the ship `stop` of its
// order list (kNoShip: the last one), and then `newHull` hull points of a
// ship ordered behind them, working as its daily step does (ShipyardWork):
// the first ship of the list takes the whole day's work and is launched on
// the day its hull is whole. The town's step of today counts when it is
// still to come. Nothing to build: today.
uint32_t LaunchTick(const CGameState& state, const CTown& town, uint16_t stop, i64 newHull) {
    const i64 perDay = YardWorkPerDay(town);
    i64 days = 0;
    state.ships.Ships().ForEachInChain(town.shipyardOrderHead, &CShip::next, [&](uint16_t i, const CShip& s) {
        days += BuildDays(i64(s.maxHull) - s.hull, perDay);
        return i == stop ? Walk::Stop : Walk::Next;
    });
    if (newHull > 0) days += BuildDays(newHull, perDay);
    if (days == 0) return state.world.tick & ~uint32_t{0xFF};
    const i64 firstDay = TownStepDone(state, town) ? 1 : 0;
    const i64 at = i64(state.world.tick & ~uint32_t{0xFF}) + (firstDay + days - 1) * kTicksPerDay;
    return static_cast<uint32_t>(std::clamp<i64>(at, 0, UINT32_MAX));
}

} // namespace

const ShipBuildEntry& ShipBuildTable(int shipClass, int level) {
    return kBuildTable[static_cast<size_t>(std::clamp(shipClass, 0, kShipClassCount - 1))]
                      [static_cast<size_t>(std::clamp(level, 0, kYardLevels - 1))];
}

// The quay's work goes to the ship being built, then to repairs.
void ShipyardWork(CGameState& state, CTown& town, int32_t work) {
    AdvanceBuilding(state, town, work);
    AdvanceRepairs(state, town, work);
}

bool CanBuildShipType(const CTown& town, int shipClass) {
    if (!ValidClass(shipClass)) return false;
    if (shipClass >= 2 && (town.situation & TownSituation::kNoLargeShips)) return false;
    return !(town.shipyardBytes[static_cast<size_t>(shipClass)] & kClassClosed);
}

int32_t NewShipCapacityLoads(const CTown& town, int shipClass) {
    if (!ValidClass(shipClass)) return 0;
    const auto c = static_cast<size_t>(shipClass);
    const int32_t bonus = town.shipyardBytes[c + 4];
    return std::min(kMaxLoads[c], kBaseLoads[c][static_cast<size_t>(YardLevel(town, shipClass))] + bonus);
}

int32_t InitNewShip(const CTown& town, CShip& ship, int shipClass) {
    const int32_t loads = NewShipCapacityLoads(town, shipClass);
    ship.shipClass = static_cast<uint8_t>(std::clamp(shipClass, 0, kShipClassCount - 1));
    ship.level = 0;
    ship.capacity = loads * kLoadUnits;
    ship.maxHull = loads * kHullPerLoad;
    return ship.maxHull;
}

int32_t GetShipValue(const CGameState&, uint32_t, const CShip& ship) {
    if (!ValidClass(ship.shipClass) || ship.maxHull <= 0) return 0;
    const ShipBuildEntry& e = ShipBuildTable(ship.shipClass, kYardLevels - 1);
    i64 whole = e.money;
    for (int m = 0; m < kShipyardMaterials; ++m)
        whole += i64(kValuePrice[static_cast<size_t>(m)]) * e.materials[static_cast<size_t>(m)];
    const i64 hull = std::clamp<i64>(ship.hull, 0, ship.maxHull);
    return static_cast<int32_t>(whole * hull / ship.maxHull);
}

int32_t RepairFactor(float rate) {
    if (rate < 3.0f) return 330;
    if (rate < 8.0f) return 315;
    if (rate < 13.0f) return 300;
    if (rate <= 20.0f) return 270;
    return 285;
}

int32_t ShipRepairCost(const CTown& town, const CShip& ship) {
    // A yard never works for nothing: a whole hull is billed a hundredth.
    if (ship.maxHull <= 0) return 1;
    const i64 missing = std::max<i64>(i64(ship.maxHull) - ship.hull, ship.maxHull / 100);
    const i64 f = RepairFactor(town.shipyardRate);
    const i64 cost = ((i64(ship.capacity) * missing * f * 16) / (i64(ship.maxHull) * 2000) >> 4) + 1;
    return static_cast<int32_t>(std::min<i64>(cost, INT32_MAX));
}

int32_t GetRepairCost(const CGameState& state, const CTown& town, const CShip& ship) {
    const CConvoy* c = state.ships.GetConvoy(ship.convoy);
    if (!c || !c->IsUsed()) return ShipRepairCost(town, ship);
    i64 sum = 0;
    state.ships.Ships().ForEachInChain(c->firstShip, &CShip::next,
                                       [&](uint16_t, const CShip& s) { sum += ShipRepairCost(town, s); });
    return static_cast<int32_t>(std::min<i64>(sum, INT32_MAX));
}

int32_t GetRepairDays(const CGameState& state, const CTown& town, const CShip& ship, bool exact) {
    // The estimate counts at least six men's work a day; the yard itself
    // does 100 a worker, however few.
    const int32_t workers = QuayWorkers(town);
    const i64 r = workers > 5 ? i64(100) * workers : 600;
    auto days = [&](const CShip& s) { return (std::max<i64>(i64(s.maxHull) - s.hull, 0) + r - 1) / r; };
    i64 most = 0;
    const CConvoy* c = state.ships.GetConvoy(ship.convoy);
    if (c && c->IsUsed())
        state.ships.Ships().ForEachInChain(c->firstShip, &CShip::next,
                                           [&](uint16_t, const CShip& s) { most = std::max(most, days(s)); });
    else
        most = days(ship);
    if (!exact && !TownStepDone(state, town)) most = std::max<i64>(most - 1, 0);
    return static_cast<int32_t>(most);
}

bool GetShipBuildCost(const CGameState& state, const CTown& town, CShipyardQuote& out, int shipClass,
                      uint16_t merchant) {
    out = CShipyardQuote{};
    const CMerchant* m = state.world.GetMerchant(merchant);
    if (!m || !ValidClass(shipClass) || !CanBuildShipType(town, shipClass)) return false;
    if (!(town.buildingFlags & TownBuildings::kShipOnSlipway)) return false;
    const int level = YardLevel(town, shipClass);
    const ShipBuildEntry& e = ShipBuildTable(shipClass, level);
    out.possible = true;
    for (int i = 0; i < kShipyardMaterials; ++i) {
        const int good = kShipyardMaterialGoods[static_cast<size_t>(i)];
        out.need[i] = e.materials[static_cast<size_t>(i)];
        out.have[i] = UnitsAtHand(state, town, merchant, good);
        BuyShortfall(state, town, out, i);
    }
    out.capacityLoads = NewShipCapacityLoads(town, shipClass);
    // The yard's days of work at its present workforce, as it will spend them.
    out.days = static_cast<int32_t>(BuildDays(i64(out.capacityLoads) * kHullPerLoad, YardWorkPerDay(town)));
    const int32_t c = out.capacityLoads;
    const int32_t w = c < 21 ? 450 : c < 31 ? 420 : c < 41 ? 390 : c < 51 ? 360 : c < 61 ? 330 : 300;
    const i64 price = i64(2) * w + e.money + static_cast<i64>(town.shipyardRate) + out.materialsCost;
    out.price = static_cast<int32_t>(std::min<i64>(price, INT32_MAX));
    out.level = static_cast<uint8_t>(level);
    out.weaponPlaces = kWeaponPlaces[static_cast<size_t>(shipClass)][0];
    return out.possible && (m->IsComputer() || m->cash >= out.price);
}

bool OrderShip(CGameState& state, CTown& town, uint16_t merchant, int shipClass, bool free, uint16_t* outShip) {
    CShipyardQuote q;
    GetShipBuildCost(state, town, q, shipClass, merchant);
    CMerchant* m = state.world.GetMerchant(merchant);
    if (!m || !q.possible || (m->cash < q.price && !free)) return false;

    // Materials: the office, then the ships in the town, then the market.
    CKontor* office = state.world.FindKontor(merchant, town.index, false);
    for (int i = 0; i < kShipyardMaterials; ++i) {
        const int good = kShipyardMaterialGoods[static_cast<size_t>(i)];
        const int32_t unit = UnitOf(good);
        int32_t left = q.need[i];
        if (office) left -= TakeUnits(office->stock[good], left, unit);
        state.ships.Ships().ForEachInChain(m->firstShip, &CShip::nextOfOwner, [&](uint16_t, CShip& s) {
            if (left <= 0) return Walk::Stop;
            if (s.town != town.index || s.state >= kFirstShipStateOffQuay) return Walk::Next;
            const int32_t taken = TakeUnits(s.cargo[good], left, unit);
            if (taken > 0) s.RecountCargo();
            left -= taken;
            return Walk::Next;
        });
        if (left > 0) town.stock[good] = std::max(town.stock[good] - left * unit, 0);
    }

    uint16_t index = kNoIndex;
    CShip* ship = state.ships.AllocShip(state.world, state.townTable, &index, town.index, ShipKind::Building);
    if (!ship) return false;
    const int32_t maxHull = InitNewShip(town, *ship, shipClass);
    ship->hull = 0;
    ship->owner = static_cast<uint8_t>(merchant);
    ship->nextOfOwner = m->firstShip;
    m->firstShip = index;
    ship->homeTown = m->homeTown;
    if (m->IsComputer()) {
        state.ships.NameNewShip(*ship);
    } else {
        ship->nameIndex = static_cast<uint16_t>(kDefaultShipName - ship->shipClass);
        const std::string_view name = state.names.GetShipName(ship->nameIndex);
        std::fill(std::begin(ship->name), std::end(ship->name), '\0');
        std::copy_n(name.data(), std::min(name.size(), sizeof ship->name - 1), ship->name);
    }
    m->cash -= q.price;
    m->accounts[kAccNewShips] += q.price;
    // The price paid stays with the order; the record's build tick is the
    // order's date until the ship is launched.
    ship->spareAccount = static_cast<uint32_t>(q.price);
    ship->builtTick = state.world.tick;
    m->AddTownReputation(town.index, maxHull);
    if (outShip) *outShip = index;
    return true;
}

void CancelShipOrder(CGameState& state, CTown& town, uint16_t merchant, uint16_t ship) {
    CMerchant* m = state.world.GetMerchant(merchant);
    CShip* s = state.ships.GetShip(ship);
    if (!m || !s || s->owner != merchant) return;
    const uint16_t found = state.ships.Ships().ForEachInChain(
        town.shipyardOrderHead, &CShip::next, [&](uint16_t i, const CShip&) { return i == ship ? Walk::Stop : Walk::Next; });
    if (found != ship) return;

    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    TicksToDate(s->builtTick, &day, &month, &year);
    int32_t refund = -1;
    const uint8_t shipClass = s->shipClass;
    if (s->hull < 1) {
        refund = static_cast<int32_t>(i64(static_cast<int32_t>(s->spareAccount)) * 9 / 10);
        m->cash += refund;
        m->accounts[kAccNewShips] -= refund;
        state.ships.DeleteShip(state.world, state.seat.localMerchant, ship);
    }
    // Order date (months since year 0, then day x 4 + class) and the refund.
    CLetter letter;
    letter.type = 20;
    letter.key = town.index;
    letter.SetU16At(8, static_cast<uint16_t>(year * 12 + month - 1));
    letter.SetU8At(10, static_cast<uint8_t>(day * 4 + shipClass));
    letter.SetU32At(12, static_cast<uint32_t>(refund));
    state.letters.PostLetter(merchant, letter);
}

bool RepairShips(CGameState& state, CTown& town, uint16_t ship) {
    CShip* s = state.ships.GetShip(ship);
    if (!s || !s->IsUsed()) return false;
    CMerchant* m = state.world.GetMerchant(s->owner);
    if (!m) return false;
    const int32_t cost = GetRepairCost(state, town, *s);
    i64 missing = 0, maximum = 0, hull = 0;
    const CConvoy* c = state.ships.GetConvoy(s->convoy);
    const bool convoy = c && c->IsUsed() && c->lead == ship;
    auto add = [&](const CShip& x) {
        missing += std::max<i64>(i64(x.maxHull) - x.hull, 0);
        maximum += x.maxHull;
        hull += x.hull;
    };
    if (convoy)
        state.ships.Ships().ForEachInChain(c->firstShip, &CShip::next, [&](uint16_t, const CShip& x) { add(x); });
    else
        add(*s);
    const uint8_t shipClass = convoy ? kConvoyClass : s->shipClass;

    if (m->IsHuman()) {
        CLetter letter;
        letter.key = town.index;
        if (missing <= 0 || m->cash < cost) {
            // Refused: the ship's name, its class and the cost (0 when there
            // was nothing to mend).
            letter.type = 2;
            letter.SetU16At(8, s->nameIndex);
            letter.SetU8At(10, shipClass);
            letter.SetU32At(12, static_cast<uint32_t>(missing <= 0 ? 0 : cost));
            state.letters.PostLetter(s->owner, letter);
            s->state = kShipIdle;
            return false;
        }
        const i64 percentOf = std::max<i64>(maximum / 100, 1);
        letter.type = 1;
        letter.SetU8At(8, shipClass);
        letter.SetU8At(9, static_cast<uint8_t>(std::clamp<i64>(hull / percentOf, 0, 255)));
        letter.SetU32At(12, static_cast<uint32_t>(cost));
        state.letters.PostLetter(s->owner, letter);
    }
    m->cash -= cost;
    m->accounts[kAccShipRepairs] += cost;
    m->AddTownReputation(s->town, static_cast<int32_t>(std::min<i64>(missing, INT32_MAX)));
    s->state = kShipToYard;
    s->timer = 0;
    s->changeFlags |= kShipChangedState;
    return true;
}

bool StartUpgrade(CGameState& state, uint16_t ship, int levels) {
    CShip* s = state.ships.GetShip(ship);
    if (!s || !s->IsUsed() || levels <= 0 || (s->state != kShipIdle && s->state != kShipWaiting)) return false;
    CTown* town = state.world.GetTown(s->town);
    CMerchant* m = state.world.GetMerchant(s->owner);
    if (!town || !m) return false;
    CShipyardQuote q;
    if (!GetShipUpgradeCost(state, *town, q, ship, levels)) return false;
    if (!state.ships.UnlinkFromChain(state.ships.portList, ship)) return false;
    s->state = kShipUpgrading;
    s->changeFlags |= kShipChangedState;
    AddToRepairList(state, *town, ship);
    m->cash -= q.price;
    m->accounts[kAccNewShips] += q.price;

    // What the quote bought comes from the market; the rest from the
    // owner's office, then from his ships lying here or in the yard.
    CKontor* office = state.world.FindKontor(s->owner, town->index, false);
    for (int i = 0; i < kShipyardMaterials; ++i) {
        if (q.need[i] <= 0) continue;
        const int good = kShipyardMaterialGoods[static_cast<size_t>(i)];
        const int32_t unit = UnitOf(good);
        int32_t left = q.need[i] - TakeUnits(town->stock[good], q.bought[i], unit);
        if (office) left -= TakeUnits(office->stock[good], left, unit);
        state.ships.Ships().ForEachInChain(m->firstShip, &CShip::nextOfOwner, [&](uint16_t, CShip& x) {
            if (left <= 0) return Walk::Stop;
            if (x.town != town->index || (x.state >= kFirstShipStateOffQuay && x.state != kShipUpgrading))
                return Walk::Next;
            const int32_t taken = TakeUnits(x.cargo[good], left, unit);
            if (taken > 0) x.RecountCargo();
            left -= taken;
            return Walk::Next;
        });
    }
    s->Upgrade(levels);
    m->AddTownReputation(town->index, std::max(s->maxHull - s->hull, 0));
    return true;
}

void AddToRepairList(CGameState& state, CTown& town, uint16_t ship) {
    CShip* s = state.ships.GetShip(ship);
    if (!s) return;
    uint16_t& end = state.ships.Ships().LinkWhere(town.shipyardRepairHead, &CShip::next,
                                                  [&](uint16_t i, const CShip&) { return i == ship; });
    if (end == ship) return;
    s->next = kNoIndex;
    end = ship;
}

uint32_t GetShipyardWaitDays(const CGameState& state, const CTown& town, uint16_t ship) {
    return LaunchTick(state, town, ship, 0);
}

uint32_t GetNewShipLaunchTick(const CGameState& state, const CTown& town, int shipClass) {
    return LaunchTick(state, town, kNoIndex, i64(NewShipCapacityLoads(town, shipClass)) * kHullPerLoad);
}

bool GetShipUpgradeCost(const CGameState& state, const CTown& town, CShipyardQuote& out, uint16_t ship,
                        int levels) {
    out = CShipyardQuote{};
    const CShip* s = state.ships.GetShip(ship);
    if (!s || !s->IsUsed() || !ValidClass(s->shipClass) || levels <= 0) return false;
    const CMerchant* m = state.world.GetMerchant(s->owner);
    if (!m || s->level >= 2) return false;
    const int f = std::min(levels, 2 - int(s->level));
    const UpgradeFigures& u = kUpgrade[s->shipClass];
    out.possible = true;
    // Timber, pitch and tools take their places among the yard's materials.
    const std::array<std::pair<int, int32_t>, 3> wanted = {{{0, u.timber}, {4, u.pitch}, {2, u.tools}}};
    for (const auto& [i, per] : wanted) {
        out.need[i] = f * per;
        out.have[i] = UnitsAtHand(state, town, s->owner, kShipyardMaterialGoods[static_cast<size_t>(i)]);
        BuyShortfall(state, town, out, i);
    }
    out.capacityGiven = f * u.loads;
    out.capacityLoads = s->capacity / kLoadUnits - out.capacityGiven;
    const int32_t t = std::max<int32_t>(QuayWorkers(town), 6);
    out.days = (out.capacityGiven * 28 + t - 1) / t + GetRepairDays(state, town, *s, true);
    const i64 price = i64(out.capacityGiven) * kUpgradeLoadPrice + out.materialsCost + GetRepairCost(state, town, *s);
    out.price = static_cast<int32_t>(std::min<i64>(price, INT32_MAX));
    out.level = static_cast<uint8_t>(s->level + f);
    out.weaponPlaces = kWeaponPlaces[s->shipClass][out.level];
    return out.possible && m->cash >= out.price;
}

} // namespace velmora
