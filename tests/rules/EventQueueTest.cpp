/*
 * Tests the queue of timed events, the dispatcher that runs them and the queue's save format. Most
 * tests schedule records with a tag, dispatch up to a tick and compare the tags that the recording
 * handler noted in g_runs, which shows both what ran and in which order. A handler's result and
 * the record's type together decide whether the record is kept or freed. The fixture works on the
 * shared test state, so it empties the queue before and after a test. The last test compares the
 * queue after each random step with a simple list that follows the same order rule.
 */
#include "world/EventQueue.h"

#include "../world/WorldFixture.h"
#include "common/ByteStream.h"
#include "rules/EventDispatch.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/World.h"
#include "kit/TestSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

using namespace velmora;

namespace {

// A copy of what the handler saw. It must be a copy, since the record may be freed or moved to
// another tick as soon as the handler returns.
struct EventRun {
    uint16_t index;
    uint16_t type;
    uint32_t due;
    uint32_t tag;
};
// Handlers are plain functions without a place for test data, so their log and their answer are
// globals that the tests reset.
std::vector<EventRun> g_runs;
bool g_result = true;

// The tag is read at offset 8, where Add writes it. The answer comes from g_result, so a test can
// choose between "keep" and "done" without another handler.
bool Recorder(CGameState&, uint16_t index, CEvent& ev) {
    g_runs.push_back({index, ev.type, ev.dueTick, ev.U32At(8)});
    return g_result;
}

// Stands in for the game's view while a queue is loaded and counts how often it hears of the
// reset.
struct AuctionView : IGameView {
    void AuctionStateReset() override { ++auctionResets; }
    int auctionResets = 0;
};

// The running game's queue, with a recorder as the handler of every type
// and a one-player game at this machine.
struct EventQueueTest : ::testing::Test {
    CGameState& state = TestState();
    // Refers into state and therefore has to be declared after it, as members are initialised in
    // the order of their declaration.
    CEventQueue& q = state.events;
    CEventHandlerTable handlers;
    test::SessionReset session;
    void SetUp() override {
        g_runs.clear();
        g_result = true;
        q.Clear();
        // With the recorder on every type, an empty g_runs after a dispatch means that the
        // dispatcher dealt with the type itself.
        for (uint16_t t = 0; t < kEventTypeCount; ++t) handlers.ReplaceHandler(t, Recorder);
    }
    // The state is not the fixture's own, so records or towns left here would be met by the next
    // test.
    void TearDown() override {
        q.Clear();
        state.world.Clear(0);
    }
    void Dispatch(uint32_t now) { DispatchEvents(state, handlers, now); }
    // The record is sorted in by its tick alone, so the type can be filled in afterwards. Where a
    // type has its own meaning for offset 8, as the town ban has, the tag serves as that value.
    uint16_t Add(uint16_t type, uint32_t due, uint32_t tag = 0) {
        uint16_t i = q.ScheduleIndex(due);
        CEvent* e = q.GetEvent(i);
        e->type = type;
        e->params = {};
        e->SetU32At(8, tag);
        return i;
    }
    std::vector<uint32_t> Tags() const {
        std::vector<uint32_t> t;
        for (const EventRun& r : g_runs) t.push_back(r.tag);
        return t;
    }
    // Checks on the way that the announced save size is the number of bytes really written.
    std::vector<uint8_t> SaveBytes() const {
        ByteWriter w;
        q.Save(w);
        EXPECT_EQ(w.Size(), q.GetSaveSize());
        return w.Take();
    }
};

} // namespace

TEST_F(EventQueueTest, EqualTicksRunInTheOrderScheduled) {
    Add(EREIGNIS_STADTFEST, 10, 1);
    Add(EREIGNIS_STADTFEST, 5, 2);
    Add(EREIGNIS_STADTFEST, 10, 3);
    Add(EREIGNIS_STADTFEST, 10, 4);
    Add(EREIGNIS_STADTFEST, 11, 5);
    // Tag 2, due at 5, comes first; 1, 3 and 4 share tick 10 and keep their order; tag 5, due at
    // 11, has to stay in the queue.
    Dispatch(10);
    EXPECT_EQ(Tags(), (std::vector<uint32_t>{2, 1, 3, 4}));
    EXPECT_EQ(q.PendingCount(), 1u);
    EXPECT_FALSE(q.Dispatching());
}

namespace {
// Re-arms itself once to the tick of a waiting record.
bool RearmOnce(CGameState&, uint16_t, CEvent& ev) {
    g_runs.push_back({0, ev.type, ev.dueTick, ev.U32At(8)});
    // The word at offset 12 tells the first run from the second: zero means re-arm to tick 20,
    // anything else means done.
    if (ev.U32At(12) == 0) {
        ev.SetU32At(12, 1);
        ev.dueTick = 20;
        return true;
    }
    return false;
}
} // namespace

