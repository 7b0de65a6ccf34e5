// The generated standard map loads and can start a game.
#include "session/MapSetup.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace velmora;

TEST(GeneratedMaps, TheStandardMapOffersHomeTownsAndTrades) {
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(VELMORA_DATA_DIR);
    CMapSetup map;
    std::string error;
    const bool loaded = map.Load("Standard24", &error);
    std::filesystem::current_path(old);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(map.count, 24);
    EXPECT_GE(map.NextHomeTown(0), 0);
    for (int i = 0; i < map.count; ++i) {
        EXPECT_EQ(map.townIndex[i], i);
        EXPECT_NE(map.fullTrades[i] | map.reducedTrades[i], 0u) << "town " << i << " has a trade";
    }
}
