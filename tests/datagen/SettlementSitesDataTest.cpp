// The data set has room for pirate settlements and founded towns: free
// entries off the rivers, the settlements' ground plans with their sites,
// and a ground plan for a town founded on any entry.
#include "kit/DataFolder.h"
#include "rules/LeagueTasks.h"
#include "ships/PirateNest.h"
#include "world/TownGrid.h"
#include "world/TownTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace velmora;

namespace {
using velmora::test::InDataFolder;
} // namespace

TEST(SettlementSitesData, FreeEntriesOffTheRivers) {
    CTownTable table;
    ASSERT_TRUE(table.LoadAll(std::string(VELMORA_DATA_DIR) + "/scripts/StadtDaten.ini"));
    int dry = 0;
    for (int i = 0; i < kTownTableSize; ++i) dry += table.Get(i).onRiver ? 0 : 1;
    // Five settlements and a founded town besides the towns of a full map
    // need dry entries; a map of forty towns leaves none, which the game
    // answers with entry 0.
    EXPECT_GE(dry, 6);
}

TEST(SettlementSitesData, SettlementPlansOfferTheirSites) {
    InDataFolder here;
    for (uint32_t layout = 251; layout <= 254; ++layout) {
        SCOPED_TRACE(layout);
        CTownGrid g;
        ASSERT_TRUE(g.LoadTow(layout));
        uint8_t r = 255, c = 255;
        EXPECT_TRUE(g.FindNearestSite(r, c, CPirateNest::kMainBuilding, 0, false));
        r = c = 255;
        EXPECT_TRUE(g.FindNearestSite(r, c, CPirateNest::kStore, 0, false));
        for (uint8_t facing : {uint8_t{32}, uint8_t{224}}) {
            r = c = 255;
            EXPECT_TRUE(g.FindNearestSite(r, c, CPirateNest::kBerth, facing, false)) << int(facing);
            r = c = 255;
            EXPECT_TRUE(g.FindNearestSite(r, c, CPirateNest::kBerthSite, facing, false)) << int(facing);
        }
    }
}

TEST(SettlementSitesData, EveryFoundingEntryHasAPlan) {
    InDataFolder here;
    for (int e = 0; e < kTownTableSize; ++e) {
        CTownGrid g;
        EXPECT_TRUE(g.LoadTow(FoundingLayout(static_cast<uint8_t>(e)))) << e;
    }
}
