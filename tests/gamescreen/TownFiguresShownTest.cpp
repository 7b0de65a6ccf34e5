// The shown town's moving figures on the generated data set, as the player
// sees them in the running game: a wagon's carriage on its road, a fisher
// boat on its route, smoke, fire and a splash.
#include "gamescreen/DataSetGame.h"

#include "battles/TownGuard.h"
#include "creatures/Kutsche.h"
#include "creatures/SingleAnim.h"
#include "kit/GoldenGrab.h"
#include "kit/Reload.h"
#include "kit/StateHash.h"
#include "rules/GameCommand.h"
#include "rules/LandWagons.h"
#include "rules/Tick.h"
#include "rules/TownGuardDay.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "townview/CreatureArray.h"
#include "townview/LightningView.h"
#include "townview/SiegeView.h"
#include "ui/WindowRegistry.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Random.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

class TownFiguresShownTest : public test::DataSetGameFixture {
protected:
    void SetUp() override {
        DataSetGameFixture::SetUp();
        g_ScreenList.SetGameScreen(&screen);
        ASSERT_TRUE(InitAtScreenSize());
        view = FindWindow<CLightningView>();
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override {
        DataSetGameFixture::TearDown();
        g_ScreenList.SetGameScreen(nullptr);
    }
    CGameState& State() { return TheSession().MutableState(); }
    // A one-shot animation at a world point.
    CCreature* Effect(int32_t x, int32_t y, uint32_t param) {
        return view->AddCreature(x << 16, y << 16, CSingleAnim::kTypeCode, param, 32, 0, nullptr);
    }
    // The view centred on a world point, as the player sees it, against
    // the kept picture (and among the test's output for a look by eye).
    void ExpectSeenAround(int32_t x, int32_t y, const std::string& name) {
        IsoTile tile{};
        view->PixelToTile(x, y, &tile);
        view->CenterOnTile(tile.col, tile.row);
        view->RedrawAll(true);
        Frame(*view);
        view->RedrawAll(true);
        const std::vector<uint32_t> pixels = Frame(*view);
        Grab(name);
        test::ExpectLikeGoldenIn("gamescreen", test::PictureOf(pixels, view->GetWidth()), name);
    }
    CLightningView* view = nullptr;
};

TEST_F(TownFiguresShownTest, ACarriageABoatSmokeFireAndASplashAsThePlayerSeesThem) {
    InterfaceRand().Seed(1);
    view->ShowTown(0, true, false, true, false);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    // Frames only draw from here: the picture is the same on every run.
    TheSession().timeRuns = 0;
    CGameState& state = State();
    const uint16_t event = state.events.ScheduleIndex(state.world.tick + 1000);
    CEvent& e = *state.events.GetEvent(event);
    e.type = EREIGNIS_GEBURTSTAG;
    // A wagon from town 1 coming in, most of its road behind it.
    e.SetU8At(wagon::kOrigin, 1);
    e.SetU8At(wagon::kDestination, 0);
    e.SetU8At(wagon::kNotice, wagon::kTold);
    e.SetU8At(wagon::kStage, wagon::kEntering);
    e.SetU8At(wagon::kCountdown, 60);
    view->AddWagonCarriage(event);
    const CKutsche* carriage = CKutsche::First();
    ASSERT_NE(carriage, nullptr) << "the data set's town has its roads";
    // The game's tick hands the carriages their wagons' progress; a frame
    // drives it there, well into the town from the map's edge.
    CKutsche::RefreshAll();
    Frame(*view);
    const int32_t cx = carriage->WholeX(), cy = carriage->WholeY();

    const auto& routes = view->GetPaths()[kPathFisherRoutes];
    ASSERT_FALSE(routes.empty() || routes[0].empty()) << "the data set's town has its fisher routes";
    const CCreature* boat = view->SpawnFisherBoat(routes[0][0].col, routes[0][0].row);
    ASSERT_NE(boat, nullptr);
    ASSERT_NE(Effect(cx - 50, cy - 20, CSingleAnim::Param(0x20)), nullptr);
    ASSERT_NE(Effect(cx + 45, cy + 15, CSingleAnim::Param(0xB0, 2)), nullptr);
    ASSERT_NE(Effect(boat->WholeX() + 30, boat->WholeY(), CSingleAnim::Param(0x02)), nullptr);

    // Between the carriage and the boat.
    // The carriage with the smoke and the fire, then the boat with its
    // splash, each in the middle of the view.
    ExpectSeenAround(cx, cy, "town_carriage.png");
    ASSERT_NE(CKutsche::First(), nullptr) << "the carriage still drives";
    EXPECT_TRUE(CKutsche::First()->IsVisible());
    ExpectSeenAround(boat->WholeX(), boat->WholeY(), "town_fisher_boat.png");
    EXPECT_TRUE(boat->IsVisible());
}

// A siege of the shown town watched for two days leaves the game as the
// same siege watched by nobody: every day's hash agrees. Both games are
// loaded from one save; the view shows the first.
TEST_F(TownFiguresShownTest, ASiegeShownOrNotLeavesTheSameDailyHashes) {
    CGameState& state = State();
    const uint8_t home = uint8_t(view->GetTown() & 0x7F);
    ASSERT_TRUE(view->ShowsTown(home));
    // The small game's towns have no walls to besiege: the army comes all
    // the same.
    StartSiegeArmy(state, home, 0, 127, true);
    ASSERT_TRUE(state.world.GetTownGuard(home)->army);
    // Only the test moves the world from here; the frames draw.
    TheSession().timeRuns = 0;
    std::unique_ptr<CGameState> shown = test::ReloadedGame(state), unseen = test::ReloadedGame(state);
    ASSERT_TRUE(shown && unseen);
    view->SetGameState(shown.get());
    // Each game runs as a lone player's: its tick, then what the tick posted.
    auto tick = [](CGameState& game) {
        AdvanceTick(game);
        std::vector<CGameCommand> batch;
        batch.swap(game.outbox);
        for (CGameCommand cmd : batch) {
            cmd.sender = 0;
            ExecuteCommand(game, cmd);
        }
        game.outbox.clear();
    };
    bool built = false;
    for (int day = 0; day < 2 && !HasFatalFailure(); ++day) {
        for (uint32_t t = 0; t < kTicksPerDay; ++t) {
            tick(*shown);
            tick(*unseen);
            // The game screen's notice of the army's tick.
            if (CSiegeView* siege = view->GetSiegeView()) siege->OnArmyTicked();
            g_FrameClock.gameClock += 100;
            ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
            built = built || (view->GetSiegeView() && view->GetSiegeView()->IsBuilt());
        }
        EXPECT_EQ(test::HashState(*shown), test::HashState(*unseen)) << "day " << day;
    }
    view->SetGameState(&state);
    EXPECT_TRUE(built) << "the siege was shown";
}

} // namespace
} // namespace velmora
