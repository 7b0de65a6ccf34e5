/*
 * Puts blocks of numbered commands into a ring through Push, takes them out through Pop and checks
 * that the numbers come back without a gap or a swap. PushNumbered counts on through the caller's
 * variable, so several calls make one sequence, and PopAllSizes gathers both the block sizes and
 * the numbers. Between the two, the tests read pages, links and free room to see when the ring of
 * 256-command pages grows, shrinks or refuses. A Push succeeds only after Create.
 */
#include "session/CommandRing.h"

#include "session/CommandBlock.h"

#include <gtest/gtest.h>

#include <vector>

using namespace velmora;

namespace {
// Pushes commands numbered from `next` on, in blocks of up to 52.
void PushNumbered(CCommandRing& ring, int& next, int count, int32_t sender = kHostSlot) {
    while (count > 0) {
        CCommandBlock b;
        int n = std::min(count, 52);
        for (int i = 0; i < n; ++i) {
            CGameCommand c(kSellFromShip, next++);
            c.sender = sender;
            b.Append(c);
        }
        // A failed ASSERT leaves this helper but not the test that called it, whose later checks
        // still run.
        ASSERT_TRUE(ring.Push(b));
        ASSERT_EQ(b.Count(), 0);
        count -= n;
    }
}

std::vector<int> PopAllSizes(CCommandRing& ring, std::vector<int32_t>* order) {
    std::vector<int> sizes;
    while (!ring.Empty()) {
        CCommandBlock b;
        ring.Pop(b);
        sizes.push_back(b.Count());
        for (const CGameCommand& c : b.Commands()) order->push_back(c.a1);
        // An empty block from a ring that says it is not empty would otherwise keep this loop
        // going forever.
        if (b.Count() == 0) break;
    }
    return sizes;
}
} // namespace

TEST(CommandRing, CreateMakesThreeLinkedBasePages) {
    CCommandRing ring;
    EXPECT_FALSE(ring.Created());
    ASSERT_TRUE(ring.Create());
    EXPECT_EQ(ring.SlotCount(), 8u);
    EXPECT_EQ(ring.PageCount(), 3u);
    EXPECT_EQ(ring.Link(0), 1);
    EXPECT_EQ(ring.Link(1), 2);
    EXPECT_EQ(ring.Link(2), 0);
    EXPECT_TRUE(ring.Empty());

    CCommandBlock b;
    ring.Pop(b);
    EXPECT_EQ(b.Count(), 0) << "pop on an empty ring leaves the block alone";
}

TEST(CommandRing, ThreeHundredPushesPopInOrderAsFullBlocks) {
    CCommandRing ring;
    ring.Create();
    int next = 0;
    PushNumbered(ring, next, 300);
    // 300 commands fill page 0 with 256 and put 44 on page 1. They come out as five blocks of 52
    // and one of 40.
    EXPECT_EQ(ring.WritePage(), 1u);
    EXPECT_EQ(ring.WriteIndex(), 44u);
    std::vector<int32_t> order;
    EXPECT_EQ(PopAllSizes(ring, &order), (std::vector<int>{52, 52, 52, 52, 52, 40}));
    for (int i = 0; i < 300; ++i) ASSERT_EQ(order[i], i);
    EXPECT_EQ(ring.PageCount(), 3u) << "a reader that keeps pace needs no extra page";
}

TEST(CommandRing, WriterCatchingTheReaderInsertsAPage) {
    CCommandRing ring;
    ring.Create();
    int next = 0;
    // 769 is 3 * 256 + 1. The reader still stands on page 0, so the last command needs a new page,
    // linked between page 2 and page 0.
    PushNumbered(ring, next, 769);
    EXPECT_TRUE(ring.HasPage(3));
    EXPECT_EQ(ring.Link(2), 3);
    EXPECT_EQ(ring.Link(3), 0);
    EXPECT_EQ(ring.WritePage(), 3u);
    EXPECT_EQ(ring.WriteIndex(), 1u) << "the 769th command is the first of the new page";
    std::vector<int32_t> order;
    PopAllSizes(ring, &order);
    ASSERT_EQ(order.size(), 769u);
    for (int i = 0; i < 769; ++i) ASSERT_EQ(order[i], i);
}

