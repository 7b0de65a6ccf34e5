// Towns inside the world's save block.
#include "world/World.h"
#include "world/NameLists.h"

#include "TownTestKit.h"
#include "WorldFixture.h"
#include "world/TownTable.h"
#include "kit/TestSession.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(TownWorld, FortyTownsFromTheTableSaveAndLoadEqual) {
    CTownTable table;
    ASSERT_TRUE(table.LoadAll(std::string(VELMORA_DATA_DIR) + "/scripts/StadtDaten.ini"));
    CWorld world;
    test::MakeWorld(world, 0, 3);
    for (int i = 0; i < kTownTableSize; ++i) ASSERT_EQ(world.AppendTown(static_cast<uint8_t>(i), static_cast<uint8_t>(i % 5), TestState().names), i);
    for (uint32_t i = 0; i < world.GetTownCount(); ++i) {
        CTown& t = *world.GetTown(i);
        test::FillTown(t, 1000 + i, static_cast<uint16_t>(i * 3), 4 + i % 3, 6, i % 3);
        t.index = static_cast<uint8_t>(i);
        t.tableId = static_cast<uint8_t>(i);
        t.layoutId = world.townLayout[i];
        // Thresholds as the town's day leaves them (a load recomputes them).
        t.ComputeThresholds((t.buildingFlags & TownBuildings::kMarketOpen) != 0, world);
        if (!(t.buildingFlags & TownBuildings::kMarketOpen)) t.thresholds[0][0] = 1;
        // Thresholds of the filled head counts may lie beyond what a load keeps.
        t.KeepFiguresInRange();
    }
    const std::vector<uint8_t> bytes = test::WorldBytes(world);

    CWorld back;
    ByteReader r(bytes);
    std::string error;
    ASSERT_TRUE(back.Load(r, kSaveVersion, &error)) << error;
    EXPECT_EQ(back.GetTownCount(), 40u);
    EXPECT_EQ(test::WorldBytes(back), bytes);
    for (int i = 0; i < kTownTableSize; ++i) {
        EXPECT_EQ(back.townTableIndex[i], i);
        EXPECT_EQ(back.GetTown(i)->index, i);
    }
}

// Read from a folder without the data, the table keeps its defaults but
// does not count as read: the game reads it again where the data is, and
// does not lay out a world on forty empty sites.
TEST(TownWorld, ATableWhoseFileIsMissingIsReadAgainFromTheData) {
    CTownTable table;
    EXPECT_FALSE(table.LoadAll("no such folder/StadtDaten.ini"));
    EXPECT_FALSE(table.IsLoaded());
    ASSERT_TRUE(table.LoadAll(std::string(VELMORA_DATA_DIR) + "/scripts/StadtDaten.ini"));
    EXPECT_TRUE(table.IsLoaded());
    EXPECT_NE(table.Get(0).symbolX, 0);
}

TEST(TownWorld, LoadCopiesTableNumbersAndRecomputesOldThresholds) {
    CWorld world;
    test::MakeWorld(world, 3, 1);
    world.month = 9; // October: grain is laid in for the winter
    CTown& t = *world.GetTown(1);
    t.tableId = 22;
    t.layoutId = 9;
    t.buildingFlags |= TownBuildings::kMarketOpen;
    t.thresholds[0] = {5, 5, 5, 5}; // figures an older rule left
    // Version 130 lays the world and its towns out as the current version.
    const std::vector<uint8_t> bytes = test::WorldBytes(world);

    CWorld back;
    ByteReader r(bytes);
    ASSERT_TRUE(back.Load(r, 130));
    EXPECT_EQ(back.townTableIndex[1], 22);
    EXPECT_EQ(back.townLayout[1], 9);
    CTown expected = *world.GetTown(1);
    expected.ComputeThresholds(true, 9, 0);
    EXPECT_EQ(back.GetTown(1)->thresholds, expected.thresholds);
    // A town whose market was closed gets the closed placeholders.
    EXPECT_EQ(back.GetTown(0)->thresholds[5], (std::array<int32_t, 4>{1, 2, 3, 4}));

    // A save of this version keeps what its towns' day computed.
    CWorld same;
    ByteReader r2(bytes);
    ASSERT_TRUE(same.Load(r2, kSaveVersion));
    EXPECT_EQ(same.GetTown(1)->thresholds[0], (std::array<int32_t, 4>{5, 5, 5, 5}));
}

TEST(TownWorld, DamagedTownFailsTheWorldLoad) {
    CWorld world;
    test::MakeWorld(world, 2, 1);
    std::vector<uint8_t> bytes = test::WorldBytes(world);
    bytes[198] = 0x00; // the first town's first marker
    CWorld back;
    test::MakeWorld(back, 1, 0);
    ByteReader r(bytes);
    std::string error;
    EXPECT_FALSE(back.Load(r, kSaveVersion, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(back.GetTownCount(), 1u);
}

TEST(TownWorld, ChurchCommandsOnTheWorld) {
    CWorld world;
    test::MakeWorld(world, 2, 2);
    world.startLevel = 0;
    CMerchant& m = *world.GetMerchant(1);
    const float civic = m.reputation[1][1];
    m.cash = 500;
    world.GetTown(1)->project.fund = 11950;
    EXPECT_TRUE(DonateToTownFund(world, 1, 1, 200));
    EXPECT_EQ(world.GetTown(1)->project.fund, 11999);
    EXPECT_EQ(m.cash, 300);
    EXPECT_EQ(m.accounts[kAccOtherPayments], 200);
    // Only the 50 that filled the fund count for his civic reputation (part 1).
    EXPECT_FLOAT_EQ(m.reputation[1][1] - civic, 50 * 0.0003f * m.repFactor);
    // Out-of-range merchants and towns change nothing.
    EXPECT_FALSE(DonateToTownFund(world, 2, 1, 100));
    EXPECT_FALSE(PayChurchStage(world, 1, 2, 100));
    EXPECT_EQ(m.cash, 300);
    EXPECT_TRUE(PayChurchStage(world, 1, 0, 1000)); // capped at his cash
    EXPECT_EQ(world.GetTown(0)->project.stageMoney, 300);
    EXPECT_EQ(m.cash, 0);

    // A paid stage with the materials in the market completes and builds.
    CTown& t = *world.GetTown(0);
    t.project.stageMoney = CTownProject::StageMoney(0, 0);
    t.stock[11] = t.stock[19] = 100 * 2000;
    t.stock[12] = 100 * 200;
    RunTownProjectDay(world, 0);
    EXPECT_EQ(t.project.stage, 1);
}
