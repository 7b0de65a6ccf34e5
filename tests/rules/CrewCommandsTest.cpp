// Crew, captain and hand-weapon commands on a small world: ships lying in
// town 1, whose tavern holds idle sailors and captains looking for a ship.

#include <gtest/gtest.h>

#include "world/TownTable.h"
#include "../world/WorldFixture.h"
#include "world/EventQueue.h"
#include "rules/GameCommand.h"
#include "sim/GameState.h"
#include "world/LetterPool.h"
#include "ships/ShipManager.h"
#include "world/Town.h"
#include "kit/TestSession.h"

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr uint8_t kTown = 1;

// Fixture for the command tests. The tests share one game state through TestState(), so SetUp
// builds a small world and empties ships, letters and events, and TearDown empties them again. A
// test places ships and captains with the helpers, sends a command through Run, and reads the
// result straight from the state.
class CrewCommands : public ::testing::Test {
protected:
    void SetUp() override {
        MakeWorld(TestState().world, 3, 2);
        TestState().ships.Clear();
        TestState().letters.Clear();
        TestState().events.Clear();
        // Ten idle sailors in the town against 50 in each merchant's tavern count makes the town
        // the tighter limit, so a hire can take at most 10 - 1 = 9.
        Town().citizens[3] = 10;
        Town().population = 1000;
        for (uint16_t m = 0; m < 2; ++m) TestState().world.GetMerchant(m)->tavernSailors.fill(50);
    }
    void TearDown() override {
        // A test may bind a player slot to a merchant; without this reset the binding would carry
        // over and change which commands a later test may send.
        TestState().slotMerchant.fill(kNoSlotMerchant);
        TestState().letters.Clear();
        TestState().events.Clear();
        TestState().ships.Clear();
        TestState().world.Clear(0);
    }
    // Puts a ship in kTown, idle, with ample capacity, and returns its index rather than a pointer
    // because commands name ships by index. Morale is not set here, so tests that depend on it
    // write supplies themselves.
    uint16_t AddShip(uint8_t owner, uint16_t crew = 0) {
        uint16_t index = 0xFFFF;
        CShip* s = TestState().ships.AllocShip(TestState().world, TestState().townTable, &index, kTown, ShipKind::InPort);
        EXPECT_NE(s, nullptr);
        s->owner = owner;
        s->town = kTown;
        s->state = kShipIdle;
        s->capacity = 80000;
        s->crew = crew;
        return index;
    }
    // A captain waiting in the tavern of the town (at the head of its list).
    static uint16_t TavernCaptain(uint8_t town = kTown) {
        const uint16_t p = TestState().ships.AllocCaptain(TestState().world, false);
        // The new captain points at the old head and then becomes the head, so captains stand in
        // reverse order of creation: first, then second, gives {second, first}.
        TestState().ships.GetPerson(p)->next = TestState().world.GetTown(town)->tavernPersons;
        TestState().world.GetTown(town)->tavernPersons = p;
        return p;
    }
    static std::vector<uint16_t> Tavern(uint8_t town = kTown) {
        std::vector<uint16_t> list;
        // 0xFFFF ends the list. The limit of 100 entries stops the walk if a broken link ever
        // makes the list circular, so the test fails instead of hanging.
        for (uint16_t p = TestState().world.GetTown(town)->tavernPersons; p != 0xFFFF && list.size() < 100;
             p = TestState().ships.GetPerson(p)->next)
            list.push_back(p);
        return list;
    }
    static CShip& Ship(uint16_t i) { return *TestState().ships.GetShip(i); }
    static CTown& Town() { return *TestState().world.GetTown(kTown); }
    // Runs one command at once, so its effects can be checked on the next line. The sender decides
    // whose ships may be commanded; the default host slot can act for both merchants' ships, as
    // the captain tests do.
    static void Run(int32_t id, int32_t a1, int32_t a2, int32_t a3 = 0, int32_t sender = kHostSlot) {
        CGameCommand c(id, a1, a2, a3, 0);
        c.sender = sender;
        ExecuteCommand(TestState(), c);
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it encloses the
    // whole test.
    SessionReset session;
};

TEST_F(CrewCommands, HiringIsLimitedByTheTavernAndTakesFromTheTown) {
    uint16_t s = AddShip(0);
    // Asks for 30 but gets 9: the tavern count of 50 would allow it, the town's 10 idle sailors
    // less the one who stays do not. The same 9 must leave citizens, population and the tavern
    // count, 50 - 9 = 41.
    Run(kHireSailors, s, 30);
    EXPECT_EQ(Ship(s).crew, 9) << "one idle sailor always stays";
    EXPECT_EQ(Town().citizens[3], 1);
    EXPECT_EQ(Town().population, 991);
    EXPECT_EQ(TestState().world.GetMerchant(0)->tavernSailors[kTown], 41);

    // Dismissing more than the crew sends them all back; then some.
    Run(kDismissSailors, s, 100);
    EXPECT_EQ(Ship(s).crew, 0);
    EXPECT_EQ(Town().citizens[3], 10);
    EXPECT_EQ(Town().population, 1000);
}

TEST_F(CrewCommands, ANewCrewStartsAtAMoraleLevelByWhetherACaptainIsAboard) {
    // A ship placed in a town has no crew and no morale.
    const struct {
        bool captain;
        uint16_t crew;
        // Values of supplies, the field in which these tests read the crew's morale.
        int16_t before, after;
    } cases[] = {
        {false, 0, 0x0010, 0x0310},
        {true, 0, 0x0010, 0x0410},
        {true, 5, 0x0150, 0x0150}, // a crew that grows keeps its morale
    };
    for (const auto& c : cases) {
        // The trace number tells the cases apart: 0 and 10 for an empty ship without and with a
        // captain, 15 for five men with a captain.
        SCOPED_TRACE(c.captain * 10 + c.crew);
        const uint16_t s = AddShip(0, c.crew);
        if (c.captain) Ship(s).captain = TestState().ships.AllocCaptain(TestState().world, false);
        Ship(s).supplies = c.before;
        Ship(s).changeFlags = 0;
        // Hiring takes three men from the town, so the idle sailors are refilled to give the cases
        // the same start.
        Town().citizens[3] = 10;
        Run(kHireSailors, s, 3);
        EXPECT_EQ(Ship(s).crew, c.crew + 3);
        EXPECT_EQ(Ship(s).supplies, c.after);
        // The flag was cleared before the command, so it can only come from this hire. It is
        // expected when the crew grows from zero, not when men join an existing crew.
        EXPECT_EQ((Ship(s).changeFlags & kShipChangedHands) != 0, c.crew == 0);
    }
}

// Morale falls by dismissed * 2560 / (crew before + 1), in whole numbers. With 9 men, sending 4
// away costs 4 * 2560 / 10 = 1024, which leaves 1976. Asking for more men than are aboard does not
// follow the formula: morale goes straight to 0.
TEST_F(CrewCommands, DismissingSailorsCostsTheRestOfTheCrewMorale) {
    const struct {
        int32_t dismissed;
        uint16_t crewAfter;
        int16_t moraleAfter;
    } cases[] = {
        {4, 5, 3000 - 4 * 2560 / 10},
        {9, 0, 3000 - 9 * 2560 / 10}, // exactly the crew
        {10, 0, 0},                    // more than the crew
        {1, 8, 3000 - 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dismissed);
        const uint16_t s = AddShip(0, 9);
        Ship(s).supplies = 3000; // a repair can lift it this high
        Run(kDismissSailors, s, c.dismissed);
        EXPECT_EQ(Ship(s).crew, c.crewAfter);
        EXPECT_EQ(Ship(s).supplies, c.moraleAfter);
    }
    // Morale never goes below 0.
    const uint16_t s = AddShip(0, 9);
    Ship(s).supplies = 100;
    // The loss would be 8 * 2560 / 10 = 2048 against a morale of 100, so the result must stop at 0
    // rather than turn negative.
    Run(kDismissSailors, s, 8);
    EXPECT_EQ(Ship(s).supplies, 0);
}

TEST_F(CrewCommands, ACaptainIsHiredFromTheTavernAndDismissedBackIntoIt) {
    const uint16_t s = AddShip(0, 10);
    const uint16_t first = TavernCaptain();
    const uint16_t second = TavernCaptain();
    ASSERT_EQ(Tavern(), (std::vector<uint16_t>{second, first}));
    // The first captain stands behind the second in the list, so this hire has to unlink a person
    // who is not the head.
    Run(kHireCaptain, first, s, kTown);
    EXPECT_EQ(Ship(s).captain, first);
    EXPECT_EQ(Tavern(), std::vector<uint16_t>{second});
    // A hired captain must not keep his old link, or a later walk from him would run on into the
    // tavern list.
    EXPECT_EQ(TestState().ships.GetPerson(first)->next, 0xFFFF);
    auto letters = TestState().letters.ListOf(0);
    // Stops the test when no letter came, since letters[0] below would then be out of range.
    ASSERT_EQ(letters.size(), 1u);
    const CLetter& letter = *TestState().letters.GetLetter(letters[0]);
    EXPECT_EQ(letter.type, BRIEFSINN_KAPITAEN);
    EXPECT_EQ(letter.key, kTown);
    EXPECT_EQ(letter.U16At(8), first);
    EXPECT_EQ(letter.U16At(10), s);
    EXPECT_EQ(letter.U16At(12), 0xFFFF);

    // Leading a convoy: dismissing the captain breaks the convoy up.
    const uint16_t convoy = TestState().ships.NewConvoy(TestState().ships.convoyList, s);
    ASSERT_EQ(Ship(s).convoy, convoy);
    // Any value other than 0 would do; it makes the reset by the dismissal visible.
    TestState().world.GetMerchant(0)->sailorRate = 17;
    Ship(s).supplies = 1024;
    Run(kDismissCaptain, s, 0);
    EXPECT_FALSE(Ship(s).HasCaptain(TestState().ships));
    // A dismissed captain is put at the head of the list, so the order is now the reverse of the
    // one at the start.
    EXPECT_EQ(Tavern(), (std::vector<uint16_t>{first, second}));
    // The loss is the same as for one dismissed sailor: with 10 men aboard 2560 / 11 = 232,
    // leaving 792.
    EXPECT_EQ(Ship(s).supplies, 1024 - 2560 / 11);
    EXPECT_EQ(TestState().world.GetMerchant(0)->sailorRate, 0) << "the town's sailors hear of it";
    EXPECT_EQ(Ship(s).convoy, 0xFFFF);
}

TEST_F(CrewCommands, ACaptainIsHiredOnlyFromThisTavernOntoAShipWithoutOne) {
    const uint16_t s = AddShip(0, 10);
    const uint16_t elsewhere = TavernCaptain(2);
    const uint16_t kept = TavernCaptain();
    // Reserves this captain for merchant 1, so a ship of merchant 0 must be refused while one of
    // merchant 1 may take him.
    TestState().ships.GetPerson(kept)->reservedFor = 1;
    const uint16_t free = TavernCaptain();
    const uint16_t away = AddShip(0, 10);
    Ship(away).state = kShipAtSea;
    Ship(away).town = 255;
    const uint16_t other = AddShip(1, 10);
    // Each row breaks a condition for hiring. In the row with town 2 the captain really is in that
    // tavern, so the refusal has to come from the ship lying in town 1.
    struct Bad {
        const char* what;
        int32_t person, ship, town;
    } bad[] = {
        {"person in another tavern", elsewhere, s, kTown},
        {"kept for another merchant", kept, s, kTown},
        {"ship at sea", free, away, kTown},
        {"town not the ship's", elsewhere, s, 2},
        {"no such town", free, s, 7},
        {"no such ship", free, 999, kTown},
    };
    for (const Bad& b : bad) {
        Run(kHireCaptain, b.person, b.ship, b.town);
        EXPECT_FALSE(Ship(s).HasCaptain(TestState().ships)) << b.what;
        EXPECT_FALSE(Ship(away).HasCaptain(TestState().ships)) << b.what;
    }
    // The refused commands must leave both lists whole: the kept and the free captain here, one
    // captain in town 2.
    EXPECT_EQ(Tavern().size(), 2u);
    EXPECT_EQ(Tavern(2).size(), 1u);
    EXPECT_TRUE(TestState().letters.ListOf(0).empty());
    // A captain kept for a merchant goes to him; a ship with a captain takes
    // no second one.
    Run(kHireCaptain, kept, other, kTown);
    EXPECT_EQ(Ship(other).captain, kept);
    Run(kHireCaptain, free, other, kTown);
    EXPECT_EQ(Ship(other).captain, kept);
    EXPECT_EQ(Tavern(), std::vector<uint16_t>{free});
    // Dismissing needs a captain and a harbour.
    Ship(away).captain = free;
    // Ship s has no captain and ship away has one but is at sea, so the two dismissals fail for
    // different reasons and neither may alter the world.
    const uint64_t before = WorldHash(TestState().world);
    Run(kDismissCaptain, s, 0);
    Run(kDismissCaptain, away, 0);
    EXPECT_EQ(WorldHash(TestState().world), before);
    EXPECT_EQ(Ship(away).captain, free);
}

TEST_F(CrewCommands, BadCrewCommandsChangeNothing) {
    uint16_t s = AddShip(0, 20);
    uint16_t t = AddShip(0, 0);
    uint16_t other = AddShip(1, 5);
    uint16_t away = AddShip(0, 5);
    // Its town still reads kTown, so a refusal has to rest on the state and not on the town
    // number.
    Ship(away).state = kShipAtSea;
    Ship(s).armedSailors = 30;
    TestState().slotMerchant[1] = 1; // slot 1 plays merchant 1
    const uint64_t before = WorldHash(TestState().world);
    // Apart from its one fault a row should be a plausible command. For the rows sent by slot 1,
    // that slot owns the first ship but not s, so checking just one of the two ships would let an
    // exchange through.
    struct Bad {
        int32_t id, a1, a2, a3, sender;
    } bad[] = {
        {kHireSailors, s, -5, 0, 0},       // negative count
        {kDismissSailors, s, -5, 0, 0},
        {kMoveSailors, s, t, -5, 0},
        {kMoveWeapons, s, t, -5, 0},
        {kHireSailors, 999, 5, 0, 0},      // no such ship
        {kHireSailors, away, 5, 0, 0},     // at sea: no tavern
        {kDismissSailors, away, 5, 0, 0},
        {kHireSailors, s, 5, 0, 1},        // slot 1 plays merchant 1 only
        {kMoveSailors, other, s, 5, 1},    // not both ships his
        {kSwapCaptains, other, s, 0, 1},
        {kTrainCaptain, other, 10, 10, 1}, // drawn inside the tick only
    };
    for (const Bad& b : bad) {
        Run(b.id, b.a1, b.a2, b.a3, b.sender);
        EXPECT_EQ(WorldHash(TestState().world), before) << b.id;
        // The hash is given only the world, while the ships are kept beside it in the state, so
        // their fields are compared one by one.
        EXPECT_EQ(Ship(s).crew, 20);
        EXPECT_EQ(Ship(t).crew, 0);
        EXPECT_EQ(Ship(s).armedSailors, 30);
    }
}

// Men, captains and weapons cross only between two ships at the quay of one
// town: a command built before one of them sailed, or forged for ships
// apart, moves nothing.
TEST_F(CrewCommands, ExchangesNeedBothShipsAtOneQuay) {
    struct Case {
        const char* what;
        uint16_t state;
        uint8_t town;
    } cases[] = {
        {"the second ship has sailed", kShipAtSea, kTown},
        {"the second ship is leaving", kShipLeaving, kTown},
        {"the second ship lies at the yard", kShipToYard, kTown},
        {"the second ship lies in another town", kShipIdle, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestState().ships.Clear();
        const uint16_t a = AddShip(0, 20), b = AddShip(0, 4);
        Ship(a).armedSailors = 30;
        // Only a has a captain, so a swap that went through would show as a captain on b.
        Ship(a).captain = TestState().ships.AllocCaptain(TestState().world, false);
        Ship(b).state = c.state;
        Ship(b).town = c.town;
        const uint64_t before = WorldHash(TestState().world);
        // The commands are sent in both directions, so the ship that is away is once the giver and
        // once the taker. The last value is a count of 1 for men and weapons; the swap is sent
        // with 0.
        for (int32_t id : {kSwapCaptains, kMoveSailors, kMoveWeapons}) {
            Run(id, a, b, id == kSwapCaptains ? 0 : 1, 0);
            Run(id, b, a, id == kSwapCaptains ? 0 : 1, 0);
        }
        EXPECT_EQ(WorldHash(TestState().world), before);
        EXPECT_EQ(Ship(a).crew, 20);
        EXPECT_EQ(Ship(b).crew, 4);
        EXPECT_EQ(Ship(a).armedSailors, 30);
        EXPECT_EQ(Ship(b).captain, 0xFFFF);
    }
    // Both waiting at the quay of one town: one sailor crosses.
    TestState().ships.Clear();
    const uint16_t a = AddShip(0, 20), b = AddShip(0, 4);
    Ship(b).state = kShipWaiting;
    Run(kMoveSailors, a, b, 1, 0);
    EXPECT_EQ(Ship(a).crew, 19);
    EXPECT_EQ(Ship(b).crew, 5);
}

TEST_F(CrewCommands, SailorsAndHandWeaponsMoveBetweenShips) {
    uint16_t a = AddShip(0, 20);
    uint16_t b = AddShip(0, 0);
    Run(kMoveSailors, a, b, 15);
    EXPECT_EQ(Ship(a).crew, 5);
    EXPECT_EQ(Ship(b).crew, 15);
    Ship(a).armedSailors = 30;
    // Room for 12 hand weapons only.
    Ship(b).capacity = 0;
    // With capacity 0 RecountCargo gives the load as a negative number, so negating it and adding
    // 125 leaves exactly 125 units free. Twelve weapons fit at 10 units apiece, 120 in all; a
    // thirteenth would need 130.
    Ship(b).capacity = Ship(b).RecountCargo() * -1 + 125;
    ASSERT_EQ(Ship(b).RecountCargo(), 125);
    // Asks for 20 of the 30 weapons; the 12 that fit cross and the other 18 stay, so a short hold
    // shrinks the move instead of refusing it.
    Run(kMoveWeapons, a, b, 20);
    EXPECT_EQ(Ship(a).armedSailors, 18);
    EXPECT_EQ(Ship(b).armedSailors, 12);
}

// The caps depend on the captain's index in the person pool, so the test needs captains at exact
// indices. Skills start at 100 and the trained amount of 200 exceeds the widest gap, 250 - 100 =
// 150, so every skill must stop at its cap.
TEST_F(CrewCommands, TrainingIsCappedByThePersonIndexAndAnnouncesARaise) {
    struct Case {
        uint16_t person;
        uint8_t cap[3];
    } cases[] = {{0, {250, 250, 250}}, {0x3F, {150, 150, 150}}, {0x1B, {150, 250, 200}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.person);
        TestState().ships.Clear();
        TestState().letters.Clear();
        uint16_t s = AddShip(0, 10);
        while (TestState().ships.PersonCount() <= c.person) TestState().ships.AllocCaptain(TestState().world, false);
        // The pool now reaches the wanted index, but entries below its count may still be free;
        // filling them makes sure the wanted person is in use.
        for (uint16_t p = 0; p < TestState().ships.PersonCount(); ++p)
            if (TestState().ships.IsPersonFree(p)) TestState().ships.AllocCaptain(TestState().world, false);
        ASSERT_FALSE(TestState().ships.IsPersonFree(c.person));
        CCaptain& captain = *TestState().ships.GetPerson(c.person);
        captain.skills[0] = captain.skills[1] = captain.skills[2] = 100;
        // Brings the wage in line with the skills just written by hand, before training changes
        // them.
        captain.ComputeWage();
        Ship(s).captain = c.person;
        Run(kTrainCaptain, s, 200, 200);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(captain.skills[k], c.cap[k]) << k;
        auto letters = TestState().letters.ListOf(0);
        ASSERT_EQ(letters.size(), 1u);
        const CLetter* letter = TestState().letters.GetLetter(letters[0]);
        EXPECT_EQ(letter->type, BRIEFSINN_KAPITAENAUFSTIEG);
        EXPECT_EQ(letter->key, kTown);
        // captain is a reference, so this reads the wage as it stands after the training, and the
        // letter must quote that one.
        EXPECT_EQ(letter->U16At(12), captain.wage);
    }
}

TEST_F(CrewCommands, ACaptainLeavingIsScheduledAndAnnounced) {
    uint16_t s = AddShip(0, 10);
    uint16_t p = TestState().ships.AllocCaptain(TestState().world, false);
    Ship(s).captain = p;
    // The command names both the ship and the person. It marks the captain as busy and sends one
    // letter to the ship's owner, merchant 0.
    Run(kCaptainLeaves, s, p);
    EXPECT_EQ(TestState().ships.GetPerson(p)->busy, 1);
    auto letters = TestState().letters.ListOf(0);
    ASSERT_EQ(letters.size(), 1u);
    EXPECT_EQ(TestState().letters.GetLetter(letters[0])->type, BRIEFSINN_KAPITAEN_ALTER);
}

} // namespace
