// A route read from a file becomes its ship's route: at once in a game
// without a network, by its differences over passes in a network game, and
// both ways to the same stops.

#include <gtest/gtest.h>

#include "../world/WorldFixture.h"
#include "kit/TestSession.h"
#include "rules/AutoRoutes.h"
#include "rules/GameCommand.h"
#include "session/GameSession.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Town.h"

#include <array>
#include <climits>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

using Cmd = CGameCommand;
constexpr uint16_t kMerchant = 0;

// A stop as a route file holds it, linked to the next.
CRouteStop FileStop(uint8_t town, uint8_t flags, int seed) {
    CRouteStop s;
    s.InitNew(0);
    s.next = 1;
    s.town = town;
    s.flags = flags;
    for (int g = 0; g < kGoodsCount; ++g) {
        s.order[static_cast<size_t>(g)] = static_cast<uint8_t>((g * 5 + seed) % kGoodsCount);
        s.limit[static_cast<size_t>(g)] = (g + seed) % 3 == 0 ? 0 : (g % 2 ? 1 : -1) * (100 + 10 * g + seed);
        s.amount[static_cast<size_t>(g)] = 2000 * ((g + seed) % 4);
    }
    return s;
}

class RouteEdit : public ::testing::Test {
protected:
    void SetUp() override {
        TestSession().Reset();
        TestSession().OpenLocalGame(kSessionSingle);
        MakeWorld(TestState().world, 4, 1);
        TestState().ships.Clear();
        for (uint32_t t = 0; t < 4; ++t) TestState().world.GetTown(t)->buildingFlags |= TownBuildings::kQuay;
        ship = NewShipInPort(kMerchant, 1);
        ASSERT_NE(ship, kNoIndex);
        TestState().world.FindKontor(kMerchant, 2, true);
        // The file: four stops, one in no town of the game; the last ends it,
        // and a stop after it is never read.
        file = {FileStop(2, CRouteStop::kMarked, 1), FileStop(0, CRouteStop::kRepair, 2), FileStop(77, 0, 3),
                FileStop(3, CRouteStop::kSkip, 4), FileStop(1, 0, 5)};
        file[3].next = 0;
    }
    void TearDown() override {
        TestSession().Reset();
        TestState().ships.Clear();
        TestState().world.Clear(0);
    }
    CShip& Ship() { return *TestState().ships.GetShip(ship); }
    static void Run(Cmd c) {
        c.sender = kHostSlot;
        ExecuteCommand(TestState(), c);
    }
    std::vector<CRouteStop> RouteStops() {
        std::vector<CRouteStop> out;
        for (uint16_t s : TestState().ships.Routes().Ring(Ship().routeStop)) {
            CRouteStop copy = *TestState().ships.Routes().Get(s);
            copy.next = 0;
            out.push_back(copy);
        }
        return out;
    }
    void Load(std::vector<CRouteStop> stops) {
        TestSession().routeEdit = std::move(stops);
        TestSession().routeEditShip = ship;
    }
    // Network passes: each commits, then the commands it sent run. The
    // outgoing block starts with `busy` commands of others in it.
    int NetworkPasses(uint16_t busy) {
        TestSession().modeFlags = kSessionNetwork | kSessionRunning;
        for (uint16_t i = 0; i < busy; ++i) TestSession().outgoing.Append(Cmd(kCmdNone));
        int passes = 0;
        while (TestSession().routeEdit && passes < 20) {
            ++passes;
            TestSession().CommitRouteEdit();
            std::vector<Cmd> sent(TestSession().outgoing.Commands().begin(), TestSession().outgoing.Commands().end());
            TestSession().outgoing.Reset();
            for (Cmd c : sent) {
                if (c.id == kCmdNone) continue;
                sentCount++;
                ExecuteCommand(TestState(), c);
            }
        }
        return passes;
    }

    uint16_t ship = kNoIndex;
    std::vector<CRouteStop> file;
    int sentCount = 0;
};

} // namespace

