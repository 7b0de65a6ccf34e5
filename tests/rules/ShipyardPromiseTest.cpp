// Ships ordered at Aalborg's yard in a game on the standard map, through
// the order command the yard's window sends, and the days played as the
// game plays them: the day the contract and the yard's menu promise against
// the day the yard's work launches the ship, while the yard takes on men
// because its orders raise its rate. The promise counts the men the quay
// has on the day: a town may or may not give the quay the hands its rate
// calls for (a hungry one lets it wait weeks), so a day reckoned with men
// still to come could be missed, and one reckoned with today's is not
// while the quay keeps them.

#include "common/Goods.h"
#include "kit/DataFolder.h"
#include "kit/StandardGame.h"
#include "rules/Shipyard.h"
#include "rules/ShipyardCommands.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownUnit.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr uint8_t kAalborg = 17;
constexpr int kGoleta = 0;

class ShipyardPromise : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartStandardGame(session, 1345, kAalborg));
        ASSERT_EQ(std::string(state().names.GetTownName(kAalborg)), "Aalborg");
    }
    const CGameState& state() const { return session.State(); }
    const CTown& town() const { return *state().world.GetTown(kAalborg); }
    int32_t quayMen() const { return town().production[kShipyardUnit].workers; }

    // The ship of the yard's list the command just added (its last).
    uint16_t LastOrder() const {
        uint16_t last = kNoIndex;
        state().ships.Ships().ForEachInChain(town().shipyardOrderHead, &CShip::next,
                                             [&](uint16_t i, const CShip&) { last = i; });
        return last;
    }
    bool OnSlipway(uint16_t ship) const {
        bool found = false;
        state().ships.Ships().ForEachInChain(town().shipyardOrderHead, &CShip::next,
                                             [&](uint16_t i, const CShip&) { found = found || i == ship; });
        return found;
    }

    // A goleta ordered as the yard's window orders it: the day the contract
    // promises is the one reckoned before the order joins the list; the
    // command runs with the game's next time step.
    uint16_t Order(uint32_t* promisedDay) {
        *promisedDay = GetNewShipLaunchTick(state(), town(), kGoleta) / kTicksPerDay;
        session.QueueCommand(cmd::OrderShip{kGoleta, static_cast<uint8_t>(session.localMerchant), kAalborg, 0});
        session.ProcessCommands(0);
        return LastOrder();
    }

    InDataFolder folder;
    CGameSession session;
};

// The player's first day: a goleta ordered at his home town's idle yard.
// The order raises the yard's rate week by week and the quay takes on men
// while she is built, so she is launched before the day the contract gave,
// never after it; the menu's "Finalización", reckoned each day from the men
// of the day, moves toward her launch and names it on her last day there.
TEST_F(ShipyardPromise, AGoletaOrderedOnTheFirstDayIsLaunchedNoLaterThanPromised) {
    const int32_t menAtOrder = quayMen();
    uint32_t promised = 0;
    const uint16_t ship = Order(&promised);
    ASSERT_NE(ship, kNoIndex);
    EXPECT_EQ(GetShipyardWaitDays(state(), town(), ship) / kTicksPerDay, promised);
    int32_t most = menAtOrder;
    std::vector<uint32_t> menu;
    for (int day = 0; day < 120 && OnSlipway(ship); ++day) {
        menu.push_back(GetShipyardWaitDays(state(), town(), ship) / kTicksPerDay);
        RunSessionDays(session, 1);
        most = std::max(most, quayMen());
    }
    ASSERT_FALSE(OnSlipway(ship));
    const uint32_t launched = state().ships.GetShip(ship)->builtTick / kTicksPerDay;
    EXPECT_LE(launched, promised);
    // The yard grew while she was built.
    EXPECT_GT(most, menAtOrder);
    ASSERT_FALSE(menu.empty());
    for (size_t d = 1; d < menu.size(); ++d) EXPECT_LE(menu[d], menu[d - 1]) << d;
    EXPECT_EQ(menu.back(), launched);
}

// A year of orders at Aalborg: a goleta whenever the yard is idle, and from
// time to time a second behind the first. The yard's men follow its rising
// rate as far as the hungry town gives it hands; no ship is launched after
// the day promised when she was ordered.
TEST_F(ShipyardPromise, NoShipOfAYearsOrdersIsLaunchedAfterItsPromisedDay) {
    struct Promise {
        uint16_t ship;
        uint32_t day;
    };
    std::vector<Promise> promises;
    std::vector<int32_t> men;
    for (int day = 0; day < 365; ++day) {
        // The player is kept able to pay, and the town's market able to sell
        // him the materials.
        CGameState& game = session.MutableState();
        game.world.GetMerchant(static_cast<uint16_t>(session.localMerchant))->cash = 1000000;
        for (int g : kShipyardMaterialGoods)
            game.world.GetTown(kAalborg)->stock[g] = std::max(town().stock[g], 60 * GoodTradeUnit(g));
        const bool idle = town().shipyardOrderHead == kNoIndex;
        if (idle || (day % 50 == 7 && LastOrder() == town().shipyardOrderHead)) {
            Promise p{};
            p.ship = Order(&p.day);
            ASSERT_NE(p.ship, kNoIndex) << "day " << day;
            promises.push_back(p);
        }
        RunSessionDays(session, 1);
        men.push_back(quayMen());
    }
    ASSERT_GE(promises.size(), 8u);
    for (const Promise& p : promises) {
        if (OnSlipway(p.ship)) continue;
        EXPECT_LE(state().ships.GetShip(p.ship)->builtTick / kTicksPerDay, p.day) << "ship " << p.ship;
    }
    EXPECT_GT(*std::max_element(men.begin(), men.end()), men.front());
}

} // namespace
