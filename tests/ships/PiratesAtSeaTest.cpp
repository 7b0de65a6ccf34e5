// Pirates at sea on a wide stretch of open water (the chart's default point
// lies on it): the look-out, the choice of course, coming home, and the
// pirates made beside a merchant's ship.

#include "SeaWorld.h"

#include "rules/Encounters.h"
#include "rules/PirateNests.h"
#include "rules/PiratesAtSea.h"
#include "ships/PirateNest.h"

#include <gtest/gtest.h>

#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

class PiratesAtSea : public ::testing::Test {
protected:
    void SetUp() override {
        // 300 x 240 cells of water reach past chart (1100, 900).
        std::vector<uint8_t> cells(300u * 240u, 0);
        ASSERT_TRUE(sea.state.navigator.SetData(300, 240, cells, {{0, 0}}, {NavMatrixEntry{}}));
        sea.PlaceTown(0, 150, 150, 130, 139);
        sea.PlaceTown(1, 400, 300, 420, 289);
        sea.PlaceTown(2, 700, 300, 720, 289);
        merchant = sea.AddMerchant(false);
        sea.world.dayOfYear = 0;
    }
    CShipManager& Ships() { return sea.state.ships; }
    CShip& Ship(uint16_t i) { return *Ships().GetShip(i); }

    uint16_t NewShip(int x, int y, uint16_t state, uint8_t owner) {
        uint16_t i = kNoIndex;
        CShip* s = Ships().AllocShip(sea.world, sea.state.townTable, &i, 0, ShipKind::Pirate);
        s->state = state;
        s->owner = owner;
        s->shipClass = 1;
        s->capacity = 20000;
        s->maxHull = s->hull = 3200;
        s->crew = 30;
        s->SetChartPos(x, y, 0x8000);
        s->RecountLoad();
        s->strength = 100;
        return i;
    }
    // A merchant's ship at sea in the x chain.
    uint16_t Victim(int x, int y) {
        const uint16_t i = NewShip(x, y, kShipAtSea, static_cast<uint8_t>(merchant));
        Ships().InsertByX(i, kNoIndex);
        Ships().PushSeaList(i);
        return i;
    }
    // A pirate convoy of `n` fit, empty ships at (x, y) in the convoy list;
    // its lead is in the x chain.
    uint16_t PirateConvoy(int n, int x, int y) {
        std::vector<uint16_t> ships;
        for (int k = 0; k < n; ++k) ships.push_back(NewShip(x, y, kShipPirate, 255));
        if (Ships().seaList == kNoIndex) Ships().PushSeaList(ships[0]);
        Ships().InsertByX(ships[0], kNoIndex);
        const uint16_t c = Ships().NewConvoy(Ships().convoyList, ships[0]);
        for (int k = 1; k < n; ++k) {
            Ship(ships[static_cast<size_t>(k - 1)]).next = ships[static_cast<size_t>(k)];
            Ship(ships[static_cast<size_t>(k)]).convoy = c;
        }
        Ships().GetConvoy(c)->UpdateTotals(Ships());
        return c;
    }
    uint16_t Lead(uint16_t convoy) { return Ships().GetConvoy(convoy)->lead; }
    ChartPoint Approach(uint8_t t) {
        const TownTableEntry& e = sea.state.townTable.Get(t);
        return {static_cast<int16_t>(e.approachX), static_cast<int16_t>(e.approachY)};
    }
    ChartPoint PathEnd(uint16_t ship) {
        const CShip& s = Ship(ship);
        return s.path && !s.path->points.empty() ? s.path->points.back() : ChartPoint{-1, -1};
    }

    SeaWorld sea;
    uint16_t merchant = 0;
};

} // namespace

