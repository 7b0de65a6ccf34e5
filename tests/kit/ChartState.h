#pragma once
// A game state of its own with the data set's town table and sea chart, for
// worlds built by hand on the real chart.

#include "sim/GameState.h"

#include "DataFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace velmora::test {

inline std::unique_ptr<CGameState> StateWithChart() {
    auto state = std::make_unique<CGameState>();
    InDataFolder inData;
    std::string error;
    const bool loaded = state->townTable.LoadAll("./scripts/StadtDaten.ini") && state->navigator.Load(&error);
    if (!loaded) ADD_FAILURE() << "the data set's town table and chart: " << error;
    return state;
}

} // namespace velmora::test
