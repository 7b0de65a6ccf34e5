// The town's own production units, its guard and its workshops.

#include "TownDayKit.h"
#include "WorldFixture.h"
#include "kit/TestSession.h"
#include "rules/TownDay.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {

// Index of the skins in the per-good arrays: stock, thresholds, consumption, demand and expected
// output.
constexpr int kSkins = 9;

// Gives each test a fresh world in the shared test state, with the first town's people set to
// known numbers. The units work on that shared world and its list of job requests, so both are
// emptied again afterwards.
class TownUnits : public ::testing::Test {
protected:
    void SetUp() override {
        MakeWorld(TestState().world, 2, 2);
        TestState().jobRequests.Clear();
        town = TestState().world.GetTown(0);
        // The four classes add up to the population of 2400. Index 2 holds the poor and index 3
        // the beggars, the two classes the hiring tests move people between.
        town->citizens = {100, 300, 1000, 1000};
        town->population = 2400;
        town->satisfaction = {10, 10, 10, 10};
    }
    void TearDown() override {
        TestState().world.Clear(0);
        TestState().jobRequests.Clear();
    }
    // As a member it is built before SetUp runs and destroyed after TearDown, so it spans the
    // whole test.
    SessionReset session;
    CTown* town = nullptr;
};

TEST_F(TownUnits, WorkforceComesFromTheWaitingPoolTheTownAndTheHiringList) {
    struct Case {
        const char* what;
        uint8_t type;
        uint16_t workers, ownWaiting, otherWaiting;
        int16_t poorSatisfaction;
        int32_t wanted;
        uint16_t expectWorkers;
        int expectRequest; // -1: none
        int32_t expectBeggars;
    };
    // A new worker from the town costs four beggars, who join the poor. Hunters with 25 of 33
    // wanted hands take 5, which lowers the beggars from 1000 to 980, and request the 3 still
    // lacking. Workers from a waiting pool leave the beggars untouched.
    const Case cases[] = {
        {"grain farms take 50 and ask for the rest", 9, 10, 0, 0, 10, 80, 60, 12, 800},
        {"hunters take 5 and ask for 3", 4, 25, 0, 0, 10, 33, 30, 3, 980},
        {"a full unit asks for everything", 4, 30, 0, 0, 10, 33, 30, 3, 1000},
        {"the own waiting pool comes back first", 4, 10, 6, 0, 10, 14, 14, -1, 1000},
        {"unhappy poor: only other units' waiting workers", 4, 10, 0, 3, 0, 14, 13, 1, 1000},
    };
    for (const Case& c : cases) {
        // Rebuilds the world so that no case inherits people or requests from the one before. The
        // unit must be looked up afterwards, because the town pointer is set anew.
        SetUp();
        CTownUnit& unit = town->production[c.type];
        unit.workers = c.workers;
        unit.waiting = c.ownWaiting;
        town->production[7].waiting = c.otherWaiting;
        town->satisfaction[2] = c.poorSatisfaction;
        unit.MoveWorkforce(*town, TestState().jobRequests, c.wanted);
        EXPECT_EQ(unit.workers, c.expectWorkers) << c.what;
        EXPECT_EQ(town->citizens[3], c.expectBeggars) << c.what;
        // Beggars and poor together stay at 2000: whoever leaves one class must turn up in the
        // other.
        EXPECT_EQ(town->citizens[2], 1000 + 1000 - c.expectBeggars) << c.what;
        if (c.expectRequest < 0) {
            EXPECT_EQ(TestState().jobRequests.Count(), 0) << c.what;
        } else {
            // Stops the test here if the request is absent, since the next lines read entry 0.
            ASSERT_EQ(TestState().jobRequests.Count(), 1) << c.what;
            EXPECT_EQ(TestState().jobRequests.Get(0).key, c.type) << c.what;
            EXPECT_EQ(TestState().jobRequests.Get(0).amount, c.expectRequest) << c.what;
        }
    }
}

