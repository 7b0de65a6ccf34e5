// The shown town's moving figures on the generated data set, as the player
// sees them in the running game: a wagon's carriage on its road, a fisher
// boat on its route, smoke, fire and a splash.
#include "gamescreen/DataSetGame.h"

#include "2DLib/FrameClock.h"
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
#include "townview/Creature.h"
#include "townview/CreatureArray.h"
#include "townview/LightningView.h"
#include "townview/SiegeView.h"
#include "ui/WindowRegistry.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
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

// The generated town's streets run down the screen as well as across it.
// A wagon's carriage drives each leg of its road whole: one step of its
// wagon's countdown moves it by about a 255th of its road, never more; it
// stays on the road and faces the way it drives between the bends; and
// with its wagon's last step it has come to the road's end.
TEST_F(TownFiguresShownTest, ACarriageDrivesEveryLegOfItsRoadWhole) {
    view->ShowTown(0, true, false, true, false);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    TheSession().timeRuns = 0;
    CGameState& state = State();
    using Point = CKutsche::Point;
    // Whether a point lies within a pixel or two of the leg from a to b.
    const auto onLeg = [](const Point& p, const Point& a, const Point& b) {
        const int64_t dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        const int64_t t = len2 ? std::clamp<int64_t>(((p.x - a.x) * dx + (p.y - a.y) * dy) * 1024 / len2, 0, 1024) : 0;
        const int64_t ex = p.x - (a.x + dx * t / 1024), ey = p.y - (a.y + dy * t / 1024);
        return ex * ex + ey * ey <= 8;
    };
    bool downTheScreen = false;
    std::set<int> driven;
    // Arriving from town 1, and leaving for the other towns: the leaving
    // carriages take the roads toward their destinations.
    const uint8_t towns = uint8_t(std::min<uint32_t>(state.world.GetTownCount(), 8));
    for (uint8_t other = 1; other < towns; ++other)
        for (const bool arriving : {true, false}) {
            if (arriving && other > 1) continue;
            SCOPED_TRACE(testing::Message() << (arriving ? "from " : "to ") << int(other));
            const uint16_t event = state.events.ScheduleIndex(state.world.tick + 1000);
            CEvent& e = *state.events.GetEvent(event);
            e.type = EREIGNIS_GEBURTSTAG;
            e.SetU8At(wagon::kOrigin, arriving ? other : 0);
            e.SetU8At(wagon::kDestination, arriving ? 0 : other);
            e.SetU8At(wagon::kNotice, wagon::kTold);
            e.SetU8At(wagon::kStage, arriving ? wagon::kEntering : wagon::kAtGate);
            e.SetU8At(wagon::kCountdown, arriving ? 255 : 0);
            view->AddWagonCarriage(event);
            const CKutsche* k = CKutsche::First();
            ASSERT_NE(k, nullptr) << "the data set's town has its roads";
            const std::vector<Point> road = CKutsche::RoadCentres(*view, k->GetRoad());
            ASSERT_GE(road.size(), 2u);
            driven.insert(k->GetRoad());
            for (size_t i = 1; i < road.size(); ++i)
                downTheScreen |= std::abs(road[i].y - road[i - 1].y) * 17 / 11 > std::abs(road[i].x - road[i - 1].x);
            const uint32_t length = k->GetLength();
            uint32_t whole = 0;
            for (size_t i = 1; i < road.size(); ++i) whole += CKutsche::LegLength(road[i - 1], road[i]);
            EXPECT_GE(length, whole - whole / 8) << "the road counts its legs whole";
            Point was{k->WholeX(), k->WholeY()};
            bool takenOff = false;
            for (int step = 0; step <= 255 && !HasFailure(); ++step) {
                e.SetU8At(wagon::kCountdown, uint8_t(arriving ? 255 - step : step));
                CKutsche::RefreshAll();
                g_FrameClock.gameClock += 1000;
                view->GetCreatures().UpdateAll();
                if (step == 255 && CKutsche::First() == nullptr) {
                    // A road that ends far outside the view (a gate road
                    // runs to the map's top) loses its carriage there.
                    takenOff = true;
                    break;
                }
                ASSERT_EQ(CKutsche::First(), k) << "the carriage drives on at step " << step;
                const Point at{k->WholeX(), k->WholeY()};
                SCOPED_TRACE(testing::Message() << "step " << step << " at " << at.x << ", " << at.y);
                // Between the game's ticks it runs a tick ahead at most.
                if (step > 0) {
                    EXPECT_LE(CKutsche::LegLength(was, at), length / 255 + 2) << "from " << was.x << ", " << was.y;
                }
                const Point &from = road[k->GetPreviousPoint()], &to = road[k->GetNextPoint()];
                EXPECT_TRUE(onLeg(at, from, to)) << "off its leg " << from.x << ", " << from.y << " to " << to.x << ", "
                                                 << to.y;
                const int32_t gone = int32_t(CKutsche::LegLength(from, at)), left = int32_t(CKutsche::LegLength(at, to));
                if (gone > CKutsche::kTurnReach && left > CKutsche::kTurnReach) {
                    EXPECT_EQ(k->direction, DirectionFromDelta(to.x - from.x, to.y - from.y));
                }
                was = at;
            }
            const Point& end = arriving ? road.back() : road.front();
            EXPECT_LE(CKutsche::LegLength(was, end), takenOff ? length / 255 + 2 : 2u)
                << "the road ends at " << end.x << ", " << end.y;
            if (!takenOff) view->GetCreatures().RemoveAt(k->GetSlot());
        }
    EXPECT_TRUE(downTheScreen) << "the town's roads run down the screen too";
    EXPECT_GE(driven.size(), 2u);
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