TEST_F(EventQueueTest, ARearmedEventRunsAfterOneAlreadyWaitingOnThatTick) {
    handlers.ReplaceHandler(EREIGNIS_KREDITE, RearmOnce);
    Add(EREIGNIS_KREDITE, 10, 1);
    Add(EREIGNIS_STADTFEST, 20, 2);
    Dispatch(20);
    // When tag 1 is moved to tick 20, tag 2 is already waiting there, so the moved record lines up
    // behind it although it was scheduled first.
    EXPECT_EQ(Tags(), (std::vector<uint32_t>{1, 2, 1}));
    EXPECT_EQ(q.PendingCount(), 0u);
}

TEST_F(EventQueueTest, PoolGrowsBy128KeepingIndicesAndTheFreeList) {
    std::vector<uint16_t> idx;
    // The first 128 records fill one step; the 129th, index 128, forces the second and brings the
    // capacity to 256.
    for (int i = 0; i < 129; ++i) idx.push_back(Add(EREIGNIS_STADTFEST, 1000 + i, i));
    EXPECT_EQ(q.Capacity(), 256);
    for (int i = 0; i < 129; ++i) EXPECT_EQ(idx[i], i);
    for (int i = 0; i < 129; ++i) EXPECT_EQ(q.GetEvent(idx[i])->U32At(8), static_cast<uint32_t>(i));
    // Indices 0 to 128 are in use, so the next free record is 129.
    EXPECT_EQ(q.FreeHead(), 129);
    EXPECT_EQ(q.GetEvent(255)->next, 256) << "the free list ends at the capacity";
    EXPECT_EQ(q.GetEvent(256), nullptr);
    // Freed records go to the front of the free list and are taken first.
    Dispatch(1000);
    // The dispatch ran and freed just the record due at 1000, index 0, so that index is the next
    // one handed out.
    EXPECT_EQ(Add(EREIGNIS_STADTFEST, 5000), 0);
}

// Growth stops at the last whole step below the "none" index: a fuller
// queue would save a capacity its own loader refuses.
TEST(EventQueueFull, AFullQueueRefusesEventsAndStillLoads) {
    CEventQueue full;
    // With a step of 128 this is 511 * 128 = 65408, the largest multiple that still fits below
    // 0xFFFF.
    constexpr uint32_t kWholeSteps = (0xFFFFu / CEventQueue::kGrowStep) * CEventQueue::kGrowStep;
    // Each event due before the last goes to the head, so scheduling is quick.
    for (uint32_t i = 0; i < kWholeSteps; ++i) {
        CEvent* e = full.Schedule(kWholeSteps - i);
        ASSERT_NE(e, nullptr) << i;
        e->type = EREIGNIS_STADTFEST;
    }
    EXPECT_EQ(full.Capacity(), kWholeSteps);
    // Both ways of scheduling have to report a full queue, one with a null pointer and the other
    // with kNoEvent, and leave capacity and count alone.
    EXPECT_EQ(full.Schedule(1), nullptr);
    EXPECT_EQ(full.ScheduleIndex(1), kNoEvent);
    EXPECT_EQ(full.Capacity(), kWholeSteps);
    EXPECT_EQ(full.PendingCount(), kWholeSteps);

    ByteWriter w;
    full.Save(w);
    const std::vector<uint8_t> image = w.Take();
    AuctionView view;
    // Loading reports to the current view. The old view goes back in place before this local one
    // ends.
    IGameView* oldView = SetGameView(&view);
    CEventQueue back;
    ByteReader r(image);
    std::string error;
    EXPECT_TRUE(back.Load(r, 133, &error)) << error;
    SetGameView(oldView);
    EXPECT_EQ(back.Capacity(), kWholeSteps);
    EXPECT_EQ(back.PendingCount(), kWholeSteps);
}

namespace {
bool SchedulesNow(CGameState& state, uint16_t, CEvent& ev) {
    g_runs.push_back({0, ev.type, ev.dueTick, ev.U32At(8)});
    if (ev.U32At(8) == 1) {
        // The new record gets the running record's own tick, the tightest case in which it still
        // belongs to the current dispatch. Other tags schedule nothing, so the chain ends.
        uint32_t due = ev.dueTick;
        CEvent* e = state.events.Schedule(due);
        e->type = EREIGNIS_STADTFEST;
        e->SetU32At(8, 2);
    }
    return false;
}
} // namespace