TEST_F(TownUnits, ReleasedWorkersWaitOrLeave) {
    // The town's builders dismiss at once and keep one.
    CTownUnit& builders = town->production[2];
    builders.workers = 20;
    // Asks for more than the unit has: of 20 workers 19 go, and each brings four people back to
    // the beggars, 76 in all.
    builders.Release(*town, 30);
    EXPECT_EQ(builders.workers, 1);
    EXPECT_EQ(town->citizens[3], 1000 + 19 * 4);

    // Producing units keep their released workers waiting; a fiftieth of the
    // pool a day leaves for good, the fraction carried over.
    CTownUnit& hunters = town->production[4];
    hunters.workers = 5;
    // The start value is chosen to tip over within one day. Four released workers make a pool of
    // 4, a fiftieth of it is 0.08, and 0.95 + 0.08 = 1.03 lets one worker go and carries 0.03 on.
    hunters.releaseFraction = 0.95f;
    const int32_t beggars = town->citizens[3];
    hunters.Release(*town, 4);
    EXPECT_EQ(hunters.workers, 1);
    EXPECT_EQ(hunters.waiting, 3);
    EXPECT_NEAR(hunters.releaseFraction, 0.03f, 1e-6f);
    EXPECT_EQ(town->citizens[3], beggars + 4);
    // A large attached workforce lets nobody go.
    hunters.workers = 20;
    hunters.waiting = 40;
    // With 50 waiting, the fiftieth is a full 1, so this fraction would be enough for somebody to
    // leave; only the size of the workforce holds them back.
    hunters.releaseFraction = 0.99f;
    hunters.Release(*town, 10);
    EXPECT_EQ(hunters.waiting, 50);
}

TEST_F(TownUnits, ASaturatedTownMakesNothingAndShrinksTheUnit) {
    // The stock of 5000 lies above the highest threshold, which is what makes the town saturated.
    // Tools and hemp are plentiful, so a shortage of inputs cannot be the reason for the idle day.
    town->thresholds[kSkins] = {1000, 2000, 3000, 4000};
    town->stock[kSkins] = 5000;
    town->stock[12] = town->stock[17] = 100000; // tools and hemp
    CTownUnit& hunters = town->production[4];
    hunters.workers = 25;
    hunters.efficiency = 1024;
    hunters.RunDay(*town, TestState().world, TestState().jobRequests, 0);
    EXPECT_EQ(town->stock[kSkins], 5000);
    EXPECT_LT(town->stock[12], 100000); // the tools were still used
    EXPECT_GT(town->expectedOutput[kSkins], 0);
    EXPECT_EQ(hunters.workers, 1);
    // One worker is kept and the other 24 wait; a fiftieth of 24 is under one half, so none of
    // them leaves yet.
    EXPECT_EQ(hunters.waiting, 24);
    EXPECT_EQ(hunters.GetWantedWorkers(*town), 1);

    // Below the thresholds the unit makes skins and wants more hands.
    town->stock[kSkins] = 500;
    hunters.workers = 25;
    // With the waiting pool emptied, new hands can only come from the town, five a day for
    // hunters: 25 becomes 30.
    hunters.waiting = 0;
    hunters.RunDay(*town, TestState().world, TestState().jobRequests, 1);
    EXPECT_GT(town->stock[kSkins], 500);
    EXPECT_EQ(hunters.workers, 30);
}

TEST_F(TownUnits, WorkshopRateFollowsTheStock) {
    constexpr int kType = 4; // skins
    CTown& other = *TestState().world.GetTown(1);
    // The workshop's demand adds consumption and demand over both towns: 300 + 700 + 1000 = 2000.
    town->consumedToday[kSkins] = 300;
    town->demandToday[kSkins] = 700;
    other.consumedToday[kSkins] = 1000;
    town->thresholds[kSkins] = {1000, 2000, 3000, 4000}; // f = 1600
    struct Case {
        int32_t stock;
        uint16_t rate, capacity;
        uint16_t expectRate;
        int32_t expectToday;
    };
    // Rate and output are 1024ths of that demand. At rate 110 the day yields 2000 x 110 >> 10 =
    // 214 skins, at 512 exactly 1000. The rate and the share made that day are listed apart
    // because they can differ: at a stock of 2300 the rate is 598 but only 512 counts.
    const Case cases[] = {
        {3000, 100, 512, 98, 4},    // at t2: falls by 2, still makes 4/1024
        {0, 100, 512, 110, 110},    // empty: rises by 10
        {0, 510, 512, 512, 512},    // up to the capacity
        {2300, 600, 1024, 598, 512}, // between f and t2: half the demand
        {3000, 5, 512, 4, 4},       // a low rate settles at 4
        {3000, 1, 512, 4, 4},       // and does not wrap
    };
    for (const Case& c : cases) {
        CTownWorkshop w;
        w.Setup(c.capacity, 0, kType);
        w.rate = c.rate;
        town->stock[kSkins] = c.stock;
        w.RunDay(*town, TestState().world);
        EXPECT_EQ(w.rate, c.expectRate) << c.stock << " " << c.rate;
        EXPECT_EQ(w.demand, 2000);
        EXPECT_EQ(w.lastOutput, 2000 * c.expectToday >> 10) << c.stock << " " << c.rate;
        EXPECT_EQ(town->stock[kSkins], c.stock + w.lastOutput);
    }
}

