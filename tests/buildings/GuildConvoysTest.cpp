// The guild's public convoys: the order of the rows (ships in port ahead
// of later departures), the figures of a row counted over the leader's own
// ships, and the route and departure lines.
#include "buildings/GuildConvoys.h"

#include "common/Cp1252.h"
#include "kit/ConvoyKit.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

class GuildConvoysTest : public ::testing::Test {
protected:
    void SetUp() override {
        state.world.Clear(1300 * kTicksPerYear);
        for (uint8_t t = 0; t < 2; ++t) state.world.AppendTown(t, 0, state.names);
        state.names.SetTownName(0, "Lübeck"_cp);
        state.names.SetTownName(1, "Bergen");
        for (int i = 0; i < 2; ++i) state.world.AddMerchant(0, 1, 3, 4);
        state.ships.Clear(0, 3);
    }
    // A convoy of `shipCount` ships of merchant 0 in `convoyState`, its
    // departure delay `delay`.
    uint16_t Convoy(uint16_t convoyState, uint16_t delay, int shipCount = 1) {
        std::vector<uint16_t> members;
        for (int i = 0; i < shipCount; ++i) members.push_back(test::ShipAtSea(state, 0, 1000, 1000));
        uint16_t c = 0xFFFF;
        if (shipCount == 1) c = test::ConvoyOfShips(state.ships, {members[0]}, convoyState);
        if (shipCount == 3) c = test::ConvoyOfShips(state.ships, {members[0], members[1], members[2]}, convoyState);
        CConvoy& cv = *state.ships.GetConvoy(c);
        cv.lead = members[0];
        cv.timer = delay;
        cv.owner = 0;
        return c;
    }
    CShip& LeadOf(uint16_t c) { return *state.ships.GetShip(state.ships.GetConvoy(c)->lead); }

    CGameState state;
};

TEST_F(GuildConvoysTest, ConvoysInPortGoAheadOfTheFirstInPortOrOfALaterDeparture) {
    const uint16_t portA = Convoy(kShipIdle, 50), portB = Convoy(kShipIdle, 50);
    const uint16_t seaSoon = Convoy(kShipAtSea, 10), seaLate = Convoy(kShipAtSea, 100);
    const uint16_t portSoon = Convoy(1, 20), seaMid = Convoy(3, 30);
    struct Case {
        std::vector<uint16_t> fetched, shown;
    };
    const Case cases[] = {
        {{portA, portB}, {portB, portA}},
        {{seaSoon, portA}, {seaSoon, portA}},
        {{seaLate, portA}, {portA, seaLate}},
        {{seaSoon, portSoon, seaMid, portA}, {seaSoon, portA, portSoon, seaMid}},
        {{seaLate, 900, portA}, {portA, seaLate}}, // no convoy at 900
        {{}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(SortConvoys(state.ships, c.fetched), c.shown);
}

TEST_F(GuildConvoysTest, FiguresCountOnlyTheLeadersShipsAndAConvoyWithoutThemHasNoCondition) {
    const uint16_t c = Convoy(kShipIdle, 0, 3);
    CConvoy& cv = *state.ships.GetConvoy(c);
    std::vector<uint16_t> members;
    state.ships.Ships().ForEachInChain(cv.firstShip, &CShip::next, [&](uint16_t i, const CShip&) { members.push_back(i); });
    ASSERT_EQ(members.size(), 3u);
    const int32_t hulls[3] = {50, 101, 0};
    for (size_t i = 0; i < 3; ++i) {
        CShip& s = *state.ships.GetShip(members[i]);
        s.maxHull = 100;
        s.hull = hulls[i];
        s.crew = static_cast<uint16_t>(10 * (i + 1));
        s.strength = 7;
    }
    // The third ship sails with the convoy for an escort fee: another's.
    state.ships.GetShip(members[2])->owner = 1;
    cv.lead = members[0];
    PublicConvoyFigures f = CountConvoyFigures(state.ships, cv);
    EXPECT_EQ(f.ships, 3);
    EXPECT_EQ(f.condition, 75); // (50 + 101) / 2
    EXPECT_EQ(f.crew, 30);
    EXPECT_EQ(f.strength, 14);

    // A hull of 0 counts as nothing rather than dividing by it.
    state.ships.GetShip(members[0])->maxHull = 0;
    EXPECT_EQ(CountConvoyFigures(state.ships, cv).condition, 50);

    // Without a lead ship no ship is the leader's: "-/-", not a division
    // by nothing.
    cv.lead = 0xFFFF;
    f = CountConvoyFigures(state.ships, cv);
    EXPECT_EQ(f.ships, 3);
    EXPECT_EQ(f.condition, -1);
    EXPECT_EQ(ConvoyConditionText(f.condition), "-/-");
    EXPECT_EQ(ConvoyConditionText(75), "75");
}

TEST_F(GuildConvoysTest, RowsNameTheLeaderTheRouteAndTheDeparture) {
    const uint16_t port = Convoy(kShipIdle, 3 * kTicksPerDay);
    std::snprintf(LeadOf(port).name, sizeof LeadOf(port).name, "Santa Ana");
    CConvoy& p = *state.ships.GetConvoy(port);
    p.fromTown = 0;
    p.destTown = 1;
    const uint32_t now = DateToTicks(30, 0, 1301) + 10;
    EXPECT_EQ(ConvoyNameLine(state.ships, p), "\\f1_Convoy Santa Ana");
    EXPECT_EQ(ConvoyRouteLine(state, p), "\\f1_Lübeck -> Bergen"_cp);
    EXPECT_EQ(ConvoyDepartureLine(p, now), "\\f1_Partida: 2 de feb. de 1301");

    const uint16_t sea = Convoy(kShipAtSea, 0);
    CConvoy& s = *state.ships.GetConvoy(sea);
    s.fromTown = 1;
    s.destTown = 0;
    EXPECT_EQ(ConvoyDepartureLine(s, now), "\\f1_En el mar");
    s.destTown = 127;
    EXPECT_EQ(ConvoyRouteLine(state, s), "\\f1_De expedición"_cp);
    EXPECT_EQ(ConvoyDepartureLine(s, now), "") << "an expedition says nothing of a departure";
}

} // namespace
} // namespace velmora
