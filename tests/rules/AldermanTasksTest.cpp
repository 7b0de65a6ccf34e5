// The alderman's tasks: offers nobody takes, the reward of a founded town,
// the land route's materials and deadline, a captain hunted by another, a
// town's growth target, an attack on a settlement the battles cannot take
// yet and the later ship that joins it, and the league's drawing of tasks
// and the world's land routes.

#include "rules/AldermanTaskCommands.h"
#include "rules/AldermanTasks.h"
#include "battles/BattleList.h"
#include "battles/HarbourAttack.h"
#include "rules/EventDispatch.h"
#include "rules/GameCommand.h"
#include "rules/LeagueTasks.h"
#include "rules/PirateNests.h"
#include "sim/GameState.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

using namespace velmora;

namespace {

// Day 59 of the year 1300, counted in ticks. The tests below that build a CGameState of their own
// clear it to this same tick.
constexpr uint32_t kStart = 1300 * kTicksPerYear + 59 * kTicksPerDay;

// Towns on table entries 0..5 (so 3/4 and the land route pairs of 9/10 are
// not all in play), a human (0) and two computer merchants.
class AldermanTasks : public ::testing::Test {
protected:
    // The world is cleared first, since the towns, the merchants and the date all go into the
    // cleared world. AddMerchant's second argument is 0 for the human and 1 for the two computer
    // merchants.
    void SetUp() override {
        state.world.Clear(kStart);
        for (uint8_t t = 0; t < 6; ++t) state.world.AppendTown(t, 0, state.names);
        state.world.AddMerchant(0, 0, 3, 4);
        state.world.AddMerchant(1, 1, 3, 4);
        state.world.AddMerchant(2, 1, 3, 4);
        state.world.setupPhase = 0;
        state.world.UpdateDate();
        state.seat.ownSlot = 0;
        state.seat.localMerchant = 0;
        state.ships.Clear(0, 3);
        // The whole table gets approach points, not only the six towns, because a pirate nest's
        // site is a table entry too. Neighbours lie 20 apart on one line: entry 12, for example,
        // is at x 340, y 200.
        for (uint8_t e = 0; e < kTownTableSize; ++e) {
            state.townTable.Edit(e).approachX = 100 + 20 * e;
            state.townTable.Edit(e).approachY = 200;
        }
    }

    // A task record of the kind, offered to nobody, due now.
    uint16_t Task(uint8_t kind, uint8_t holder = task::kNobody) {
        const uint16_t i = state.events.ScheduleIndex(state.world.tick);
        CEvent& ev = *state.events.GetEvent(i);
        ev.type = EREIGNIS_ELDERMANNAUFGABE;
        ev.params = {};
        ev.SetU32At(task::kDeadline, state.world.tick + 100 * kTicksPerDay);
        ev.SetU8At(task::kKind, kind);
        ev.SetU8At(task::kHolder, holder);
        return i;
    }
    // Looks the record up by its index on each use. The pointer is not checked, so the index must
    // be that of a record in the pool.
    CEvent& Ev(uint16_t i) { return *state.events.GetEvent(i); }
    // A ship of the merchant at sea at the chart point.
    CShip& ShipAtSea(uint8_t owner, int x, int y, uint16_t* index) {
        CShip& s = *state.ships.AllocShip(state.world, state.townTable, index, 0, ShipKind::InPort);
        state.ships.RemoveFromPortList(*index);
        s.owner = owner;
        s.state = kShipAtSea;
        s.nextOfOwner = state.world.GetMerchant(owner)->firstShip;
        state.world.GetMerchant(owner)->firstShip = *index;
        s.SetChartPos(x, y);
        return s;
    }
    // Walks the queue itself. A record can still be read through Ev after it has left the queue,
    // so reading its fields would not show whether it is waiting.
    bool Pending(uint16_t i) {
        for (uint16_t p : state.events.PendingIndices())
            if (p == i) return true;
        return false;
    }
    // Runs the events due up to the tick.
    void RunTo(uint32_t tick) {
        for (;;) {
            DispatchEvents(state, state.world.tick);
            if (state.world.tick >= tick) break;
            ++state.world.tick;
        }
    }

