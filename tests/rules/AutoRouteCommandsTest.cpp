// The automatic-route commands on a small world: merchant 0's ship lies in
// town 1 with a captain; towns 1 and 2 have a quay, town 0 has none.

#include <gtest/gtest.h>

#include "../world/WorldFixture.h"
#include "kit/TestSession.h"
#include "rules/AutoRouteCommands.h"
#include "rules/AutoRoutes.h"
#include "rules/GameCommand.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Merchant.h"
#include "world/Town.h"

#include <array>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

using Cmd = CGameCommand;
using Order = std::array<uint8_t, kGoodsCount>;
constexpr uint16_t kMerchant = 0;
constexpr uint8_t kTown = 1;

Order Identity() {
    Order o{};
    for (int g = 0; g < kGoodsCount; ++g) o[static_cast<size_t>(g)] = static_cast<uint8_t>(g);
    return o;
}

class AutoRouteCommands : public ::testing::Test {
protected:
    void SetUp() override {
        MakeWorld(TestState().world, 3, 2);
        OpenMarkets(TestState().world);
        TestState().ships.Clear();
        for (uint32_t t : {1u, 2u}) TestState().world.GetTown(t)->buildingFlags |= TownBuildings::kQuay;
        ship = NewShipInPort(kMerchant, kTown);
        ASSERT_NE(ship, kNoIndex);
        Ship().captain = TestState().ships.AllocCaptain(TestState().world, false);
        Ship().crew = 40;
        Ship().supplies = 1000;
    }
    void TearDown() override {
        TestState().ships.Clear();
        TestState().world.Clear(0);
    }
    static void Run(Cmd cmd) {
        cmd.sender = kHostSlot;
        ExecuteCommand(TestState(), cmd);
    }
    CShip& Ship() { return *TestState().ships.GetShip(ship); }
    static CRouteStops& Routes() { return TestState().ships.Routes(); }
    static CRouteStop& Stop(uint16_t s) { return *Routes().Get(s); }
    std::vector<uint16_t> Ring() { return Routes().Ring(Ship().routeStop); }
    // The ship's route: `n` stops in the town.
    void NewRoute(int32_t n, int32_t town = kTown) { Run(Cmd(kNewRoute, ship, town, n)); }

    uint16_t ship = kNoIndex;
};

} // namespace

TEST_F(AutoRouteCommands, ANewRouteIsARingOfFreshStopsWhoseFirstIsTheStart) {
    NewRoute(4, 2);
    const std::vector<uint16_t> ring = Ring();
    ASSERT_EQ(ring.size(), 4u);
    EXPECT_TRUE(Routes().IsRing(ring[0]));
    for (uint16_t s : ring) {
        EXPECT_EQ(Stop(s).town, 2);
        EXPECT_EQ(Stop(s).flags, s == ring[0] ? CRouteStop::kMarked : 0);
        EXPECT_EQ(Stop(s).order, Identity());
    }
    // A second route takes the place of the first, whose stops are free again.
    NewRoute(2);
    EXPECT_EQ(Ring().size(), 2u);
    for (uint16_t s : ring)
        if (Ring()[0] != s && Ring()[1] != s) {
            EXPECT_TRUE(Routes().IsFree(s));
        }
    // No stops, no town, or too many: refused.
    const uint16_t before = Ship().routeStop;
    for (const Cmd& c : {Cmd(kNewRoute, ship, kTown, 0), Cmd(kNewRoute, ship, 3, 2),
                         Cmd(kNewRoute, ship, kTown, kMaxRouteStops + 1)}) {
        Run(c);
        EXPECT_EQ(Ship().routeStop, before);
    }
}

