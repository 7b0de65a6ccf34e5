// Ship properties: speed, travel times, cargo, room, crew, wages, weapon
// slots, upgrades, arming, and the person-record scramble.

#include "world/NameLists.h"
#include "SeaWorld.h"
#include "kit/TestSession.h"

#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::SeaWorld;

namespace {

// Pins down the numbers a ship or person record derives from its own fields and from the world.
// The ship tests first build a SeaWorld, then take a local ship from MakeShip, set fields directly
// and compare the results with worked figures. Values such as load, used space and strength are
// stored in the record, so RecountCargo runs before they are read wherever cargo, crew or weapons
// were written by hand. The captain test builds its own CWorld instead, because the generated
// person depends on the tick, the date and the citizens of the towns.
CShip MakeShip(int cls, int capacity, int hull) {
    CShip s;
    s.Init(0);
    s.shipClass = static_cast<uint8_t>(cls);
    s.capacity = capacity;
    s.maxHull = s.hull = hull;
    s.state = kShipIdle;
    return s;
}

TEST(ShipProperties, SpeedFollowsLoadAndHull) {
    SeaWorld sea;
    CShip s = MakeShip(0, 40000, 10000);
    EXPECT_EQ(s.GetSpeed(), 158u);
    s.load = s.capacity;
    EXPECT_EQ(s.GetSpeed(), 134u);
    // Below 30 % hull the speed stops falling; a sinking hull counts as 0.
    s.load = 0;
    // All four hulls expect 635 * 204 >> 10 = 126. 3000 of 10000 is exactly 30 %, so the first
    // case sits on the edge where the fall ends.
    const struct {
        int hull;
        uint32_t speed;
    } cases[] = {{3000, 635u * 204 >> 10}, {1000, 635u * 204 >> 10}, {0, 635u * 204 >> 10}, {-50, 635u * 204 >> 10}};
    for (const auto& c : cases) {
        s.hull = c.hull;
        EXPECT_EQ(s.GetSpeed(), c.speed) << "hull " << c.hull;
    }
    // A record without capacity or hull gives a speed instead of dividing by 0.
    CShip empty = MakeShip(1, 0, 0);
    // The multiplier 256 is the one that gives the sound, unloaded class 0 ship its 158 (635 * 256
    // >> 10), so a zero capacity or hull costs no speed: 693 * 256 >> 10 = 173.
    EXPECT_EQ(empty.GetSpeed(), 693u * 256 >> 10);
}

// Each leg counts its longer axis 16 times and its shorter one 7 times. The two legs give 550 and
// 640, and 1190 * 8 / 158 is cut to 60 ticks.
TEST(ShipProperties, TravelTicksAndDays) {
    SeaWorld sea;
    sea.SetDistance(40);
    sea.PlaceTown(2, 0, 0, 0, 0);
    CShip s = MakeShip(0, 40000, 10000);
    SeaRoute r;
    r.points = {{100, 100}, {130, 110}, {130, 150}};
    // (16*30 + 7*10) + (16*40) = 1190; x 8 / 158.
    EXPECT_EQ(s.GetTravelTicks(&r), 1190u * 8 / 158);
    // A single point has no leg, so it takes no time, the same answer as for a null route.
    SeaRoute one;
    one.points = {{5, 5}};
    EXPECT_EQ(s.GetTravelTicks(&one), 0u);
    EXPECT_EQ(s.GetTravelTicks(nullptr), 0u);

    s.town = 0;
    // Adding 255 before the shift rounds up to whole days of 256 ticks: 640 becomes 3 days. For
    // class 2 the 640 is first scaled to 781, which makes 4.
    EXPECT_EQ(s.GetTravelDays(sea.world, 1), (40 * 16 + 255) >> 8);
    s.shipClass = 2;
    EXPECT_EQ(s.GetTravelDays(sea.world, 1), (40 * 16 * 635 / 520 + 255) >> 8);
    EXPECT_EQ(s.GetTravelDays(sea.world, 0), 1); // distance 0
}

TEST(ShipProperties, CargoRoundsToUnitsAndAveragesPrices) {
    SeaWorld sea;
    CShip s = MakeShip(0, 40000, 10000);
    // 1999 units of grain (a 2000-unit good) round down to nothing.
    s.AddCargoAtPrice(TestState().ships, 0, 1999, 0.5f);
    EXPECT_EQ(s.cargo[0], 0);
    EXPECT_FLOAT_EQ(s.avgPrice[0], 0.5f);
    // AddCargo takes the price of the whole lot, while AddCargoAtPrice takes the price of a single
    // piece.
    s.AddCargo(TestState().ships, 0, 1999, 900);
    EXPECT_EQ(s.cargo[0], 0);

    s.AddCargo(TestState().ships, 3, 400, 1000);   // beer, barrels of 200: 2.5 per unit
    s.AddCargo(TestState().ships, 3, 200, 800);    // (800 + 2.5 * 400) / 600
    EXPECT_EQ(s.cargo[3], 600);
    EXPECT_FLOAT_EQ(s.avgPrice[3], 3.0f);
    s.AddCargoAtPrice(TestState().ships, 20, 25, 3.0f); // swords in tens: 20 kept
    EXPECT_EQ(s.cargo[20], 20);

    int32_t prices[kGoodsCount];
    // The averages come back per trading unit, not per piece: 3.0 * 200 = 600 for beer and 3.0 *
    // 10 = 30 for swords.
    s.GetAveragePrices(prices);
    EXPECT_EQ(prices[3], 600);
    EXPECT_EQ(prices[20], 30);

    s.missionLoads = 1;
    s.crew = 12; // two above the free crew of class 0
    // The two extra sailors take 400 each, which is the 800 of used space, and the mission load
    // weighs 2000. The free room returned uses the exact 2620, not the load rounded up to 2800.
    const int free = s.RecountCargo();
    EXPECT_EQ(free, 40000 - 800 - (600 + 20 + 2000));
    EXPECT_EQ(s.load, 2800); // 2620 rounded up to 200
    EXPECT_EQ(s.usedSpace, 800);
    EXPECT_EQ(s.cargoValue, 1800 + 60);
    // This room leaves out only the used space, not the load: 39200 / 2000 = 19, where subtracting
    // the load as well would give 18.
    EXPECT_EQ(s.GetCargoRoom(2000), (40000 - 800) / 2000);
}

TEST(ShipProperties, CrewWagesAndSailing) {
    SeaWorld sea;
    sea.PlaceTown(1, 0, 0, 0, 0);
    const CWorld& world = sea.world;
    CShip s = MakeShip(0, 40000, 10000);
    s.town = 0;
    EXPECT_EQ(s.GetWageCost(TestState().ships), 0);
    s.crew = 1;
    EXPECT_EQ(s.GetWageCost(TestState().ships), 4);
    s.captain = TestState().ships.AllocCaptain(TestState().world, true);
    const uint16_t wage = TestState().ships.GetPerson(s.captain)->wage;
    // The same single sailor costs 4 without a captain but adds only 2 to a captain's wage.
    EXPECT_EQ(s.GetWageCost(TestState().ships), wage + 2);

    EXPECT_EQ(s.GetMaxCrew(), 20);
    s.level = 2;
    s.capacity = 60000;
    EXPECT_EQ(s.GetMaxCrew(), 2 * 3 + 30);
    s.level = 0;
    s.capacity = 40000;
    s.crew = 25;
    // A crew of 25 over a maximum of 20 gives a negative number, not 0, so callers must not treat
    // the result as unsigned.
    EXPECT_LT(s.GetHireableCrew(), 0);
    s.crew = 4;
    // Room: (40000 / 400) + 6 free places, at most 20 - 4.
    EXPECT_EQ(s.GetHireableCrew(), 16);

    s.crew = 5;
    s.supplies = 255;
    EXPECT_FALSE(s.GetSailStatus(world, TestState().ships));
    s.supplies = 256;
    EXPECT_TRUE(s.GetSailStatus(world, TestState().ships));
    sea.Town(0).situation = 0x4000000; // iced in
    EXPECT_FALSE(s.GetSailStatus(world, TestState().ships));
    // The ice is cleared again so that the state alone decides in the loop below.
    sea.Town(0).situation = 0;
    for (uint16_t state : {7, 9, 12, 13, 14, 17, 20}) {
        s.state = state;
        EXPECT_FALSE(s.GetSailStatus(world, TestState().ships)) << state;
    }
    s.state = kShipIdle;
    s.hull = 1999; // a captain will not sail a wreck
    EXPECT_FALSE(s.GetSailStatus(world, TestState().ships));
}

// Hull 9999 is one short of half the maximum and strength 66 one below the 67 that passes.
// Strength is set by hand here, with no recount that would replace it.
TEST(ShipProperties, LeadershipNeedsCrewHullWeaponsAndCaptain) {
    SeaWorld sea;
    CShip s = MakeShip(2, 80000, 20000);
    s.crew = 20;
    s.strength = 67;
    s.captain = TestState().ships.AllocCaptain(TestState().world, false);
    EXPECT_TRUE(s.CanLeadConvoy(TestState().ships));
    s.hull = 9999;
    EXPECT_FALSE(s.CanLeadConvoy(TestState().ships));
    s.hull = 10000;
    s.hostile = 1;
    EXPECT_FALSE(s.CanLeadConvoy(TestState().ships));
    s.hostile = 0;
    s.strength = 66;
    EXPECT_FALSE(s.CanLeadConvoy(TestState().ships));
}

TEST(ShipProperties, LayoutsUpgradesAndArming) {
    SeaWorld sea;
    CShip s = MakeShip(0, 40000, 10000);
    // Filling the slots with a weapon first shows that InitEquipment overwrites them where the
    // class and level offer no slot.
    std::fill(std::begin(s.weapons), std::end(s.weapons), 1);
    s.InitEquipment();
    for (uint8_t w : s.weapons) EXPECT_EQ(w, kSlotNone);

    CShip big = MakeShip(2, 160000, 40000);
    EXPECT_FALSE(MakeShip(0, 1, 1).Upgrade(0));
    // Asking for five levels stops at level 2 and still succeeds; a further request then fails.
    // Upgrade also lays out the weapon slots for the new level, as the checks below read them
    // without another InitEquipment.
    EXPECT_TRUE(big.Upgrade(5));
    EXPECT_EQ(big.level, 2);
    EXPECT_EQ(big.maxHull, 40000 + 44800);
    EXPECT_EQ(big.capacity, 160000 - 32000);
    EXPECT_FALSE(big.Upgrade(1));
    // Level 2 of class 2: groups 1 3 3 3 3 0.
    EXPECT_EQ(big.weapons[0], kSlotEmpty);
    EXPECT_EQ(big.weapons[1], kSlotNone);
    EXPECT_EQ(big.weapons[4], kSlotEmpty);
    EXPECT_EQ(big.weapons[20], kSlotNone);

    // A large weapon keeps its place and marks the slot after it.
    big.weapons[4] = 3;
    big.weapons[6] = 255;
    big.InitEquipment();
    EXPECT_EQ(big.weapons[5], kSlotSecondHalf);

    // Arming: large weapons into empty pairs until the target is met.
    big.RecountCargo();
    // The weapon placed by hand counts 24, so the total goes 24, 54, 84 and arming stops at the
    // first value that reaches 70, even though it overshoots.
    big.ArmToStrength(TestState().ships, 70, 4);
    EXPECT_GE(big.strength, 70);
    int bombards = 0;
    for (int i = 0; i < kWeaponSlots; ++i)
        if (big.weapons[i] == 4) {
            ++bombards;
            EXPECT_EQ(big.weapons[i + 1], kSlotSecondHalf);
        }
    EXPECT_EQ(bombards, 2); // 24 + 30 + 30 >= 70
    const int armedStrength = big.strength;
    big.RecountCargo();
    // Counting again from the slots must agree with the total kept while arming, or the strength
    // would jump at the next recount.
    EXPECT_EQ(big.strength, armedStrength);
    // Nothing happens below kind 2 or once the target is reached.
    big.ArmToStrength(TestState().ships, 500, 1);
    EXPECT_EQ(big.strength, armedStrength);
}

TEST(ShipProperties, MissionLoadsNeedRoom) {
    SeaWorld sea;
    CShip s = MakeShip(0, 10000, 10000);
    s.RecountCargo();
    // Each mission load weighs 2000, so three fill 6000 of 10000 and three more would need 12000.
    EXPECT_TRUE(s.AddMissionLoads(TestState().ships, 3));
    EXPECT_EQ(s.load, 6000);
    EXPECT_FALSE(s.AddMissionLoads(TestState().ships, 3));
    // Removing five when three are aboard stops at 0.
    s.RemoveMissionLoads(TestState().ships, 5);
    EXPECT_EQ(s.missionLoads, 0);
    EXPECT_EQ(s.load, 0);
}

TEST(CaptainRecord, InitPersonScramblesSeedAndDate) {
    CWorld world;
    world.Clear(0);
    for (uint8_t t = 0; t < 16; ++t) world.AppendTown(t, 0, TestState().names);
    // Sets the same count in all 16 towns, which must already have been appended.
    auto citizens = [&](int32_t n) {
        for (uint32_t t = 0; t < 16; ++t) world.GetTown(t)->citizens[2] = n;
    };
    citizens(500);
    world.tick = 30000000;
    world.dayOfYear = 30;
    world.day = 12;
    // Expected values worked out independently with IEEE single products.
    CCaptain p;
    // 50 first and 60 family names: (128 + 30 + 7) mod 50 and
    // (12 + 128 + 3 + 30) mod 60.
    p.InitPerson(world, 7, false, {50, 60});
    // The sums are 165 and 173, leaving 15 after mod 50 and 53 after mod 60.
    EXPECT_EQ(p.firstName, 15);
    EXPECT_EQ(p.familyName, 53);
    EXPECT_EQ(p.birthTick, 26325376u);
    EXPECT_EQ(p.skills[0], 56);
    EXPECT_EQ(p.skills[1], 236);
    EXPECT_EQ(p.skills[2], 115);
    EXPECT_EQ(p.kind, 117);
    EXPECT_EQ(p.wage, 25);
    EXPECT_TRUE(p.IsPirate());
    EXPECT_EQ(p.reservedFor, 255);

    CCaptain child;
    child.InitPerson(world, 7, true, {});
    EXPECT_EQ(child.firstName, 0); // empty lists give the first name
    EXPECT_EQ(child.kind, 7);
    EXPECT_EQ(child.wage, 0);
    EXPECT_FALSE(child.IsPirate());

    world.tick = 30000123;
    world.dayOfYear = 200;
    world.day = 28;
    citizens(1234);
    CCaptain q;
    q.InitPerson(world, 300, false, {});
    EXPECT_EQ(q.birthTick, 26934651u);
    EXPECT_EQ(q.skills[0], 253);
    EXPECT_EQ(q.skills[1], 241);
    EXPECT_EQ(q.skills[2], 106);
    EXPECT_EQ(q.kind, 186);
    EXPECT_EQ(q.wage, 32);
    // Integer division comes first: 241 / 43 = 5, so the wage is 5 * 20 + 10 = 110.
    EXPECT_EQ(q.SetPirateWage(), 241 / 43 * 20 + 10);

    // A birth before tick 0 is clamped to 0.
    world.tick = 1000;
    CCaptain young;
    young.InitPerson(world, 1, false, {});
    EXPECT_EQ(young.birthTick, 0u);
}

} // namespace
