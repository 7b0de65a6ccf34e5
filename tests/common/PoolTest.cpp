#include "common/Pool.h"

#include <gtest/gtest.h>

#include <set>

using namespace velmora;

namespace {
struct Rec {
    int value = 0;
};
} // namespace

TEST(Pool, GrowsInStepsKeepingIndicesAndValues) {
    Pool<Rec> pool(4, 2);
    std::vector<uint16_t> got;
    for (int i = 0; i < 7; ++i) {
        uint16_t idx = pool.Alloc();
        ASSERT_NE(idx, kNoIndex);
        pool[idx].value = 100 + i;
        got.push_back(idx);
    }
    // 4, then +2, then +2: capacity 8 after the 7th record.
    EXPECT_EQ(pool.Capacity(), 8u);
    EXPECT_EQ(got, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6}));
    for (int i = 0; i < 7; ++i) EXPECT_EQ(pool[got[i]].value, 100 + i);
    EXPECT_EQ(pool.Count(), 7u);
}

TEST(Pool, ReusesFreedSlotsBeforeGrowing) {
    Pool<Rec> pool(3, 3);
    uint16_t a = pool.Alloc(), b = pool.Alloc(), c = pool.Alloc();
    pool[b].value = 5;
    pool.Free(b);
    EXPECT_FALSE(pool.IsUsed(b));
    EXPECT_EQ(pool.Get(b), nullptr);
    uint16_t d = pool.Alloc();
    EXPECT_EQ(d, b);
    EXPECT_EQ(pool[d].value, 0) << "a reused slot starts cleared";
    EXPECT_EQ(pool.Capacity(), 3u);
    (void)a;
    (void)c;
    // Freeing twice or out of range changes nothing.
    pool.Free(d);
    pool.Free(d);
    pool.Free(200);
    EXPECT_EQ(pool.Count(), 2u);
}

TEST(Pool, ClaimPlacesRecordsAtSavedIndices) {
    Pool<Rec> pool(2, 4);
    ASSERT_TRUE(pool.Reserve(9));
    EXPECT_EQ(pool.Capacity(), 10u);
    EXPECT_TRUE(pool.Claim(7));
    EXPECT_FALSE(pool.Claim(7));
    EXPECT_FALSE(pool.Claim(10));
    std::set<uint16_t> seen;
    while (pool.Count() < pool.Capacity()) seen.insert(pool.Alloc());
    EXPECT_EQ(seen.count(7), 0u);
    EXPECT_EQ(seen.size(), 9u);
}

TEST(Pool, StopsAtTheIndexLimit) {
    Pool<Rec> pool(0xFFF0, 0x100);
    for (size_t i = 0; i < 0xFFFF; ++i) ASSERT_NE(pool.Alloc(), kNoIndex);
    EXPECT_EQ(pool.Alloc(), kNoIndex) << "0xFFFF is the 'none' index and never handed out";
}