TEST_F(TownUnits, TheWeaponSmithMakesWhatTheTownLacksMost) {
    // Starts every case from a town that wants nothing: all stocks lie far above their thresholds.
    // Whatever a case then lowers is the only thing that can draw the smith's choice.
    auto reset = [&] {
        for (int g = 20; g < 24; ++g) {
            town->thresholds[g] = {100, 500, 1000, 2000};
            town->stock[g] = 5000;
        }
        town->weaponStock = {1000000, 1000000, 1000000, 1000000, 1000000, 1000000};
        town->cutlassStock = 1000;
        town->stock[16] = 100; // iron
        town->population = 0;
        town->shipyardQuality = 0; // level 2: swords, axes, ship kinds 0..2
    };
    struct Case {
        const char* what;
        void (*set)(CTown&);
        uint8_t item;
    };
    // Items 20 to 23 are hand weapons under their goods' numbers, ship weapons follow from 24 by
    // kind, so kind 1 is item 25; 30 is the cutlasses and 255 means no choice. In the second case
    // swords are shortest, but without iron the smith turns to the axes.
    const Case cases[] = {
        {"nothing wanted", [](CTown&) {}, 255},
        {"no iron, no swords", [](CTown& t) { t.stock[16] = 0; t.stock[20] = 0; t.stock[21] = 500; }, 21},
        {"an empty ship-weapon store wins", [](CTown& t) { t.stock[20] = 500; t.weaponStock[1] = 0; }, 25},
        {"kind 3 needs a better yard", [](CTown& t) { t.weaponStock[3] = 0; }, 255},
        {"cutlasses", [](CTown& t) { t.cutlassStock = 5; }, 30},
        {"ties keep the hand weapons", [](CTown& t) { t.stock[20] = 0; t.weaponStock[0] = 0; }, 20},
    };
    for (const Case& c : cases) {
        reset();
        c.set(*town);
        EXPECT_EQ(town->production[3].ChooseWeapon(*town), c.item) << c.what;
    }

    // Nothing wanted: the smith rests and marks it.
    reset();
    CTownUnit& smith = town->production[3];
    smith.workers = 5;
    smith.RunDay(*town, TestState().world, TestState().jobRequests, 0);
    EXPECT_EQ(town->spareByte, 0x10);
    EXPECT_EQ(smith.efficiency, 1024);

    // A ship weapon of kind 0: c = 5 x 142 x 1024 >> 10, inputs by percent.
    reset();
    town->weaponStock[0] = 0;
    for (int g : {11, 12, 13, 17}) town->stock[g] = 10000;
    smith.RunDay(*town, TestState().world, TestState().jobRequests, 0);
    // 5 x 142 x 1024 >> 10 = 710 pieces. Timber is used at 50 percent of that, 355, and good 13 at
    // 10 percent, 71. The mark of a resting smith is cleared again.
    EXPECT_EQ(town->weaponStock[0], 710);
    EXPECT_EQ(town->stock[11], 10000 - 355);
    EXPECT_EQ(town->stock[13], 10000 - 71);
    EXPECT_EQ(town->spareByte, 0);
}

