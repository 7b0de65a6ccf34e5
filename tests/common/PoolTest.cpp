#include "common/Pool.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace velmora;

namespace {
// A record chained through two lists, as an office is (its owner's and its
// town's); the pool's free chain runs through `next`.
struct Rec {
    int value = 0;
    uint16_t next = kNoIndex;
    uint16_t other = kNoIndex;
};
using RecPool = Pool<Rec, &Rec::next>;

void MarkBlank(Rec& r) { r.value = -1; }

std::vector<uint16_t> Chain(const RecPool& pool, uint16_t head, uint16_t Rec::*link) {
    std::vector<uint16_t> out;
    pool.ForEachInChain(head, link, [&](uint16_t i, const Rec&) { out.push_back(i); });
    return out;
}
} // namespace

TEST(Pool, GrowsInStepsKeepingIndicesRecordsAndAddresses) {
    RecPool pool({4, 2}, MarkBlank);
    std::vector<uint16_t> got;
    std::vector<const Rec*> where;
    for (int i = 0; i < 7; ++i) {
        const uint16_t idx = pool.Alloc();
        ASSERT_NE(idx, kNoIndex);
        pool[idx].value = 100 + i;
        got.push_back(idx);
        where.push_back(&pool[idx]);
    }
    // 4, then +2, then +2: eight slots after the seventh record.
    EXPECT_EQ(pool.Size(), 8u);
    EXPECT_EQ(got, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6}));
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(pool[got[i]].value, 100 + i);
        EXPECT_EQ(&pool[got[i]], where[i]) << "growth moved record " << i;
        EXPECT_EQ(pool.IndexOf(where[i]), got[i]);
    }
    EXPECT_EQ(pool[7].value, -1) << "new slots are blanked";
    EXPECT_EQ(pool[7].next, 8) << "the last new slot links to the size, which ends the chain";
    EXPECT_EQ(pool.FreeHead(), 7);
    Rec stray;
    EXPECT_EQ(pool.IndexOf(&stray), kNoIndex);

    // A copy is a pool of its own.
    RecPool copy = pool;
    copy[0].value = 5;
    EXPECT_EQ(pool[0].value, 100);
    EXPECT_EQ(copy.FreeHead(), 7);
}

