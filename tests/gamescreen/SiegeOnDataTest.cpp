// The prince's army before the player's home town of the standard map, on
// the generated data set, as the game screen's view shows it while the
// siege's ticks run.
#include "gamescreen/DataSetGame.h"

#include "2DLib/FrameClock.h"
#include "kit/PrinceArmy.h"
#include "sim/GameState.h"
#include "townview/LightningView.h"
#include "townview/SiegeView.h"
#include "ui/WindowRegistry.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velmora {
namespace {

// Game speed "Rápida".
constexpr uint32_t kMsPerTick = 117;

class SiegeOnData : public test::DataSetGameFixture {
protected:
    SiegeOnData() { standardGame = true; }
    static CGameState& State() { return TheSession().MutableState(); }
    // The home town shown with the prince's army near the end of its march
    // before it; only the test moves the world from here.
    void BesiegeTheShownHomeTown() {
        ASSERT_TRUE(InitAtScreenSize());
        view = FindWindow<CLightningView>();
        ASSERT_NE(view, nullptr);
        home = State().world.GetMerchant(uint16_t(State().seat.localMerchant))->homeTown;
        view->ShowTown(home, true, false, true, true);
        ASSERT_NE(test::PrincesArmyNearTheWalls(State(), home, 40), nullptr);
        TheSession().timeRuns = 0;
    }
    // One tick of the game and a frame of the screen after it, as the
    // program runs them at the game's speed.
    void Tick() {
        test::RunAsLonePlayer(State(), 1, [] { return false; });
        if (CSiegeView* siege = view->GetSiegeView()) siege->OnArmyTicked();
        g_FrameClock.gameClock += kMsPerTick;
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    }
    const CFuerst* Army() const {
        const CTownGuard& guard = *State().world.GetTownGuard(home);
        return guard.army ? &*guard.army : nullptr;
    }
    CLightningView* view = nullptr;
    uint8_t home = 0;
};

// While the breach holds, the ram rolls down the road up to the gate it
// batters. The road before the walls is laid with the ground the army's
// soldiers keep off near the gate, wide enough for the ram: with soldiers
// standing on it the ram stopped fourteen tiles short of the gate.
TEST_F(SiegeOnData, TheRamRollsUpToTheGateWhileTheBreachHolds) {
    ASSERT_NO_FATAL_FAILURE(BesiegeTheShownHomeTown());
    uint16_t nearest = 0xFFFF;
    for (int t = 0; t < 1200 && Army() && !Army()->breachOpen && !HasFatalFailure(); ++t) {
        Tick();
        if (const CSiegeView* siege = view->GetSiegeView()) nearest = std::min(nearest, siege->GetRamDistance());
    }
    EXPECT_LE(nearest, 4) << "the ram's nearest to the tile before the gate";
}

} // namespace
} // namespace velmora
