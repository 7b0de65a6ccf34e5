// The foreign trading places: what a place is drawn as from its four bytes,
// and its saved record with the merchants' contracts.

#include "common/ByteStream.h"
#include "world/ForeignPlace.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace velmora;

namespace {

using Goods = std::array<uint8_t, 2>;
constexpr uint8_t kNone = CForeignPlace::kNoGood;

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
        p.contracts.push_back({});
        p.Init(c.r0, 99, c.r2, c.r3);
        EXPECT_EQ(p.place, c.place) << int(c.r0);
        EXPECT_EQ(p.size, c.size) << int(c.r0);
        EXPECT_EQ(p.Region(), c.region) << int(c.r0);
        EXPECT_EQ(p.sells, c.sells) << int(c.r0);
        EXPECT_EQ(p.buys, c.buys) << int(c.r0);
        EXPECT_EQ(p.discoverer, 0xFF);
        EXPECT_EQ(p.discoveredTick, -1);
        EXPECT_TRUE(p.InUse());
        EXPECT_TRUE(p.contracts.empty());
    }
    EXPECT_FALSE(CForeignPlace{}.InUse());
}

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
    CForeignPlace older = Sample();
    ASSERT_TRUE(older.Load(old, 113));
    EXPECT_TRUE(older.contracts.empty());
    EXPECT_EQ(old.Remaining(), 0u);
}

TEST(ForeignPlace, ADamagedRecordLeavesThePlaceAsItWas) {
    ByteWriter w;
    Sample().Save(w);
    std::vector<uint8_t> moreContracts = w.Data();
    moreContracts[28] = 3; // three announced, two present
    std::vector<uint8_t> badSlot = w.Data();
    badSlot[30 + 2] = 2;
    std::vector<uint8_t> badDirection = w.Data();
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

} // namespace
