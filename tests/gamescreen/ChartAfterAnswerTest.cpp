// The sea chart of the standard map through the game screen's own mouse
// handling: a click beside a letter that must be answered is refused, and
// once the letter is answered the chart takes clicks again, on the town
// and on the harbour label alike.
#include "gamescreen/DataSetGame.h"
#include "gamescreen/NavMap.h"
#include "parchments/DialogParchment.h"
#include "sidemenus/ShipList.h"
#include "sim/GameState.h"
#include "ui/WindowRegistry.h"
#include "world/World.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

class ChartAfterAnswerTest : public test::DataSetGameFixture {
protected:
    ChartAfterAnswerTest() { standardGame = true; }

    // A point of the chart's shown part on the screen.
    Point3 OnChart(int x, int y) {
        CNavMap& chart = *FindWindow<CNavMap>();
        Point3 origin{};
        screen.GetPos3(origin);
        const Point3 entry = screen.GetChildPos(screen.IndexOfChild(&chart));
        return {origin.x + entry.x + chart.GetX() + x, origin.y + entry.y + chart.GetY() + y, 0};
    }
    // The pointer goes there, presses and lets go, as the player's does.
    void ClickAt(Point3 p) {
        g_MouseX = p.x;
        g_MouseY = p.y;
        g_ScreenList.OnMouseMove(0, p.x, p.y);
        g_ScreenList.OnLButtonDown(0, p.x, p.y);
        g_ScreenList.OnLButtonUp(0, p.x, p.y);
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    }
};

TEST_F(ChartAfterAnswerTest, ARefusedClickBesideALetterLeavesTheChartTakingClicks) {
    ASSERT_TRUE(screen.Init());
    CNavMap* chart = FindWindow<CNavMap>();
    CLightningView* view = FindWindow<CLightningView>();
    CDialogParchment* letter = FindWindow<CDialogParchment>();
    ASSERT_TRUE(chart && view && letter);
    const CGameState& state = TheSession().State();
    const TownTableEntry& home = state.townTable.Get(state.world.townTableIndex[standardHome]);
    constexpr int kSymbolHalf = 11;
    const struct {
        const char* what;
        int x, y;  // on the chart
        bool entersTown;
    } cases[] = {
        {"the home town's symbol", home.symbolX + kSymbolHalf, home.symbolY + kSymbolHalf, true},
        {"the harbour label of the ship lying there", home.landShipX + CNavMap::kLabelWidth / 2,
         home.landShipY + CNavMap::kLabelHeight / 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CGameScreen::ShowSeaChartInsteadOfTown();
        chart->CenterOn(c.x, c.y);
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        const Point3 target = OnChart(c.x - chart->GetScrollX(), c.y - chart->GetScrollY());
        // A corner of the chart, well away from the letter in the middle.
        const Point3 beside = OnChart(8, 8);
        g_MouseX = beside.x;
        g_MouseY = beside.y;
        g_ScreenList.OnMouseMove(0, beside.x, beside.y);
        ASSERT_EQ(screen.GetHoverChild(), chart);

        CParchmentDesc question;
        question.text = "Una pregunta.";
        question.captions = {"Si", "No"};
        question.canClose = false;
        ASSERT_TRUE(letter->Show(std::move(question)));
        ClickAt(beside);
        EXPECT_TRUE(letter->IsShown()) << "the letter waits for its answer";
        letter->CloseWithResult(10);
        ASSERT_FALSE(CParchmentBase::IsAnyOpen());
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);

        ClickAt(target);
        if (c.entersTown) {
            EXPECT_TRUE(view->IsVisible() && view->IsEnabled()) << "the click enters the town";
            EXPECT_FALSE(chart->IsVisible() || chart->IsEnabled());
        } else {
            // The home harbour holds the game's first ships: the label lists
            // them to choose from.
            std::vector<uint16_t> ships;
            ASSERT_TRUE(CNavMap::ShipsAtHarbourLabel(state, c.x, c.y, ships));
            ASSERT_GE(ships.size(), 2u);
            ASSERT_NE(FindWindow<CShipList>(), nullptr);
            EXPECT_TRUE(FindWindow<CShipList>()->IsShown()) << "the click lists the ships lying there";
        }
    }
}

} // namespace
} // namespace velmora