TEST_F(PiratesAtSea, AVictimAtTheContactRangeIsDroppedAndOfTwoAtOneDistanceTheLeftOneIsTaken) {
    const uint16_t pirate = NewShip(500, 500, kShipPirate, 255);
    Ships().PushSeaList(pirate);
    // 70 px: exactly the contact range (4900); 69 px is inside it.
    const uint16_t far = Victim(570, 500);
    Ship(pirate).contacts[0] = far;
    EXPECT_FALSE(PirateFindVictim(sea.state, pirate));
    EXPECT_EQ(Ship(pirate).contacts[0], kNoIndex) << "and outside the attack range no other is found";
    Ship(far).SetChartPos(569, 500, 0x8000);
    Ships().SortByX(far);
    Ship(pirate).contacts[0] = far;
    EXPECT_TRUE(PirateFindVictim(sea.state, pirate));
    EXPECT_EQ(Ship(pirate).contacts[0], far);

    // Two at 20 px on either side.
    Ship(far).SetChartPos(900, 900, 0x8000);
    Ships().SortByX(far);
    const uint16_t right = Victim(520, 500);
    const uint16_t left = Victim(480, 500);
    Ship(pirate).contacts[0] = kNoIndex;
    EXPECT_TRUE(PirateFindVictim(sea.state, pirate));
    EXPECT_EQ(Ship(pirate).contacts[0], left);
    (void)right;
    // A hazard marker is never a victim.
    Ship(left).state = kShipHazard;
    Ship(pirate).contacts[0] = kNoIndex;
    EXPECT_TRUE(PirateFindVictim(sea.state, pirate));
    EXPECT_EQ(Ship(pirate).contacts[0], right);
}

TEST_F(PiratesAtSea, AFourShipConvoyRaidsALeagueTownAndAThreeShipOneRoams) {
    sea.Town(0).situation |= TownSituation::kLeagueTown;
    sea.Town(2).situation |= TownSituation::kLeagueTown;
    const uint16_t raiders = PirateConvoy(4, 500, 600);
    // k = (captain & 7) + dayOfYear / 4 + (lead & 1) = 1: the second league town.
    Ship(Lead(raiders)).captain = static_cast<uint16_t>(1 - (Lead(raiders) & 1));
    EXPECT_FALSE(PirateChooseCourse(sea.state, raiders));
    EXPECT_EQ(PathEnd(Lead(raiders)), Approach(2));

    // Three ships: no raid. Nothing calls them home and they chase no one,
    // so they roam; without sea spots that is the default point.
    const uint16_t rovers = PirateConvoy(3, 500, 700);
    Ship(Lead(rovers)).captain = Ship(Lead(raiders)).captain;
    EXPECT_FALSE(PirateChooseCourse(sea.state, rovers));
    EXPECT_EQ(PathEnd(Lead(rovers)), (ChartPoint{kPirateDefaultX, kPirateDefaultY}));
    // A lead on the default point's x takes the other point.
    const uint16_t third = PirateConvoy(3, kPirateDefaultX, 700);
    EXPECT_FALSE(PirateChooseCourse(sea.state, third));
    EXPECT_EQ(PathEnd(Lead(third)), (ChartPoint{kPirateFallbackX, kPirateFallbackY}));
}