TEST(Pool, FreedSlotsAreTakenLastFreedFirstBeforeGrowing) {
    RecPool pool({4, 4});
    for (int i = 0; i < 4; ++i) pool.Alloc();
    pool.Free(1);
    pool.Free(3);
    pool.Free(200); // outside the pool: nothing happens
    EXPECT_EQ(Chain(pool, pool.FreeHead(), &Rec::next), (std::vector<uint16_t>{3, 1}));
    EXPECT_TRUE(pool.IsFree(1));
    EXPECT_FALSE(pool.IsFree(0));
    EXPECT_EQ(pool.FreeSlots(), (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(pool.Alloc(), 3);
    EXPECT_EQ(pool[3].next, kNoIndex) << "a taken record is in no chain";
    EXPECT_EQ(pool.Alloc(), 1);
    EXPECT_EQ(pool.Size(), 4u);
    EXPECT_EQ(pool.Alloc(), 4) << "then the pool grows";

    // A loader sizes the pool, reads the records with their links in place
    // and keeps the saved head; growth then goes on from the saved size.
    RecPool loaded({4, 4});
    ASSERT_TRUE(loaded.Resize(6));
    EXPECT_EQ(loaded[5].next, kNoIndex);
    loaded[2].next = 5;
    loaded[5].next = 6;
    loaded.SetFreeHead(2);
    EXPECT_EQ(Chain(loaded, loaded.FreeHead(), &Rec::next), (std::vector<uint16_t>{2, 5}));
    EXPECT_EQ(loaded.Alloc(), 2);
    EXPECT_EQ(loaded.Alloc(), 5);
    EXPECT_EQ(loaded.Alloc(), 6);
    EXPECT_EQ(loaded.Size(), 10u);
    EXPECT_FALSE(loaded.Resize(0x10000));
}

TEST(Pool, StopsAtTheIndexLimit) {
    RecPool pool({0xFFF0, 0x100});
    for (size_t i = 0; i < 0xFFFF; ++i) ASSERT_NE(pool.Alloc(), kNoIndex);
    EXPECT_EQ(pool.Size(), 0xFFFFu);
    EXPECT_EQ(pool.Alloc(), kNoIndex) << "0xFFFF is the 'none' index and never handed out";
    EXPECT_FALSE(pool.Grow());
}

// Chains through the second member: a cycle is cut after the pool's size in
// steps, a link out of the pool ends the chain, the callback can stop early
// and may unlink the record it is given.
TEST(Pool, ChainWalksAreBoundedAndMayStopOrUnlink) {
    RecPool pool({6, 6});
    for (int i = 0; i < 6; ++i) pool[pool.Alloc()].value = i * 10;
    struct Case {
        const char* name;
        std::vector<uint16_t> links; // other-links of records 0..5
        uint16_t head;
        std::vector<uint16_t> walked;
        bool sound;
    };
    const Case cases[] = {
        {"ends at none", {1, 2, kNoIndex, kNoIndex, kNoIndex, kNoIndex}, 0, {0, 1, 2}, true},
        {"ends at the size", {2, kNoIndex, 6, kNoIndex, kNoIndex, kNoIndex}, 0, {0, 2}, true},
        {"runs out of the pool", {1, 900, kNoIndex, kNoIndex, kNoIndex, kNoIndex}, 0, {0, 1}, true},
        {"cycle", {1, 2, 0, kNoIndex, kNoIndex, kNoIndex}, 0, {0, 1, 2, 0, 1, 2}, false},
        {"self loop", {kNoIndex, kNoIndex, kNoIndex, 3, kNoIndex, kNoIndex}, 3, {3, 3, 3, 3, 3, 3}, false},
        {"empty", {1, 2, 3, 4, 5, kNoIndex}, kNoIndex, {}, true},
    };
    for (const Case& c : cases) {
        for (uint16_t i = 0; i < 6; ++i) pool[i].other = c.links[i];
        EXPECT_EQ(Chain(pool, c.head, &Rec::other), c.walked) << c.name;
        EXPECT_EQ(pool.ChainIsSound(c.head, &Rec::other), c.sound) << c.name;
    }

    // 4 -> 2 -> 5: find the first record worth 20 to 39.
    for (uint16_t i = 0; i < 6; ++i) pool[i].other = kNoIndex;
    pool[4].other = 2;
    pool[2].other = 5;
    pool[5].other = kNoIndex;
    uint16_t head = 4;
    const uint16_t found = pool.ForEachInChain(head, &Rec::other, [](uint16_t, const Rec& r) {
        return r.value >= 20 && r.value < 40 ? Walk::Stop : Walk::Next;
    });
    EXPECT_EQ(found, 2);
    EXPECT_EQ(pool.ForEachInChain(head, &Rec::other, [](uint16_t, Rec&) { return Walk::Next; }), kNoIndex);
    // Unlinking from inside the walk: the walk read the link first.
    std::vector<uint16_t> seen;
    pool.ForEachInChain(head, &Rec::other, [&](uint16_t i, Rec&) {
        seen.push_back(i);
        pool.Unlink(head, &Rec::other, i);
    });
    EXPECT_EQ(seen, (std::vector<uint16_t>{4, 2, 5}));
    EXPECT_EQ(head, kNoIndex);
    EXPECT_EQ(pool[2].other, kNoIndex);

    // Appending at the end link; unlinking what the chain does not hold.
    head = 1;
    pool.LinkWhere(head, &Rec::other, [](uint16_t, const Rec&) { return false; }) = 3;
    pool.LinkWhere(head, &Rec::other, [](uint16_t, const Rec&) { return false; }) = 0;
    EXPECT_EQ(Chain(pool, head, &Rec::other), (std::vector<uint16_t>{1, 3, 0}));
    EXPECT_FALSE(pool.Unlink(head, &Rec::other, 4));
    EXPECT_TRUE(pool.Unlink(head, &Rec::other, 3));
    EXPECT_EQ(Chain(pool, head, &Rec::other), (std::vector<uint16_t>{1, 0}));
}

namespace {
// A record owning heap memory, as a ship owns its path.
struct Owner {
    std::shared_ptr<int> held;
    uint16_t next = kNoIndex;
};
using OwnerPool = Pool<Owner, &Owner::next>;
} // namespace

// Records are built and destroyed as objects: what they hold is let go by
// Clear, by Resize, by the pool's end and by a move (whose source is left
// empty and usable), and the leak checker sees what only a record holds.
TEST(Pool, RecordsOwnWhatTheyHold) {
    auto shared = std::make_shared<int>(7);
    {
        OwnerPool pool({64, 64});
        for (int i = 0; i < 200; ++i) pool[pool.Alloc()].held = shared;
        EXPECT_EQ(shared.use_count(), 201);
        OwnerPool copy = pool;
        EXPECT_EQ(shared.use_count(), 401);
        copy.Clear();
        EXPECT_EQ(shared.use_count(), 201);
        ASSERT_TRUE(copy.Resize(3));
        copy[2].held = shared;

        OwnerPool moved = std::move(pool);
        EXPECT_EQ(pool.Size(), 0u);
        EXPECT_EQ(moved.Size(), 256u);
        EXPECT_EQ(pool.Alloc(), 0) << "a moved-from pool grows again from nothing";
        pool[0].held = shared;

        // Only a record points at this allocation.
        moved[199].held = std::make_shared<int>(9);
#if defined(VELMORA_LSAN_ROOTS)
        EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
        EXPECT_EQ(shared.use_count(), 202);
    }
    EXPECT_EQ(shared.use_count(), 1);
}