TEST_F(RouteEdit, OneGameAtOneMachineAndANetworkGameEndWithTheSameStops) {
    Load(file);
    TestSession().CommitRouteEdit();
    EXPECT_FALSE(TestSession().routeEdit);
    EXPECT_EQ(TestSession().routeEditShip, 0xFFFF);
    const std::vector<CRouteStop> local = RouteStops();
    ASSERT_EQ(local.size(), 3u);
    EXPECT_EQ(local[0].town, 2);
    EXPECT_EQ(local[1].town, 0);
    EXPECT_EQ(local[2].town, 3);
    // Without an office in town 0, its office moves are dropped.
    for (int g = 0; g < kGoodsCount; ++g) {
        if (local[1].limit[static_cast<size_t>(g)] == 0) {
            EXPECT_EQ(local[1].amount[static_cast<size_t>(g)], 0);
        }
        EXPECT_EQ(local[0].amount[static_cast<size_t>(g)], file[0].amount[static_cast<size_t>(g)]);
    }

    // The same file over the network onto a ship whose route has two stops,
    // first with a block nearly full, so that the differences take passes.
    Run(Cmd(kNewRoute, ship, 1, 2));
    Load(file);
    const int passes = NetworkPasses(40);
    EXPECT_FALSE(TestSession().routeEdit);
    EXPECT_GT(passes, 2) << "a new ring first, then its stops, a block at a time";
    EXPECT_EQ(RouteStops(), local);

    // Once more onto the finished route: nothing differs, nothing is sent.
    Load(file);
    sentCount = 0;
    EXPECT_EQ(NetworkPasses(0), 1);
    EXPECT_EQ(sentCount, 0);
}

TEST_F(RouteEdit, AFileOfNoTownOfTheGameIsDroppedAndLargeShipsSkipShallowTowns) {
    for (CRouteStop& s : file) s.town = 200;
    const uint16_t before = Ship().routeStop;
    Load(file);
    EXPECT_EQ(NetworkPasses(0), 1);
    EXPECT_EQ(sentCount, 0);
    EXPECT_FALSE(TestSession().routeEdit);
    EXPECT_EQ(Ship().routeStop, before);

    // Town 0 is too shallow for a ship of class 2.
    TestSession().modeFlags = kSessionSingle | kSessionRunning;
    TestState().world.GetTown(0)->situation |= TownSituation::kNoLargeShips;
    Ship().shipClass = 2;
    file = {FileStop(2, 0, 1), FileStop(0, 0, 2), FileStop(3, 0, 3)};
    file.back().next = 0;
    Load(file);
    TestSession().CommitRouteEdit();
    const std::vector<CRouteStop> stops = RouteStops();
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[0].town, 2);
    EXPECT_EQ(stops[1].town, 3);

    // A file whose stops all link on is read to the buffer's end, no further.
    for (CRouteStop& s : file) s.next = 1;
    Load(file);
    TestSession().CommitRouteEdit();
    EXPECT_EQ(RouteStops().size(), 2u);
}

TEST_F(RouteEdit, AsMuchAsPossibleCrossesTheNetworkAndLargerAmountsAreBounded) {
    // "As much as possible" (1,000,000,000 with its sign) is what the editor
    // sends; a file asking more is held to it, and an order that is no
    // permutation is repaired, so that the commands pass and the passes end.
    file = {FileStop(2, CRouteStop::kMarked, 1)};
    file[0].next = 0;
    file[0].amount[0] = kRouteAmountMax;
    file[0].limit[0] = -90;
    file[0].amount[1] = INT32_MIN;
    file[0].limit[1] = INT32_MAX;
    file[0].amount[2] = -kRouteAmountMax;
    file[0].limit[2] = 0;
    file[0].order.fill(7);
    Load(file);
    EXPECT_LT(NetworkPasses(0), 20);
    EXPECT_FALSE(TestSession().routeEdit);
    const std::vector<CRouteStop> stops = RouteStops();
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].amount[0], kRouteAmountMax);
    EXPECT_EQ(stops[0].limit[0], -90);
    EXPECT_EQ(stops[0].amount[1], -kRouteAmountMax);
    EXPECT_EQ(stops[0].limit[1], kRouteAmountMax);
    EXPECT_EQ(stops[0].amount[2], -kRouteAmountMax) << "town 2 has the owner's office";
    std::array<bool, kGoodsCount> seen{};
    for (uint8_t g : stops[0].order) {
        ASSERT_LT(g, kGoodsCount);
        EXPECT_FALSE(seen[g]) << int{g};
        seen[g] = true;
    }
}
