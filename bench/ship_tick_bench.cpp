// A year of a world with 200 ships sailing between the 40 towns of the
// generated chart: the ship tick inside the world's clock. Reports game ticks
// per second. Computer captains are stood in for by a fixed rota (each ship
// sails on to another town as soon as it lies in port), so the measure is
// the tick, the movement and the port passes, not trading.
// Run from the build folder (the data set in ./data) or set VELMORA_DATA_DIR.

#include "ships/SeaNavigator.h"
#include "world/NameLists.h"
#include "rules/Tick.h"
#include "sim/GameState.h"
#include "ships/ShipManager.h"
#include "ships/WorldShipLink.h"
#include "world/TownTable.h"
#include "world/World.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace velmora;

class RotaLink : public WorldShipLink {
public:
    void PortDecision(uint16_t ship) override {
        CShip* s = g_ShipManager.GetShip(ship);
        if (!s || s->state != kShipIdle) return;
        s->destTown = static_cast<uint8_t>((s->town + 1u + ship % 39u) % 40u);
        s->state = kShipLeaving;
        s->timer = 0;
        s->supplies = 1792;
    }
};

bool EnterDataSet() {
    static const bool entered = [] {
        const char* dir = std::getenv("VELMORA_DATA_DIR");
        std::error_code ec;
        std::filesystem::current_path(dir ? dir : "data", ec);
        return !ec;
    }();
    return entered;
}

void BM_YearWith200Ships(benchmark::State& state) {
    if (!EnterDataSet() || !g_TownTable.LoadAll() || !g_SeaNavigator.Load()) {
        state.SkipWithError("the data set was not found (run from the build folder)");
        return;
    }
    RotaLink link;
    IShipWorld* previous = SetShipWorld(&link);
    int64_t ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g_World.Clear(1300 * kTicksPerYear + 59 * kTicksPerDay);
        for (int t = 0; t < 40; ++t) g_World.AppendTown(static_cast<uint8_t>(t), static_cast<uint8_t>(t), g_NameLists);
        for (int m = 0; m < 10; ++m) g_World.AddMerchant(static_cast<uint8_t>(m * 4), 1, 1, 2);
        g_World.FinishSetup(0);
        link.Reset();
        g_SeaNavigator.BuildTownRoutes();
        g_ShipManager.Clear(0, 1);
        for (int i = 0; i < 200; ++i) {
            uint16_t index = 0;
            CShip* s = g_ShipManager.AllocShip(&index, static_cast<uint8_t>(i % 40), ShipKind::InPort);
            s->shipClass = static_cast<uint8_t>(i % 4);
            s->capacity = 40000;
            s->maxHull = s->hull = 2000000;
            s->crew = 20;
            const uint16_t merchant = static_cast<uint16_t>(i % 10);
            s->owner = static_cast<uint8_t>(merchant);
            s->nextOfOwner = link.MerchantFirstShip(merchant);
            link.SetMerchantFirstShip(merchant, index);
        }
        state.ResumeTiming();
        AdvanceTime(TheGameState(), g_World.tick + kTicksPerYear);
        ticks += kTicksPerYear;
    }
    int64_t voyages = 0;
    for (uint16_t i = 0; i < g_ShipManager.ShipCount(); ++i) voyages += g_ShipManager.GetShip(i)->voyages;
    state.counters["voyages"] = static_cast<double>(voyages);
    state.counters["ticks_per_second"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
    SetShipWorld(previous);
}
BENCHMARK(BM_YearWith200Ships)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