    CGameState state;
};

// Bytes 16 and 17 hold the population to reach and byte 18 the town. No town gets near 60000, and
// no merchant is a candidate, so the offer only repeats. Each pass runs to the due tick that the
// pass before has set.
TEST_F(AldermanTasks, ATaskNobodyQualifiesForIsDroppedAfterItsOffers) {
    const uint16_t i = Task(task::kGrowth);
    Ev(i).SetU8At(18, 1);
    Ev(i).SetU16At(16, 60000);
    int runs = 0;
    // The bound of 40 ends the loop should the record never leave the queue. The expected count is
    // 33: 32 passes that offer the task and one that drops it.
    while (Pending(i) && runs < 40) {
        RunTo(Ev(i).dueTick);
        ++runs;
    }
    EXPECT_FALSE(Pending(i));
    EXPECT_EQ(runs, 33) << "32 offers of 512 ticks, then nobody takes it";
}

// A founded town adds 2 to the merchant's count and a growth task adds 1. The mark depends on the
// count reached, not on the kind: 2 + 2 and 3 + 1 both reach 4 and are marked, 3 + 2 passes it and
// is marked too, while 1 + 1 and 0 + 2 stay below.
TEST_F(AldermanTasks, AFoundedTownCountsTwiceAndFourMarksTheLetter) {
    struct Case {
        uint8_t kind;
        uint8_t before;
        uint8_t after;
        bool marked;
    } cases[] = {{task::kFound, 2, 4, true}, {task::kFound, 3, 5, true}, {task::kGrowth, 3, 4, true},
                 {task::kGrowth, 1, 2, false}, {task::kFound, 0, 2, false}};
    for (const Case& c : cases) {
        // Each case posts one letter to the chronicle and one to the holder. Without clearing, the
        // counts of one below would fail from the second case on.
        state.letters.Clear();
        CMerchant& m = *state.world.GetMerchant(0);
        m.aldermanCandidate = c.before;
        const uint16_t i = Task(c.kind, 0);
        CompleteAldermanTask(state, Ev(i));
        EXPECT_EQ(m.aldermanCandidate, c.after) << int(c.kind) << " from " << int(c.before);
        const std::vector<uint16_t> chronicle = state.letters.ListOf(kToGlobalList);
        ASSERT_EQ(chronicle.size(), 1u);
        const CLetter& l = *state.letters.GetLetter(chronicle[0]);
        EXPECT_EQ(l.type, 111);
        // The letter's byte 8 carries the task's kind in the low bits and the mark in the top bit,
        // so a reader has to mask 0x80 off before comparing kinds.
        EXPECT_EQ(l.U8At(8), c.kind | (c.marked ? 0x80 : 0)) << int(c.kind) << " from " << int(c.before);
        EXPECT_EQ(state.letters.ListOf(0).size(), 1u) << "the human holder has his own copy";
    }
}

TEST_F(AldermanTasks, ALandRouteOfEightyStagesNeedsItsMaterials) {
    // Towns 3 and 4 stand on the entries of the route of length 80.
    const uint16_t i = Task(task::kLandRoute, 0);
    // For a land route, bytes 16 and 17 are the two towns, byte 18 the stages still to build, byte
    // 19 the high bits of the four material counters and bytes 20 to 23 their low bytes.
    Ev(i).SetU8At(16, 3);
    Ev(i).SetU8At(17, 4);
    Ev(i).SetU8At(18, 80);
    StartAldermanTask(state, i);
    EXPECT_EQ(Ev(i).U32At(task::kDeadline), state.world.tick + 140 * kTicksPerDay);
    EXPECT_TRUE(state.world.GetTown(3)->buildingFlags & TownBuildings::kLandRouteOpen);
    // Three groups of four, one number for each material: what the route needs, what has been
    // built in so far, and what lies ready in the counters. A stage takes 3, 4, 1 and 2 units, so
    // 80 stages need 240, 320, 80 and 160.
    uint16_t need[12];
    GetAldermanTaskRequirements(state, i, need);
    EXPECT_EQ(std::vector<uint16_t>(need, need + 4), (std::vector<uint16_t>{240, 320, 80, 160}));
    EXPECT_EQ(std::vector<uint16_t>(need + 4, need + 8), (std::vector<uint16_t>{0, 0, 0, 0}));
    // Counters past 255 keep their high bits in byte 19.
    Ev(i).SetU8At(19, 0b01'00'01'00);
    Ev(i).SetU8At(20, 10);
    Ev(i).SetU8At(21, 20);
    Ev(i).SetU8At(22, 30);
    Ev(i).SetU8At(23, 40);
    GetAldermanTaskRequirements(state, i, need);
    EXPECT_EQ(std::vector<uint16_t>(need + 8, need + 12), (std::vector<uint16_t>{10, 276, 30, 296}));
    // A stage short of material waits; one with enough is built.
    Ev(i).SetU8At(19, 0);
    for (int k = 0; k < 4; ++k) Ev(i).SetU8At(20 + k, 0);
    // Read before the handler runs, because the handler moves the due tick. With empty counters it
    // builds nothing and tries again 384 ticks later, and it returns true just as it does for a
    // stage that was built.
    const uint32_t due = Ev(i).dueTick;
    EXPECT_TRUE(OnEldermannaufgabe(state, i, Ev(i)));
    EXPECT_EQ(Ev(i).U8At(18), 80);
    EXPECT_EQ(Ev(i).dueTick, due + 384);
    // Seven of each is enough for one stage. The stage takes 3, 4, 1 and 2, which leaves 4, 3, 6
    // and 5 in the counters and moves the amounts taken to the middle group.
    for (int k = 0; k < 4; ++k) Ev(i).SetU8At(20 + k, 7);
    EXPECT_TRUE(OnEldermannaufgabe(state, i, Ev(i)));
    EXPECT_EQ(Ev(i).U8At(18), 79);
    GetAldermanTaskRequirements(state, i, need);
    EXPECT_EQ(std::vector<uint16_t>(need + 4, need + 12), (std::vector<uint16_t>{3, 4, 1, 2, 4, 3, 6, 5}));
    // Another player's task shows him nothing.
    state.seat.localMerchant = 1;
    GetAldermanTaskRequirements(state, i, need);
    EXPECT_EQ(need[0], 0);
}

// The deadline is set to the due tick, so the first run of the handler already finds the time used
// up. It returns true here, although the task is over: the outcome has to be read from the kind,
// not from the return value.
TEST_F(AldermanTasks, AFailedLandRouteIsFinishedByTheSameHolder) {
    const uint16_t i = Task(task::kLandRoute, 0);
    Ev(i).SetU8At(16, 3);
    Ev(i).SetU8At(17, 4);
    Ev(i).SetU8At(18, 80);
    Ev(i).SetU8At(task::kStarted, 1);
    Ev(i).SetU32At(task::kDeadline, Ev(i).dueTick);
    EXPECT_TRUE(OnEldermannaufgabe(state, i, Ev(i)));
    EXPECT_EQ(Ev(i).U8At(task::kKind), task::kOver);
    EXPECT_EQ(state.letters.GetLetter(state.letters.ListOf(0).front())->type, 112);
    // The follow-up: the same towns and stages, counters full, held by the
    // merchant who failed, not by town A's number.
    uint16_t follow = kNoEvent;
    // The failed record may still be in the queue, marked as over, so the search leaves it out by
    // index and takes the other alderman's task.
    for (uint16_t p : state.events.PendingIndices())
        if (p != i && Ev(p).type == EREIGNIS_ELDERMANNAUFGABE) follow = p;
    ASSERT_NE(follow, kNoEvent);
    EXPECT_EQ(Ev(follow).U8At(task::kHolder), 0);
    EXPECT_EQ(Ev(follow).U8At(16), 3);
    EXPECT_EQ(Ev(follow).U8At(18), 80);
    // All high bits and all low bytes are set, so each of the four counters reads 3 * 256 + 255 =
    // 1023. The follow-up therefore does not wait for deliveries.
    EXPECT_EQ(Ev(follow).U8At(19), 0xFF);
    EXPECT_EQ(Ev(follow).U32At(20), 0xFFFFFFFFu);
}

// The hunted captain is named by his ship in byte 16 and by both his names in bytes 18 and 20. The
// test copies all three from the nest's own fleet, so that the sinking reported for that ship
// matches the task.
TEST_F(AldermanTasks, ACaptainSunkByAnotherFailsTheTaskWithoutALetter) {
    SetupNest(state, 0, 1, 0, 0);
    const uint16_t ship = state.ships.Nest(0)->fleet;
    CShip& s = *state.ships.GetShip(ship);
    s.state = kShipPirate;
    const CCaptain& c = *state.ships.GetPerson(s.captain);
    const uint16_t i = Task(task::kCaptain, 0);
    Ev(i).SetU16At(16, ship);
    Ev(i).SetU16At(18, c.firstName);
    Ev(i).SetU16At(20, c.familyName);
    Ev(i).SetU8At(task::kStarted, 1);
    // The last argument is the merchant who sank the ship. Byte 22 keeps an outcome and not his
    // number: 2 when another merchant did it, 1 when it was the holder, who is merchant 0 below.
    OnAldermanTaskShip(state, ship, 2);
    EXPECT_EQ(Ev(i).U8At(22), 2);
    state.letters.Clear();
    EXPECT_FALSE(OnEldermannaufgabe(state, i, Ev(i)));
    EXPECT_TRUE(state.letters.ListOf(0).empty());
    EXPECT_TRUE(state.letters.ListOf(kToGlobalList).empty());
    EXPECT_EQ(state.world.GetMerchant(0)->aldermanCandidate, 0);
    // Both tasks name the same ship and captain. The first is closed by hand, so that the second
    // report of the sinking has only the new task to settle.
    Ev(i).SetU8At(task::kKind, task::kOver);
    // By the holder himself it succeeds.
    const uint16_t j = Task(task::kCaptain, 0);
    Ev(j).SetU16At(16, ship);
    Ev(j).SetU16At(18, c.firstName);
    Ev(j).SetU16At(20, c.familyName);
    Ev(j).SetU8At(task::kStarted, 1);
    OnAldermanTaskShip(state, ship, 0);
    EXPECT_EQ(Ev(j).U8At(22), 1);
    EXPECT_FALSE(OnEldermannaufgabe(state, j, Ev(j)));
    EXPECT_EQ(state.world.GetMerchant(0)->aldermanCandidate, 1);
}

// 1234 + 2000 would be 3234; the target drops the odd 34 and becomes 3200. The deadline ends on a
// tick whose low eight bits are all set.
TEST_F(AldermanTasks, AGrowthTaskAimsTwoThousandHigher) {
    state.world.GetTown(2)->population = 1234;
    const uint16_t i = Task(task::kGrowth, 0);
    Ev(i).SetU8At(18, 2);
    StartAldermanTask(state, i);
    EXPECT_EQ(Ev(i).U16At(16), 3200);
    EXPECT_EQ(Ev(i).U32At(task::kDeadline) & 0xFF, 0xFFu);
}

TEST_F(AldermanTasks, AnAttackWaitsWhileTheBattlesHaveNoPlace) {
    SetupNest(state, 0, 1, 0, 0);
    const CPirateNest& n = *state.ships.Nest(0);
    const TownTableEntry& e = state.townTable.Get(n.site);
    uint16_t i = kNoIndex;
    // The ship is put exactly on the approach point of the nest's site, so the search finds it at
    // the first run.
    CShip& s = *state.ships.AllocShip(state.world, state.townTable, &i, 0, ShipKind::InPort);
    state.ships.RemoveFromPortList(i);
    s.owner = 0;
    s.state = kShipAtSea;
    s.nextOfOwner = state.world.GetMerchant(0)->firstShip;
    state.world.GetMerchant(0)->firstShip = i;
    s.SetChartPos(e.approachX, e.approachY);
    const uint16_t t = Task(task::kNest, 0);
    // For a nest task, byte 16 is the nest, byte 17 its site and byte 18 the progress: 0
    // searching, 1 attacking, 2 destroyed. Bytes 20 and 21 hold the ship that opened the attack,
    // or kNoIndex while there is none.
    Ev(t).SetU8At(16, 0);
    Ev(t).SetU8At(17, n.site);
    Ev(t).SetU16At(20, kNoIndex);
    Ev(t).SetU8At(task::kStarted, 1);
    // Searching: a ship near the site finds it.
    EXPECT_TRUE(OnEldermannaufgabe(state, t, Ev(t)));
    EXPECT_EQ(Ev(t).U8At(18), 1);
    EXPECT_EQ(state.world.GetMerchant(0)->markedSite, n.site);
    // Attacking: the battles give no place, so nothing is stirred.
    state.battles.openSlots = 0;
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(OnEldermannaufgabe(state, t, Ev(t)));
        EXPECT_EQ(Ev(t).U8At(18), 1);
        EXPECT_EQ(Ev(t).U16At(20), kNoIndex);
        EXPECT_EQ(s.state, kShipAtSea);
        EXPECT_FALSE(n.grid) << "the settlement did not prepare for a fight that did not start";
    }
    // The settlement destroyed: the task is done.
    Ev(t).SetU8At(18, 2);
    EXPECT_FALSE(OnEldermannaufgabe(state, t, Ev(t)));
    EXPECT_EQ(state.world.GetMerchant(0)->aldermanCandidate, 1);
    EXPECT_EQ(state.world.GetMerchant(0)->markedSite, 255);
}

// Of the four records, only the two without a holder and not yet over are listed, in the order
// they were scheduled. The list ends with kNoEvent when it is shorter than the room given.
TEST_F(AldermanTasks, OpenTasksAreListedAndHeldOnesFound) {
    const uint16_t a = Task(task::kGrowth);
    const uint16_t b = Task(task::kGrowth, 1);
    const uint16_t c = Task(task::kOver);
    const uint16_t d = Task(task::kLandRoute);
    uint16_t out[4];
    EXPECT_EQ(state.events.ListOpenAldermanTasks(state.world, 4, out), 2u);
    EXPECT_EQ(out[0], a);
    EXPECT_EQ(out[1], d);
    EXPECT_EQ(out[2], kNoEvent);
    // The search looks at the merchant before the tasks: one who is no candidate has no task, even
    // with his number in a record. A number past the merchants, such as 200, gives kNoEvent as
    // well.
    EXPECT_EQ(state.events.FindAldermanTask(state.world, 1), kNoEvent) << "no candidate yet";
    state.world.GetMerchant(1)->aldermanCandidate = 1;
    EXPECT_EQ(state.events.FindAldermanTask(state.world, 1), b);
    EXPECT_EQ(state.events.FindAldermanTask(state.world, 200), kNoEvent);
    (void)c;
}

// --- taking a task and handing over a land route's materials ---

TEST_F(AldermanTasks, OnlyACandidateWithoutATaskTakesAnOpenOne) {
    using Cmd = CGameCommand;
    // A command is judged by the slot it came from. Slot 1 plays merchant 0 and the other slots
    // play nobody, so slot 2 can act for no one.
    state.slotMerchant.fill(kNoSlotMerchant);
    state.slotMerchant[1] = 0;
    state.world.GetTown(2)->population = 1234;
    const uint16_t open = Task(task::kGrowth);
    Ev(open).SetU8At(18, 2);
    const uint16_t taken = Task(task::kGrowth, 1);
    const uint16_t over = Task(task::kOver);
    CMerchant& m = *state.world.GetMerchant(0);
    auto take = [](uint16_t rec, int32_t merchant, int32_t slot) {
        Cmd c = ToCommand(cmd::AcceptAldermanTask{merchant, rec});
        c.sender = slot;
        return c;
    };
    m.aldermanCandidate = 0;
    EXPECT_FALSE(GameCommandTable().Accepts(state, take(open, 0, 1))) << "no candidate";
    m.aldermanCandidate = 1;
    // Each refused order differs in one thing from take(open, 0, 1), which is carried out
    // afterwards, so the refusal can only come from that one thing. Capacity() is the first index
    // past the pool; FreeHead() lies inside it but is not in use.
    struct Case {
        const char* what;
        Cmd cmd;
    } refused[] = {{"a task someone holds", take(taken, 0, 1)},
                   {"a task that is over", take(over, 0, 1)},
                   {"for another merchant", take(open, 1, 1)},
                   {"from a slot that plays nobody", take(open, 0, 2)},
                   {"a record past the queue", take(state.events.Capacity(), 0, 1)},
                   {"a free record", take(state.events.FreeHead(), 0, 1)}};
    for (const Case& c : refused) EXPECT_FALSE(GameCommandTable().Accepts(state, c.cmd)) << c.what;
    GameCommandTable().Execute(state, take(open, 0, 1));
    EXPECT_EQ(Ev(open).U8At(task::kHolder), 0);
    EXPECT_EQ(Ev(open).U8At(task::kStarted), 1);
    EXPECT_EQ(Ev(open).U16At(16), 3200) << "started at once";
    // He holds one now, so a second is refused.
    const uint16_t another = Task(task::kGrowth);
    // This task is open and names a town, so the one he already holds is the reason for the
    // refusal.
    Ev(another).SetU8At(18, 3);
    EXPECT_FALSE(GameCommandTable().Accepts(state, take(another, 0, 1)));
}

TEST_F(AldermanTasks, MaterialsComeFromTheOfficeThenTheShipsInTown) {
    constexpr int kTimber = 11, kHemp = 17;
    const uint16_t i = Task(task::kLandRoute, 0);
    Ev(i).SetU8At(16, 3);
    Ev(i).SetU8At(17, 4);
    Ev(i).SetU8At(18, 80);
    Ev(i).SetU8At(task::kStarted, 1);
    // Five whole loads and a remainder of 700 units. Deliveries count in loads, so the remainder
    // has to stay in the office.
    state.world.FindKontor(0, 4, true)->stock[kTimber] = 5 * kLoadUnits + 700;
    // Both ships carry the town's number, even the one at sea, so the ship's state has to decide
    // whether its hold can be used. The cargo is written directly, and RecountCargo then brings
    // the ship's own total into line with it.
    auto ship = [&](uint8_t town, uint16_t shipState) {
        uint16_t index = kNoIndex;
        CShip& s = *state.ships.AllocShip(state.world, state.townTable, &index, town, ShipKind::InPort);
        s.owner = 0;
        s.town = town;
        s.state = shipState;
        s.capacity = 100000;
        s.cargo[kTimber] = 3 * kLoadUnits;
        s.RecountCargo();
        s.nextOfOwner = state.world.GetMerchant(0)->firstShip;
        state.world.GetMerchant(0)->firstShip = index;
        return index;
    };
    const uint16_t away = ship(4, kShipAtSea);
    const uint16_t here = ship(4, kShipIdle);
    // The command's fields stand in another order than the arguments here: record, units, town,
    // merchant, material.
    auto deliver = [](uint16_t rec, uint8_t town, uint8_t merchant, uint8_t material, uint16_t units) {
        return ToCommand(cmd::DeliverTaskGoods{rec, units, town, merchant, material});
    };
    // Seven loads are asked for: the office gives its five and the idle ship two of its three, so
    // one load stays aboard.
    ExecuteCommand(state, deliver(i, 4, 0, kTimber, 7));
    EXPECT_EQ(TaskMaterialCounter(Ev(i), 0), 7);
    EXPECT_EQ(state.world.FindKontor(0, 4)->stock[kTimber], 700) << "whole loads only";
    EXPECT_EQ(state.ships.GetShip(here)->cargo[kTimber], kLoadUnits);
    EXPECT_EQ(state.ships.GetShip(away)->cargo[kTimber], 3 * kLoadUnits) << "a ship at sea keeps its hold";
    // Asking more than there is counts what was found.
    ExecuteCommand(state, deliver(i, 4, 0, 0, 9));
    EXPECT_EQ(TaskMaterialCounter(Ev(i), 0), 8);
    // Any other good is hemp; a full counter leaves the rest with him.
    state.world.FindKontor(0, 4, false)->stock[kHemp] = 20 * GoodTradeUnit(kHemp);
    // The counter has room for five. Of the twenty loads asked for, five are taken and fifteen
    // stay in the office; nothing is lost past the limit.
    SetTaskMaterialCounter(Ev(i), 3, task::kMaterialCounterMax - 5);
    ExecuteCommand(state, deliver(i, 4, 0, 99, 20));
    EXPECT_EQ(TaskMaterialCounter(Ev(i), 3), task::kMaterialCounterMax);
    EXPECT_EQ(state.world.FindKontor(0, 4)->stock[kHemp], 15 * GoodTradeUnit(kHemp));
    // Not in one of the route's towns, not his task, no stages left.
    EXPECT_FALSE(GameCommandTable().Accepts(state, deliver(i, 2, 0, 0, 1)));
    EXPECT_FALSE(GameCommandTable().Accepts(state, deliver(i, 4, 1, 0, 1)));
    // An order for no units is refused too, although its town, merchant and task are right.
    EXPECT_FALSE(GameCommandTable().Accepts(state, deliver(i, 4, 0, 0, 0)));
    Ev(i).SetU8At(18, 0);
    EXPECT_FALSE(GameCommandTable().Accepts(state, deliver(i, 4, 0, 0, 1)));
}

// --- the league's drawing of tasks and the world's land routes ---

TEST_F(AldermanTasks, TwentySixTownsGetNoFoundingTask) {
    for (int towns : {25, 26}) {
        // A fresh game for each count, so the commands in the outbox come from one drawing only.
        CGameState s;
        s.world.Clear(kStart);
        for (int t = 0; t < towns; ++t) s.world.AppendTown(static_cast<uint8_t>(t), 0, s.names);
        s.world.UpdateDate();
        GenerateLeagueTasks(s);
        int founding = 0;
        // The drawing changes no tasks itself but leaves commands in the outbox. The check of the
        // old tasks stands first there, ahead of the new ones. At 25 towns one founding task is
        // among them, at 26 none.
        for (const CGameCommand& cmd : s.outbox)
            founding += cmd.id == kAddAldermanTask && CommandAs<cmd::AddAldermanTask>(cmd).kind == task::kFound;
        EXPECT_EQ(founding, towns == 25 ? 1 : 0) << towns;
        EXPECT_EQ(s.outbox.front().id, kCheckAldermanTasks);
    }
}

TEST_F(AldermanTasks, EqualPopulationGapsGiveTheLaterLandRoute) {
    CGameState s;
    s.world.Clear(kStart);
    for (int t = 0; t < 40; ++t) s.world.AppendTown(static_cast<uint8_t>(t), 0, s.names);
    s.world.UpdateDate();
    // All towns start alike, with a market and 5000 people, so a route's gap is zero until a
    // population is changed below.
    for (uint32_t t = 0; t < 40; ++t) {
        s.world.GetTown(t)->buildingFlags |= TownBuildings::kMarketOpen;
        s.world.GetTown(t)->population = 5000;
    }
    // Pairs 3/4 and 11/13 both differ by 1000.
    s.world.GetTown(4)->population = 6000;
    s.world.GetTown(13)->population = 4000;
    GenerateLeagueTasks(s);
    // Keeps the last land route found in the outbox and stays empty if none was drawn, which the
    // assertion below catches before the value is read.
    std::optional<cmd::AddAldermanTask> route;
    for (const CGameCommand& cmd : s.outbox)
        if (cmd.id == kAddAldermanTask && CommandAs<cmd::AddAldermanTask>(cmd).kind == task::kLandRoute)
            route = CommandAs<cmd::AddAldermanTask>(cmd);
    ASSERT_TRUE(route);
    // The two towns and the days of the route.
    EXPECT_EQ(route->subject[0], 11);
    EXPECT_EQ(route->subject[1], 13);
    EXPECT_EQ(route->subject[2], 30);
}

// Byte 20 of a founding task is the table entry of the site. Once a nest stands on that entry the
// task is no longer valid, and the check command marks the record as over.
TEST_F(AldermanTasks, AFoundingSiteTakenByASettlementEndsTheOffer) {
    const uint16_t i = Task(task::kFound);
    Ev(i).SetU8At(20, 12);
    EXPECT_TRUE(IsTaskEventValid(state, i));
    CPirateNest& n = state.ships.MakeNest(2);
    n.site = 12;
    EXPECT_FALSE(IsTaskEventValid(state, i));
    ExecuteCommand(state, ToCommand(cmd::CheckAldermanTasks{}));
    EXPECT_EQ(Ev(i).U8At(task::kKind), task::kOver);
    // An offer already made is not made twice.
    const size_t before = state.events.PendingCount();
    CGameCommand record(kAddAldermanTask);
    // The offer is built from the old record's own parameters. The kind has to be set again
    // because the record now says it is over, and entry 30 replaces the site the nest has taken.
    // The first order adds a record; the second finds the same offer and adds nothing.
    record.SetArgBytes(Ev(i).params);
    cmd::AddAldermanTask offer = CommandAs<cmd::AddAldermanTask>(record);
    offer.kind = task::kFound;
    offer.subject[4] = 30; // the table entry, the record's byte 20
    const CGameCommand add = ToCommand(offer);
    ExecuteCommand(state, add);
    ExecuteCommand(state, add);
    EXPECT_EQ(state.events.PendingCount(), before + 1);
}

TEST_F(AldermanTasks, LandTravelDaysAndRouteStates) {
    CGameState s;
    s.world.Clear(kStart);
    for (int t = 0; t < 12; ++t) s.world.AppendTown(static_cast<uint8_t>(t), 0, s.names);
    // The length holds in both directions, as 9-10 and 10-9 show. Pairs without a route of their
    // own give 2 days, and so does a number that is no town, such as 200.
    struct Case {
        uint8_t a, b;
        int days;
    } cases[] = {{0, 1, 2}, {9, 10, 5}, {10, 9, 5}, {3, 4, 4}, {11, 0, 2}, {0, 200, 2}};
    for (const Case& c : cases) EXPECT_EQ(s.world.GetLandTravelDays(c.a, c.b), c.days) << int(c.a) << "-" << int(c.b);
    uint8_t partner = 255;
    EXPECT_EQ(s.world.CheckLandRoute(0, &partner), 5) << "entry 0 has no route";
    // Reset, so that the 10 expected below must have been written by the second call.
    partner = 255;
    EXPECT_EQ(s.world.CheckLandRoute(9, &partner), 1) << "no barn in 9";
    EXPECT_EQ(partner, 10);
}

} // namespace