TEST_F(EventQueueTest, AnEventScheduledNowRunsInTheSameDispatchAfterItsMaker) {
    handlers.ReplaceHandler(EREIGNIS_KREDITE, SchedulesNow);
    Add(EREIGNIS_KREDITE, 50, 1);
    Add(EREIGNIS_STADTFEST, 50, 3);
    Dispatch(50);
    // Tag 3 was waiting on tick 50 before tag 2 was made, so it goes first; tag 2 still runs
    // without a second Dispatch.
    EXPECT_EQ(Tags(), (std::vector<uint32_t>{1, 3, 2}));
}

TEST_F(EventQueueTest, KeepAndFreeRulesOfTheTypes) {
    // With 256 ticks to a day the fixed intervals are 2560 = 10 days and 1792 = 7 days. A kept
    // record that nobody moved goes to tick 101, so it cannot run again within the dispatch of
    // tick 100. The hot-seat type needs both a true result and several players to be kept.
    struct Case {
        uint16_t type;
        bool result;
        bool severalPlayers;
        bool kept;
        uint32_t nextDue; // when kept: the due tick it waits for (handler left it alone)
    } cases[] = {
        {EREIGNIS_KREDITE, true, false, true, 101},   // by result, not moved: next tick
        {EREIGNIS_KREDITE, false, false, false, 0},
        {EREIGNIS_BM_WAHL, false, false, true, 101},  // kept whatever it says
        {EREIGNIS_CONTROL, false, false, true, 100 + 2560},
        {EREIGNIS_WERFTQUALITAET, true, false, true, 100 + 1792},
        {EREIGNIS_STADTFEST, true, false, false, 0},  // freed whatever it says
        {EREIGNIS_NEUEBRAUT, true, false, false, 0},
        {EREIGNIS_BESONDERESTEUER, true, false, false, 0},
        {EREIGNIS_HOTSEATSPIELER, true, false, false, 0},
        {EREIGNIS_HOTSEATSPIELER, true, true, true, 101},
        {EREIGNIS_HOTSEATSPIELER, false, true, false, 0},
        {EREIGNIS_MISSION, false, false, false, 0},
        {300, true, false, false, 0},                  // no such type
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        q.Clear();
        // Set for each case anew, because the hot-seat type gives different outcomes for the same
        // handler result.
        state.seat.severalPlayers = c.severalPlayers ? 1 : 0;
        g_result = c.result;
        uint16_t i = Add(c.type, 100);
        Dispatch(100);
        EXPECT_EQ(q.PendingCount(), c.kept ? 1u : 0u);
        // The index can still be looked up after the run: a freed record stays in the pool and
        // reports itself as free.
        if (c.kept) EXPECT_EQ(q.GetEvent(i)->dueTick, c.nextDue);
        else EXPECT_TRUE(q.GetEvent(i)->IsFree());
    }
}

TEST_F(EventQueueTest, AnEventWithoutItsHandlerWaitsADayAtATime) {
    handlers.ReplaceHandler(EREIGNIS_KAPITAENUPDATE, nullptr);
    uint16_t i = Add(EREIGNIS_KAPITAENUPDATE, 100);
    Dispatch(100);
    // One day is 256 ticks, so the record moves from 100 to 356 instead of being lost or tried
    // again on each tick.
    EXPECT_EQ(q.GetEvent(i)->dueTick, 356u);
    EXPECT_TRUE(g_runs.empty());
}

TEST_F(EventQueueTest, NewSailorsRunAtFixedTicksOfEveryDay) {
    const uint32_t day = 4000;
    const uint16_t i = Add(EREIGNIS_NEUESEELEUTE, day * 256 + 255);
    std::vector<uint32_t> ran;
    // Dispatches one tick at a time. A changed due tick is the sign of a run, as this type never
    // reaches the recorder.
    for (uint32_t t = day * 256; t < (day + 2) * 256 + 100; ++t) {
        const uint32_t due = q.GetEvent(i)->dueTick;
        Dispatch(t);
        if (q.GetEvent(i)->dueTick != due) ran.push_back(t);
    }
    const uint32_t d1 = (day + 1) * 256, d2 = (day + 2) * 256;
    // The late first run at tick 255 does not shift the rhythm: the next runs are at 48, 112, 176
    // and 240 of the following day, 64 apart. The loop ends at tick 99 of the last day, before its
    // run at 112.
    EXPECT_EQ(ran, (std::vector<uint32_t>{day * 256 + 255, d1 + 48, d1 + 112, d1 + 176, d1 + 240, d2 + 48}));
    EXPECT_TRUE(g_runs.empty()) << "the dispatcher carries the type out itself";
}