TEST(CommandRing, SlotsGrowBySixteenAndExtraPagesAreGivenBack) {
    CCommandRing ring;
    ring.Create();
    int next = 0;
    // Base pages and slots 3..7 full, then one more page: 24 slots.
    PushNumbered(ring, next, 8 * 256 + 1);
    EXPECT_EQ(ring.SlotCount(), 24u);
    EXPECT_TRUE(ring.HasPage(8));
    EXPECT_EQ(ring.PageCount(), 9u);

    // Drain, then write around the ring again: the extra pages the reader
    // has left are released as the writer passes them.
    std::vector<int32_t> order;
    PopAllSizes(ring, &order);
    ASSERT_EQ(order.size(), 8u * 256 + 1);
    int laps = 0;
    // Each lap writes one page's worth and drains it. The limit of 40 ends the loop even if no
    // page is ever released.
    for (; laps < 40 && ring.PageCount() > 3; ++laps) {
        PushNumbered(ring, next, 256);
        CCommandBlock b;
        while (!ring.Empty()) {
            b.SetCount(0);
            ring.Pop(b);
        }
    }
    EXPECT_EQ(ring.PageCount(), 3u);
    EXPECT_LT(laps, 20);
}

TEST(CommandRing, AFloodBeyondTheSlotLimitIsRefusedWholeAndNothingIsLost) {
    CCommandRing ring;
    ring.Create();
    int next = 0;
    size_t room = ring.Room();
    // The room counts pages not yet made, less one place: 65,535 commands on a ring that starts
    // with 8 slots.
    EXPECT_EQ(room, 256u * 256 - 1);
    PushNumbered(ring, next, static_cast<int>(room) - 10);
    EXPECT_EQ(ring.Room(), 10u);

    CCommandBlock b;
    // Numbered -1, so that any of these 11 left in the ring would break the order check below.
    for (int i = 0; i < 11; ++i) b.Append(CGameCommand(kSellFromShip, -1));
    EXPECT_FALSE(ring.Push(b));
    EXPECT_EQ(b.Count(), 11) << "a refused push leaves the block as it was";
    EXPECT_EQ(ring.SlotCount(), CCommandRing::kMaxSlots);

    PushNumbered(ring, next, 10);
    EXPECT_EQ(ring.Room(), 0u);
    std::vector<int32_t> order;
    PopAllSizes(ring, &order);
    ASSERT_EQ(order.size(), room);
    for (size_t i = 0; i < room; ++i) ASSERT_EQ(order[i], static_cast<int32_t>(i));
    EXPECT_TRUE(ring.Empty());
}

TEST(CommandRing, OneSenderPopsStopAtASenderChange) {
    CCommandRing ring;
    ring.Create();
    int next = 0;
    PushNumbered(ring, next, 3, 1);
    PushNumbered(ring, next, 2, 2);
    PushNumbered(ring, next, 1, kHostSlot);
    std::vector<int> sizes;
    while (!ring.Empty()) {
        CCommandBlock b;
        // All six commands would fit in one block, so the sizes 3, 2 and 1 come from the sender
        // alone.
        ring.Pop(b, true);
        ASSERT_TRUE(b.SingleSender());
        sizes.push_back(b.Count());
    }
    EXPECT_EQ(sizes, (std::vector<int>{3, 2, 1}));
}

TEST(CommandRing, PushIntoAnUncreatedRingFails) {
    CCommandRing ring;
    CCommandBlock b;
    b.Append(CGameCommand(kSellFromShip));
    EXPECT_FALSE(ring.Push(b));
    EXPECT_EQ(b.Count(), 1);
}