TEST_F(PiratesAtSea, ALeadOnItsSettlementsApproachWithAShipToRepairIsTakenIn) {
    // The settlement at table entry 20, off the coast at (600, 600).
    CPirateNest& nest = Ships().MakeNest(0);
    nest.site = 20;
    nest.level = 1;
    TownTableEntry& site = sea.state.townTable.Edit(20);
    site.approachX = 600;
    site.approachY = 600;
    const uint16_t convoy = PirateConvoy(2, 600, 600);
    const uint16_t lead = Lead(convoy);
    Ship(lead).nest = 0;
    const uint16_t damaged = Ship(lead).next;
    Ship(damaged).hull = 100;
    EXPECT_TRUE(PirateChooseCourse(sea.state, convoy));
    EXPECT_FALSE(Ship(lead).path) << "it plans no route";
    EXPECT_FALSE(Ships().GetConvoy(convoy)->IsUsed()) << "the convoy went into the settlement";
    EXPECT_EQ(Ships().convoyList, kNoIndex);
    int inHarbour = 0;
    Ships().Ships().ForEachInChain(nest.harbour, &CShip::next, [&](uint16_t, const CShip&) { ++inHarbour; });
    EXPECT_EQ(inHarbour, 2);

    // Elsewhere the convoy sets course for home, a week later to hunt.
    const uint16_t away = PirateConvoy(2, 500, 500);
    Ship(Ship(Lead(away)).next).hull = 100;
    Ship(Lead(away)).nest = 0;
    const uint16_t timer = Ship(Lead(away)).timer;
    EXPECT_FALSE(PirateChooseCourse(sea.state, away));
    EXPECT_EQ(PathEnd(Lead(away)), (ChartPoint{600, 600}));
    EXPECT_EQ(Ship(Lead(away)).timer, timer + 1792);
}

TEST_F(PiratesAtSea, SpawnedPiratesTakeTheirClassFromTheKindAndFindASettlement) {
    const uint16_t ship = Victim(500, 500);
    // No settlement yet: one is made in slot 4 and takes the pirate.
    const uint16_t big = SpawnPirate(sea.state, ship, 5);
    ASSERT_NE(big, kNoIndex);
    const CShip& b = Ship(big);
    EXPECT_EQ(b.shipClass, 3);
    EXPECT_EQ(b.level, 2);
    EXPECT_EQ(b.state, kShipPirate);
    EXPECT_EQ(b.autoFlags & 0xC0, 0xC0);
    EXPECT_EQ(b.contacts[0], ship);
    EXPECT_EQ(b.ChartX(), 500);
    ASSERT_TRUE(Ships().NestExists(4));
    EXPECT_EQ(b.nest, 4);
    EXPECT_TRUE(Ships().Ships().InChain(Ships().Nest(4)->fleet, &CShip::nextOfOwner, big));
    ASSERT_LT(b.captain, Ships().PersonCount());
    EXPECT_EQ(Ships().GetPerson(b.captain)->skills[0], 204);
    const CConvoy& c = *Ships().GetConvoy(b.convoy);
    EXPECT_EQ(c.state, kShipPirate);
    EXPECT_TRUE(c.flags & kConvoyLookout);
    EXPECT_EQ(Ships().convoyList, b.convoy);

    // In a sheltered zone the same kind gives a small ship; kinds 0 and 1.
    Ship(ship).SetChartPos(500, 1600, 0x8000);
    EXPECT_EQ(Ship(SpawnPirate(sea.state, ship, 5)).shipClass, 1);
    EXPECT_EQ(Ship(SpawnPirate(sea.state, ship, 3)).shipClass, 0);
    const uint16_t one = SpawnPirate(sea.state, ship, 1);
    EXPECT_EQ(Ship(one).shipClass, 1);
    EXPECT_EQ(Ship(one).level, 1);
    EXPECT_EQ(Ship(one).nest, 4) << "the first settlement there is takes the next ones";
    // No ship: the default point.
    const uint16_t lost = SpawnPirate(sea.state, 0xFFFF, 2);
    EXPECT_EQ(Ship(lost).ChartX(), kPirateDefaultX);
    EXPECT_EQ(Ship(lost).ChartY(), kPirateDefaultY);
    EXPECT_EQ(Ship(lost).shipClass, 3);
}

