// Buildings burning down: a defence hit in a siege (a gun leaves its wall
// standing), a building the besiegers set on fire, and the fires that never
// start.

#include "rules/BuildingFires.h"
#include "rules/EventDispatch.h"
#include "sim/GameState.h"
#include "world/BuildingKinds.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <vector>

using namespace velmora;

namespace {

// The tests place a building in one of the town's lists, make an event record with Fire and call
// the handler directly, mostly through Burn, without going through the dispatcher. The record
// carries the state of the fire from run to run, and the handler's result says whether it goes on.
class BuildingFires : public ::testing::Test {
protected:
    void SetUp() override {
        state.world.Clear(1300 * kTicksPerYear + 100 * kTicksPerDay);
        state.world.AppendTown(0, 0, state.names);
        Town().grid.Resize(40, 40);
    }

    // Looked up anew on each call, so no pointer into the world is kept between steps.
    CTown& Town() { return *state.world.GetTown(0); }

    // A building of the kind at (row, col) at the head of the list.
    uint16_t AddBuilding(uint16_t& head, uint8_t kind, uint8_t row, uint8_t col, uint8_t workLeft = 0) {
        // The head is passed by reference, so the same helper fills the defence list and the
        // public list.
        CTown& t = Town();
        const uint16_t item = t.AllocBuildingItem();
        EXPECT_LT(item, t.Capacity());
        CTownBuilding& b = t.buildings[item];
        // The item is reset whole before its fields are set, so nothing is left over from an
        // earlier building in that place.
        b = CTownBuilding{};
        b.kind = kind;
        b.row = row;
        b.col = col;
        b.owner = 0xFF;
        b.workLeft = workLeft;
        b.variant = 32;
        b.next = head;
        head = item;
        return item;
    }

    CEvent& Fire(uint16_t type, uint16_t item, uint8_t row, uint8_t col, uint8_t town = 0) {
        // Tick 1000 is just a starting value here: the handler is called by hand, and Burn looks
        // at how far each run moves the due tick.
        CEvent& e = *state.events.GetEvent(state.events.ScheduleIndex(1000));
        e.type = type;
        e.params.fill(0);
        e.SetU16At(fire::kItem, item);
        e.SetU16At(fire::kRow, row);
        e.SetU16At(fire::kCol, col);
        e.SetU8At(fire::kTown, town);
        // The remaining fire is left at 0 above. With this flag set, the handler works out the
        // starting value itself on its first run.
        e.SetU8At(fire::kFirstRun, 1);
        return e;
    }

    // Runs the handler until it frees the record; the fire left after each
    // run that kept it.
    std::vector<int> Burn(bool (*handler)(CGameState&, uint16_t, CEvent&), CEvent& e, int limit = 200) {
        std::vector<int> left;
        for (int run = 0; run < limit; ++run) {
            // The due tick is read before the call, because a run that keeps the fire moves it on
            // by one step.
            const uint32_t due = e.dueTick;
            // The run that ends the fire adds no entry, so 50 entries mean 51 runs.
            if (!handler(state, 0, e)) return left;
            EXPECT_EQ(e.dueTick, due + fire::kStepTicks);
            // The field is read as signed, so a count below zero would show as -1 and not as
            // 65535.
            left.push_back(static_cast<int16_t>(e.U16At(fire::kLeft)));
        }
        ADD_FAILURE() << "the fire never went out";
        return left;
    }

    bool InList(uint16_t head, uint16_t item) {
        return Town().FindInList(head, [&](uint16_t i, const CTownBuilding&) { return i == item; }) == item;
    }

