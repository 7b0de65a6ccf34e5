// A year of a world with ships sailing between the 40 towns of the generated
// chart: the ship tick inside the world's clock. The ships belong to
// merchants no computer captain steers; a fixed rota sends them on (at each
// day's start every ship lying idle in port sails on to another town), so
// the measure is the tick, the movement and the port passes, not trading.
//
// The sea is not empty: three pirate settlements send out their convoys,
// which keep a look-out among the ships and choose their courses, pirates
// are spawned beside merchants' ships, and a storm or a cold area lies
// between two towns most of the year, damaging, holding back and diverting
// the ships that pass.
//
// Reports game ticks per second, the share of ship-ticks spent at sea
// (at_sea), the cost of one ship-tick at sea (ns_per_ship_tick): the
// year's time less that of the same world without ships, run beside it,
// over the ship-ticks at sea; and the pirate convoys at sea at the year's
// end. Times are the thread's processor time.
// Argument: ships.
// Run from the build folder (the data set in ./data) or set VELMORA_DATA_DIR.

#include "ships/SeaNavigator.h"
#include "rules/GameCommand.h"
#include "rules/PiratesAtSea.h"
#include "rules/Tick.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/NameLists.h"
#include "world/TownTable.h"
#include "world/World.h"

#include "SeaData.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

using namespace velmora;

constexpr int kTowns = 40;
constexpr int kOwners = 10;

// Every ship lying idle in port sets out for another town.
void SailOnByRota(CShipManager& ships) {
    for (uint16_t i = 0; i < ships.ShipCount(); ++i) {
        CShip& s = *ships.GetShip(i);
        if (s.state != kShipIdle) continue;
        s.destTown = static_cast<uint8_t>((s.town + 1u + i % 39u) % 40u);
        s.state = kShipLeaving;
        s.timer = 0;
        s.supplies = 1792;
    }
}

int ShipsAtSea(const CShipManager& ships) {
    int n = 0;
    for (uint16_t i = 0; i < ships.ShipCount(); ++i) n += ships.GetShip(i)->state == kShipAtSea;
    return n;
}

// The host's requests of the day (the settlements' launches) carried out as
// the session would.
void CarryOutRequests(CGameState& game) {
    std::vector<CGameCommand> asked;
    asked.swap(game.outbox);
    for (CGameCommand cmd : asked) {
        cmd.sender = kHostSlot;
        ExecuteCommand(game, cmd);
    }
}

// The weather of the day and the pirates the towns call up: a hazard every
// three weeks midway between two towns, a pirate beside a ship every month.
void SeaHappenings(CGameState& game, uint32_t day) {
    if (game.ships.ShipCount() == 0) return;
    if (day % 21 == 0) {
        const TownTableEntry& a = game.townTable.Get(game.world.townTableIndex[day % kTowns]);
        const TownTableEntry& b = game.townTable.Get(game.world.townTableIndex[(day + 1) % kTowns]);
        CGameCommand cmd(kStartWeather, static_cast<int32_t>(day % 3), 4000, (a.approachX + b.approachX) / 2,
                         (a.approachY + b.approachY) / 2);
        cmd.sender = kHostSlot;
        ExecuteCommand(game, cmd);
    }
    if (day % 30 == 15) SpawnPirate(game, static_cast<uint16_t>(day % game.ships.ShipCount()), static_cast<int32_t>(day));
}

int PirateConvoysAtSea(const CShipManager& ships) {
    int n = 0;
    for (const CConvoy& c : ships.Convoys()) n += c.IsUsed() && c.state == kShipPirate;
    return n;
}

