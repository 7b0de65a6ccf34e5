// A new one-player game's home office, as the player meets it: the town
// view of the home town shows the office where the town's plan keeps it,
// its name answers the pointer there, and a click unrolls its menu, whose
// first page opens the office's books.
#include "app/GameWnd.h"
#include "2DLib/ScreenList.h"
#include "buildings/OfficeMenu.h"
#include "buildings/OfficeParchment.h"
#include "gamescreen/GameWindows.h"
#include "ScreenFixture.h"
#include "sim/GameState.h"
#include "townview/LightningView.h"
#include "world/Town.h"
#include "world/World.h"

#include <functional>
#include <optional>

namespace velmora {
namespace {

constexpr int kOwnOfficeType = 44;
constexpr int kBuildingTipBase = 30000;

class HomeOffice : public test::ScreenFixture {
protected:
    static bool FramesUntil(const std::function<bool()>& done, int limit = 400) {
        for (int i = 0; i < limit && !done(); ++i) {
            g_FrameClock.gameClock += 20;
            if (g_ScreenList.RunFrame() != kScreenContinue) return false;
        }
        return done();
    }
    // A point of the view whose name is the office's, as the pointer finds it.
    static std::optional<Point3> FindOffice() {
        CLightningView& view = *g_LightningView;
        for (int y = view.GetY() + 10; y < view.GetY() + view.GetHeight() - 10; y += 4)
            for (int x = view.GetX() + 10; x < view.GetX() + view.GetWidth() - 10; x += 4) {
                g_MouseX = x;
                g_MouseY = y;
                if (view.GetToolTipID() == kBuildingTipBase + kOwnOfficeType) return Point3{x, y, 0};
            }
        return std::nullopt;
    }
};

TEST_F(HomeOffice, ANewGamesOfficeStandsInTheHomeTownAndOpensItsBooks) {
    ASSERT_NO_FATAL_FAILURE(StartOnePlayerGame());
    CGameSession& session = TheSession();
    ASSERT_TRUE(g_GameScreen->Init("./scripts/screengame.ini", 0));
    g_ScreenList.SetGameScreen(g_GameScreen.get());
    const CGameState& state = session.State();
    const uint8_t homeTown = state.world.GetMerchant(uint16_t(session.localMerchant))->homeTown;
    g_GameScreen->ShowTown(homeTown, false, false, true, true);
    ASSERT_NE(g_LightningView, nullptr);
    ASSERT_NE(g_OfficeMenu, nullptr);
    ASSERT_TRUE(FramesUntil([] { return true; }, 3));
    // The view looks at the office's tile: the plan's row counts the view's
    // columns.
    CLightningView& view = *g_LightningView;
    const CTownGrid& grid = state.world.GetTown(homeTown)->grid;
    ASSERT_TRUE(grid.InGrid(grid.viewPoint.row, grid.viewPoint.col)) << "the home town has no plan";
    view.ScrollTo(grid.viewPoint.row + view.GetGridOriginX() - view.GetVisibleColumns() / 2,
                  grid.viewPoint.col + view.GetGridOriginY() - view.GetVisibleRows() / 2);
    ASSERT_TRUE(FramesUntil([] { return true; }, 3));
    const std::optional<Point3> office = FindOffice();
    ASSERT_TRUE(office) << "the player's office is not in the home town's view";

    view.ClickAt(*office, kMouseLeftUp);
    ASSERT_TRUE(FramesUntil([] {
        return CMenuBase::GetCurrent() == g_OfficeMenu && g_OfficeMenu->GetSlideState() == CMenuBase::kOpen;
    }));
    // The first page button opens the books of this office.
    CKestrelButton& books = g_OfficeMenu->GetButton(0);
    ASSERT_TRUE(books.IsVisible());
    const int bx = books.GetX() + books.GetWidth() / 2, by = books.GetY() + books.GetHeight() / 2;
    g_MouseX = bx;
    g_MouseY = by;
    g_ScreenList.OnMouseMove(0, bx, by);
    g_ScreenList.OnLButtonDown(0, bx, by);
    g_ScreenList.OnLButtonUp(0, bx, by);
    ASSERT_NE(g_OfficeParchment, nullptr);
    EXPECT_TRUE(FramesUntil([] { return g_OfficeParchment->IsShown() && g_OfficeParchment->GetPage() == 0; }));
    EXPECT_EQ(g_OfficeParchment->GetTown(), homeTown);
    g_GameScreen->EndGame();
}

} // namespace
} // namespace velmora
