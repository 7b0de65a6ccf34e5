// A town's own growth as the event queue runs it: the watcher over a town
// founded in play, the mayor's monument and the automatic wall rings.

#include "rules/EventDispatch.h"
#include "rules/TownDevelopment.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "ships/ShipManager.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <vector>

using namespace velmora;

namespace {

// Runs hand-written town events through the dispatcher and checks what they leave behind: the
// moved due tick, the watcher's stage bits, building owners, letters and queued commands. The base
// fixture sets up three towns, one human and two computer merchants, and the monument tests add a
// statue in town 1. The world's tick stands still unless a test moves it, so a rescheduled event
// runs again only once the test has set the tick to its due tick.
constexpr uint32_t kDay = kTicksPerDay;

struct PlacedObject {
    uint8_t town, row, col, type;
    int32_t variant, owner;
};

struct TownViewRecorder : IGameView {
    bool ShowsTown(uint8_t town) const override { return town == shown; }
    void PlaceTownObject(uint8_t town, uint8_t row, uint8_t col, uint8_t type, int32_t first,
                         int32_t second) override {
        placed.push_back({town, row, col, type, first, second});
    }
    // 255 matches none of the fixture's towns 0 to 2, so ShowsTown answers false until a test
    // picks a town.
    uint8_t shown = 255;
    std::vector<PlacedObject> placed;
};

class TownDevelopment : public ::testing::Test {
protected:
    void SetUp() override {
        state.seat.ownSlot = 0;
        state.world.Clear(1300 * kTicksPerYear + 100 * kDay);
        // Towns 0 to 2 exist and 3 does not; the test of a town no longer in play relies on that.
        for (uint8_t t = 0; t < 3; ++t) state.world.AppendTown(t, 0, state.names);
        state.world.AddMerchant(0, 0, 3, 4); // human
        state.world.AddMerchant(1, 1, 3, 4); // computer
        state.world.AddMerchant(2, 1, 3, 4); // computer
        state.world.setupPhase = 0;
        // The old view is kept for TearDown to put back; otherwise the game could go on using a
        // member of a fixture that is gone.
        previous = SetGameView(&view);
    }
    void TearDown() override { SetGameView(previous); }

    // The parameters are zeroed first, so a test sets just the bytes it cares about. Tests keep
    // the index, and Ev looks the record up anew at each use.
    uint16_t Add(uint16_t type, uint32_t due) {
        const uint16_t i = state.events.ScheduleIndex(due);
        CEvent& e = *state.events.GetEvent(i);
        e.type = type;
        e.params.fill(0);
        return i;
    }
    CEvent& Ev(uint16_t i) { return *state.events.GetEvent(i); }

    // A watcher over town 2 at the given stages, due now.
    uint16_t Watcher(uint32_t stages) {
        const uint16_t i = Add(EREIGNIS_DARLEHENGEBERCONTROL, state.world.tick);
        Ev(i).SetU32At(watcher::kTown, 2);
        Ev(i).SetU32At(watcher::kStages, stages);
        return i;
    }
    // Runs the events due now; how far the record's due tick moved (the
    // record must still be pending).
    uint32_t Run(uint16_t i) {
        // The result is an unsigned difference, so it means a wait only if the record was
        // rescheduled. Tests that expect the event to be freed call DispatchEvents themselves.
        const uint32_t now = state.world.tick;
        DispatchEvents(state, now);
        EXPECT_NE(Ev(i).type, kFreeEventType);
        return Ev(i).dueTick - now;
    }

    // Puts a new building at the front of the list whose head is passed by reference, so the
    // town's own field moves. The old head must go into next before it is overwritten, or the rest
    // of the list would be lost.
    uint16_t AddItem(CTown& t, uint16_t& head, uint8_t kind, uint8_t owner, uint8_t workLeft = 0) {
        const uint16_t i = t.AllocBuildingItem();
        CTownBuilding& b = *t.GetBuilding(i);
        b.kind = kind;
        b.owner = owner;
        b.workLeft = workLeft;
        b.row = 5;
        b.col = static_cast<uint8_t>(i);
        b.next = head;
        head = i;
        return i;
    }