TEST_F(EventQueueTest, NewSailorsFillEveryMerchantsTaverns) {
    test::MakeWorld(state.world, 2, 2);
    state.world.GetTown(0)->citizens[3] = 50; // beggars, from whom sailors come
    state.world.GetTown(1)->citizens[3] = 0;
    for (uint16_t m = 0; m < 2; ++m) {
        CMerchant& merchant = *state.world.GetMerchant(m);
        merchant.sailorRate = 8;
        merchant.tavernSailors.fill(0);
    }
    Add(EREIGNIS_NEUESEELEUTE, 100);
    Dispatch(100);
    for (uint16_t m = 0; m < 2; ++m) {
        SCOPED_TRACE(m);
        // The rate of 8 gives 8 / 4 = 2 sailors in the town that has beggars.
        EXPECT_EQ(state.world.GetMerchant(m)->tavernSailors[0], 2) << "a quarter of the rate";
        EXPECT_EQ(state.world.GetMerchant(m)->tavernSailors[1], 0) << "no beggars, no sailors";
    }
}

TEST_F(EventQueueTest, NewBusinessStepsAreSpacedAndTheEventRepeats) {
    q.ScheduleInitialEvents(1000000, 0);
    q.Clear();
    // A world whose people keep the interval of 10,000 ticks that each
    // business step sets anew: 110,592,000 / (1 + 11,058).
    test::MakeWorld(state.world, 1, 1);
    state.world.GetTown(0)->population = 11058;
    uint16_t i = Add(EREIGNIS_NEUES_GEWERBE, 1000000);
    // Offset 12 holds the interval between runs and offset 16 the tick of the last business step.
    // Zero there lies so far back that the first run makes a step at once.
    q.GetEvent(i)->SetU32At(12, 10000);
    q.GetEvent(i)->SetU32At(16, 0);
    std::vector<uint32_t> steps;
    for (uint32_t t = 1000000; t < 1000000 + 60000; t += 1000) {
        const uint32_t last = q.GetEvent(i)->U32At(16);
        Dispatch(t);
        if (q.GetEvent(i)->U32At(16) != last) steps.push_back(t);
    }
    // Runs at +0, +10000, ... +50000: steps at +0, +30000 (23808 apart at least).
    EXPECT_EQ(steps, (std::vector<uint32_t>{1000000, 1030000}));
    EXPECT_EQ(q.GetEvent(i)->dueTick, 1060000u);
    EXPECT_TRUE(g_runs.empty());
}

TEST_F(EventQueueTest, TheEndOfATownBanClearsTheMerchantsBit) {
    test::MakeWorld(state.world, 2, 4);
    // Two bits are set so that the test sees the other town's ban survive: clearing bit 12 must
    // leave bit 2.
    state.world.GetMerchant(3)->banMask = (1u << 12) | (1u << 2);
    state.world.GetMerchant(2)->banMask = 1u << 12;
    uint16_t i = Add(EREIGNIS_STADTSTRAFE_ENDE, 7, 12);
    q.GetEvent(i)->SetU32At(12, 3);
    // Bit 40 does not exist in the mask; the record has to be freed without touching merchant 2.
    uint16_t bad = Add(EREIGNIS_STADTSTRAFE_ENDE, 7, 40); // no such bit
    q.GetEvent(bad)->SetU32At(12, 2);
    Dispatch(7);
    EXPECT_EQ(state.world.GetMerchant(3)->banMask, 1u << 2);
    EXPECT_EQ(state.world.GetMerchant(2)->banMask, 1u << 12);
    EXPECT_EQ(q.PendingCount(), 0u);
}

namespace {
bool SchedulesBeforeItself(CGameState& state, uint16_t, CEvent& ev) {
    g_runs.push_back({0, ev.type, ev.dueTick, ev.U32At(8)});
    if (ev.U32At(8) == 1) {
        // Five ticks earlier than the running record, so the new one becomes the head in the
        // middle of the run.
        CEvent* e = state.events.Schedule(ev.dueTick - 5);
        e->type = EREIGNIS_STADTFEST;
        e->SetU32At(8, 2);
    }
    return false;
}
} // namespace

