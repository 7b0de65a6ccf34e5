// A year of a world with 200 ships sailing between the 40 towns of the
// generated chart: the ship tick inside the world's clock. Reports game ticks
// per second. Computer captains are stood in for by a fixed rota (at each
// day's start every ship lying idle in port sails on to another town), so
// the measure is the tick, the movement and the port passes, not trading.
// Run from the build folder (the data set in ./data) or set VELMORA_DATA_DIR.

#include "ships/SeaNavigator.h"
#include "rules/Tick.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/NameLists.h"
#include "world/TownTable.h"
#include "world/World.h"

#include "SeaData.h"

#include <benchmark/benchmark.h>

namespace {

using namespace velmora;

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

void BM_YearWith200Ships(benchmark::State& state) {
    CGameState game;
    if (!bench::LoadSeaData(game)) {
        state.SkipWithError("the data set was not found (run from the build folder)");
        return;
    }
    CWorld& world = game.world;
    CShipManager& ships = game.ships;
    int64_t ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        world.Clear(1300 * kTicksPerYear + 59 * kTicksPerDay);
        for (int t = 0; t < 40; ++t) world.AppendTown(static_cast<uint8_t>(t), static_cast<uint8_t>(t), game.names);
        for (int m = 0; m < 10; ++m) world.AddMerchant(static_cast<uint8_t>(m * 4), 1, 1, 2);
        world.FinishSetup(0);
        game.navigator.BuildTownRoutes(world, game.townTable);
        ships.Clear(0, 1);
        for (int i = 0; i < 200; ++i) {
            uint16_t index = 0;
            CShip* s = ships.AllocShip(world, game.townTable, &index, static_cast<uint8_t>(i % 40), ShipKind::InPort);
            s->shipClass = static_cast<uint8_t>(i % 4);
            s->capacity = 40000;
            s->maxHull = s->hull = 2000000;
            s->crew = 20;
            const uint16_t merchant = static_cast<uint16_t>(i % 10);
            s->owner = static_cast<uint8_t>(merchant);
            CMerchant& owner = *world.GetMerchant(merchant);
            s->nextOfOwner = owner.firstShip;
            owner.firstShip = index;
        }
        state.ResumeTiming();
        for (uint32_t day = 0; day < kDaysPerYear; ++day) {
            SailOnByRota(ships);
            AdvanceTime(game, world.tick + kTicksPerDay);
        }
        ticks += kTicksPerYear;
    }
    int64_t voyages = 0;
    for (uint16_t i = 0; i < ships.ShipCount(); ++i) voyages += ships.GetShip(i)->voyages;
    state.counters["voyages"] = static_cast<double>(voyages);
    state.counters["ticks_per_second"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_YearWith200Ships)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
