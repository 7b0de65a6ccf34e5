/*
 * Checks a block of up to 52 game commands that grows by chaining overflow blocks, and the packets
 * it is sent as. Append adds at the chain's end, TakeFrom moves commands out of the front block,
 * and PullFromOverflow replaces the front block with the next one. A reader must therefore take
 * before it pulls, or the front commands are lost. The packet tests write a block and read it back
 * as host or client, which differ in whose word on the sender counts. Commands are told apart by a
 * number in a1.
 */
#include "session/CommandBlock.h"

#include "common/ByteStream.h"

#include <gtest/gtest.h>

#include <vector>

using namespace velmora;

namespace {
CGameCommand Numbered(int n, int32_t sender = kHostSlot) {
    // The arguments differ from one another for most numbers, so a round trip that mixed up two
    // fields would show.
    CGameCommand c(kSellFromShip, n, -n, n * 3, 7);
    c.sender = sender;
    return c;
}

std::vector<int32_t> Numbers(const CCommandBlock& b) {
    std::vector<int32_t> out;
    for (const CGameCommand& c : b.Commands()) out.push_back(c.a1);
    return out;
}

std::vector<int32_t> Range(int from, int to) {
    std::vector<int32_t> v;
    for (int i = from; i < to; ++i) v.push_back(i);
    return v;
}
} // namespace

TEST(CommandBlock, ConstructsEmptyWithNoSlot) {
    CCommandBlock b;
    EXPECT_EQ(b.Count(), 0);
    EXPECT_EQ(b.m_slot, 0xFFFF);
    EXPECT_EQ(b.m_word0, 0u);
    EXPECT_EQ(b.m_word2, 0u);
    EXPECT_EQ(b.Overflow(), nullptr);
    // Index 51 is the last of the 52 places; an unused place has id -1.
    EXPECT_EQ(b[51].id, -1);
}

TEST(CommandBlock, The53rdCommandOpensAnOverflowBlockAndPullBringsItUp) {
    CCommandBlock b;
    for (int i = 0; i < 53; ++i) b.Append(Numbered(i));
    EXPECT_EQ(b.Count(), 52);
    ASSERT_NE(b.Overflow(), nullptr);
    EXPECT_EQ(b.Overflow()->Count(), 1);
    EXPECT_EQ(b.Overflow()->Overflow(), nullptr);
    EXPECT_EQ(b.TotalCount(), 53u);

    b.PullFromOverflow();
    // Pulling does not append: the 52 commands still in the front block are dropped and only
    // number 52 remains.
    EXPECT_EQ(Numbers(b), (std::vector<int32_t>{52}));
    EXPECT_EQ(b.Overflow(), nullptr);

    // Pulling with no overflow empties the block.
    b.PullFromOverflow();
    EXPECT_EQ(b.Count(), 0);
}

TEST(CommandBlock, ChainKeepsOrderAcrossManyBlocks) {
    CCommandBlock b;
    for (int i = 0; i < 300; ++i) b.Append(Numbered(i));
    std::vector<int32_t> got;
    CCommandBlock batch;
    // What the session loop does each pass outside network mode.
    while (b.TotalCount() > 0) {
        // The batch must be emptied first, as a full block takes nothing and the loop would lose
        // commands at the pull. 300 commands are five full blocks and one of 40, so six passes.
        batch.SetCount(0);
        batch.TakeFrom(b);
        b.PullFromOverflow();
        for (int32_t n : Numbers(batch)) got.push_back(n);
    }
    EXPECT_EQ(got, Range(0, 300));
}

TEST(CommandBlock, TakeFromMovesWhatFitsAndKeepsTheRestInOrder) {
    CCommandBlock dst, src;
    for (int i = 0; i < 40; ++i) dst.Append(Numbered(1000 + i));
    for (int i = 0; i < 30; ++i) src.Append(Numbered(i));
    // 40 are there, so 12 fit: numbers 0 to 11 move and 18 stay. The result tells whether the
    // source still holds any, not whether something was moved.
    EXPECT_TRUE(dst.TakeFrom(src));
    EXPECT_EQ(dst.Count(), 52);
    EXPECT_EQ(dst[40].a1, 0);
    EXPECT_EQ(dst[51].a1, 11);
    EXPECT_EQ(Numbers(src), Range(12, 30));

    // A full block takes nothing and reports whether the source holds any.
    EXPECT_TRUE(dst.TakeFrom(src));
    EXPECT_EQ(src.Count(), 18);
    CCommandBlock none;
    EXPECT_FALSE(dst.TakeFrom(none));

    CCommandBlock all;
    EXPECT_FALSE(all.TakeFrom(src));
    EXPECT_EQ(Numbers(all), Range(12, 30));
}