TEST_F(EventQueueTest, AHandlerSchedulingBeforeItselfDoesNotRunTwice) {
    handlers.ReplaceHandler(EREIGNIS_KREDITE, SchedulesBeforeItself);
    Add(EREIGNIS_KREDITE, 100, 1);
    Dispatch(100);
    // The dispatcher has to finish the record it ran, not whatever is at the head by then.
    // Otherwise tag 2 would be freed unrun and tag 1 would run again.
    EXPECT_EQ(Tags(), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(q.PendingCount(), 0u);
}

TEST_F(EventQueueTest, InitialEventsOfANewGame) {
    const uint32_t start = 4672100;
    // A fixed value, 4661 in decimal, makes the expected fields below exact numbers: rnd & 15 is
    // 5, rnd >> 1 is 2330 and rnd % 52 + 1 is 34.
    const uint16_t rnd = 0x1235;
    q.ScheduleInitialEvents(start, rnd);
    std::vector<uint16_t> order;
    for (uint16_t i : q.PendingIndices()) order.push_back(q.GetEvent(i)->type);
    EXPECT_EQ(order, (std::vector<uint16_t>{43, 44, 0, 3, 25, 8, 13, 22, 6, 26, 34, 32, 42}));
    auto find = [&](uint16_t type) -> const CEvent& {
        for (uint16_t i : q.PendingIndices())
            if (q.GetEvent(i)->type == type) return *q.GetEvent(i);
        // A reference has to be returned even when the type is absent, so the failure is noted and
        // record 0 is handed back.
        ADD_FAILURE() << type;
        return *q.GetEvent(0);
    };
    // 23040 ticks are 90 days, and the mask cuts the sum down to the start of its day: 4699801
    // becomes 4699648.
    EXPECT_EQ(find(32).dueTick, (start + rnd + 23040) & ~0xFFu);
    EXPECT_EQ(find(0).U8At(16), 255);
    EXPECT_EQ(find(8).U32At(8), rnd & 15u);
    EXPECT_EQ(find(8).U32At(12), rnd >> 1u);
    EXPECT_FLOAT_EQ(find(22).F32At(8), static_cast<float>((rnd >> 2) / 1987.0));
    // The product passes 32 bits and wraps, which does no harm because just the low 16 bits are
    // used.
    EXPECT_EQ(find(22).U32At(12), ((start + rnd) * 1987u) & 0xFFFFu);
    // Setting the low byte gives the last tick of the current day, and 256 more the last tick of
    // the next: 4672100 becomes 4672511.
    EXPECT_EQ(find(26).dueTick, (start | 0xFF) + 256);
    EXPECT_EQ(find(34).U32At(8), (start & 1023u) % 40u);
    EXPECT_EQ(find(34).U32At(12), rnd % 52u + 1u);
    EXPECT_EQ(find(44).U32At(12), 23808u);
}

TEST_F(EventQueueTest, SaveLoadKeepsMissionVariablesAndWarFleetResults) {
    q.ScheduleInitialEvents(4672100, 77);
    uint16_t mission = Add(EREIGNIS_MISSION, 4700000);
    q.GetEvent(mission)->SetU16At(16, 42);
    q.SetMissionVariables(mission, {5, -6, 7});
    // A mission without variables must come back with no list at all, not with an empty one or its
    // neighbour's.
    uint16_t bare = Add(EREIGNIS_MISSION, 4700001);
    q.GetEvent(bare)->SetU16At(16, 43);
    uint16_t fleet = Add(EREIGNIS_KRIEGSFLOTTE, 4800000);
    q.GetEvent(fleet)->SetU8At(21, 8);
    q.AddWarFleetResult(fleet, {0, 2, 0x1234});
    q.AddWarFleetResult(fleet, {3, 1, 0x0102});
    // A fleet below stage 7 keeps no list in the save.
    uint16_t young = Add(EREIGNIS_KRIEGSFLOTTE, 4800001);
    q.GetEvent(young)->SetU8At(21, 3);
    Add(EREIGNIS_STADTFEST, 4672200);
    Dispatch(4672200); // frees a few, so the free list is not trivial

    std::vector<uint8_t> image = SaveBytes();
    AuctionView view;
    IGameView* oldView = SetGameView(&view);
    CEventQueue back;
    ByteReader r(image);
    std::string error;
    ASSERT_TRUE(back.Load(r, 133, &error)) << error;
    EXPECT_TRUE(r.AtEnd());
    ASSERT_NE(back.MissionVariables(mission), nullptr);
    EXPECT_EQ(*back.MissionVariables(mission), (std::vector<int32_t>{5, -6, 7}));
    EXPECT_EQ(back.MissionVariables(bare), nullptr);
    EXPECT_EQ(back.GetEvent(mission)->U32At(8), 0u) << "no mission library hands out a script";
    ASSERT_NE(back.WarFleetResults(fleet), nullptr);
    EXPECT_EQ(*back.WarFleetResults(fleet),
              (std::vector<CWarFleetResult>{{3, 1, 0x0102}, {0, 2, 0x1234}}));
    EXPECT_EQ(back.WarFleetResults(young), nullptr);
    // Indices must survive the save unchanged, since convoys and other holders refer to events by
    // index.
    EXPECT_EQ(back.PendingIndices(), q.PendingIndices());
    EXPECT_EQ(view.auctionResets, 1) << "the guild window hears of the reset";
    SetGameView(oldView);

    // The script handle of this run is replaced on load; apart from that
    // slot the image is the same after a second save.
    q.GetEvent(mission)->SetU32At(8, 0);
    q.GetEvent(bare)->SetU32At(8, 0);
    ByteWriter again;
    back.Save(again);
    EXPECT_EQ(again.Data(), SaveBytes());
}

TEST_F(EventQueueTest, LoadRedatesElectionsBeyondYear12000) {
    uint16_t head = Add(EREIGNIS_STADTFEST, 100 * kTicksPerYear + 50 * kTicksPerDay);
    // At 365 * 256 = 93440 ticks to a year this tick lies in year 12842, beyond the limit.
    uint16_t broken = Add(EREIGNIS_BM_WAHL, 1200000000u);
    q.GetEvent(broken)->SetU16At(8, 365 + 20); // day of year 20, stored out of range
    std::vector<uint8_t> image = SaveBytes();
    CEventQueue back;
    ByteReader r(image);
    ASSERT_TRUE(back.Load(r, 133));
    const CEvent* e = back.GetEvent(broken);
    EXPECT_EQ(e->U16At(8), 20);
    // Day 20 of year 100 lies before the head's day 50: the next year's.
    EXPECT_EQ(e->dueTick, (20 + 101 * kDaysPerYear) * kTicksPerDay + 250);
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    TicksToDate(e->dueTick, &day, &month, &year);
    // Day and month are stored beside the tick, so they have to be rewritten to match the new
    // date.
    EXPECT_EQ(e->U8At(15), day);
    EXPECT_EQ(e->U8At(16), month);
    EXPECT_EQ(back.PendingIndices(), (std::vector<uint16_t>{head, broken}));
}

TEST_F(EventQueueTest, DamagedBlocksAreRefusedAndTheQueueStaysAsItWas) {
    uint16_t mission = Add(EREIGNIS_MISSION, 500, 0);
    q.SetMissionVariables(mission, {1, 2});
    Add(EREIGNIS_STADTFEST, 600, 9);
    const std::vector<uint8_t> good = SaveBytes();

    // Overwrites bytes in a copy of the valid block without changing its length, so a case differs
    // from a loadable save in one value alone.
    auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> p = good;
        for (size_t k = 0; k < bytes.size(); ++k) p[at + k] = bytes[k];
        return p;
    };
    // The block starts with 6 bytes, followed by records of 24 bytes each. The mission is record 0
    // and the later event record 1, so pointing record 1's link back to 0 closes the circle.
    const size_t rec0 = 6, rec1 = 6 + 24;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 3)},
        {"capacity beyond the block", patched(4, {0x00, 0x7F})},
        {"capacity not a whole step", patched(4, {0x81, 0x00})},
        {"truncated variables", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"time list in a circle", patched(rec1 + 4, {0x00, 0x00})},
        {"free list into the time list", patched(2, {0x01, 0x00})},
        {"huge variable count", patched(rec0 + 18, {0xFF, 0xFF})},
    };
    for (const Case& c : cases) {
        CEventQueue target;
        // The target holds events of its own, which shows that a refused load leaves them in place
        // and does not merely end with an empty queue.
        target.ScheduleInitialEvents(1000, 1);
        std::vector<uint16_t> before = target.PendingIndices();
        ByteReader r(c.bytes);
        std::string error;
        EXPECT_FALSE(target.Load(r, 133, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(target.PendingIndices(), before) << c.what;
    }
}

TEST_F(EventQueueTest, RemoveAllOfTypeFreesRecordsAndTheirData) {
    uint16_t a = Add(EREIGNIS_MISSION, 10);
    q.SetMissionVariables(a, {1});
    Add(EREIGNIS_STADTFEST, 11, 5);
    Add(EREIGNIS_MISSION, 12);
    q.RemoveAllOfType(EREIGNIS_MISSION);
    EXPECT_EQ(q.PendingCount(), 1u);
    // The variables are kept apart from the record and have to go with it, or the next mission on
    // this index would inherit them.
    EXPECT_EQ(q.MissionVariables(a), nullptr);
    EXPECT_TRUE(q.GetEvent(a)->IsFree());
    Dispatch(20);
    EXPECT_EQ(Tags(), (std::vector<uint32_t>{5}));
}

TEST_F(EventQueueTest, WagonsShownInATownAndTurnReminders) {
    // Sets up a record by the bytes the list looks at: 8 and 9 for the two towns, 11 for whether
    // the owner was told and 21 for the stage.
    auto wagon = [&](uint32_t due, uint8_t told, uint8_t stage, uint8_t from, uint8_t to) {
        uint16_t i = Add(EREIGNIS_GEBURTSTAG, due);
        CEvent* e = q.GetEvent(i);
        e->SetU8At(8, from);
        e->SetU8At(9, to);
        e->SetU8At(11, told);
        e->SetU8At(21, stage);
        return i;
    };
    uint16_t w1 = wagon(100, 1, 1, 4, 9);
    wagon(101, 0, 1, 4, 9);           // owner not told
    uint16_t w3 = wagon(102, 1, 6, 2, 4);
    wagon(103, 1, 6, 4, 2);           // on its way to another town
    Add(EREIGNIS_STADTFEST, 200);
    uint16_t late = wagon(300, 1, 1, 4, 9);
    // At stage 1 a wagon counts for the town it leaves, at stage 6 for the one it goes to, so w1
    // and w3 both belong to town 4. The wagon named late matches w1 in all but its tick and is
    // left out.
    EXPECT_EQ(q.ListWagonsOfTown(4, 100), (std::vector<uint16_t>{w1, w3}));
    (void)late;

    uint16_t turn = Add(EREIGNIS_HOTSEATSPIELER, 400);
    // The word at offset 12 is the player the reminder belongs to; the stamp finds the record by
    // it and writes the tick to offset 8.
    q.GetEvent(turn)->SetU16At(12, 3);
    q.StampTurnReminder(3, 12345);
    EXPECT_EQ(q.GetEvent(turn)->U32At(8), 12345u);
}

TEST(EventQueueNames, DebugNames) {
    EXPECT_EQ(EventTypeName(0), "EREIGNIS_PFEFFER");
    EXPECT_EQ(EventTypeName(57), "EREIGNIS_AUTO_MAUER_ERWEITERUNG");
    // Type 57 is the last one with a name; past it the lookup answers with a placeholder.
    EXPECT_EQ(EventTypeName(58), "?");
}

namespace {
// Each run schedules a follower a few ticks on, drawn from the record itself,
// and keeps itself for a later day.
bool Spawner(CGameState& state, uint16_t, CEvent& ev) {
    // A linear congruential step whose wrap at 32 bits is intended. The state is kept in the
    // record, so the sequence depends on nothing outside the queue.
    uint32_t seed = ev.U32At(8) * 1103515245u + 12345u;
    ev.SetU32At(8, seed);
    CEvent* follower = state.events.Schedule(ev.dueTick + (seed >> 16) % 300);
    follower->type = EREIGNIS_STADTFEST;
    follower->params = {};
    ev.dueTick += 97;
    return true;
}
} // namespace

TEST(EventQueueDeterminism, TwoQueuesRunTheSameTicksToTheSameImage) {
    auto run = [] {
        g_runs.clear();
        g_result = true;
        CGameState& state = TestState();
        CEventQueue& q = state.events;
        q.Clear();
        CEventHandlerTable handlers;
        handlers.ReplaceHandler(EREIGNIS_KREDITE, Spawner);
        handlers.ReplaceHandler(EREIGNIS_STADTFEST, Recorder);
        q.ScheduleInitialEvents(4672100, 4711);
        for (uint32_t k = 0; k < 4; ++k) {
            CEvent* e = q.Schedule(4672100 + k * 13);
            e->type = EREIGNIS_KREDITE;
            e->params = {};
            e->SetU32At(8, k);
        }
        for (uint32_t t = 4672100; t < 4672100 + 3000; ++t) DispatchEvents(state, handlers, t);
        // Four spawners run 31 times each in 3000 ticks at 97 apart, which makes 124 followers.
        // Those of the first 28 rounds, 112 in number, are due before the end even at the longest
        // delay of 299.
        EXPECT_GT(g_runs.size(), 100u) << "the followers ran";
        ByteWriter w;
        q.Save(w);
        // Both runs use the same shared queue, so the first must not leave anything behind for the
        // second.
        q.Clear();
        return w.Take();
    };
    std::vector<uint8_t> a = run();
    std::vector<uint8_t> b = run();
    EXPECT_EQ(a, b);
}

namespace {
// The queue's order rule, walked the plain way over a list of indices: a
// record sorted in goes behind every record due at or before it, looked for
// from the record after the head; a record due before the head stays in front.
struct WalkedOrder {
    // The walk borrows the due ticks and types from the queue's records and keeps nothing but its
    // own order of indices.
    const CEventQueue& q;
    std::vector<uint16_t> list;

    uint32_t Due(uint16_t i) const { return q.GetEvent(i)->dueTick; }
    void Resort() {
        // The head stays only if it is due strictly before its follower; on an equal tick it must
        // move behind. With ticks 10, 5, 10, 12 the head passes 5 and the other 10 and stops
        // before 12.
        if (list.size() < 2 || Due(list[0]) < Due(list[1])) return;
        const uint16_t p = list.front();
        list.erase(list.begin());
        size_t at = 0;
        while (at < list.size() && Due(list[at]) <= Due(p)) ++at;
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), p);
    }
    void Schedule(uint16_t i) {
        list.insert(list.begin(), i);
        Resort();
    }
    void Settle(uint16_t i, bool keep) {
        // A record scheduled during the run may now stand before the one that ran. It is brought
        // to the front first, so that dropping or sorting in always starts from the same place.
        const auto it = std::find(list.begin(), list.end(), i);
        if (it != list.end()) {
            list.erase(it);
            list.insert(list.begin(), i);
        }
        if (!keep) list.erase(list.begin());
        else Resort();
    }
    void RemoveType(uint16_t type) {
        std::erase_if(list, [&](uint16_t i) { return q.GetEvent(i)->type == type; });
    }
};
} // namespace