TEST_F(AutoRouteCommands, AStopsGoodsOrderMovesAndIsRepairedIntoAPermutation) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, uint8_t>> set; // places set before the command
        int good;
        int place;
        std::vector<std::pair<int, uint8_t>> expect; // places that differ from 0..23 afterwards
    };
    const Case cases[] = {
        {"good 5 from place 0 to 3", {{0, 5}, {5, 0}}, 5, 3, {{0, 1}, {1, 2}, {2, 3}, {3, 5}, {5, 0}}},
        {"good 5 from place 5 to 1", {}, 5, 1, {{1, 5}, {2, 1}, {3, 2}, {4, 3}, {5, 4}}},
        {"a good the order lacks resets it", {{7, 3}}, 7, 0, {}},
        {"good 2 twice, good 11 missing", {{4, 2}, {9, 2}, {11, 9}, {2, 4}}, 6, 24,
         {{2, 4}, {4, 11}, {9, 2}, {11, 9}}},
        {"an entry that is no good", {{6, 200}}, 0, 24, {}},
    };
    NewRoute(1);
    const uint16_t s = Ship().routeStop;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Order order = Identity();
        for (auto [p, g] : c.set) order[static_cast<size_t>(p)] = g;
        Stop(s).order = order;
        Run(ToCommand(cmd::SetStopOrder{s, kMerchant, static_cast<uint16_t>(c.good), static_cast<uint16_t>(c.place),
                                        4000, -250}));
        Order expect = Identity();
        for (auto [p, g] : c.expect) expect[static_cast<size_t>(p)] = g;
        EXPECT_EQ(Stop(s).order, expect);
    }
    // The amount and limit of the good, and the editor's next default.
    EXPECT_EQ(Stop(s).amount[0], 4000);
    EXPECT_EQ(Stop(s).limit[0], -250);
    EXPECT_EQ(TestState().world.GetMerchant(kMerchant)->priceLimitsSecond[0][1], 250);
    // An owner who is no merchant could keep no default: the order is refused.
    const int32_t limit = Stop(s).limit[1];
    Run(ToCommand(cmd::SetStopOrder{s, 0x7777, 1, 24, 2000, 900}));
    EXPECT_EQ(Stop(s).limit[1], limit);
}

TEST_F(AutoRouteCommands, AStopOrderTakesAsMuchAsPossibleButNothingBeyond) {
    NewRoute(1);
    const uint16_t s = Ship().routeStop;
    struct Case {
        int32_t amount, limit;
        bool stored;
    };
    // The editor sends 1,000,000,000 with the action's sign for "as much as
    // possible"; a larger magnitude is no order the editor makes.
    const Case cases[] = {{kRouteAmountMax, -40, true},        {-kRouteAmountMax, 0, true},
                          {kRouteAmountMax, kRouteAmountMax, true}, {kRouteAmountMax + 1, 10, false},
                          {4000, -kRouteAmountMax - 1, false},  {INT32_MIN, 10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " at " << c.limit);
        Stop(s).amount[3] = 1234;
        Stop(s).limit[3] = 55;
        Run(ToCommand(cmd::SetStopOrder{s, kMerchant, 3, 3, c.amount, c.limit}));
        EXPECT_EQ(Stop(s).amount[3], c.stored ? c.amount : 1234);
        EXPECT_EQ(Stop(s).limit[3], c.stored ? c.limit : 55);
    }
}

TEST_F(AutoRouteCommands, StopsAreAddedMovedToATownAndDeleted) {
    NewRoute(1);
    const uint16_t first = Ship().routeStop;
    Run(Cmd(kAddRouteStop, first, 1, 2, ship));
    Run(Cmd(kAddRouteStop, first, 1, 0, ship));
    std::vector<uint16_t> ring = Ring();
    ASSERT_EQ(ring.size(), 3u);
    EXPECT_EQ(Stop(ring[1]).town, 0);
    EXPECT_EQ(Stop(ring[2]).town, 2);

    // To another town: only the start mark stays, office moves go without an
    // office there.
    Stop(first).flags = CRouteStop::kMarked | CRouteStop::kSkip;
    Stop(first).limit[4] = 0;
    Stop(first).amount[4] = 2000;
    Stop(first).amount[5] = 2000;
    Run(Cmd(kAddRouteStop, first, 0, 2, ship));
    EXPECT_EQ(Stop(first).town, 2);
    EXPECT_EQ(Stop(first).flags, CRouteStop::kMarked);
    EXPECT_EQ(Stop(first).amount[4], 0);
    EXPECT_EQ(Stop(first).amount[5], 2000);

    // Deleting the start stop hands its mark on and moves the ship on.
    Run(Cmd(kAddRouteStop, first, 0, 99, ship));
    ring = Ring();
    ASSERT_EQ(ring.size(), 2u);
    EXPECT_EQ(Ship().routeStop, ring[0]);
    EXPECT_TRUE(Stop(ring[0]).flags & CRouteStop::kMarked);
    Run(Cmd(kAddRouteStop, ring[0], 0, 99, ship));
    Run(Cmd(kAddRouteStop, Ship().routeStop, 0, 99, ship));
    EXPECT_EQ(Ship().routeStop, kNoIndex) << "the only stop deleted: no route";
}

TEST_F(AutoRouteCommands, AStopIsAddedOnlyInATownOfTheGame) {
    NewRoute(1);
    const uint16_t first = Ship().routeStop;
    for (int32_t town : {-1, 99, 0xFFFF}) {
        Cmd add(kAddRouteStop, first, 1, town, ship);
        add.sender = kHostSlot;
        EXPECT_FALSE(GameCommandTable().Accepts(TestState(), add)) << "a stop added in town " << town;
    }
    Run(Cmd(kAddRouteStop, first, 1, 2, ship));
    EXPECT_EQ(Ring().size(), 2u);
}

