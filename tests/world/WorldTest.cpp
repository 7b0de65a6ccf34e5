/*
 * Checks the world's record keeping directly, without running any ticks: how the merchant, office
 * and business pools grow and reuse freed records, how chains of indices link offices to towns and
 * merchants, and what the sums, lists and distances built on them return. Each test lays out a
 * small world with MakeWorld, writes the fields it needs straight into the records, then calls one
 * or two world methods and compares exact figures. Several expectations depend on the order of
 * calls, since new offices go to the head of their chains and freed records are handed out again
 * last in, first out.
 */
#include "WorldFixture.h"
#include "world/NameLists.h"
#include "kit/TestSession.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {

class World : public ::testing::Test {
protected:
    // Declared before the world, so the session is reset and opened before the world is
    // constructed and is torn down after it.
    SessionReset session;
    CWorld world;
};

} // namespace

TEST_F(World, MerchantPoolGrowsIn45ThenStepsOf5) {
    MakeWorld(world, 3, 0);
    const struct {
        int merchants;
        uint16_t capacity;
    } steps[] = {{1, 45}, {45, 45}, {46, 50}, {50, 50}, {51, 55}};
    // Carries over between steps: each row gives a total, so the row for 46 adds a single merchant
    // and triggers the first growth, from 45 to 50.
    int added = 0;
    for (auto s : steps) {
        while (added < s.merchants) {
            EXPECT_EQ(world.AddMerchant(1, 1, 0, 0), added);
            ++added;
        }
        EXPECT_EQ(world.GetMerchantCapacity(), s.capacity) << s.merchants;
    }
    const CMerchant* m = world.GetMerchant(7);
    EXPECT_EQ(m->cash, 1000000);
    EXPECT_EQ(m->homeTown, 1);
    EXPECT_EQ(world.GetMerchantIndex(m), 7);
    EXPECT_EQ(world.GetMerchant(55), nullptr);
}

TEST_F(World, KontorPoolGrowsIn64ThenStepsOf32AndChains) {
    MakeWorld(world, 40, 3);
    int founded = 0;
    // Forty towns by three merchants would allow 120 offices; the loop stops at 65, one more than
    // the first block holds.
    for (uint16_t t = 0; t < 40 && founded < 65; ++t)
        for (uint16_t m = 0; m < 3 && founded < 65; ++m, ++founded) {
            ASSERT_NE(world.FindKontor(m, t, true), nullptr);
            // The counter rises only after the body, so 63 here means that the 64th office has
            // just been founded and the block is exactly full.
            if (founded == 63) {
                EXPECT_EQ(world.GetKontorCapacity(), 64);
            }
        }
    EXPECT_EQ(world.GetKontorCapacity(), 96);
    // Found again, not founded anew; the newest office heads both chains.
    CKontor* k = world.FindKontor(1, 5, false);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(world.FindKontor(1, 5, true), k);
    EXPECT_EQ(k->town, 5);
    EXPECT_EQ(k->owner, 1);
    EXPECT_EQ(world.GetTown(5)->firstKontor, world.GetKontorIndex(world.FindKontor(2, 5, false)));
    // Town 40 and merchant 3 are each one past the end, and asking to found an office there gives
    // null.
    EXPECT_EQ(world.FindKontor(1, 40, true), nullptr);
    EXPECT_EQ(world.FindKontor(3, 1, true), nullptr);
    EXPECT_EQ(world.GetKontorIndex(world.GetKontor(95) + 1), kNoIndex);
    EXPECT_EQ(world.GetKontor(96), nullptr);
}

