#pragma once
// The benchmarks that sail read the town table and the sea chart of the
// generated data set: run from the build folder (the data set in ./data) or
// set VELMORA_DATA_DIR.

#include "ships/SeaNavigator.h"
#include "sim/GameState.h"
#include "world/TownTable.h"

#include <cstdlib>
#include <filesystem>

namespace velmora::bench {

// Loads the town table and the chart into `game`; false when the data set
// is not found.
inline bool LoadSeaData(CGameState& game) {
    static const bool entered = [] {
        const char* dir = std::getenv("VELMORA_DATA_DIR");
        std::error_code ec;
        std::filesystem::current_path(dir ? dir : "data", ec);
        return !ec;
    }();
    return entered && game.townTable.LoadAll() && game.navigator.Load();
}

} // namespace velmora::bench