// The towns, ten merchants of no computer (kind 0: their ships wait for the
// rota) and `count` ships spread over the towns.
void MakeWorld(CGameState& game, int count) {
    CWorld& world = game.world;
    CShipManager& ships = game.ships;
    world.Clear(1300 * kTicksPerYear + 59 * kTicksPerDay);
    for (int t = 0; t < kTowns; ++t) world.AppendTown(static_cast<uint8_t>(t), static_cast<uint8_t>(t), game.names);
    for (int m = 0; m < kOwners; ++m) world.AddMerchant(static_cast<uint8_t>(m * 4), 0, 1, 2);
    world.FinishSetup(0);
    game.navigator.BuildTownRoutes(world, game.townTable);
    ships.Clear(0, 1);
    for (int i = 0; i < count; ++i) {
        uint16_t index = 0;
        CShip* s = ships.AllocShip(world, game.townTable, &index, static_cast<uint8_t>(i % kTowns), ShipKind::InPort);
        if (!s) break;
        s->shipClass = static_cast<uint8_t>(i % 4);
        s->capacity = 40000;
        s->maxHull = s->hull = 2000000;
        s->crew = 20;
        const uint16_t merchant = static_cast<uint16_t>(i % kOwners);
        s->owner = static_cast<uint8_t>(merchant);
        CMerchant& owner = *world.GetMerchant(merchant);
        s->nextOfOwner = owner.firstShip;
        owner.firstShip = index;
    }
    // Three settlements when the sea has ships on it.
    if (count == 0) return;
    game.seat.ownSlot = 0;
    for (int slot = 0; slot < 3; ++slot) {
        CGameCommand cmd(kCreatePirateNests, slot, slot, 1000 + slot * 77, 0x5A5A + slot);
        cmd.sender = kHostSlot;
        ExecuteCommand(game, cmd);
    }
}

// The thread's processor time: the machine is shared, and a wait for the
// processor must not count as the cost of a tick.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Year {
    double seconds = 0;
    int64_t shipTicksAtSea = 0;
};

// A year, the rota at each day's start; ships at sea sampled once a day.
Year RunYear(CGameState& game) {
    Year year;
    for (uint32_t day = 0; day < kDaysPerYear; ++day) {
        SailOnByRota(game.ships);
        const double start = ThreadSeconds();
        AdvanceTime(game, game.world.tick + kTicksPerDay);
        CarryOutRequests(game);
        SeaHappenings(game, day);
        year.seconds += ThreadSeconds() - start;
        year.shipTicksAtSea += int64_t{ShipsAtSea(game.ships)} * kTicksPerDay;
    }
    return year;
}

void BM_ShipYear(benchmark::State& state) {
    CGameState game;
    if (!bench::LoadSeaData(game)) {
        state.SkipWithError("the data set was not found (run from the build folder)");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    int64_t ticks = 0, shipTicksAtSea = 0;
    double shipSeconds = 0, emptySeconds = 0;
    for (auto _ : state) {
        MakeWorld(game, 0);
        emptySeconds += RunYear(game).seconds;
        MakeWorld(game, count);
        const Year year = RunYear(game);
        state.SetIterationTime(year.seconds);
        shipSeconds += year.seconds;
        shipTicksAtSea += year.shipTicksAtSea;
        ticks += kTicksPerYear;
    }
    const double shipTicks = static_cast<double>(ticks) * count;
    state.counters["ticks/s"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
    state.counters["at_sea"] = shipTicks > 0 ? static_cast<double>(shipTicksAtSea) / shipTicks : 0.0;
    state.counters["ns_per_ship_tick"] =
        shipTicksAtSea > 0 ? (shipSeconds - emptySeconds) * 1e9 / static_cast<double>(shipTicksAtSea) : 0.0;
    int64_t voyages = 0;
    for (uint16_t i = 0; i < game.ships.ShipCount(); ++i) voyages += game.ships.GetShip(i)->voyages;
    state.counters["voyages"] = static_cast<double>(voyages);
    state.counters["pirate_convoys"] = static_cast<double>(PirateConvoysAtSea(game.ships));
}
BENCHMARK(BM_ShipYear)->ArgName("ships")->Arg(50)->Arg(100)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond)
    ->Iterations(1)->UseManualTime();

} // namespace