// Records rescheduled, run, dropped and scheduled from inside a run (also
// before the running record, and after it changed its own tick) keep the
// order of the walk, through a save and load too: a short queue with ticks
// spread wide, and a long one crowded onto few ticks, so that many records
// share a tick and the search tree runs deep.
TEST(EventQueueOrder, RunsInTheOrderOfTheWalk) {
    const struct {
        // The second case puts 3000 records on 40 ticks, about 75 to a tick.
        int records;
        uint32_t spread; // ticks the first records and the later ones spread over
        int steps;
    } cases[] = {{300, 600, 6000}, {3000, 40, 3000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.records);
        CEventQueue q;
        WalkedOrder walked{q, {}};
        struct {
            uint32_t state = 7;
            uint32_t Next(uint32_t below) {
                // Fixed seed and own arithmetic repeat the same steps on every run. The lowest 8
                // bits are dropped because they vary least in such a generator.
                state = state * 1103515245u + 12345u;
                return (state >> 8) % below;
            }
        } f;
        uint32_t now = 1000;
        auto schedule = [&](uint32_t due) {
            const uint16_t i = q.ScheduleIndex(due);
            CEvent* e = q.GetEvent(i);
            e->type = f.Next(3) == 0 ? EREIGNIS_STADTFEST : EREIGNIS_KREDITE;
            e->params = {};
            // The walk is told after the queue, because it reads the due tick from the record that
            // the queue has just filled.
            walked.Schedule(i);
        };
        for (int k = 0; k < c.records; ++k) schedule(now + f.Next(c.spread));
        for (int step = 0; step < c.steps; ++step) {
            SCOPED_TRACE(step);
            const uint32_t what = f.Next(100);
            // Of 100 draws, 15 schedule a record, 81 run the head, 1 removes a type and 3 save and
            // load. With an empty queue the draws meant for the head fall to the removal, which
            // then finds nothing.
            if (what < 15) {
                schedule(now + f.Next(f.Next(2) ? 8 : c.spread + c.spread / 3));
            } else if (what < 96 && q.Head() < q.Capacity()) {
                // The head runs: it may move its own tick, schedule others
                // meanwhile, and then is kept or freed.
                const uint16_t head = q.Head();
                CEvent& ev = *q.GetEvent(head);
                // Kept from before the change below, since the queue is told the tick under which
                // it had sorted the record.
                const uint32_t wasDue = ev.dueTick;
                now = std::max(now, wasDue);
                if (f.Next(2)) ev.dueTick = wasDue + f.Next(c.spread * 2 / 3);
                // One run in ten schedules a record meanwhile, and a quarter of those go 3 ticks
                // before the running record's present tick. The minimum keeps the subtraction from
                // passing below zero.
                if (f.Next(10) == 0) schedule(f.Next(4) == 0 ? ev.dueTick - std::min<uint32_t>(ev.dueTick, 3) : now);
                const bool keep = f.Next(5) != 0;
                q.SettleRun(head, keep, wasDue, now);
                // Comes after SettleRun, so that the walk sorts by the due tick the record holds
                // once the queue is finished with it.
                walked.Settle(head, keep);
            } else if (what < 97) {
                // The walk goes first here, because it reads the types from records that the queue
                // is about to free.
                walked.RemoveType(EREIGNIS_STADTFEST);
                q.RemoveAllOfType(EREIGNIS_STADTFEST);
            } else {
                ByteWriter w;
                q.Save(w);
                ByteReader r(w.Data());
                // Loads into the same queue it was saved from; the walk's list is left as it is,
                // so order and indices both have to come through unchanged.
                ASSERT_TRUE(q.Load(r, 133));
            }
            // Compared after every step, so a failure points to the step that broke the order and
            // not to a later one.
            ASSERT_EQ(q.PendingIndices(), walked.list);
        }
    }
}
