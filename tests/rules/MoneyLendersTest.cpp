// The money lenders' record: how many offers one run may send (the room in
// the outgoing block, fewer while many slots are taken), free slots filled
// first, random slots overwritten when many are taken, the six slot bytes,
// and a client that only moves the record on.

#include "rules/EventDispatch.h"
#include "rules/MoneyLenders.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

class Lenders : public ::testing::Test {
protected:
    void Build(int towns, int merchants) {
        state.world.Clear(1300 * kTicksPerYear + 100 * kTicksPerDay);
        for (int t = 0; t < towns; ++t) state.world.AppendTown(static_cast<uint8_t>(t % 2), 0, state.names);
        for (int m = 0; m < merchants; ++m) state.world.AddMerchant(0, m == 0 ? 0 : 1, 3, 4);
        state.seat.ownSlot = 0;
        state.world.setupPhase = 0;
        state.rand.Seed(77);
        record = state.events.ScheduleIndex(state.world.tick);
        CEvent& e = *state.events.GetEvent(record);
        e.type = EREIGNIS_KREDITUPDATER;
        e.params.fill(0);
    }

    // Marks `n` slots taken, town by town.
    void Occupy(int n) {
        for (uint32_t t = 0; t < state.world.GetTownCount() && n > 0; ++t) {
            CTown& town = *state.world.GetTown(t);
            for (int s = 0; s < 6 && n > 0; ++s, --n) {
                LenderSlot& slot = s < 3 ? town.creditOffers[s] : town.borrowerRequests[s - 3];
                slot.bytes[4] = 0x10;
            }
        }
    }

    uint32_t Run() {
        const uint32_t due = state.events.GetEvent(record)->dueTick;
        state.world.tick = due;
        DispatchEvents(state, due);
        return state.events.GetEvent(record)->dueTick - due;
    }

    CGameState state;
    uint16_t record = 0;
};

TEST_F(Lenders, FreeSlotsAreFilledWithinTheRoomLeft) {
    Build(3, 5);
    state.seat.outgoingWaiting = 38;
    state.outbox.emplace_back(kSailShip); // a command queued earlier this tick
    EXPECT_EQ(Run(), 128u + 16);
    // Room 52 - 39 = 13: the towns from the cursor on, each its first free
    // loan slot and its first free request slot.
    ASSERT_EQ(state.outbox.size(), 1u + 13);
    const int expectA4[] = {1, 3 * 256 + 1, 2, 3 * 256 + 2, 0, 3 * 256 + 0, 1, 3 * 256 + 1};
    for (size_t i = 0; i < std::size(expectA4); ++i) {
        EXPECT_EQ(state.outbox[1 + i].id, kSetCreditOffer);
        EXPECT_EQ(state.outbox[1 + i].a4, expectA4[i]) << i;
    }
    // The walk goes on from where the room ran out; the record keeps no cursor.
    EXPECT_EQ(state.lenderCursor, 1);
    EXPECT_EQ(state.events.GetEvent(record)->U8At(8), 0);

    // A full block: nothing.
    state.outbox.clear();
    state.seat.outgoingWaiting = 52;
    Run();
    EXPECT_TRUE(state.outbox.empty());
}

TEST_F(Lenders, ManyTakenSlotsAreOverwrittenAtRandom) {
    struct Case {
        int occupied;
        uint32_t step;
        size_t commands;
    };
    const Case cases[] = {{61, 128 + 61 + 64, 8}, {90, 128 + 90 + 64, 8}, {91, 128 + 91 + 128, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.occupied);
        state.events.Clear();
        Build(16, 20);
        Occupy(c.occupied);
        EXPECT_EQ(Run(), c.step);
        ASSERT_EQ(state.outbox.size(), c.commands);
        for (const CGameCommand& cmd : state.outbox) {
            EXPECT_LE(cmd.a4 >> 8, 5);
            EXPECT_LT(cmd.a4 & 255, 16);
        }
        state.outbox.clear();
    }
}

TEST_F(Lenders, EveryTakenSlotEndsTheRun) {
    // Ten towns with all sixty slots taken leave nothing to fill: the walk
    // must stop rather than circle forever.
    Build(10, 12);
    Occupy(60);
    EXPECT_EQ(Run(), 128u + 60 + 16);
    EXPECT_TRUE(state.outbox.empty());
}

TEST_F(Lenders, OnlyTheHostDrawsOffers) {
    struct Case {
        int32_t slot;
        int merchants;
        uint8_t setup;
    };
    const Case cases[] = {{1, 5, 0}, {0, 3, 0}, {0, 5, 1}};
    for (const Case& c : cases) {
        state.events.Clear();
        Build(3, c.merchants);
        state.seat.ownSlot = c.slot;
        state.world.setupPhase = c.setup;
        state.events.GetEvent(record)->SetU8At(8, 2);
        const uint32_t randBefore = state.rand.State();
        EXPECT_EQ(Run(), 128u + 16);
        EXPECT_TRUE(state.outbox.empty());
        EXPECT_EQ(state.rand.State(), randBefore);
        if (c.slot != 0) {
            EXPECT_EQ(state.events.GetEvent(record)->U8At(8), 0);
        }
    }
}

TEST_F(Lenders, TheSlotBytesBySlot) {
    Build(2, 3);
    struct Range {
        int amountLow, amountHigh, termLow, termHigh;
    };
    // Rich 1,500 and middle 1,200 give a base of 2,000 at most.
    const std::array<int32_t, 4> citizens{1500, 1200, 0, 0};
    const Range ranges[6] = {{4000, 5023, 6, 9},     {8000, 10047, 12, 19},   {16000, 20095, 24, 39},
                             {4000, 24479, 6, 37},   {4000, 24479, 6, 37},    {4000, 24479, 6, 37}};
    for (uint8_t s = 0; s < 6; ++s) {
        int riskLow = 7, riskHigh = 0;
        for (int i = 0; i < 400; ++i) {
            const auto b = DrawLenderSlot(state, s, citizens);
            const int amount = b[4] | (b[5] << 8);
            ASSERT_GE(amount, ranges[s].amountLow) << int{s};
            ASSERT_LE(amount, ranges[s].amountHigh) << int{s};
            ASSERT_GE(b[3], ranges[s].termLow) << int{s};
            ASSERT_LE(b[3], ranges[s].termHigh) << int{s};
            ASSERT_LE(b[0], 7);
            const int unclamped = amount / 5000;
            EXPECT_LE(std::abs(b[0] - unclamped), 2);
            riskLow = std::min<int>(riskLow, b[0]);
            riskHigh = std::max<int>(riskHigh, b[0]);
        }
        EXPECT_LT(riskLow, riskHigh) << int{s};
    }
    // Negative or huge head counts stay within the base's bounds.
    const auto b = DrawLenderSlot(state, 0, {-5, INT32_MAX, 0, 0});
    EXPECT_LE(b[4] | (b[5] << 8), 5023);
}

} // namespace
