// The foreign trading places: what a place is drawn as from its four bytes,
// and its saved record with the merchants' contracts.

#include "common/ByteStream.h"
#include "sim/GameView.h"
#include "world/ForeignPlace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

using namespace velmora;

namespace {

using Goods = std::array<uint8_t, 2>;
constexpr uint8_t kNone = CForeignPlace::kNoGood;

// The place is the first byte modulo 50, so 75 gives 25 and 230 gives 30. Ports come five to a
// region, 13 / 5 = 2, while the villages from 30 on all share region 6.
TEST(ForeignPlace, DrawnFromFourBytes) {
    struct Case {
        uint8_t r0, r2, r3;
        uint8_t place, size, region;
        Goods sells, buys;
    } cases[] = {
        {75, 0, 1, 25, CForeignPlace::kSmallPort, 5, {6, 8}, {12, 5}},  // Beirut
        {26, 2, 3, 26, CForeignPlace::kLargePort, 5, {6, 8}, {15, 12}}, // a 3 reaches into the next row
        {0, 1, 1, 0, CForeignPlace::kLargePort, 0, {7, 18}, {15, 3}},   // equal goods: the row's first other
        {230, 1, 2, 30, CForeignPlace::kVillage, 6, {kNone, kNone}, {7, 12}},
        {49, 0, 3, 49, CForeignPlace::kVillage, 6, {kNone, kNone}, {12, 3}}, // the villages' row wraps
        {13, 5, 0, 13, CForeignPlace::kLargePort, 2, {8, 18}, {9, 5}},
    };
    for (const Case& c : cases) {
        CForeignPlace p;
        // A contract left over from earlier use must not survive Init, so one is planted first.
        p.contracts.push_back({});
        p.Init(c.r0, 99, c.r2, c.r3);
        EXPECT_EQ(p.place, c.place) << int(c.r0);
        EXPECT_EQ(p.size, c.size) << int(c.r0);
        EXPECT_EQ(p.Region(), c.region) << int(c.r0);
        EXPECT_EQ(p.sells, c.sells) << int(c.r0);
        EXPECT_EQ(p.buys, c.buys) << int(c.r0);
        // 0xFF and -1 stand for a place that nobody has discovered; IsAt and PickTarget depend on
        // the tick.
        EXPECT_EQ(p.discoverer, 0xFF);
        EXPECT_EQ(p.discoveredTick, -1);
        EXPECT_TRUE(p.InUse());
        EXPECT_TRUE(p.contracts.empty());
    }
    EXPECT_FALSE(CForeignPlace{}.InUse());
}

// Both contracts differ in every field, so that swapped or skipped fields show up after loading.
// In each, the first number is the merchant and the last the tick it is due.
CForeignPlace Sample() {
    CForeignPlace p;
    p.Init(75, 0, 0, 1);
    p.discoverer = 3;
    p.discoveredTick = 123456;
    p.stock = {2000, 400};
    p.taken = {0, 600};
    p.contracts = {{3, 1, 1, 520, 9000, 200000}, {7, 0, 0, 11, 800, 300000}};
    return p;
}

// The record is 28 bytes of place data, a contract count from byte 28 and 16 bytes for each
// contract: 30 + 2 x 16 = 62. Saving the loaded copy again also covers fields that are not
// compared one by one.
TEST(ForeignPlace, SavesItsFieldsAndContracts) {
    const CForeignPlace p = Sample();
    ByteWriter w;
    p.Save(w);
    ASSERT_EQ(w.Data().size(), 30u + 2 * 16);
    EXPECT_EQ(p.GetSaveSize(), w.Data().size());
    CForeignPlace back;
    ByteReader r(w.Data());
    ASSERT_TRUE(back.Load(r, kSaveVersion));
    EXPECT_EQ(back.place, p.place);
    EXPECT_EQ(back.sells, p.sells);
    EXPECT_EQ(back.buys, p.buys);
    EXPECT_EQ(back.discoveredTick, p.discoveredTick);
    EXPECT_EQ(back.stock, p.stock);
    EXPECT_EQ(back.taken, p.taken);
    EXPECT_EQ(back.contracts, p.contracts);
    ByteWriter again;
    back.Save(again);
    EXPECT_EQ(again.Data(), w.Data());

    // Before version 114 a place is 28 bytes with no contracts.
    ByteReader old(w.Data().data(), 28);
    // The target starts with two contracts, so an old record has to clear them and not merely
    // leave them unread.
    CForeignPlace older = Sample();
    ASSERT_TRUE(older.Load(old, 113));
    EXPECT_TRUE(older.contracts.empty());
    EXPECT_EQ(old.Remaining(), 0u);
}

// Load must check the whole record before it changes the place. Otherwise a fault in the second
// contract would leave the place half replaced.
TEST(ForeignPlace, ADamagedRecordLeavesThePlaceAsItWas) {
    ByteWriter w;
    Sample().Save(w);
    std::vector<uint8_t> moreContracts = w.Data();
    moreContracts[28] = 3; // three announced, two present
    std::vector<uint8_t> badSlot = w.Data();
    // The first contract starts at byte 30 and keeps its slot 2 bytes in. A place has two goods
    // each way, so only slots 0 and 1 exist.
    badSlot[30 + 2] = 2;
    std::vector<uint8_t> badDirection = w.Data();
    // This is the second contract's direction, at byte 30 + 16 + 3 = 49. The first contract is
    // still valid, so a loader that stores contracts as it reads them would be caught.
    badDirection[30 + 16 + 3] = 7;
    for (const auto& bytes : {moreContracts, badSlot, badDirection, std::vector<uint8_t>(w.Data().begin(), w.Data().begin() + 29)}) {
        CForeignPlace p;
        p.Init(3, 0, 0, 0);
        ByteReader r(bytes);
        EXPECT_FALSE(p.Load(r, kSaveVersion));
        EXPECT_EQ(p.place, 3);
        EXPECT_TRUE(p.contracts.empty());
    }
}

// A place's market day at 90,000 people: the root is 300.
TEST(ForeignPlace, RefillsDailyByItsSizeAndDropsContractsPastTheirDay) {
    struct Case {
        uint8_t r0;
        int32_t refill;
    } cases[] = {{75, 2000}, {26, 1400}, {230, 1200}};
    // One refill raises the stock and lowers what was taken. For Beirut, 5000 taken less 2000
    // leaves 3000. The second good starts 100 short of each limit, so the full refill would
    // overshoot.
    for (const Case& c : cases) {
        CForeignPlace p;
        p.Init(c.r0, 0, 0, 1);
        p.stock = {0, p.StockCap() - 100};
        p.taken = {5000, 100};
        p.DailyStep(90000, 1000);
        EXPECT_EQ(p.stock[0], std::min(c.refill, p.StockCap())) << int(c.r0);
        EXPECT_EQ(p.stock[1], p.StockCap()) << "never above the cap";
        EXPECT_EQ(p.taken[0], 5000 - c.refill);
        EXPECT_EQ(p.taken[1], 0) << "never below 0";
    }
    CForeignPlace village;
    village.Init(230, 0, 1, 2);
    village.DailyStep(90000, 0);
    EXPECT_EQ(village.stock, (std::array<int32_t, 2>{0, 0})) << "a village never has anything to sell";
    EXPECT_EQ(village.GetPurchaseCost(0, 2000, false), 0);

    // The view counts how often it is told to redraw the contracts. It should hear of it only when
    // a day removes one.
    struct GuildPage : IGameView {
        void GuildContractsChanged() override { ++refreshed; }
        int refreshed = 0;
    } page;
    IGameView* old = SetGameView(&page);
    CForeignPlace p = Sample(); // contracts due at 200000 and 300000
    // Being partly served does not extend a contract. It is kept on its due tick 200000 and
    // dropped at 200256, a day of 256 ticks later.
    p.contracts[0].remaining = 3; // partly served
    p.DailyStep(0, 200000);
    EXPECT_EQ(p.contracts.size(), 2u) << "due today is not overdue";
    EXPECT_EQ(page.refreshed, 0);
    p.DailyStep(0, 200256);
    ASSERT_EQ(p.contracts.size(), 1u) << "overdue: gone the next day";
    EXPECT_EQ(p.contracts[0].merchant, 7);
    EXPECT_EQ(page.refreshed, 1);
    // This contract is not due until 300000, so only the 0 remaining can remove it.
    p.contracts[0].remaining = 0;
    p.DailyStep(0, 200512);
    EXPECT_TRUE(p.contracts.empty()) << "a fully served contract goes too";
    SetGameView(old);
    CForeignPlace unused;
    unused.DailyStep(90000, 0);
    EXPECT_EQ(unused.stock[0], 0);
}

// The exact sums hold the fixed-point arithmetic to its last unit, so reordering the steps can
// break them. The better mode raises what the place pays, 17444 to 18722, and lowers what it
// charges.
TEST(ForeignPlace, PricesFallWithWhatThePlaceHasTakenOrHolds) {
    CForeignPlace p;
    p.Init(75, 0, 0, 1); // Beirut buys tools and honey, sells spices and cloth
    p.taken[0] = 40000;
    p.stock[0] = 50000;
    // Worked out in 32.32 fixed point: n x base x (c - (c - e) x level / room).
    EXPECT_EQ(p.GetSaleMoney(0, 10000, false), 17444);
    EXPECT_EQ(p.GetSaleMoney(0, 10000, true), 18722);
    EXPECT_EQ(p.GetPurchaseCost(0, 10000, false), 16309);
    EXPECT_EQ(p.GetPurchaseCost(0, 10000, true), 14909) << "the better mode pays less";
    p.taken[0] = 80000;
    EXPECT_LT(p.GetSaleMoney(0, 10000, false), 17444);
    EXPECT_EQ(p.GetSaleMoney(0, 0, false), 0);
    // Slot 2 is past the two goods and yields no money instead of reading beyond the array.
    EXPECT_EQ(p.GetSaleMoney(2, 10000, false), 0);

    CForeignPlace village;
    village.Init(230, 0, 1, 2); // buys wine and tools
    EXPECT_EQ(village.GetSaleMoney(0, 2000, true), 4381) << "the villages' own factors, in every mode";
    EXPECT_EQ(village.GetSaleMoney(0, 2000, false), 4381);
}

// Before discovery the convoy's position is first moved to the nearest map point, and that point's
// distance to the place counts. The normal search accepts 5 but not 7; the wide one accepts 7.
TEST(ForeignPlace, AConvoyIsAtAPlaceByItsPointOrNearIt) {
    CExpeditionTable map;
    map.SetPoints({{388, 78}, {392, 81}, {394, 83}, {381, 78}});
    CForeignPlace p;
    p.Init(75, 0, 0, 1); // Beirut at (388, 78)
    ASSERT_EQ(CForeignPlace::PointOf(25), (ExpeditionPoint{388, 78}));
    EXPECT_EQ(CForeignPlace::NameOf(25), "Beirut");
    EXPECT_TRUE(p.IsAt(map, {389, 78}, false, 0)) << "its own map point is nearest";
    EXPECT_TRUE(p.IsAt(map, {392, 82}, false, 0)) << "(392, 81) lies 5 away";
    EXPECT_FALSE(p.IsAt(map, {394, 84}, false, 0)) << "(394, 83) lies 7.8 away";
    EXPECT_TRUE(p.IsAt(map, {381, 78}, true, 0)) << "7 away: only in the wide search";
    EXPECT_FALSE(p.IsAt(map, {381, 78}, false, 0));
    p.discoveredTick = 100;
    EXPECT_TRUE(p.IsAt(map, {388, 78}, false, 100));
    // (389, 78) was close enough before. After discovery neither the nearest map point nor the
    // wide search helps: the position itself must match.
    EXPECT_FALSE(p.IsAt(map, {389, 78}, true, 100)) << "once discovered, only its own point";
    EXPECT_TRUE(p.IsAt(map, {392, 81}, false, 99)) << "discovered later than now";
    EXPECT_FALSE(CForeignPlace{}.IsAt(map, {0, 0}, true, 0));
}

} // namespace