    CGameState state;
    TownViewRecorder view;
    IGameView* previous = nullptr;
};

TEST_F(TownDevelopment, AHumanMayorIsSettledAtOnceWithoutAnOffice) {
    CTown& town = *state.world.GetTown(2);
    town.buildingFlags = TownBuildings::kMarketHall;
    town.mayor = 0;
    const uint16_t w = Watcher(0);
    EXPECT_EQ(Run(w), kDay);
    EXPECT_EQ(Ev(w).U32At(watcher::kStages), watcher::kMayorSettled);
    EXPECT_EQ(Ev(w).U32At(watcher::kStageTick), state.world.tick);
    EXPECT_EQ(state.world.FindKontor(0, 2), nullptr);

    // A computer mayor gets his office there.
    state.events.Clear();
    town.mayor = 1;
    Run(Watcher(0));
    EXPECT_NE(state.world.FindKontor(1, 2), nullptr);
}

TEST_F(TownDevelopment, WithoutAMerchantMayorTheHostProposesTheBestRankedComputerMerchant) {
    CTown& town = *state.world.GetTown(2);
    town.buildingFlags = TownBuildings::kMarketHall;
    town.mayor = 0xFE; // a councillor's slot
    // Merchants 1 and 2 tie at 3, while the human's 6 below would win if humans were counted.
    state.world.GetMerchant(1)->townRank[1] = 3;
    state.world.GetMerchant(2)->townRank[2] = 3;
    state.world.GetMerchant(0)->townRank[0] = 6; // a human never
    // Slot 1 is not the host, slot 0 is. Both must get the same wait and the same stages; the
    // command is the one difference.
    for (int32_t slot : {1, 0}) {
        SCOPED_TRACE(slot);
        state.seat.ownSlot = slot;
        state.outbox.clear();
        state.events.Clear();
        const uint16_t w = Watcher(0);
        EXPECT_EQ(Run(w), 14 * kDay);
        // A proposal does not finish the stage: the bit stays clear, so the matter is still open
        // when the watcher is next due.
        EXPECT_EQ(Ev(w).U32At(watcher::kStages), 0u);
        if (slot != 0) {
            EXPECT_TRUE(state.outbox.empty());
            continue;
        }
        // Equal ranks: the later merchant is kept, as the walk comes from
        // the last.
        ASSERT_EQ(state.outbox.size(), 1u);
        const CGameCommand& c = state.outbox[0];
        EXPECT_EQ(c.id, kAppointMayor);
        EXPECT_EQ(c.a1, 2);
        EXPECT_EQ(c.a2, 2);
        EXPECT_EQ(c.a4, kSettleMayorMarker);
    }
    // Without a market hall nobody is looked for.
    state.outbox.clear();
    state.events.Clear();
    town.buildingFlags = 0;
    EXPECT_EQ(Run(Watcher(0)), 21 * kDay);
    EXPECT_TRUE(state.outbox.empty());
}

TEST_F(TownDevelopment, TheMarketOpensByPopulationAndWallStage) {
    struct Case {
        int32_t people;
        bool ownWallBuilding;
        bool open;
        // In ticks. From 500 to 999 people the expected waits fit 35 x (1001 - people): 501 x 35 =
        // 17,535 for 500, 251 x 35 = 8785 for 750 and 2 x 35 = 70 for 999. At 499, and at 1000
        // with the market still shut, a flat 7168 is expected.
        uint32_t wait;
    };
    // The town lies on no ground (stage 255) unless given a grid below.
    const Case cases[] = {
        {499, false, false, 7168},
        {500, false, false, 17535},
        {750, false, false, 8785},
        {999, false, false, 70},
        {1000, false, false, 7168},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.people);
        state.events.Clear();
        CTown& town = *state.world.GetTown(2);
        town.buildingFlags = TownBuildings::kMarketHall;
        town.population = c.people;
        const uint16_t w = Watcher(watcher::kMayorSettled);
        EXPECT_EQ(Run(w), c.wait);
        EXPECT_EQ((town.buildingFlags & TownBuildings::kMarketOpen) != 0, c.open);
    }
    // An open market is taken as the next stage.
    state.events.Clear();
    state.world.GetTown(2)->buildingFlags |= TownBuildings::kMarketOpen;
    const uint16_t w = Watcher(watcher::kMayorSettled);
    EXPECT_EQ(Run(w), kDay);
    EXPECT_EQ(Ev(w).U32At(watcher::kStages), watcher::kMayorSettled | watcher::kMarketOpened);
}

