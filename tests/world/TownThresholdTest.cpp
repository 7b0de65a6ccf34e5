#include "world/Town.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {
using Row = std::array<int32_t, 4>;
}

TEST(TownThresholds, ClosedMarketPlaceholders) {
    CTown t;
    t.thresholds[20] = {7, 8, 9, 10};
    t.ComputeThresholds(false, 0, 0);
    for (int g = 0; g <= 18; ++g) EXPECT_EQ(t.thresholds[g], (Row{1, 2, 3, 4})) << g;
    EXPECT_EQ(t.thresholds[20], (Row{7, 8, 9, 10})); // nothing else changes
}

TEST(TownThresholds, OpenMarketRules) {
    CTown t;
    t.population = 4000;
    t.consumedToday[0] = 900; // grain
    t.demandToday[0] = 99;
    t.demandToday[3] = 499;   // beer
    t.expectedOutput[3] = 100;
    t.demandToday[20] = 3;    // swords
    t.ComputeThresholds(true, 0, 0);
    // Grain: T0 = 7 x 1000 floored at a load's 10,000; T1 = (7 + 14 + 14) x
    // 1000; T2 = T1 and T3 = T2 + 7000 are each lifted above the one before.
    EXPECT_EQ(t.thresholds[0], (Row{10000, 35000, 45000, 55000}));
    // Beer: T0 = 3500, T1 = 10500, T2 = T1 + 1000, T3 = T2 + T0.
    EXPECT_EQ(t.thresholds[3], (Row{3500, 10500, 11500, 15000}));
    // Swords: d = 21, p = 200; never below 10 + p and 50.
    EXPECT_EQ(t.thresholds[20], (Row{1000, 2000, 3000, 4000}));
    // Timber keeps the builders' reserve.
    EXPECT_EQ(t.thresholds[11][0], 42007);
    EXPECT_EQ(t.thresholds[11][1], 84021);

    // A siege doubles the reserves and widens the band; an army adds pitch.
    CTown s = t;
    s.situation = TownSituation::kSiege;
    s.ComputeThresholds(true, 0, 10);
    EXPECT_EQ(s.thresholds[0][0], 14 * 1000);
    EXPECT_EQ(s.thresholds[0][1], (14 + 28 + 28) * 1000);
    EXPECT_EQ(s.thresholds[15][0], 7 + 70 + 1800); // pitch is no crisis good
    EXPECT_EQ(s.thresholds[19][0], 160000);

    // October lays in grain and wine for the winter.
    CTown o = t;
    o.ComputeThresholds(true, 9, 0);
    EXPECT_EQ(o.thresholds[0][1], 35000 + 35000 * 3 / 10);
}
