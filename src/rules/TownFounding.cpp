#include "rules/TownFounding.h"

#include "rules/GameCommand.h"
#include "rules/NewGameCommands.h"
#include "rules/TownBuildings.h"
#include "rules/TownPlanning.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/BuildingKinds.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace velmora {

namespace {

// What each trade weighs when the workshops of a new town are shared out,
// and how much a full level of it produces (1024 = one share).
constexpr int kTradeWeight[kTownUnitCount] = {50, 40, 30, 15, 30, 30, 30, 30, 30, 30, 30,
                                              30, 30, 30, 30, 30, 30, 30, 15, 15, 30};
constexpr int32_t kCapacityFactor[kTownUnitCount] = {1024, 1024, 1024, 1024, 2048, 942,  1638,
                                                     2048, 1229, 1331, 1638, 1229, 1536, 1024,
                                                     1024, 1229, 4096, 1024, 1024, 1024, 1024};
constexpr uint16_t kFullLevel = 1024;
constexpr uint16_t kReducedLevel = 768;
// A trade above this level runs workshops in a new town.
constexpr uint16_t kWorkingLevel = 400;
constexpr int16_t kFoundedSatisfaction = 50;
constexpr uint8_t kFishery = 5;
constexpr uint32_t kSpecialTradeBit = 1u << 17;
constexpr uint32_t kWorkshopBits[3] = {1u << 18, 1u << 19, 1u << 20};
constexpr uint8_t kWorkshopTrades[3] = {4, 16, 13};
constexpr uint32_t kFarTradeBit = 1u << 21;
constexpr uint32_t kFarTradeSituation = 0x8000000;
constexpr uint8_t kStartTaxRate = 10;

// People and goods of a new town.
constexpr int32_t kFullStock = 1000000;
constexpr std::array<int32_t, 4> kStartWeapons = {300, 200, 0, 0};
constexpr int32_t kSmallTown[kPopulationClasses] = {4, 8, 16, 10};

// The first buildings of a new town, in the order they go up; a town where
// merchants may live gets a bath house, a guild and a shipyard too.
constexpr uint8_t kPublicBuildings[] = {35, 32, 3, 33, 36, 1, 31, 37, kKindHarbourBombard};
constexpr uint8_t kMerchantTownBuildings[] = {38, 34, 46};
constexpr uint32_t kMerchantsMayLive = 0xC0;
constexpr uint8_t kKindQuay = 1;
constexpr uint8_t kHouseKinds[3] = {21, 24, 27};
// Residents of a house of each class, counted at half.
constexpr int32_t kHouseResidents[3] = {80, 140, 280};

// Mayors' elections of the towns are spread over the year.
constexpr uint32_t kElectionTick = 250;
constexpr int kElectionStep = 9;
constexpr int kElectionGap = 4;
constexpr int kElectionLeadDays = 10;
constexpr uint32_t kWatcherDelayDays = 180;

using Materials = std::array<int32_t, kBuildMaterials>;

Materials MaterialsOf(uint8_t kind) {
    const BuildingKindInfo& info = BuildingKind(kind);
    const Materials loads = {info.bricks, info.timber, info.tools, info.hemp};
    Materials amount{};
    for (int i = 0; i < kBuildMaterials; ++i)
        amount[i] = loads[i] * GoodTradeUnit(kBuildMaterialGoods[static_cast<size_t>(i)]);
    return amount;
}

// Places one of a new town's buildings on materials brought for it: the
// stock holds them while the site is sought and the building started, and
// whatever the start did not use goes again, so the town's stock ends as it
// was (a start takes no hemp).
int32_t PlaceWithMaterials(CGameState& state, CTown& town, uint8_t kind) {
    const Materials amount = MaterialsOf(kind);
    Materials before{};
    for (int i = 0; i < kBuildMaterials; ++i) {
        int32_t& stock = town.stock[kBuildMaterialGoods[static_cast<size_t>(i)]];
        before[i] = stock;
        stock += amount[i];
    }
    const int32_t placed = PlaceBuildingOrder(state, town, kind, true);
    for (int i = 0; i < kBuildMaterials; ++i) {
        int32_t& stock = town.stock[kBuildMaterialGoods[static_cast<size_t>(i)]];
        stock = std::min(stock, before[i]);
    }
    return placed;
}

// Ring 0 stands finished from the start.
void BuildFirstRing(CTown& town) {
    CTownGrid& g = town.grid;
    if (!g.IsAnchorInside(0)) return;
    std::vector<WallPiece> pieces;
    g.PlanWallRing(0, pieces);
    g.ClearMarks();
    for (const WallPiece& p : pieces) {
        if (p.type == kKindWallPiece) {
            g.MarkSmallFootprint(p.row, p.col);
            town.AddFinishedWallPiece(p.row, p.col, p.code);
            continue;
        }
        // A gate's towers stand beside it, up the ring for one orientation
        // and down it for the other.
        const int side = p.type == 56 ? -1 : 1;
        g.MarkSmallFootprint(p.row + side, p.col - 2);
        g.MarkSmallFootprint(p.row + 2 * side, p.col - 4);
        g.MarkSmallFootprint(p.row, p.col);
        town.AddFinishedGate(p.row, p.col, p.type, p.code);
        g.PlaceOrientedBuilding(p.row, p.col, p.type);
    }
    g.points[0] = GridPoint{};
}

void SetPeopleAndStock(CGameState& state, CTown& town) {
    const uint16_t year = state.world.year;
    auto& units = town.production;
    units[0].workers = 10;
    units[1].workers = 10;
    units[2].workers = 5;
    int32_t weights = 0;
    for (int t = 3; t < kTownUnitCount; ++t) {
        const bool works = units[t].typeEfficiency > kWorkingLevel;
        units[t].workers = works ? 1 : 0;
        if (works) weights += kTradeWeight[t];
    }
    // Older worlds have grown larger towns.
    double f = 250.0;
    if (year > 1400) f += 250.0;
    else if (year >= 1300) f += (year - 1300) * 2.5;
    for (int t = 3; t < kTownUnitCount; ++t)
        if (units[t].workers == 1 && weights > 0)
            units[t].workers = static_cast<uint16_t>(kTradeWeight[t] * f / weights + 0.9999);
    int32_t total = 0;
    for (int t = 0; t < kTownUnitCount; ++t) {
        total += units[t].workers;
        units[t].efficiency = kCapacityFactor[t] * units[t].typeEfficiency >> 10;
    }

    const int32_t d = 4 * total;
    const int32_t rich = d / 10;
    town.citizens = {rich, 3 * rich, d - 4 * rich, d / 17};
    town.population = d + town.citizens[3];
    town.citizensYesterday = town.citizens;

    // The first thresholds come from the people's use of full stores.
    town.stock.fill(kFullStock);
    town.consumedToday.fill(0);
    town.producedToday.fill(0);
    town.demandToday.fill(0);
    town.expectedOutput.fill(0);
    town.ConsumeGoods();
    town.ComputeThresholds(true, state.world);
    for (int g = 0; g < kGoodsCount; ++g) {
        town.stock[g] = town.thresholds[g][0];
        town.stockMark[g] = town.stock[g];
        town.netOutflow[g] = 0;
    }
    for (int w = 0; w < 4; ++w) town.stock[kFirstWeaponGood + w] = kStartWeapons[static_cast<size_t>(w)];
}

void SetFirstBuildings(CGameState& state, CTown& town) {
    town.buildingFlags |= TownBuildings::kTownWall;
    BuildFirstRing(town);
    // The ground within the walls is known from the start.
    town.grid.FloodFromEntry();

    auto place = [&](uint8_t kind) {
        PlaceWithMaterials(state, town, kind);
        // The quay works before the yard is laid out beside it.
        if (kind == kKindQuay) FinishAllConstruction(state, town);
    };
    for (uint8_t kind : kPublicBuildings) place(kind);
    if (town.situation & kMerchantsMayLive)
        for (uint8_t kind : kMerchantTownBuildings) place(kind);

    for (int c = 0; c < 3; ++c) {
        int32_t room = 0;
        while (room < town.citizens[c]) {
            if (PlaceWithMaterials(state, town, kHouseKinds[c]) != kPlaceDone) break;
            room += kHouseResidents[c] / 2;
        }
    }
    FinishAllConstruction(state, town);
    town.buildingFlags |= TownBuildings::kMarketOpen;
    town.grid.changed = 1;
}

// A small town founded in play: a few people and an empty market.
void SetSmallTown(CTown& town) {
    auto& units = town.production;
    units[0].workers = 0;
    for (int t = 1; t <= 3; ++t) units[t].efficiency = 1024;
    units[1].workers = 0;
    units[2].workers = 5;
    units[3].workers = 2;
    for (int t = 4; t < kTownUnitCount; ++t) {
        units[t].workers = 0;
        units[t].efficiency = units[t].typeEfficiency * kCapacityFactor[t] >> 10;
    }
    if (town.fishingYield > 0) units[kFishery].efficiency = units[kFishery].typeEfficiency;
    std::copy(std::begin(kSmallTown), std::end(kSmallTown), town.citizens.begin());
    town.population = 0;
    for (int32_t c : town.citizens) town.population += c;
    town.stock.fill(0);
    town.grid.changed = 1;
}

// Day of the year of the town's mayor elections: set by the town's slot and
// the entry's spread, and kept apart from the other towns' elections.
void ScheduleMayorElection(CGameState& state, uint8_t slot, uint32_t spread) {
    CWorld& world = state.world;
    std::vector<int> taken;
    for (uint16_t i : state.events.PendingIndices()) {
        const CEvent* ev = state.events.GetEvent(i);
        if (ev && ev->type == EREIGNIS_BM_WAHL) taken.push_back(static_cast<int>(ev->dueTick / kTicksPerDay % kDaysPerYear));
    }
    int day = static_cast<int>((slot * 3u + (spread >> 22) + 3u) % kDaysPerYear);
    auto crowded = [&](int d) {
        for (int t : taken) {
            const int gap = std::abs(d - t);
            if (std::min(gap, static_cast<int>(kDaysPerYear) - gap) <= kElectionGap) return true;
        }
        return false;
    };
    // Forty towns fill the year; the walk gives up after one round.
    for (int moves = 0; crowded(day) && moves < static_cast<int>(kDaysPerYear) / kElectionStep; ++moves)
        day = (day + kElectionStep) % static_cast<int>(kDaysPerYear);
    uint32_t year = world.year;
    if (day < world.dayOfYear + kElectionLeadDays) ++year;
    const uint32_t due = (year * kDaysPerYear + static_cast<uint32_t>(day)) * kTicksPerDay + kElectionTick;
    CEvent* ev = state.events.Schedule(due);
    if (!ev) return;
    ev->type = EREIGNIS_BM_WAHL;
    ev->params.fill(0);
    // A day word above the year's last day has the first run take the day
    // from the due tick.
    ev->SetU16At(8, world.year);
    ev->SetU8At(14, slot);
    uint8_t d = 0, m = 0;
    uint16_t y = 0;
    TicksToDate(due, &d, &m, &y);
    ev->SetU8At(15, d);
    ev->SetU8At(16, m);
}

// A town founded in play is watched over as it grows.
void ScheduleGrowthWatch(CGameState& state, uint8_t slot) {
    const uint32_t now = state.world.tick;
    CEvent* ev = state.events.Schedule(now + kWatcherDelayDays * kTicksPerDay);
    if (!ev) return;
    ev->type = EREIGNIS_DARLEHENGEBERCONTROL;
    ev->params.fill(0);
    ev->SetU32At(12, slot);
    ev->SetU32At(20, now);
}

// The new town's row and column of the distance matrix, from the lengths of
// the navigator's routes to the other towns.
void AddDistanceRow(CGameState& state, uint8_t slot) {
    CWorld& world = state.world;
    if (!state.navigator.IsLoaded()) return;
    for (uint32_t other = 0; other < world.GetTownCount(); ++other) {
        if (other == slot) continue;
        world.SetTownDistance(slot, other,
                              SeaDistanceBetweenEntries(state, world.townTableIndex[slot], world.townTableIndex[other]));
    }
}

} // namespace