TEST_F(TownDevelopment, AMoneyLenderIsAwaitedOnceTheTownNeedsOne) {
    CTown& town = *state.world.GetTown(2);
    const uint32_t stages = watcher::kMayorSettled | watcher::kMarketOpened;
    // The 1300 in the message fits 1000 + 3 x 100; the second mix below gives 1000 + 3 x 167 =
    // 1501, which is enough for the shorter wait.
    town.citizens = {0, 1000, 100, 0};
    EXPECT_EQ(Run(Watcher(stages)), 28 * kDay) << "1300 citizens count for too few";
    state.events.Clear();
    town.citizens = {0, 1000, 167, 0};
    EXPECT_EQ(Run(Watcher(stages)), 7 * kDay);
    state.events.Clear();
    town.buildingFlags |= TownBuildings::kMoneyLender;
    const uint16_t w = Watcher(stages);
    EXPECT_EQ(Run(w), kDay);
    EXPECT_EQ(Ev(w).U32At(watcher::kStages), stages | watcher::kLenderPresent);
    // The record now lies a day ahead, so the tick must follow it, or the second Run would find it
    // not yet due.
    state.world.tick = Ev(w).dueTick;
    EXPECT_EQ(Run(w), 21 * kDay) << "then every three weeks for the town's life";
}

TEST_F(TownDevelopment, AWatcherOfATownNoLongerInPlayIsFreed) {
    const uint16_t w = Add(EREIGNIS_DARLEHENGEBERCONTROL, state.world.tick);
    Ev(w).SetU32At(watcher::kTown, 3);
    DispatchEvents(state, state.world.tick);
    EXPECT_EQ(Ev(w).type, kFreeEventType);
}

// ---------------------------------------------------------------------------
// Monuments.

class Monument : public TownDevelopment {
protected:
    void SetUp() override {
        TownDevelopment::SetUp();
        CTown& town = *state.world.GetTown(1);
        town.mayor = 1;
        statue = AddItem(town, town.publicHead, kKindStatue, kTownOwner);
        // No wall anchor lies inside the (empty) ground.
    }
    // Byte 8 names the town, here 1, and byte 9 the merchant. As the record carries its own
    // merchant, a test can have someone else in office when it falls due.
    uint16_t Decision(uint8_t merchant, uint32_t due) {
        const uint16_t i = Add(EREIGNIS_DENKMAL_ENTSCHEIDUNG, due);
        Ev(i).SetU8At(8, 1);
        Ev(i).SetU8At(9, merchant);
        return i;
    }
    CTownBuilding& Statue() { return *state.world.GetTown(1)->GetBuilding(statue); }
    size_t MonumentLetters(int owner) const {
        size_t n = 0;
        for (uint16_t i : state.letters.ListOf(owner)) n += state.letters.GetLetter(i)->type == 123;
        return n;
    }
    uint16_t statue = 0;
};

TEST_F(Monument, TheMayorWhoKeepsHisOfficeGetsTheTownsMonument) {
    view.shown = 1;
    const uint16_t d = Decision(1, state.world.tick);
    DispatchEvents(state, state.world.tick);
    EXPECT_EQ(Ev(d).type, kFreeEventType);
    EXPECT_EQ(Statue().owner, 1);
    const uint32_t now = state.world.tick;
    const uint8_t rank = state.world.GetMerchant(1)->GetRankValue();
    // The first term gives 0 to 2, and a rank above 7 shifts it to 3 to 5. If now is divisible by
    // 3, for example, the variant is 2, or 5 with the high rank.
    EXPECT_EQ(Statue().variant, (now + 1 + 1) % 3 + (rank > 7 ? 3 : 0));
    ASSERT_EQ(view.placed.size(), 1u);
    EXPECT_EQ(view.placed[0].type, 55);
    EXPECT_EQ(view.placed[0].owner, 1);
    EXPECT_EQ(MonumentLetters(-2), 1u);
    EXPECT_EQ(MonumentLetters(0), 1u);
    EXPECT_EQ(MonumentLetters(2), 0u) << "computer merchants keep no letters";
}