// The opener stands on the site and the joiner 300 chart units away, too far to take part at
// first. The progress starts at 1, so the first run of the handler goes straight to the attack.
TEST_F(AldermanTasks, ALaterShipOnTheSiteJoinsTheRunningAttackOnTheSettlementOnce) {
    SetupNest(state, 0, 1, 0, 0);
    const CPirateNest& n = *state.ships.Nest(0);
    const TownTableEntry& e = state.townTable.Get(n.site);
    uint16_t first = kNoIndex, later = kNoIndex;
    CShip& opener = ShipAtSea(0, e.approachX, e.approachY, &first);
    CShip& joiner = ShipAtSea(0, e.approachX + 300, e.approachY, &later);
    const uint16_t t = Task(task::kNest, 0);
    Ev(t).SetU8At(16, 0);
    Ev(t).SetU8At(17, n.site);
    Ev(t).SetU8At(18, 1);
    Ev(t).SetU16At(20, kNoIndex);
    Ev(t).SetU8At(task::kStarted, 1);

    // The ship on the site opens the attack and leaves the sea; the
    // settlement's fleet defends with guns worth its loot.
    EXPECT_TRUE(OnEldermannaufgabe(state, t, Ev(t)));
    EXPECT_EQ(Ev(t).U16At(20), first);
    const uint8_t slot = state.battles.FindHarbourAttack(CHarbourAttack::kLastNestPlace, 0);
    // Has to stop the test here, because the battle in that slot is dereferenced next. The cast
    // relies on FindHarbourAttack giving only slots that hold a harbour attack.
    ASSERT_NE(slot, CSeaBattleList::kNoBattle);
    auto& attack = static_cast<CHarbourAttack&>(*state.battles.Battle(slot));
    // Bit 1 marks side 1 as the pirates, the same side whose convoy is the nest's in the check
    // below.
    EXPECT_EQ(attack.pirateBits, 2);
    EXPECT_EQ(attack.witness, 0);
    EXPECT_EQ(attack.convoy[1], n.convoy);
    EXPECT_EQ(opener.state, kShipInBattle);
    ASSERT_TRUE(n.IsEngaged(state.ships));
    const uint16_t actors = attack.actorCount;

    // The later ship reaches the site: it joins that attack, once, and no
    // second attack starts.
    joiner.SetChartPos(e.approachX, e.approachY);
    // The first pass takes the joiner in, which makes one actor more. The second pass must find
    // him already in battle and leave the count alone. Byte 20 keeps naming the opener throughout.
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(OnEldermannaufgabe(state, t, Ev(t)));
        EXPECT_EQ(attack.actorCount, actors + 1);
        EXPECT_EQ(joiner.state, kShipInBattle);
        EXPECT_EQ(Ev(t).U16At(20), first);
        for (uint8_t i = 0; i < state.battles.UsedCount(); ++i)
            EXPECT_TRUE(i == slot || !state.battles.Battle(i)) << "a second battle in slot " << int{i};
    }
}
