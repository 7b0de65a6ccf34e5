// End to end on the data set's sea chart: in a one-player game the player
// orders his ship to another town with the sail order, and the world's own
// ticks take it out of the harbour, across the sea and into the town.

#include "TownDayKit.h"
#include "kit/ChartState.h"

#include "rules/GameCommand.h"
#include "rules/Tick.h"
#include "ships/SeaNavigator.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/TownTable.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

using namespace velmora;
using namespace velmora::test;

namespace {

} // namespace

TEST(PlayerVoyage, ASailOrderTakesTheShipOutAcrossAndIntoTheTown) {
    auto state = StateWithChart();
    CGameState& s = *state;
    MakeTownWorld(s, 8, 3);
    s.navigator.BuildTownRoutes(s.world, s.townTable);
    constexpr uint16_t kPlayer = 0;
    constexpr uint8_t kFrom = 0, kTo = 3;

    uint16_t index = 0xFFFF;
    CShip* ship = s.ships.AllocShip(s.world, s.townTable, &index, kFrom, ShipKind::InPort);
    ASSERT_NE(ship, nullptr);
    ship->owner = kPlayer;
    ship->capacity = 40000;
    ship->maxHull = ship->hull = 30000;
    ship->crew = 20;
    ship->supplies = 1792;
    ship->RecountCargo();
    CMerchant& player = *s.world.GetMerchant(kPlayer);
    ship->nextOfOwner = player.firstShip;
    player.firstShip = index;

    ExecuteCommand(s, CGameCommand(kSailShip, index, kTo, 0, 0));
    ASSERT_EQ(ship->state, kShipLeaving);

    std::set<uint16_t> seen;
    const uint32_t giveUp = s.world.tick + 60 * kTicksPerDay;
    while (s.world.tick < giveUp && !(ship->state == kShipIdle && ship->town == kTo)) {
        AdvanceTime(s, s.world.tick + 1);
        ship = s.ships.GetShip(index);
        seen.insert(ship->state);
    }
    EXPECT_TRUE(seen.count(kShipAtSea)) << "it sailed";
    EXPECT_TRUE(seen.count(kShipEntering)) << "it entered the harbour";
    EXPECT_EQ(ship->state, kShipIdle);
    EXPECT_EQ(ship->town, kTo);
    EXPECT_EQ(ship->owner, kPlayer);
}