TEST_F(Monument, OnlyTheNewestDecisionCountsAndAGivenMonumentStaysItsOwners) {
    const uint32_t now = state.world.tick;
    const uint16_t older = Decision(1, now);
    // This one is not due yet, but its being in the queue is enough to void the older one.
    Decision(1, now + 30 * kDay);
    DispatchEvents(state, now);
    EXPECT_EQ(Ev(older).type, kFreeEventType);
    EXPECT_EQ(Statue().owner, kTownOwner) << "the older decision ends without effect";

    // Merchant 2 is mayor now; the monument already is merchant 1's.
    state.events.Clear();
    Statue().owner = 1;
    state.world.GetTown(1)->mayor = 2;
    const uint16_t d = Decision(2, now);
    DispatchEvents(state, now);
    EXPECT_EQ(Ev(d).type, kFreeEventType);
    EXPECT_EQ(Statue().owner, 1);
    EXPECT_EQ(MonumentLetters(-2), 0u);

    // A mayor no longer in office gets nothing.
    state.events.Clear();
    Statue().owner = kTownOwner;
    // Merchant 2 still holds the office from the step before, so this decision names someone who
    // is out of it.
    Decision(1, now);
    DispatchEvents(state, now);
    EXPECT_EQ(Statue().owner, kTownOwner);
}

TEST_F(Monument, TheDecisionWaitsWhileTheWallsMayStillGrow) {
    CTown& town = *state.world.GetTown(1);
    town.grid.Resize(40, 40);
    // A point inside the 40 x 40 ground is what differs from the fixture's empty one: the due
    // decision is now put off instead of carried out.
    town.grid.points[1] = {10, 10};
    const uint32_t now = state.world.tick;
    const uint16_t d = Decision(1, now);
    DispatchEvents(state, now);
    ASSERT_NE(Ev(d).type, kFreeEventType);
    EXPECT_EQ(Ev(d).dueTick, now + 15872) << "no ship at sea adds nothing";
    EXPECT_EQ(Statue().owner, kTownOwner);
}

// ---------------------------------------------------------------------------
// Automatic wall rings.

TEST_F(TownDevelopment, PlannedWallPiecesDelayTheExtension) {
    CTown& town = *state.world.GetTown(2);
    for (int k = 0; k < 3; ++k) AddItem(town, town.wallPlanHead, kKindWallPiece, 0xFE);
    const uint16_t e = Add(EREIGNIS_AUTO_MAUER_ERWEITERUNG, state.world.tick);
    Ev(e).SetU8At(8, 2);
    // Fits 256 ticks for each of the three planned pieces.
    EXPECT_EQ(Run(e), 768u);
}

TEST_F(TownDevelopment, TheExtensionWaitsForTheRingUnderConstructionAndEndsInATownOfAKind) {
    CTown& town = *state.world.GetTown(2);
    town.grid.Resize(40, 40);
    town.grid.points[0] = {250, 250};
    town.grid.points[1] = {10, 10};
    town.grid.points[2] = {12, 12}; // ring 0 stands, ring 1 is the next: stage 0
    AddItem(town, town.constructionHead, kKindWallPiece, kTownOwner, 100);
    AddItem(town, town.constructionHead, kKindWallPiece, kTownOwner, 28);
    state.world.tick += 3;
    const uint32_t now = state.world.tick;
    const uint16_t e = Add(EREIGNIS_AUTO_MAUER_ERWEITERUNG, now);
    Ev(e).SetU8At(8, 2);
    DispatchEvents(state, now);
    // The work left is 100 + 28 = 128, and four ticks a unit give 512. The due tick is then
    // rounded down to a multiple of 256, so the wait may be up to 255 ticks shorter.
    EXPECT_EQ(Ev(e).dueTick, (now + 4 * 128) & ~0xFFu);

    // The test takes nothing off the construction list, so it is this bit that ends the event
    // where it waited before.
    town.situation |= 0x40;
    state.world.tick = Ev(e).dueTick;
    DispatchEvents(state, state.world.tick);
    EXPECT_EQ(Ev(e).type, kFreeEventType);
}

} // namespace