TEST_F(AutoRouteCommands, EditingTheRingMovesAStopOrDeletesItOutsideTheRing) {
    NewRoute(3);
    const std::vector<uint16_t> ring = Ring();
    // The ship's current stop goes behind the next one and stays the start.
    Run(Cmd(kEditRouteStop, ship, ring[0], ring[1], 1));
    EXPECT_EQ(Ship().routeStop, ring[1]);
    EXPECT_EQ(Ring(), (std::vector<uint16_t>{ring[1], ring[0], ring[2]}));
    EXPECT_EQ(Stop(ring[0]).flags & CRouteStop::kMarked, CRouteStop::kMarked);
    EXPECT_EQ(Stop(ring[1]).flags & CRouteStop::kMarked, 0);

    // A stop of no ring of this route: the moved stop is deleted.
    const uint16_t stray = Routes().Grow();
    Run(Cmd(kEditRouteStop, ship, ring[2], stray, 0));
    EXPECT_EQ(Ring().size(), 2u);
    EXPECT_TRUE(Routes().IsFree(ring[2]));

    // The last stop deleted: no route, and the route is off.
    Ship().autoFlags = 1;
    Run(Cmd(kEditRouteStop, ship, Ring()[1], stray, 0));
    Run(Cmd(kEditRouteStop, ship, Ring()[0], stray, 0));
    EXPECT_EQ(Ship().routeStop, kNoIndex);
    EXPECT_EQ(Ship().autoFlags & 3, 0);
}

TEST_F(AutoRouteCommands, StopFlagsAskingForRepairNeedAQuay) {
    struct Case {
        int32_t town, flags;
        uint8_t stored;
    };
    NewRoute(1);
    const uint16_t s = Ship().routeStop;
    for (const Case& c : {Case{0, 1, 8}, Case{0, 3, 10}, Case{1, 1, 1}, Case{2, 6, 6}, Case{99, 1, 0}}) {
        Stop(s).town = static_cast<uint8_t>(c.town);
        Run(Cmd(kSetStopFlags, s, c.flags));
        EXPECT_EQ(Stop(s).flags, c.stored) << "town " << c.town << " flags " << c.flags;
    }
}

TEST_F(AutoRouteCommands, ARouteStartsAtItsFirstStopWithWorkAndStops) {
    NewRoute(2);
    const std::vector<uint16_t> ring = Ring();
    // Nothing to do anywhere: the route does not start.
    Run(Cmd(kSetRouteActive, ship, 1));
    EXPECT_EQ(Ship().autoFlags & 1, 0);
    EXPECT_EQ(Ship().routeStop, ring[0]);

    // Beer to sell at the second stop, in town 2.
    Stop(ring[1]).town = 2;
    Stop(ring[1]).limit[3] = 50;
    Stop(ring[1]).amount[3] = 2000;
    Ship().cargo[3] = 1000;
    Run(Cmd(kSetRouteActive, ship, 1));
    EXPECT_EQ(Ship().routeStop, ring[1]);
    EXPECT_EQ(Ship().autoFlags & 1, 1);
    EXPECT_EQ(Ship().cargo[3], 1000);

    Run(Cmd(kSetRouteActive, ship, 0));
    EXPECT_EQ(Ship().autoFlags & 3, 0);
    EXPECT_EQ(Ship().destTown, Ship().town);
}

TEST_F(AutoRouteCommands, TheViewHearsOfEveryRouteStartedStoppedOrReordered) {
    struct Recorder : IGameView {
        void RouteChanged(uint16_t s) override { ships.push_back(s); }
        std::vector<uint16_t> ships;
    } view;
    IGameView* previous = SetGameView(&view);
    NewRoute(2);
    const std::vector<uint16_t> ring = Ring();
    // A command refused by its check tells nobody.
    Run(Cmd(kSetRouteActive, 999, 1));
    Run(Cmd(kEditRouteStop, 999, ring[0], ring[1], 0));
    EXPECT_TRUE(view.ships.empty());
    Run(Cmd(kSetRouteActive, ship, 1));
    Run(Cmd(kEditRouteStop, ship, ring[0], ring[1], 0));
    Run(Cmd(kSetRouteActive, ship, 0));
    EXPECT_EQ(view.ships, (std::vector<uint16_t>{ship, ship, ship}));
    SetGameView(previous);
}