void SetupFromMap(CGameState& state, CTown& town, bool newGame, uint32_t full, uint32_t partial) {
    for (int g = 0; g < kGoodsCount; ++g) {
        town.goodsReserve[g] = town.stockMark[g] = town.netOutflow[g] = 1;
        town.thresholds[g] = {1, 2, 3, 4};
    }
    // The four classes start content. The beggars' value is never moved
    // by the daily step again: it alone decides whether beggars come to
    // the town, and they are the only hands the merchants' businesses
    // hire. Left at zero, a town kept eight beggars for good and a farm
    // put up by a merchant never got its workers.
    town.satisfaction.fill(kFoundedSatisfaction);
    for (int t = 0; t < kTownUnitCount; ++t) {
        CTownUnit& u = town.production[t];
        u.type = static_cast<uint8_t>(t);
        u.town = town.index;
        u.waiting = 0;
        u.releaseFraction = 0.0f;
        uint16_t level = kFullLevel;
        if (t >= 4) {
            const uint32_t bit = 1u << (t - 4);
            level = (full & bit) ? kFullLevel : (partial & bit) ? kReducedLevel : 0;
        }
        u.typeEfficiency = level;
    }
    // The fishing grounds: a town on them fishes at least at the reduced
    // level, and as far as its grounds give.
    if (full & kSpecialTradeBit) {
        town.production[kFishery].typeEfficiency = kReducedLevel;
        town.fishingYield = kFullLevel;
    } else if (partial & kSpecialTradeBit) {
        town.production[kFishery].typeEfficiency = kReducedLevel;
        town.fishingYield = kReducedLevel;
    } else {
        town.fishingYield = 0;
    }
    for (int w = 0; w < 3; ++w)
        if (full & kWorkshopBits[w]) town.AddTownWorkshop(kWorkshopTrades[w], state.world.GetTownCount());
    if (full & kFarTradeBit) town.situation |= kFarTradeSituation;
    town.taxRate = (town.taxRate & ~0xFFu) | kStartTaxRate;

    if (newGame) {
        SetPeopleAndStock(state, town);
        SetFirstBuildings(state, town);
    } else {
        SetSmallTown(town);
    }
}

