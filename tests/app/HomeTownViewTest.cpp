// A new one-player game's home town, as the player meets it: the town view
// shows the office where the town's plan keeps it, its name answers the
// pointer there, and a click unrolls its menu, whose first page opens the
// office's books; the harbour's trading place on the shore opens the market
// for the ship in port, and for the office when no ship is chosen.
#include "app/GameWnd.h"
#include "2DLib/ScreenList.h"
#include "buildings/OfficeMenu.h"
#include "buildings/OfficeParchment.h"
#include "parchments/DialogParchment.h"
#include "parchments/TradeParchment.h"
#include "sidemenus/SideMenuShip.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/GameWindows.h"
#include "ScreenFixture.h"
#include "sim/GameState.h"
#include "townview/LightningView.h"
#include "ui/WindowRegistry.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/World.h"

#include <functional>
#include <optional>

namespace velmora {
namespace {

constexpr int kOwnOfficeType = 44;
constexpr int kBuildingTipBase = 30000;

class HomeTown : public test::ScreenFixture {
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
        CLightningView& view = *FindWindow<CLightningView>();
        for (int y = view.GetY() + 10; y < view.GetY() + view.GetHeight() - 10; y += 4)
            for (int x = view.GetX() + 10; x < view.GetX() + view.GetWidth() - 10; x += 4) {
                g_MouseX = x;
                g_MouseY = y;
                if (view.GetToolTipID() == kBuildingTipBase + kOwnOfficeType) return Point3{x, y, 0};
            }
        return std::nullopt;
    }
    // The town view of a new game's home town, from the game screen.
    static uint8_t ShowHomeTown() {
        CGameSession& session = TheSession();
        EXPECT_TRUE(g_GameScreen->Init("./scripts/screengame.ini", 0));
        g_ScreenList.SetGameScreen(g_GameScreen.get());
        const uint8_t homeTown = session.State().world.GetMerchant(uint16_t(session.localMerchant))->homeTown;
        g_GameScreen->ShowTown(homeTown, false, false, true, true);
        FramesUntil([] { return true; }, 3);
        return homeTown;
    }
    // Scrolls the view to the office where the town's plan keeps it and
    // clicks it: the office's menu unrolls with the office's room.
    static void ClickOwnOffice(uint8_t town) {
        CLightningView& view = *FindWindow<CLightningView>();
        const CTownGrid& grid = TheSession().State().world.GetTown(town)->grid;
        ASSERT_TRUE(grid.InGrid(grid.viewPoint.row, grid.viewPoint.col)) << "the town has no plan";
        // The view looks at the office's tile: the plan's row counts the
        // view's columns.
        view.ScrollTo(grid.viewPoint.row + view.GetGridOriginX() - view.GetVisibleColumns() / 2,
                      grid.viewPoint.col + view.GetGridOriginY() - view.GetVisibleRows() / 2);
        ASSERT_TRUE(FramesUntil([] { return true; }, 3));
        const std::optional<Point3> office = FindOffice();
        ASSERT_TRUE(office) << "the player's office is not in the town's view";
        view.ClickAt(*office, kMouseLeftUp);
        ASSERT_TRUE(FramesUntil([] {
            return CMenuBase::GetCurrent() == FindWindow<COfficeMenu>() && FindWindow<COfficeMenu>()->GetSlideState() == CMenuBase::kOpen;
        }));
    }
    // Scrolls the view to a point of the town's plan (whose row counts the
    // view's columns) and finds a screen point whose object stands there,
    // with no figure in front of it to take the click.
    static std::optional<Point3> FindObjectAt(const GridPoint& at) {
        CLightningView& view = *FindWindow<CLightningView>();
        const int32_t col = at.row + view.GetGridOriginX(), row = at.col + view.GetGridOriginY();
        view.ScrollTo(col - view.GetVisibleColumns() / 2, row - view.GetVisibleRows() / 2);
        if (!FramesUntil([] { return true; }, 3)) return std::nullopt;
        for (int y = view.GetY() + 10; y < view.GetY() + view.GetHeight() - 10; y += 2)
            for (int x = view.GetX() + 10; x < view.GetX() + view.GetWidth() - 10; x += 2) {
                IsoTile tile{};
                IsoTile figureTile{};
                uint16_t figure = 0;
                if (view.PickObject(x, y, &tile) && tile.col == col && tile.row == row &&
                    !view.PickCreature(x, y, &figureTile, &figure))
                    return Point3{x, y, 0};
            }
        return std::nullopt;
    }
};

TEST_F(HomeTown, ANewGamesOfficeStandsInTheHomeTownAndOpensItsBooks) {
    ASSERT_NO_FATAL_FAILURE(StartOnePlayerGame());
    CGameSession& session = TheSession();
    ASSERT_TRUE(g_GameScreen->Init("./scripts/screengame.ini", 0));
    g_ScreenList.SetGameScreen(g_GameScreen.get());
    const CGameState& state = session.State();
    const uint8_t homeTown = state.world.GetMerchant(uint16_t(session.localMerchant))->homeTown;
    g_GameScreen->ShowTown(homeTown, false, false, true, true);
    ASSERT_NE(FindWindow<CLightningView>(), nullptr);
    ASSERT_NE(FindWindow<COfficeMenu>(), nullptr);
    ASSERT_TRUE(FramesUntil([] { return true; }, 3));
    ASSERT_NO_FATAL_FAILURE(ClickOwnOffice(homeTown));
    // The first page button opens the books of this office.
    CKestrelButton& books = FindWindow<COfficeMenu>()->GetButton(0);
    ASSERT_TRUE(books.IsVisible());
    const int bx = books.GetX() + books.GetWidth() / 2, by = books.GetY() + books.GetHeight() / 2;
    g_MouseX = bx;
    g_MouseY = by;
    g_ScreenList.OnMouseMove(0, bx, by);
    g_ScreenList.OnLButtonDown(0, bx, by);
    g_ScreenList.OnLButtonUp(0, bx, by);
    ASSERT_NE(FindWindow<COfficeParchment>(), nullptr);
    EXPECT_TRUE(FramesUntil([] { return FindWindow<COfficeParchment>()->IsShown() && FindWindow<COfficeParchment>()->GetPage() == 0; }));
    EXPECT_EQ(FindWindow<COfficeParchment>()->GetTown(), homeTown);
    g_GameScreen->EndGame();
}

// Tab while the office's menu and room stand over the view: the view goes to
// the player's next office town and the menu unrolls there again with the
// page that was chosen.
TEST_F(HomeTown, TabOverTheOfficeShowsTheOtherOfficeTownWithItsMenu) {
    ASSERT_NO_FATAL_FAILURE(StartOnePlayerGame());
    CGameState& state = TheSession().MutableState();
    const uint16_t me = uint16_t(TheSession().localMerchant);
    const uint8_t other = state.world.GetMerchant(me)->homeTown == 0 ? 1 : 0;
    CKontor* second = state.world.FindKontor(me, other, true);
    ASSERT_NE(second, nullptr);
    // Built already: its menu offers its pages.
    second->buildDays = 0;
    const uint8_t homeTown = ShowHomeTown();
    ASSERT_NO_FATAL_FAILURE(ClickOwnOffice(homeTown));
    COfficeMenu& menu = *FindWindow<COfficeMenu>();
    // The second page (the goods) chosen.
    menu.GetButton(1).SetChecked(true);
    ASSERT_TRUE(FramesUntil([] { return FindWindow<COfficeParchment>()->IsShown() && FindWindow<COfficeParchment>()->GetPage() == 1; }));
    ASSERT_TRUE(CParchmentBase::IsAnyOpen());

    g_ScreenList.OnKeyDown(kVkTab, 0, 0);
    EXPECT_EQ(FindWindow<CLightningView>()->GetTown(), other);
    ASSERT_NE(GetGameScreen(), nullptr);
    EXPECT_EQ(GetGameScreen()->GetShownTown(), other);
    EXPECT_TRUE(FramesUntil([&] {
        return CMenuBase::GetCurrent() == &menu && menu.GetSlideState() == CMenuBase::kOpen &&
               FindWindow<COfficeParchment>()->IsShown() && FindWindow<COfficeParchment>()->GetPage() == 1;
    })) << "the office menu did not come back on its page";
    EXPECT_EQ(FindWindow<COfficeParchment>()->GetTown(), other);
    // And back to the home town.
    g_ScreenList.OnKeyDown(kVkTab, 0, 0);
    EXPECT_EQ(FindWindow<CLightningView>()->GetTown(), homeTown);
    g_GameScreen->EndGame();
}

TEST_F(HomeTown, TheHarboursTradingPlaceTradesForTheShipInPortOrTheOffice) {
    ASSERT_NO_FATAL_FAILURE(StartOnePlayerGame());
    const uint8_t homeTown = ShowHomeTown();
    ASSERT_NE(FindWindow<CLightningView>(), nullptr);
    ASSERT_NE(FindWindow<CTradeParchment>(), nullptr);
    ASSERT_NE(FindWindow<CSideMenu_Ship>(), nullptr);
    const CGameState& state = TheSession().State();
    const CTownGrid& grid = state.world.GetTown(homeTown)->grid;
    ASSERT_TRUE(grid.InGrid(grid.points[4].row, grid.points[4].col)) << "the home town's plan has no harbour";
    ASSERT_TRUE(grid.InGrid(grid.points[8].row, grid.points[8].col)) << "the harbour has no trading place";
    std::optional<Point3> place = FindObjectAt(grid.points[8]);
    ASSERT_TRUE(place) << "the trading place is not in the view";

    // Nothing chosen: the player's office in his home town trades.
    FindWindow<CLightningView>()->ClickAt(*place, kMouseLeftUp);
    ASSERT_TRUE(FramesUntil([] { return FindWindow<CTradeParchment>()->IsShown(); }));
    EXPECT_EQ(FindWindow<CTradeParchment>()->GetKind(), CTradeParchment::kTownOffice);
    FindWindow<CTradeParchment>()->Close();
    ASSERT_TRUE(FramesUntil([] { return !FindWindow<CTradeParchment>()->IsShown(); }));

    // Tab chooses the ship in port; the same place now trades for it.
    g_ScreenList.OnKeyDown(kVkTab, 0, 0);
    ASSERT_TRUE(FramesUntil([] { return FindWindow<CSideMenu_Ship>()->GetSelectedShips(nullptr, false).size() == 1; }));
    const CShip* ship = state.ships.GetShip(FindWindow<CSideMenu_Ship>()->GetSelectedShips(nullptr, false).front());
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->town, homeTown);
    place = FindObjectAt(grid.points[8]);
    ASSERT_TRUE(place);
    FindWindow<CLightningView>()->ClickAt(*place, kMouseLeftUp);
    ASSERT_TRUE(FramesUntil([] { return FindWindow<CTradeParchment>()->IsShown(); }));
    EXPECT_EQ(FindWindow<CTradeParchment>()->GetKind(), CTradeParchment::kTownShip);
    g_GameScreen->EndGame();
}

} // namespace
} // namespace velmora
