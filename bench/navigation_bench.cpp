// Sea navigation on the generated chart. BuildTownRoutes runs at every game
// start and load: 40 x 40 town routes and the sea spots of every town.
// Run from the build folder (the data set in ./data) or set VELMORA_DATA_DIR.

#include "ships/SeaNavigator.h"
#include "ships/ShipWorld.h"
#include "world/TownTable.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace velmora;

class TableTowns : public IShipWorld {
public:
    explicit TableTowns(const CTownTable& table) : m_table(table) {}
    uint32_t TownCount() const override { return 40; }
    TownChartPlace TablePlace(uint32_t e) const override {
        const TownTableEntry& t = m_table.Get(e);
        return {t.approachX, t.approachY, t.symbolX, t.symbolY};
    }

private:
    const CTownTable& m_table;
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

void BM_BuildTownRoutes(benchmark::State& state) {
    CTownTable table;
    if (!EnterDataSet() || !table.LoadAll() || !g_SeaNavigator.Load()) {
        state.SkipWithError("the data set was not found (run from the build folder)");
        return;
    }
    TableTowns towns(table);
    IShipWorld* previous = SetShipWorld(&towns);
    for (auto _ : state) {
        g_SeaNavigator.BuildTownRoutes();
        benchmark::DoNotOptimize(g_SeaNavigator.TownRoute(0, 39));
    }
    SetShipWorld(previous);
}
BENCHMARK(BM_BuildTownRoutes)->Unit(benchmark::kMillisecond);

void BM_FindRouteAcrossTheChart(benchmark::State& state) {
    CTownTable table;
    if (!EnterDataSet() || !table.LoadAll() || !g_SeaNavigator.Load()) {
        state.SkipWithError("the data set was not found (run from the build folder)");
        return;
    }
    const TownTableEntry& a = table.Get(0);  // London
    const TownTableEntry& b = table.Get(38); // Reval
    for (auto _ : state) {
        SeaRoutePtr r;
        g_SeaNavigator.FindRouteDirect({{static_cast<int16_t>(a.approachX + 3), static_cast<int16_t>(a.approachY)},
                                        {static_cast<int16_t>(b.approachX), static_cast<int16_t>(b.approachY)}},
                                       r);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_FindRouteAcrossTheChart)->Unit(benchmark::kMicrosecond);

} // namespace