uint16_t FoundTown(CGameState& state, uint32_t flags, uint32_t full, uint32_t partial, uint32_t entry) {
    const uint8_t tableEntry = static_cast<uint8_t>(entry);
    const uint8_t layout = static_cast<uint8_t>(entry >> 8);
    const uint8_t slot = static_cast<uint8_t>(entry >> 16);
    const bool setup = (entry >> 24) != 0;
    if (slot >= kMaxTowns || tableEntry >= kTownTableSize) return kNoTownFounded;
    CWorld& world = state.world;
    const bool grew = uint32_t{slot} >= world.GetTownCount();
    world.GrowTowns(slot + 1u);

    // A slot founded again while a new game is built starts over.
    CTown& town = *world.GetTown(slot);
    if (!grew) town = CTown();
    town.situation = flags | (state.townTable.Get(tableEntry).onRiver ? TownSituation::kNoLargeShips : 0);
    town.index = slot;
    town.tableId = world.townTableIndex[slot] = tableEntry;
    town.layoutId = world.townLayout[slot] = layout;
    state.names.AssignTownName(slot, tableEntry);
    town.SetupCouncil(world, state.names, setup, full * (tableEntry + 1u), partial * (tableEntry + 1u));
    town.AddTavernCaptain(world, state.ships, true);
    town.AddTavernCaptain(world, state.ships, false);
    town.PrepareNewGame(setup ? world.year : 0);
    SetupFromMap(state, town, setup, full, partial);

    if (flags & TownSituation::kLeagueTown) ScheduleMayorElection(state, slot, partial);
    if (!setup) ScheduleGrowthWatch(state, slot);
    if (grew && !setup) {
        GameView().TownFounded(slot);
        state.navigator.AddTownRoutes(world, state.townTable);
        AddDistanceRow(state, slot);
    }
    return slot;
}

namespace {

// 175: while a new game's map is built its
// towns take their slots in any order, and a slot may be founded again; in
// play a town in play keeps its slot and a new town takes the next free one,
// so that no empty, unfounded town ever stands between the towns in play.
bool CheckFoundTown(const CGameState& state, const cmd::FoundTown& c, int32_t) {
    if (c.tableEntry >= kTownTableSize || c.slot >= kMaxTowns) return false;
    return state.world.setupPhase != 0 || uint32_t{c.slot} == state.world.GetTownCount();
}

void OnFoundTown(CGameState& state, const cmd::FoundTown& c) { FoundTown(state, c.flags, c.full, c.partial, c.Entry()); }

constexpr CommandEntry kTownFoundingCommands[] = {
    Handles<cmd::FoundTown, CheckFoundTown, OnFoundTown>(CommandOrigin::Host),
};

} // namespace

void RegisterTownFoundingCommands(CCommandTable& table) { table.Register(kTownFoundingCommands); }

} // namespace velmora