TEST_F(World, ClosingAnOfficeFreesItAndItsBusinesses) {
    MakeWorld(world, 3, 2);
    CKontor* a = world.FindKontor(0, 1, true);
    CKontor* b = world.FindKontor(1, 1, true);
    CKontor* c = world.FindKontor(0, 2, true);
    // Indices are noted before the close, because afterwards the office can no longer be found by
    // merchant and town.
    const uint16_t ia = world.GetKontorIndex(a), ib = world.GetKontorIndex(b), ic = world.GetKontorIndex(c);
    uint16_t b1 = world.AllocBusiness(), b2 = world.AllocBusiness();
    a->firstBusiness = b1;
    world.GetBusiness(b1)->next = b2;
    world.GetBusiness(b1)->workers = 0;
    world.GetBusiness(b2)->workers = 0;

    world.CloseKontor(0, 1);
    EXPECT_EQ(world.FindKontor(0, 1, false), nullptr);
    // The closed office was the older one in both chains, so the town still starts at the second
    // merchant's office and the merchant at his office in town 2.
    EXPECT_EQ(world.GetTown(1)->firstKontor, ib);
    EXPECT_EQ(world.GetMerchant(0)->firstKontor, ic);
    EXPECT_EQ(world.GetKontor(ia)->owner, kNoIndex);
    EXPECT_EQ(world.GetKontorFreeHead(), ia);
    // Both businesses went back to the pool, the last freed first.
    EXPECT_EQ(world.AllocBusiness(), b2);
    EXPECT_EQ(world.AllocBusiness(), b1);
    // The freed office is the next one founded.
    EXPECT_EQ(world.GetKontorIndex(world.FindKontor(1, 2, true)), ia);
}

TEST_F(World, BusinessPoolGrowsAndFreeingSendsWorkersAway) {
    MakeWorld(world, 2, 1);
    EXPECT_EQ(world.AllocBusiness(), 0);
    EXPECT_EQ(world.GetBusinessCapacity(), 128);
    // Uses up the rest of the first 128 records; the next allocation has to grow the pool by 64.
    for (int i = 1; i < 128; ++i) world.AllocBusiness();
    EXPECT_EQ(world.AllocBusiness(), 128);
    EXPECT_EQ(world.GetBusinessCapacity(), 192);
    EXPECT_EQ(world.GetBusiness(150)->town, 0xFF) << "new records are filled with 0xFF";

    struct Case {
        int32_t middle, poor, workers;
        int32_t middleAfter, poorAfter;
    } cases[] = {
        {100, 100, 10, 80, 80}, // 2w from each class
        {100, 5, 10, 65, 0},    // the poor lack 15: the middle class gives those too
        {10, 0, 10, 0, 0},      // no class below 0
    };
    for (const Case& c : cases) {
        CTown& t = *world.GetTown(1);
        // The first and last classes supply no workers. Their 3 and 2 stay put and show that the
        // population is summed anew: 3 + 80 + 80 + 2 = 165 in the first case.
        t.citizens[0] = 3;
        t.citizens[1] = c.middle;
        t.citizens[2] = c.poor;
        t.citizens[3] = 2;
        uint16_t i = world.AllocBusiness();
        world.GetBusiness(i)->town = 1;
        world.GetBusiness(i)->workers = static_cast<uint16_t>(c.workers);
        world.FreeBusiness(i);
        EXPECT_EQ(t.citizens[1], c.middleAfter);
        EXPECT_EQ(t.citizens[2], c.poorAfter);
        EXPECT_EQ(t.population, 3 + c.middleAfter + c.poorAfter + 2);
        // Freeing twice changes nothing.
        world.FreeBusiness(i);
        EXPECT_EQ(t.citizens[1], c.middleAfter);
        EXPECT_EQ(world.AllocBusiness(), i);
    }
}

TEST_F(World, ListsOfficesOfMerchantsInTheGameButNotTheLocalPlayer) {
    MakeWorld(world, 2, 4);
    world.GetMerchant(2)->computerFlags = 0x4 | 1; // out of the game
    for (uint16_t m = 0; m < 4; ++m) world.FindKontor(m, 1, true);
    world.FindKontor(3, 1, false)->workerCount = 5;
    world.FindKontor(3, 1, false)->workplaceCount = 7;
    // Merchant 0 is passed as the local player and merchant 2 is out, which leaves 3 and 1, newest
    // office first. The staff of 12 is 5 workers plus 7 workplaces.
    auto list = world.ListKontorsInTown(1, 0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].merchant, 3);
    EXPECT_EQ(list[0].staff, 12);
    EXPECT_EQ(list[1].merchant, 1);
    EXPECT_TRUE(world.ListKontorsInTown(2, 0).empty());
}