TEST_F(TownUnits, GuardUpkeepPaysArrivesAndDismissesInArrears) {
    CTownUnit& guard = town->production[0];
    // Three guards stand and one is on order, while the 15 workers match only the three. The day's
    // run turns the order into a standing guard and brings the unit to five workers a guard, 20 in
    // all; the five new ones cost twenty beggars.
    town->guards = {2, 1, 0, 0};
    town->guardsOrdered = {1, 0, 0, 0};
    guard.workers = 15;
    town->treasury = 1000;
    town->mayor = 0; // a human mayor keeps the guard himself
    guard.RunDay(*town, TestState().world, TestState().jobRequests, 7);
    EXPECT_EQ(town->guards[0], 3);
    EXPECT_EQ(town->guardsOrdered[0], 0);
    EXPECT_EQ(guard.workers, 20);
    EXPECT_EQ(town->citizens[3], 1000 - 20);
    // Three guards at 33 and one of the second kind at 26 make 125, booked in the ledger and taken
    // from the treasury.
    EXPECT_EQ(town->ledger[5], 3 * 33 + 26);
    EXPECT_EQ(town->treasury, 1000 - 125);

    // Unpaid: two days of arrears a day; on the tenth a guard of the largest
    // kind leaves.
    town->treasury = 0;
    town->beerShortDays = 6;
    guard.RunDay(*town, TestState().world, TestState().jobRequests, 8);
    EXPECT_EQ(town->beerShortDays, 8);
    EXPECT_EQ(town->guards[0], 3);
    guard.RunDay(*town, TestState().world, TestState().jobRequests, 9);
    EXPECT_EQ(town->beerShortDays, 0);
    EXPECT_EQ(town->guards[0], 2);
    EXPECT_EQ(guard.workers, 15);
}

TEST_F(TownUnits, HiringAGuardNeedsWallsBeggarsAndWeapons) {
    struct Case {
        const char* what;
        uint32_t kind;
        uint8_t stage;
        int32_t beggars, swords;
        uint8_t standing;
        uint8_t hired;
    };
    // A guard costs 20 beggars and 50 swords and adds five workers. The refusals for beggars and
    // swords sit one below the limit, at 19 and 49. Stage 255 means no walls; at stage 0 ten
    // guards fill the ring, at stage 1 an eleventh still fits.
    const Case cases[] = {
        {"hired", 0, 0, 100, 60, 0, 1},
        {"no such kind", 4, 0, 100, 60, 0, 0},
        {"no walls", 0, 255, 100, 60, 0, 0},
        {"the ring is full", 0, 0, 100, 60, 10, 0},
        {"the second ring holds more", 0, 1, 100, 60, 10, 1},
        {"too few beggars", 0, 0, 19, 60, 0, 0},
        {"too few swords", 0, 0, 100, 49, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        town->citizens[3] = c.beggars;
        town->stock[20] = c.swords;
        town->guards = {c.standing, 0, 0, 0};
        town->guardsOrdered = {};
        town->production[0].workers = 0;
        // A refused hire must leave everything as it was, which is why each expected change below
        // is multiplied by the result.
        EXPECT_EQ(HireGuard(TestState().world, *town, c.kind, c.stage), c.hired) << c.what;
        EXPECT_EQ(town->guardsOrdered[0], c.hired) << c.what;
        EXPECT_EQ(town->production[0].workers, 5 * c.hired) << c.what;
        EXPECT_EQ(town->citizens[3], c.beggars - 20 * c.hired) << c.what;
        EXPECT_EQ(town->stock[20], c.swords - 50 * c.hired) << c.what;
    }
    // The town stands without walls until its walls are built.
    SetUp();
    town->citizens[3] = 100;
    town->stock[20] = 60;
    // No stage is passed here, so the answer depends on the town itself.
    EXPECT_EQ(HireGuard(TestState().world, *town, 0), 0);

    // A human mayor arms the guard from his own office.
    SetUp();
    town->mayor = 0;
    town->stock[20] = 1000;
    // Refused in spite of the town's 1000 swords; the same call succeeds once the mayor's office
    // holds exactly 50, and that stock is then used up.
    EXPECT_EQ(HireGuard(TestState().world, *town, 0, 0), 0);
    TestState().world.FindKontor(0, 0, true)->stock[20] = 50;
    EXPECT_EQ(HireGuard(TestState().world, *town, 0, 0), 1);
    EXPECT_EQ(TestState().world.FindKontor(0, 0, false)->stock[20], 0);
    EXPECT_EQ(town->stock[20], 1000);

    // Dismissing: the ordered guard goes first, twenty people leave the
    // working classes (the poor first) for the beggars.
    town->guards = {1, 0, 0, 0};
    town->production[0].workers = 10;
    // A copy, not a reference, so it keeps the numbers from before the dismissal.
    const auto before = town->citizens;
    town->DismissGuard(0);
    EXPECT_EQ(town->guardsOrdered[0], 0);
    EXPECT_EQ(town->guards[0], 1);
    EXPECT_EQ(town->production[0].workers, 5);
    EXPECT_EQ(town->citizens[2], before[2] - 20);
    EXPECT_EQ(town->citizens[3], before[3] + 20);
}

} // namespace