TEST_F(PiratesAtSea, ASpawnedPirateFallsOnItsShipAtOnceAndSailsOnWithoutABattle) {
    const uint16_t ship = Victim(500, 500);
    const uint16_t pirate = SpawnPirate(sea.state, ship, 1);
    const uint16_t convoy = Ship(pirate).convoy;
    // The look-out picks the ship at once; with no battle slot open the
    // pirates stay in the list, at sea, and set course for it.
    sea.state.battles.openSlots = 0;
    sea.world.tick = 1;
    EXPECT_FALSE(PirateConvoyStep(sea.state, convoy));
    EXPECT_FALSE(Ships().GetConvoy(convoy)->flags & kConvoyLookout);
    EXPECT_EQ(Ships().convoyList, convoy);
    EXPECT_EQ(Ship(pirate).state, kShipPirate);
    // The ship sails off; the pirates follow it.
    Ship(ship).SetChartPos(560, 520, 0x8000);
    Ships().SortByX(ship);
    Ship(pirate).ClearPath(0xFFFF, pirate);
    sea.world.tick = 2;
    EXPECT_FALSE(PirateConvoyStep(sea.state, convoy));
    EXPECT_EQ(PathEnd(pirate), (ChartPoint{560, 520}));
    for (uint32_t tick = 3; tick < 40; ++tick) {
        sea.world.tick = tick | 1; // no look-out
        EXPECT_FALSE(PirateConvoyStep(sea.state, convoy));
    }
    EXPECT_EQ(Ships().convoyList, convoy);
    EXPECT_GT(Ship(pirate).ChartX(), 500) << "under way";
}

TEST_F(PiratesAtSea, RoamingEndsWhenEverySeaSpotLiesWhereTheLeadIs) {
    // A sea of two cells: town 0 comes in at the second, and the one sea
    // spot it gets is the first.
    std::vector<uint8_t> cells(16u * 16u, 1);
    cells[0] = cells[1] = 0;
    ASSERT_TRUE(sea.state.navigator.SetData(16, 16, cells, {{0, 0}}, {NavMatrixEntry{}}));
    const ChartPoint approach = CellToChart(NavCell{1, 0});
    sea.PlaceTown(0, approach.x, approach.y, 300, 300);
    sea.state.navigator.ComputeSeaSpots(sea.world, sea.state.townTable, 0);
    const std::vector<uint32_t>& spots = sea.state.navigator.SeaSpots(0);
    ASSERT_FALSE(spots.empty());
    const ChartPoint spot = CellToChart(NavCell{static_cast<int>(spots[0] & 0xFFFF), static_cast<int>(spots[0] >> 16)});
    for (uint32_t s : spots) ASSERT_EQ(s, spots[0]);
    const uint16_t convoy = PirateConvoy(1, spot.x, spot.y);
    Ship(Lead(convoy)).pirateHome = 0;
    EXPECT_FALSE(PirateChooseCourse(sea.state, convoy));
    // The default point lies off this chart: no way there, but a choice.
    const ChartPoint end = PathEnd(Lead(convoy));
    EXPECT_TRUE(end == (ChartPoint{-1, -1}) || end == (ChartPoint{kPirateDefaultX, kPirateDefaultY}));
}

TEST_F(PiratesAtSea, PiratesReachingATownWithoutAPlaceForTheRaidStayAtSea) {
    const uint16_t convoy = PirateConvoy(1, 380, 300);
    const uint16_t lead = Lead(convoy);
    Ship(lead).PlanRoute(RunningSea(), 255, 400, 300, lead);
    ASSERT_TRUE(Ship(lead).path);
    bool arrived = false;
    for (uint32_t tick = 1; tick < 4000 && !arrived; ++tick) {
        sea.world.tick = tick;
        EXPECT_FALSE(PirateConvoyStep(sea.state, convoy));
        arrived = Ships().GetConvoy(convoy)->town == 1;
    }
    ASSERT_TRUE(arrived);
    // No battle slot for a harbour attack: still in the list and at sea.
    EXPECT_EQ(Ships().convoyList, convoy);
    EXPECT_EQ(Ship(lead).state, kShipPirate);
    EXPECT_TRUE(Ships().GetConvoy(convoy)->IsUsed());
    // It chooses again and sails on.
    sea.world.tick += 2;
    EXPECT_FALSE(PirateConvoyStep(sea.state, convoy));
    EXPECT_TRUE(Ship(lead).path);
}