TEST(CommandBlock, LongChainsAreFreedWithoutDeepRecursion) {
    auto b = std::make_unique<CCommandBlock>();
    for (int i = 0; i < 52 * 20000; ++i) b->Append(Numbered(i));
    EXPECT_EQ(b->TotalCount(), 52u * 20000u);
    // Freed here explicitly. If each block's destructor freed the next one, 20000 calls would nest
    // and could exhaust the stack.
    b.reset();
}

TEST(CommandPacket, RoundTripKeepsHeaderCommandsAndSender) {
    CCommandBlock b;
    // Sender 5 is not the host, so a reader that simply filled in the host's slot would fail the
    // comparison below.
    for (int i = 0; i < 52; ++i) b.Append(Numbered(i, 5));
    b.m_word2 = 0x01020304;
    b.m_slot = 3;
    ASSERT_TRUE(b.SingleSender());
    ByteWriter w;
    b.WritePacket(w);
    ASSERT_EQ(w.Size(), CCommandBlock::kPacketSize);

    CCommandBlock back;
    std::string error;
    ASSERT_TRUE(back.ReadHostPacket(w.Data(), &error)) << error;
    EXPECT_EQ(back.Count(), 52);
    EXPECT_EQ(back.m_word2, 0x01020304u);
    EXPECT_EQ(back.m_slot, 3);
    for (int i = 0; i < 52; ++i) EXPECT_EQ(back[i], b[i]) << i;

    // An empty keep-alive is 16 bytes.
    CCommandBlock keepAlive;
    ByteWriter k;
    keepAlive.WritePacket(k);
    EXPECT_EQ(k.Size(), 16u);
    // `back` still holds 52 commands from before; reading an empty packet must clear them.
    EXPECT_TRUE(back.ReadHostPacket(k.Data()));
    EXPECT_EQ(back.Count(), 0);
}

TEST(CommandPacket, AClientCannotClaimAnotherSlot) {
    CCommandBlock b;
    b.Append(Numbered(1, kHostSlot));  // claims the host's authority
    ByteWriter w;
    b.WritePacket(w);
    CCommandBlock got;
    // The slot the packet came in on, 4, overrides the sender written inside it.
    ASSERT_TRUE(got.ReadClientPacket(w.Data(), 4));
    EXPECT_EQ(got[0].sender, 4);

    // From the host, an untagged packet is the host's own.
    std::vector<uint8_t> untagged = w.Data();
    // Clearing the first four bytes takes away the sender tag.
    untagged[0] = untagged[1] = untagged[2] = untagged[3] = 0;
    ASSERT_TRUE(got.ReadHostPacket(untagged));
    EXPECT_EQ(got[0].sender, kHostSlot);
}

TEST(CommandPacket, DamagedPacketsAreRefusedAndLeaveTheBlockAlone) {
    CCommandBlock b;
    for (int i = 0; i < 3; ++i) b.Append(Numbered(i));
    ByteWriter w;
    b.WritePacket(w);
    const std::vector<uint8_t> good = w.Data();

    auto withCount = [&](uint16_t count) {
        std::vector<uint8_t> p = good;
        // The count lies in bytes 14 and 15 of the header, low byte first.
        p[14] = static_cast<uint8_t>(count);
        p[15] = static_cast<uint8_t>(count >> 8);
        return p;
    };
    // Made 20 bytes longer than a full packet, with room for a 53rd command, so it is the limit of
    // 52 that is tested.
    std::vector<uint8_t> big(CCommandBlock::kPacketSize + 20, 0);
    big[14] = 53;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
        {"truncated commands", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"trailing bytes", [&] { auto p = good; p.push_back(0); return p; }()},
        {"count beyond the bytes", withCount(4)},
        {"count above 52", big},
        {"huge count", withCount(0xFFFC)},
        {"transfer kind", withCount(0xFFFE)},
    };
    for (const Case& c : cases) {
        CCommandBlock target;
        // Number 99 stands in the target beforehand, to show that a refused packet changes
        // nothing.
        target.Append(Numbered(99));
        std::string error;
        EXPECT_FALSE(target.ReadHostPacket(c.bytes, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(Numbers(target), (std::vector<int32_t>{99})) << c.what;
    }
}

TEST(CommandBlock, AMovedBlockKeepsAppendingAfterItsNewestCommand) {
    CCommandBlock a;
    // With 60 commands the newest lies in the overflow block, so the move must carry over the
    // place where appending goes on. The emptied block has to start afresh in itself, not in the
    // chain it gave away.
    for (int i = 0; i < 60; ++i) a.Append(Numbered(i));
    CCommandBlock b(std::move(a));
    b.Append(Numbered(60));
    EXPECT_EQ(a.TotalCount(), 0u);
    a.Append(Numbered(500));
    EXPECT_EQ(Numbers(a), (std::vector<int32_t>{500}));
    CCommandBlock c;
    c = std::move(b);
    c.Append(Numbered(61));
    ASSERT_EQ(c.TotalCount(), 62u);
    c.PullFromOverflow();
    EXPECT_EQ(Numbers(c), Range(52, 62));
}