TEST_F(World, SumGoodsKeepsTheTownsBuildingReserve) {
    MakeWorld(world, 2, 1);
    world.GetTown(0)->stock[11] = 100000; // timber: 2 x 84000 reserved
    world.GetTown(1)->stock[11] = 100000;
    world.GetTown(0)->stock[3] = 500;
    // The reserve counts only in the overall sum: 500 in stock + 40 reserved + 60 in the office =
    // 600.
    world.GetTown(1)->goodsReserve[3] = 40;
    world.FindKontor(0, 1, true)->stock[3] = 60;
    world.GetTown(0)->stock[19] = 1000; // bricks, far below the reserve
    // Unsigned sums: 1000 bricks less the larger building reserve must stop at 0 instead of
    // wrapping round.
    uint32_t town[kGoodsCount], all[kGoodsCount];
    world.SumGoods(town, all);
    EXPECT_EQ(town[11], 200000u - 168000u);
    EXPECT_EQ(all[11], 200000u);
    EXPECT_EQ(town[3], 500u);
    EXPECT_EQ(all[3], 600u);
    EXPECT_EQ(town[19], 0u);
}

TEST_F(World, ClearStartsAGameAndFinishSetupEndsIt) {
    MakeWorld(world, 4, 0, 1300 * kTicksPerYear + 59 * kTicksPerDay);
    EXPECT_EQ(world.setupPhase, 1);
    EXPECT_EQ(world.month, 2);
    // Towns 1 and 3 are league towns; a human lives in 3.
    world.GetTown(1)->situation = 0x40;
    world.GetTown(3)->situation = 0x40;
    world.townTableIndex[1] = 20;
    world.townTableIndex[3] = 14;
    world.AddMerchant(3, 0, 0, 0);      // 0: human in town 3
    world.AddMerchant(3, 1, 0, 0);      // 1: level 1 in town 3
    world.AddMerchant(3, 1, 0, 0);      // 2: level 1 in town 3
    world.AddMerchant(2, 0x8000, 0, 0); // 3: set-up mark becomes level 1
    world.AddMerchant(2, 2, 0, 0);      // 4: level 2
    // Moves the clock off the starting tick, so the later check on startTick can tell that
    // FinishSetup set it again.
    world.tick += 500;
    world.FinishSetup(2);
    EXPECT_EQ(world.GetMerchant(3)->computerFlags, 1);
    EXPECT_EQ(world.GetMerchant(2)->repFactor, 2.0f) << "the last rival of the human's town first";
    EXPECT_EQ(world.GetMerchant(2)->computerFlags, 1 | 8);
    EXPECT_EQ(world.GetMerchant(1)->repFactor, 2.0f) << "then the first other one";
    EXPECT_EQ(world.GetMerchant(3)->repFactor, 1.0f);
    EXPECT_EQ(world.GetMerchant(4)->repFactor, 1.0f);
    EXPECT_EQ(world.aldermanTown, 1);
    EXPECT_EQ(world.setupPhase, 0);
    EXPECT_EQ(world.startTick, world.tick);

    // More bonus than rivals ends.
    world.FinishSetup(100);

    // A start at tick 0 leaves the set-up phase at 0, unlike the dated start above, which put it
    // at 1.
    world.Clear(0);
    EXPECT_EQ(world.GetTownCount(), 0u);
    EXPECT_EQ(world.GetMerchantCount(), 0);
    EXPECT_EQ(world.setupPhase, 0);
    EXPECT_EQ(world.tick, 0u);
    EXPECT_EQ(world.expeditionCalmDays, 90);
    EXPECT_EQ(world.markedTown, 0xFF);
    EXPECT_EQ(world.aldermanMerchant, 0xFF);
    EXPECT_EQ(world.townRequests[3].bytes[0], 0xFF);
}

TEST_F(World, DistancesAreSymmetricWithAZeroDiagonal) {
    MakeWorld(world, 3, 0);
    // The function is lopsided on purpose: (2, 1) gives 21 but (1, 2) would give 12. Reading 21
    // both ways shows that the larger index is passed first and the result mirrored; the diagonal
    // stays 0 although (1, 1) would give 11.
    world.RebuildDistanceMatrix([](uint8_t a, uint8_t b) { return static_cast<uint8_t>(10 * a + b); });
    EXPECT_EQ(world.GetTownDistance(2, 1), 21);
    EXPECT_EQ(world.GetTownDistance(1, 2), 21);
    EXPECT_EQ(world.GetTownDistance(1, 1), 0);
    EXPECT_EQ(world.GetTownDistance(1, 3), 255);
    world.AppendTown(9, 0, TestState().names);
    EXPECT_EQ(world.GetTownDistance(2, 1), 21) << "old rows are kept when a town is added";
    EXPECT_EQ(world.GetTownDistance(3, 3), 0);
}
