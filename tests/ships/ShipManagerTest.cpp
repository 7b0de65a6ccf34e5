// The ship manager's pools, chains, deletion, naming and queries.

#include "world/TownTable.h"
#include "SeaWorld.h"
#include "kit/TestSession.h"

#include <gtest/gtest.h>

#include <set>

using namespace velmora;
using velmora::test::SeaWorld;

namespace {

// The fixture for the ship manager's tests: a SeaWorld with three towns, and helpers that hand out
// ships which are whole and idle in port, or already sorted into the chain by x. The tests change
// chains and records directly through `sm`, so a ship has to leave one chain before it is put into
// another.
class ShipManagerTest : public ::testing::Test {
protected:
    // Runs after the SeaWorld member is built, and that constructor empties the world. Towns and
    // clock set here therefore survive into the test body.
    void SetUp() override {
        sea.PlaceTown(0, 200, 300, 180, 280);
        sea.PlaceTown(1, 600, 300, 580, 280);
        sea.PlaceTown(2, 900, 700, 880, 680);
        world.tick = 5000;
    }
    // Gives the ship a known capacity of 40000 and a full hull of 10000, so a test writes only the
    // values it is about, such as hull 5000 for half damaged. `index` may be null when the caller
    // does not need the ship's number.
    CShip& Alloc(uint16_t* index, uint8_t town = 0, ShipKind kind = ShipKind::InPort) {
        CShip* s = sm.AllocShip(TestState().world, TestState().townTable, index, town, kind);
        EXPECT_NE(s, nullptr);
        s->capacity = 40000;
        s->maxHull = s->hull = 10000;
        return *s;
    }
    // Ships at sea at these x (y 400), put into the x chain one by one.
    std::vector<uint16_t> AtSea(std::initializer_list<int> xs) {
        std::vector<uint16_t> ids;
        for (int x : xs) {
            uint16_t i;
            CShip& s = Alloc(&i);
            // Alloc leaves the ship in the port list. It has to come out before ReturnToSea links
            // it elsewhere, and its x must be set by then because that is what the chain is sorted
            // by.
            sm.RemoveFromPortList(i);
            s.SetChartPos(x, 400);
            s.state = kShipAtSea;
            sm.ReturnToSea(i);
            ids.push_back(i);
        }
        // The ids come back in the order of `xs`, not in chain order, so ids[k] is the ship first
        // placed at the k-th x.
        return ids;
    }
    // Must stay declared before `world` and `sm`: members are built in this order, and both
    // references are taken from it.
    SeaWorld sea;
    CWorld& world = sea.world;
    CShipManager& sm = sea.state.ships;
};

TEST_F(ShipManagerTest, PoolsGrowInStepsKeepingIndices) {
    uint16_t first = 0;
    CShip& s0 = Alloc(&first);
    s0.crew = 77;
    EXPECT_EQ(first, 0);
    EXPECT_EQ(sm.ShipCount(), 64);
    // With the first ship this makes 64 and fills the first step of the pool. The next allocation
    // is the one that must grow it to 128 and return index 64.
    for (int i = 1; i < 64; ++i) Alloc(nullptr);
    uint16_t index = 0;
    Alloc(&index);
    EXPECT_EQ(index, 64);
    EXPECT_EQ(sm.ShipCount(), 128);
    // Looks the ship up again by index, which shows that growing the pool kept both its number and
    // its contents.
    EXPECT_EQ(sm.GetShip(0)->crew, 77);
    EXPECT_EQ(sm.GetShip(0)->state, kShipIdle);

    EXPECT_EQ(sm.AllocCaptain(TestState().world, false), 0);
    EXPECT_EQ(sm.PersonCount(), 64);
    uint16_t convoyHead = 0xFFFF;
    EXPECT_EQ(sm.NewConvoy(convoyHead, 0), 0);
    EXPECT_EQ(sm.ConvoyCount(), 32);
}

TEST_F(ShipManagerTest, AllocationKindsSetStateAndChain) {
    // Makes the clock 25607. The pirate's build time lies 7 * 1024 = 7168 ticks back, which would
    // drop below zero from the 5000 set in SetUp.
    world.tick = 256 * 100 + 7;
    uint16_t b1, b2, port, laid, pirate, hazard;
    Alloc(&b1, 1, ShipKind::Building);
    Alloc(&b2, 1, ShipKind::Building);
    Alloc(&port, 2, ShipKind::InPort);
    Alloc(&laid, 0, ShipKind::LaidUp);
    Alloc(&pirate, 0, ShipKind::Pirate);
    Alloc(&hazard, 0, ShipKind::HazardMarker);
    EXPECT_EQ(sm.GetShip(b1)->state, kShipBuilding);
    // New orders are appended: the first ordered is worked on first.
    EXPECT_EQ(sm.TownBuildingList(TestState().world, 1), b1);
    EXPECT_EQ(sm.GetShip(b1)->next, b2);
    // The port list takes new ships at its head, the opposite of the building list: `laid` was
    // allocated after `port` and so comes before it.
    EXPECT_EQ(sm.portList, laid);
    EXPECT_EQ(sm.GetShip(laid)->next, port);
    EXPECT_EQ(sm.GetShip(laid)->state, kShipLaidUp);
    // The build time also depends on the ship's index. For index 3 it is 25607 - 1792 - 768 =
    // 23047.
    EXPECT_EQ(sm.GetShip(laid)->builtTick, world.tick - 7 * 256 - laid * 256u);
    EXPECT_EQ(sm.GetShip(pirate)->state, kShipPirate);
    EXPECT_EQ(sm.GetShip(pirate)->builtTick, world.tick - 7 * 1024u);
    EXPECT_EQ(sm.GetShip(hazard)->state, kShipHazard);
    for (uint16_t i : {pirate, hazard}) EXPECT_EQ(sm.CountChainsHolding(TestState().world, i), 0);
    // Placed at the town's approach point with no crew, captain or supplies.
    const CShip& p = *sm.GetShip(port);
    EXPECT_EQ(p.ChartX(), 900);
    EXPECT_EQ(p.ChartY(), 700);
    EXPECT_EQ(p.town, 2);
    EXPECT_EQ(p.tradeTown, 2);
    EXPECT_EQ(p.supplies, 0);
    EXPECT_EQ(p.captain, 0xFFFF);
}

TEST_F(ShipManagerTest, DeleteShipUnlinksEverywhereAndKeepsHeldRecords) {
    const uint16_t m = sea.AddMerchant(true);
    uint16_t a, b, c;
    Alloc(&a);
    Alloc(&b);
    Alloc(&c);
    // AddToFleet puts ships in at the head, so the fleet list reads c, b, a. Deleting b takes one
    // out of the middle, and c must then point to a.
    sea.AddToFleet(m, a);
    sea.AddToFleet(m, b);
    sea.AddToFleet(m, c);
    CShip& sb = *sm.GetShip(b);
    sb.captain = sm.AllocCaptain(TestState().world, false);
    const uint16_t captain = sb.captain;
    sb.path = std::make_shared<SeaRoute>();
    sb.ownPath = 1;

    // The hold has to come before the deletion. It makes the freed record go to the held list
    // instead of the free list, so its index cannot be handed out again yet.
    sm.HoldShip(b);
    sm.DeleteShip(TestState().world, TestState().seat.localMerchant, b);
    EXPECT_EQ(sb.state, kShipFree);
    EXPECT_EQ(sb.owner, 255);
    EXPECT_EQ(sb.captain, 0xFFFF);
    EXPECT_TRUE(sm.IsPersonFree(captain));
    EXPECT_EQ(sb.path, nullptr);
    // The merchant's own fleet list lets go of the freed ship.
    EXPECT_EQ(sea.Merchant(m).firstShip, c);
    EXPECT_EQ(sm.GetShip(c)->nextOfOwner, a);
    EXPECT_EQ(sea.Merchant(m).shipCount, 2);
    EXPECT_EQ(sm.heldShips, b);
    EXPECT_EQ(sm.CountChainsHolding(TestState().world, b), 1);

    // Deleting it again changes nothing; it is not reused while held.
    sm.DeleteShip(TestState().world, TestState().seat.localMerchant, b);
    EXPECT_EQ(sm.CountChainsHolding(TestState().world, b), 1);
    uint16_t reused = 0;
    // Three of the pool's 64 ships are already taken, so 61 more use up whatever is free without
    // growing it. After the release b is the only free record, which is why the next allocation
    // must return it.
    for (int i = 0; i < 61; ++i) {
        Alloc(&reused);
        EXPECT_NE(reused, b);
    }
    sm.ReleaseShip(b);
    EXPECT_EQ(sm.heldShips, 0xFFFF);
    EXPECT_EQ(sm.Ships().FreeHead(), b);
    Alloc(&reused);
    EXPECT_EQ(reused, b);
}

TEST_F(ShipManagerTest, DeleteShipLeavesConvoyAndRecomputesTotals) {
    uint16_t a, b;
    CShip& lead = Alloc(&a);
    CShip& other = Alloc(&b);
    other.capacity = 10000;
    sm.RemoveFromPortList(a);
    sm.RemoveFromPortList(b);
    uint16_t listHead = 0xFFFF;
    const uint16_t ci = sm.NewConvoy(listHead, a);
    CConvoy& c = *sm.GetConvoy(ci);
    // Links b into the convoy by hand, at the head of its chain, while a stays the lead. The
    // deletion below thus removes the chain's first ship without touching the lead.
    other.convoy = ci;
    other.next = c.firstShip;
    c.firstShip = b;
    // Linking by hand does not change the stored totals, so they are recomputed here: 40000 +
    // 10000 = 50000.
    c.UpdateTotals(sm);
    EXPECT_EQ(c.capacity, 50000);
    EXPECT_EQ(c.CountShips(sm), 2);
    sm.DeleteShip(TestState().world, TestState().seat.localMerchant, b);
    EXPECT_EQ(c.CountShips(sm), 1);
    EXPECT_EQ(c.capacity, 40000);
    EXPECT_EQ(c.lead, a);
    EXPECT_EQ(lead.convoy, ci);

    // Freeing the convoy frees the ships still in it as well, here the lead.
    sm.FreeConvoy(TestState().world, TestState().seat.localMerchant, ci);
    EXPECT_EQ(c.state, 255);
    EXPECT_EQ(lead.state, kShipFree);
    EXPECT_EQ(sm.Convoys().FreeHead(), ci);
    sm.FreeConvoy(TestState().world, TestState().seat.localMerchant, ci); // already free: nothing
    EXPECT_EQ(sm.Convoys().FreeHead(), ci);
}

TEST_F(ShipManagerTest, NamingCycleStepsFromTheSeedAndStopsWithoutNames) {
    sm.Clear(0, 0x1FF); // c = 511 - 285 = 226
    EXPECT_EQ(sm.nameStep, 226);
    sm.Clear(0, 3);
    EXPECT_EQ(sm.nameStep, 153);

    // Without names the counter is left alone instead of spinning forever,
    // and a new ship keeps its blank name.
    sm.nameIndex = 2;
    EXPECT_EQ(sm.NextShipNameIndex(), 0xFFFF);
    EXPECT_EQ(sm.nameIndex, 2);
    CShip s;
    s.Init(world.tick);
    // Cleared after Init so that a flag found set below could only come from NameNewShip.
    s.changeFlags = 0;
    sm.NameNewShip(s);
    EXPECT_EQ(s.nameIndex, 0xFFFF);
    EXPECT_EQ(s.name[0], 0);
    EXPECT_EQ(s.changeFlags, 0);
}

TEST_F(ShipManagerTest, AClearedManagerForgetsTheLastGamesSeaReach) {
    // A game played with the widest reach, then a game that sets none: the
    // second starts with the reach a new manager has, as on every machine.
    const CShipManager fresh;
    sm.SetSeaRanges(2);
    // Makes sure the wide reach really differs from the default. If it did not, the checks after
    // Clear would pass even if Clear reset nothing.
    ASSERT_NE(sm.attackRange2, fresh.attackRange2);
    sm.Clear(0, 3);
    EXPECT_EQ(sm.attackRange2, fresh.attackRange2);
    EXPECT_EQ(sm.contactRange2, fresh.contactRange2);
    EXPECT_EQ(sm.contactWindow, fresh.contactWindow);
}

TEST_F(ShipManagerTest, ListShipsInTownFilters) {
    const uint16_t m = sea.AddMerchant(true);
    uint16_t idle, damaged, routed, far, captained;
    Alloc(&idle, 1);
    Alloc(&damaged, 1).hull = 5000;
    Alloc(&routed, 1).autoFlags = 1;
    Alloc(&far, 2);
    Alloc(&captained, 1).captain = sm.AllocCaptain(TestState().world, false);
    for (uint16_t i : {idle, damaged, routed, far, captained}) sea.AddToFleet(m, i);
    sm.GetShip(captained)->level = 2;

    // Compares as sets, so the order in which the manager lists the ships does not matter.
    auto list = [&](int filter) {
        auto l = sm.ListShipsInTown(TestState().world, m, 1, filter);
        EXPECT_TRUE(l.has_value());
        return std::set<uint16_t>(l->begin(), l->end());
    };
    // Filter 0 leaves out the ship with autoFlags set, 1 keeps only the damaged one, 2 drops both
    // the routed and the captained ship, and 3 and 5 drop only the captained one. The ship in town
    // 2 never appears.
    EXPECT_EQ(list(0), (std::set<uint16_t>{idle, damaged, captained}));
    EXPECT_EQ(list(1), (std::set<uint16_t>{damaged}));
    EXPECT_EQ(list(2), (std::set<uint16_t>{idle, damaged}));
    EXPECT_EQ(list(3), (std::set<uint16_t>{idle, damaged, routed}));
    EXPECT_EQ(list(5), (std::set<uint16_t>{idle, damaged, routed}));
    EXPECT_TRUE(list(6).empty()); // not a guild member there
    // Bit 1 stands for town 1, the town being listed.
    sea.Merchant(m).guildMask = 1u << 1;
    EXPECT_EQ(list(6), list(7));
    // An unknown merchant gives no list, while a known merchant without ships in the town gives an
    // empty one. Callers can tell the two apart.
    EXPECT_FALSE(sm.ListShipsInTown(TestState().world, 7, 1, 0).has_value());
    EXPECT_TRUE(sm.ListShipsInTown(TestState().world, m, 0, 0)->empty());
}

TEST_F(ShipManagerTest, IncomingGoodsCountShipsAndConvoysAtSea) {
    uint16_t a, b;
    CShip& sa = Alloc(&a);
    CShip& sb = Alloc(&b);
    sm.RemoveFromPortList(a);
    sm.RemoveFromPortList(b);
    sa.state = kShipAtSea;
    sa.destTown = 2;
    sa.cargo[0] = 4000;
    sm.PushSeaList(a);
    sb.state = kShipAtSea;
    sb.destTown = 1;
    sb.cargo[3] = 600;
    // The convoy takes its state from its lead, so b is set to sea beforehand. b is reached only
    // through the convoy list, a only through the sea list, so both paths of the count are
    // covered.
    uint16_t ci = sm.NewConvoy(sm.convoyList, b);
    ASSERT_EQ(sm.GetConvoy(ci)->state, kShipAtSea);
    // A stale amount that no ship carries. The recount must clear it rather than add to what is
    // there.
    sea.Town(0).deliveries[5] = 99;
    sm.RecountIncomingGoods(TestState().world);
    EXPECT_EQ(sea.Town(2).deliveries[0], 4000);
    EXPECT_EQ(sea.Town(1).deliveries[3], 600);
    EXPECT_EQ(sea.Town(0).deliveries[5], 0);
}

TEST_F(ShipManagerTest, FleetStatisticsSkipLostAndBuildingShips) {
    const uint16_t m = sea.AddMerchant(false);
    uint16_t a, b, lost;
    CShip& sa = Alloc(&a);
    CShip& sb = Alloc(&b);
    // Has the same full hull as the others, so counting it would raise the hull sum from 15000 to
    // 25000 and fail the check below.
    Alloc(&lost).state = kShipLost;
    for (uint16_t i : {a, b, lost}) sea.AddToFleet(m, i);
    sa.hull = 5000;
    sa.crew = 10;
    sa.voyages = 2;
    sa.loadFactorSum = 1.0f;
    sb.crew = 7;
    sb.captain = sm.AllocCaptain(TestState().world, false);
    const FleetStatistics st = sm.GetFleetStatistics(sea.Merchant(m).firstShip);
    EXPECT_EQ(st.captained, 1);
    EXPECT_EQ(st.crew, 17);
    EXPECT_EQ(st.loadPercent, 25); // (50 + 0) / 2
    // The result is in hundredths of a percent: hulls of 5000 and 10000 average 7500, which is 75
    // percent.
    EXPECT_EQ(st.hullPercent, 15000 * 100 / 200);
    // An empty fleet gives 0 instead of dividing by a ship count of zero.
    EXPECT_EQ(sm.GetFleetStatistics(0xFFFF).hullPercent, 0);
}

TEST_F(ShipManagerTest, XChainStaysSorted) {
    const std::vector<uint16_t> ids = AtSea({500, 100, 900, 300, 300, 700});
    // Finds the left end by walking back from ids[0], so that ship must stay in the chain
    // throughout the test.
    auto order = [&] {
        uint16_t i = ids[0];
        while (sm.GetShip(i)->prevByX != 0xFFFF) i = sm.GetShip(i)->prevByX;
        std::vector<int> out;
        for (; i != 0xFFFF; i = sm.GetShip(i)->nextByX) out.push_back(sm.GetShip(i)->ChartX());
        return out;
    };
    EXPECT_EQ(order(), (std::vector<int>{100, 300, 300, 500, 700, 900}));
    // Moving the ship does not re-sort it; the chain is out of order until SortByX runs.
    sm.GetShip(ids[1])->SetChartPos(800, 400);
    sm.SortByX(ids[1]);
    EXPECT_EQ(order(), (std::vector<int>{300, 300, 500, 700, 800, 900}));
    sm.RemoveFromSeaList(ids[2]);
    EXPECT_EQ(order(), (std::vector<int>{300, 300, 500, 700, 800}));
    EXPECT_EQ(sm.CountChainsHolding(TestState().world, ids[2]), 0);
}

// A ship re-sorted to the left passes every ship at its x or right of it,
// to the right every ship left of it, keeping their order; both links of
// every pair agree after each move.
TEST_F(ShipManagerTest, XChainPutsAShipBeforeItsEquals) {
    const std::vector<uint16_t> ids = AtSea({100, 300, 300, 300, 500, 700});
    auto order = [&] {
        uint16_t i = ids[0];
        while (sm.GetShip(i)->prevByX != 0xFFFF) i = sm.GetShip(i)->prevByX;
        std::vector<uint16_t> out;
        for (uint16_t prev = 0xFFFF; i != 0xFFFF; prev = i, i = sm.GetShip(i)->nextByX) {
            EXPECT_EQ(sm.GetShip(i)->prevByX, prev);
            out.push_back(i);
        }
        return out;
    };
    const std::vector<uint16_t> before = order();
    auto at = [&](int x) {
        std::vector<uint16_t> out;
        for (uint16_t i : before)
            if (sm.GetShip(i)->ChartX() == x) out.push_back(i);
        return out;
    };
    const std::vector<uint16_t> equals = at(300);
    ASSERT_EQ(equals.size(), 3u);
    struct Case {
        size_t moved; // index into `before`
        int x;
    };
    // The last five: a ship level with its left neighbour goes before it at
    // the chain's left end, at its right end and in the middle.
    for (const Case c : {Case{4, 300}, Case{5, 300}, Case{0, 300}, Case{1, 50}, Case{0, 600}, Case{5, 250},
                         Case{1, 250}, Case{5, 999}, Case{4, 999}, Case{5, 999}, Case{3, 300}}) {
        // The cases build on one another, and `moved` is looked up in the chain as the previous
        // case left it. The second Case{5, 999} starts from x 250, 250, 300, 300, 999, 999: the
        // last ship keeps its x, yet must change places with its left neighbour.
        const std::vector<uint16_t> was = order();
        const uint16_t ship = was[c.moved];
        sm.GetShip(ship)->SetChartPos(c.x, 400);
        sm.SortByX(ship);
        // The expected order: the others as they were, the ship before the
        // first of them at or right of its x.
        std::vector<uint16_t> want;
        bool placed = false;
        for (uint16_t i : was) {
            if (i == ship) continue;
            if (!placed && sm.GetShip(i)->ChartX() >= c.x) {
                want.push_back(ship);
                placed = true;
            }
            want.push_back(i);
        }
        if (!placed) want.push_back(ship);
        EXPECT_EQ(order(), want) << "ship " << ship << " to x " << c.x;
    }
}

TEST_F(ShipManagerTest, EveryShipStaysInExactlyOneChain) {
    // A seeded random mix of allocations, moves between chains, convoys,
    // holds and deletions; after every step each used ship is in exactly one
    // chain (or in none for the kinds kept outside) and each free one in the
    // free or held list.
    const uint16_t m = sea.AddMerchant(false);
    uint32_t state = 12345;
    // The fixed seed gives the same sequence on every run, so a failing step can be repeated. The
    // multiplication wraps in 32 bits, and the result lies in 0 to n - 1; n must not be 0.
    auto rnd = [&](uint32_t n) {
        state = state * 214013u + 2531011u;
        return ((state >> 16) & 0x7FFF) % n;
    };
    std::vector<uint16_t> live;
    std::set<uint16_t> outside;
    for (int step = 0; step < 400; ++step) {
        const uint32_t op = rnd(7);
        // An empty `live` forces an allocation, which also keeps the branches below from calling
        // rnd(0).
        if (op <= 1 || live.empty()) {
            uint16_t i;
            const ShipKind kind = static_cast<ShipKind>(rnd(4));
            Alloc(&i, static_cast<uint8_t>(rnd(3)), kind);
            if (kind != ShipKind::Pirate) sea.AddToFleet(m, i);
            live.push_back(i);
            if (kind == ShipKind::Pirate) outside.insert(i);
        } else if (op == 2) {
            const size_t k = rnd(static_cast<uint32_t>(live.size()));
            const uint16_t i = live[k];
            // About one deletion in three goes through the held list, so both ways of freeing a
            // ship are mixed in.
            if (rnd(3) == 0) sm.HoldShip(i);
            sm.DeleteShip(TestState().world, TestState().seat.localMerchant, i);
            live.erase(live.begin() + static_cast<long>(k));
            outside.erase(i);
        } else if (op == 3) {
            // Port to sea.
            const uint16_t i = live[rnd(static_cast<uint32_t>(live.size()))];
            // The picked ship may be building, at sea or in a convoy. UnlinkFromChain then returns
            // false and the step does nothing, so only ships really taken from the port list are
            // moved.
            if (sm.UnlinkFromChain(sm.portList, i)) {
                sm.GetShip(i)->state = kShipAtSea;
                sm.ReturnToSea(i);
            }
        } else if (op == 4) {
            // A port ship leads a new convoy.
            const uint16_t i = live[rnd(static_cast<uint32_t>(live.size()))];
            // The convoy test comes first because the unlink already changes the port list; a ship
            // taken out there must go on into a convoy.
            if (sm.GetShip(i)->convoy == 0xFFFF && sm.UnlinkFromChain(sm.portList, i))
                sm.NewConvoy(sm.convoyList, i);
        } else if (op == 5 && !live.empty()) {
            // Ships are held only just before they are deleted, so a live one is never on the held
            // list, and releasing it must leave the chains as they were.
            sm.ReleaseShip(live[rnd(static_cast<uint32_t>(live.size()))]);
        } else {
            sm.ReleaseShip(0xFFFF);
        }
        // Walks the whole pool, so records that are free, held or not yet used are checked too,
        // each expected in one list.
        for (uint16_t i = 0; i < sm.ShipCount(); ++i) {
            const CShip& s = *sm.GetShip(i);
            const int expected = s.IsUsed() && outside.count(i) ? 0 : 1;
            // ASSERT stops at the first broken step, since later steps would only work on chains
            // that are already damaged.
            ASSERT_EQ(sm.CountChainsHolding(TestState().world, i), expected) << "ship " << i << " after step " << step;
        }
    }
}

} // namespace
