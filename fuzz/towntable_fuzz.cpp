// Feeds arbitrary bytes to the town table reader ("StadtDaten.ini"), which
// places the 40 town sites on the chart. The file lies loose in the data
// folder. Whatever it holds, every entry must load, and a random map drawn
// from its regions must come out whole.
#include "FuzzKit.h"
#include "session/MapSetup.h"
#include "sim/GameState.h"
#include "world/TownTable.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmora;
    fuzz::EnterWorkFolder();
    fuzz::WriteFile(kTownTableFile, {data, size});
    static const auto state = std::make_unique<CGameState>();
    state->townTable.Clear();
    state->townTable.LoadAll();
    for (uint8_t n = 0; n < kTownTableSize; ++n) {
        const TownTableEntry& e = state->townTable.Get(n);
        if (e.landRoute != 255) LandRoutePartner(e.landRoute);
    }
    // A map of as many towns as the first byte says, regions from the table.
    state->rand.Seed(static_cast<uint32_t>(size));
    CMapSetup map;
    map.GenerateRandom(*state, size ? 1 + data[0] % kTownTableSize : kTownTableSize);
    CMapSetup again;
    if (!again.LoadRaw(map.SaveRaw())) std::abort();
    return 0;
}