    CGameState state;
};

TEST_F(BuildingFires, FinishedDefenceBurnsFiftyStepsAndIsDemolished) {
    const uint16_t item = AddBuilding(Town().defenceHead, kKindHarbourBombard, 5, 6);
    CEvent& e = Fire(EREIGNIS_TURMFEUER, 0xFFFF, 5, 6);
    const std::vector<int> left = Burn(OnTurmfeuer, e);
    // 50 runs kept it (49, 48, ..., 0); the 51st ended it.
    ASSERT_EQ(left.size(), 50u);
    // A finished building starts at 100 and the first run takes 51 off, which gives 49. Each later
    // run takes one, down to 0.
    for (size_t r = 0; r < left.size(); ++r) EXPECT_EQ(left[r], 49 - static_cast<int>(r));
    EXPECT_EQ(Town().buildings[item].kind, kKindFree);
    EXPECT_FALSE(InList(Town().defenceHead, item));
    EXPECT_FALSE(InList(Town().fireHead, item));
}

TEST_F(BuildingFires, BurntGateGunsLeaveAWallPiece) {
    for (uint8_t kind : {uint8_t{50}, uint8_t{51}}) {
        const uint16_t item = AddBuilding(Town().defenceHead, kind, 7, 8);
        CEvent& e = Fire(EREIGNIS_TURMFEUER, 0xFFFF, 7, 8);
        Burn(OnTurmfeuer, e);
        // The item is changed in place: it keeps its index and its place in the defence list, and
        // counts as finished.
        EXPECT_EQ(Town().buildings[item].kind, kKindWallPiece) << int(kind);
        EXPECT_EQ(Town().buildings[item].workLeft, 0);
        EXPECT_TRUE(InList(Town().defenceHead, item));
        EXPECT_FALSE(InList(Town().fireHead, item));
        Town().defenceHead = Town().buildings[item].next; // out of the way for the next kind
    }
}

TEST_F(BuildingFires, UnfinishedBuildingBurnsShorterAndWorklessKindsDoNotDivide) {
    // Half the work left: the fire starts at 75.
    const uint8_t kind = kKindHarbourBombard;
    const uint16_t work = BuildingKind(kind).work;
    ASSERT_GT(work, 1);
    // The work left is a byte, so half of a large amount of work is capped at 255.
    const uint16_t half = AddBuilding(Town().defenceHead, kind, 2, 3, static_cast<uint8_t>(std::min<int>(work / 2, 255)));
    CEvent& a = Fire(EREIGNIS_TURMFEUER, 0xFFFF, 2, 3);
    ASSERT_TRUE(OnTurmfeuer(state, 0, a));
    // The share of work still undone takes up to 50 off the starting 100. With 40 units of work
    // and 20 left, that is 100 - 1000 / 40 = 75, and 75 - 51 = 24 after the first run.
    const int expected = 100 - 50 * std::min<int>(work / 2, 255) / work;
    EXPECT_EQ(static_cast<int16_t>(a.U16At(fire::kLeft)), expected > 50 ? expected - 51 : expected - 1);
    (void)half;

    // A kind without work and a work byte still set burns from 100.
    for (uint8_t k = 0; k < 60; ++k) {
        // Kinds 50 and 51 are passed over because they end as wall pieces. The first other kind
        // without work is tried and the loop stops; its 40 units left over a total of 0 would be a
        // division by zero.
        if (BuildingKind(k).work != 0 || k == 50 || k == 51) continue;
        AddBuilding(Town().defenceHead, k, 9, 9, 40);
        CEvent& b = Fire(EREIGNIS_TURMFEUER, 0xFFFF, 9, 9);
        ASSERT_TRUE(OnTurmfeuer(state, 0, b));
        EXPECT_EQ(static_cast<int16_t>(b.U16At(fire::kLeft)), 49) << int(k);
        break;
    }
}

TEST_F(BuildingFires, SiegeFireSparesWellsAndGunsAndYieldsToTheTownFire) {
    for (uint8_t kind : {uint8_t{40}, uint8_t{50}, uint8_t{51}}) {
        const uint16_t item = AddBuilding(Town().publicHead, kind, 4, 4);
        // A siege fire names its building by item, so row and column can stay 0; a tower fire
        // passes 0xFFFF as the item and is found by its cell.
        CEvent& e = Fire(EREIGNIS_BELAGERUNGSFEUER, item, 0, 0);
        EXPECT_FALSE(OnBelagerungsfeuer(state, 0, e)) << int(kind);
        EXPECT_TRUE(InList(Town().publicHead, item));
        EXPECT_EQ(Town().buildings[item].kind, kind);
    }
    const uint16_t house = AddBuilding(Town().publicHead, kKindCathedral, 10, 10);
    CEvent& e = Fire(EREIGNIS_BELAGERUNGSFEUER, house, 0, 0);
    // The cathedral would burn in a siege fire, as the next test shows, so the town fire flag
    // alone makes the difference.
    Town().situation |= TownSituation::kFire;
    EXPECT_FALSE(OnBelagerungsfeuer(state, 0, e));
    EXPECT_EQ(Town().buildings[house].kind, kKindCathedral);
}

TEST_F(BuildingFires, SiegeFireBurnsAPublicBuildingDown) {
    const uint16_t item = AddBuilding(Town().publicHead, kKindCathedral, 10, 11);
    CEvent& e = Fire(EREIGNIS_BELAGERUNGSFEUER, item, 0, 0);
    const std::vector<int> left = Burn(OnBelagerungsfeuer, e);
    EXPECT_EQ(left.size(), 50u);
    // The event was made with row and column 0. The handler has filled in those of the building.
    EXPECT_EQ(e.U16At(fire::kRow), 10);
    EXPECT_EQ(e.U16At(fire::kCol), 11);
    EXPECT_EQ(Town().buildings[item].kind, kKindFree);
    EXPECT_FALSE(InList(Town().publicHead, item));
}

TEST_F(BuildingFires, BadTownsAndItemsEndQuietly) {
    // Each event has one thing wrong: the town, the cell or the item. The handlers have to end the
    // fire on the first run without reaching for a record that is not there.
    CEvent& a = Fire(EREIGNIS_TURMFEUER, 0xFFFF, 1, 1, 9);
    EXPECT_FALSE(OnTurmfeuer(state, 0, a));
    CEvent& b = Fire(EREIGNIS_TURMFEUER, 0xFFFF, 1, 1, 0); // nothing stands there
    EXPECT_FALSE(OnTurmfeuer(state, 0, b));
    CEvent& c = Fire(EREIGNIS_BELAGERUNGSFEUER, 60000, 0, 0);
    EXPECT_FALSE(OnBelagerungsfeuer(state, 0, c));
    CEvent& d = Fire(EREIGNIS_BELAGERUNGSFEUER, 0, 0, 0, 200);
    EXPECT_FALSE(OnBelagerungsfeuer(state, 0, d));
    CEvent& n = Fire(EREIGNIS_TURMFEUER, 0xFFFF, 1, 1, 252); // no such settlement
    EXPECT_FALSE(OnTurmfeuer(state, 0, n));
}

} // namespace
