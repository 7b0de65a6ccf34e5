// Sightings at sea belong to the machine that shows them: the ships a
// player sees must change nothing else in the game.

#include "FullWorldKit.h"
#include "kit/ChartState.h"
#include "kit/StateHash.h"
#include "rules/Encounters.h"
#include "sim/GameView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace velmora;
using namespace velmora::test;

namespace {

// A view with a sea chart, as the game screen has.
class ChartView : public IGameView {
public:
    bool HasChartAndTownView() const override { return true; }
};

// The two players' ships lying idle sail on to another town.
void SailPlayersOn(CGameState& state) {
    const uint32_t towns = state.world.GetTownCount();
    const uint32_t day = state.world.tick / kTicksPerDay;
    for (uint16_t i = 0; i < state.ships.ShipCount(); ++i) {
        CShip& s = *state.ships.GetShip(i);
        if (s.state != kShipIdle || s.town >= towns || s.owner > 1) continue;
        s.destTown = static_cast<uint8_t>((s.town + 1u + (i + day) % (towns - 1)) % towns);
        s.state = kShipLeaving;
        s.timer = 0;
    }
}

// The full world with two human players, run for days with this machine's
// player seeing his ships' contacts after every step; the hash with the
// contacts left out.
uint64_t RunSeenFrom(uint32_t localMerchant, int* contactsSeen) {
    auto state = StateWithChart();
    MakeFullWorld(*state, FullWorldSize{40, 120, 0});
    state->world.GetMerchant(1)->computerFlags = 0;
    state->seat.localMerchant = localMerchant;
    ChartView view;
    IGameView* before = SetGameView(&view);
    *contactsSeen = 0;
    for (int day = 0; day < 12; ++day) {
        SailPlayersOn(*state);
        for (int step = 0; step < 8; ++step) {
            AdvanceTime(*state, state->world.tick + 32);
            UpdateContacts(*state);
            for (uint16_t i = 0; i < state->ships.ShipCount(); ++i)
                *contactsSeen += state->ships.GetShip(i)->contacts[0] != 0xFFFF;
        }
    }
    SetGameView(before);
    for (uint16_t i = 0; i < state->ships.ShipCount(); ++i)
        state->ships.GetShip(i)->contacts[0] = state->ships.GetShip(i)->contacts[1] = 0xFFFF;
    state->seat.localMerchant = 0;
    return HashState(*state);
}

TEST(Sightings, TwoPlayersSeeingTheirOwnShipsLeaveTheGameAlike) {
    int seenByFirst = 0, seenBySecond = 0;
    const uint64_t first = RunSeenFrom(0, &seenByFirst);
    const uint64_t second = RunSeenFrom(1, &seenBySecond);
    EXPECT_EQ(first, second);
    // Both players did sight ships, or the run shows nothing.
    EXPECT_GT(seenByFirst, 0);
    EXPECT_GT(seenBySecond, 0);
}

} // namespace
