// The data set's sea chart under the null video, read back pixel by pixel:
// sea and land where the coasts say, the player's home town button, and the
// harbour label that appears when his ship lies at home; and the text
// parchment telling that a ship short of sailors may not sail.
#include "2DLib/RDXFont.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScriptCache.h"
#include "ui/Session.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "gamescreen/GameWindows.h"
#include "gamescreen/NavMap.h"
#include "kit/DataSetScreen.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/DialogParchment.h"
#include "sim/GameView.h"
#include "kit/GraphicsLibrary.h"
#include "kit/MessageBoxes.h"
#include "kit/SmallGame.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "ui/WindowRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace velmora {
namespace {

constexpr int kScreenW = 800, kScreenH = 600, kTop = 40;

using test::At;
using test::Colour;
using test::CountIn;
using test::IsPaper;
using test::Show;

class NavMapPixelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_data.Open(kScreenW, kScreenH));
        test::MakeSmallGame(TheSession());
        ASSERT_TRUE(TheSession().MutableState().townTable.LoadAll("./scripts/StadtDaten.ini"));
    }
    void TearDown() override {
        test::EndSmallGame(TheSession());
    }
    test::DataSetScreen m_data;
    void DrawChart(CNavMap& chart) {
        rdx_SetRenderDest(kRdxBackBuffer);
        // A game run before leaves the frame's region clipping on.
        rdx_Set2dClippingMode(kRdxClipRect);
        rdx_SetClipRect(0, 0, kScreenW, kScreenH);
        rdx_SetConstantColor(0xFFFF00FF);
        rdx_FillSolidRect(0, 0, kScreenW, kScreenH);
        chart.Draw(kRdxBackBuffer, {0, 0, 0});
    }

    test::MessageBoxRecorder boxes;

};

TEST_F(NavMapPixelTest, CoastsHomeTownAndTheShipLyingAtHome) {
    CGameState& state = TheSession().MutableState();
    CNavMap chart;
    chart.SetPos(0, kTop);
    chart.SetSize(kScreenW, kScreenH - kTop, 0);
    ASSERT_TRUE(chart.Load(CNavMap::kScript, 0));
    ASSERT_NE(chart.GetBackground(), nullptr);
    chart.InitTownArrays();
    chart.MarkLocalOffices(state);
    // London (town 0) is the local player's home; the chart shows the
    // Thames and the Channel with the rows from 1240 down.
    chart.CenterOn(260, 1650);
    ASSERT_EQ(chart.GetScrollX(), 0);
    ASSERT_EQ(chart.GetScrollY(), 1240);
    chart.SetVisible(true);
    auto screen = [&chart](int x, int y) { return At(x - chart.GetScrollX(), y - chart.GetScrollY() + kTop); };

    // No ship of his lies there yet.
    for (uint16_t s = 0; s < state.ships.ShipCount(); ++s)
        if (CShip* ship = state.ships.GetShip(s)) ship->owner = 1;
    DrawChart(chart);
    const Colour sea = screen(299, 1686), land = screen(200, 1550), button = screen(227, 1689);
    EXPECT_GT(sea.b, sea.r) << "no sea at London's approach: " << Show(sea);
    EXPECT_GT(land.r, land.b + 30) << "no land in Lincolnshire: " << Show(land);
    EXPECT_GT(button.r, 160) << "no home town button: " << Show(button);
    EXPECT_GT(button.r, button.b + 60) << "no home town button: " << Show(button);
    std::vector<uint32_t> before;
    for (int y = 1688; y < 1711; ++y)
        for (int x = 264; x < 307; ++x) before.push_back(test::PixelAt(x, y - 1240 + kTop));

    // His ship comes to lie at home: the harbour label shows it.
    CMerchant& m = *state.world.GetMerchant(0);
    CShip& ship = *state.ships.GetShip(0);
    m.firstShip = 0;
    ship.owner = 0;
    ship.nextOfOwner = 0xFFFF;
    ship.state = kShipIdle;
    ship.town = 0;
    DrawChart(chart);
    int changed = 0;
    size_t i = 0;
    for (int y = 1688; y < 1711; ++y)
        for (int x = 264; x < 307; ++x) changed += test::PixelAt(x, y - 1240 + kTop) != before[i++] ? 1 : 0;
    EXPECT_GT(changed, 40) << "no harbour label";
}

// Scrolling moves the drawn chart inside the back buffer: what stays in view
// equals a full drawing at the new place; a picture gone stale (a parchment
// lay over it) is not moved, so that the whole chart is drawn instead.
TEST_F(NavMapPixelTest, AScrollMovesTheDrawnChartUnlessItsPictureIsStale) {
    CNavMap chart;
    chart.SetPos(0, kTop);
    chart.SetSize(kScreenW, kScreenH - kTop, 0);
    ASSERT_TRUE(chart.Load(CNavMap::kScript, 0));
    chart.InitTownArrays();
    chart.SetVisible(true);
    chart.SetScroll(900, 700);
    constexpr int dx = 37, dy = 23;
    auto grab = [](int right, int bottom) {
        std::vector<uint32_t> pixels;
        for (int y = kTop; y < bottom; ++y)
            for (int x = 0; x < right; ++x) pixels.push_back(test::PixelAt(x, y));
        return pixels;
    };
    auto scroll = [&chart](int x, int y) {
        chart.SetScroll(chart.GetScrollX() + x, chart.GetScrollY() + y);
        chart.ScrollImage(x, y);
    };

    // Just shown, the picture behind it is not the chart's: left alone.
    DrawChart(chart);
    const std::vector<uint32_t> drawn = grab(kScreenW, kScreenH);
    scroll(dx, dy);
    EXPECT_TRUE(grab(kScreenW, kScreenH) == drawn) << "a stale picture was moved";

    // Drawn and scrolled: the moved picture is the chart at its new place.
    chart.SetScroll(900, 700);
    DrawChart(chart);
    const std::vector<uint32_t> unmoved = grab(kScreenW - dx, kScreenH - dy);
    scroll(dx, dy);
    const std::vector<uint32_t> moved = grab(kScreenW - dx, kScreenH - dy);
    EXPECT_FALSE(moved == unmoved) << "nothing moved";
    DrawChart(chart);
    EXPECT_TRUE(moved == grab(kScreenW - dx, kScreenH - dy)) << "the moved chart differs from a fresh drawing";

    // A parchment closed over it: the next scroll draws everything anew.
    const std::vector<uint32_t> fresh = grab(kScreenW, kScreenH);
    chart.ClearDragFlag();
    scroll(-dx, -dy);
    EXPECT_TRUE(grab(kScreenW, kScreenH) == fresh) << "moved after a parchment closed";
}

// A ship without sailors enough cannot sail: the order is refused and the
// data set's text parchment tells why, drawn over the game.
TEST_F(NavMapPixelTest, AShipShortOfSailorsShowsTheCrewNotice) {
    struct Selection : IGameView {
        std::span<const uint16_t> GetSelectedShips(uint8_t* kind, bool) const override {
            if (kind) *kind = CNavMap::kSelectOne;
            return ships;
        }
        std::vector<uint16_t> ships;
    } view;
    CGameState& state = TheSession().MutableState();
    const uint16_t ship = test::AddFleetShip(state, static_cast<uint8_t>(state.seat.localMerchant), 0, "Pobre",
                                             kShipIdle, 0);
    state.ships.GetShip(ship)->crew = 1;
    state.ships.GetShip(ship)->supplies = 4 << 8;
    view.ships = {ship};
    IGameView* previousView = SetGameView(&view);

    ASSERT_TRUE(CParchmentBase::LoadResources());
    CDialogBG::LoadBackground(CParchmentBase::kScript, 0);
    ASSERT_TRUE(SharedButtonTemplates().Load());
    CScreen game;
    game.SetSize(kScreenW, kScreenH, 1);
    game.SetPos3({0, 0, 800});
    game.SetVisible(true);
    g_ScreenList.SetGameScreen(&game);
    CDialogParchment::SetViewArea(Rect{0, 0, kScreenW, kScreenH});
    CDialogParchment parchment;
    ASSERT_TRUE(parchment.Load(CParchmentBase::kScript, 0));
    CDialogParchment* previousParchment = FindWindow<CDialogParchment>();
    Windows().Attach<CDialogParchment>(WindowId::DialogParchment, &parchment);
    {
        CNavMap chart;
        EXPECT_FALSE(chart.GetSailOrders().ValidateSailOrder(3, false));
        ASSERT_TRUE(parchment.IsShown());
        EXPECT_EQ(parchment.GetAsker(), &chart.GetSailOrders());
        rdx_SetRenderDest(kRdxBackBuffer);
        rdx_Set2dClippingMode(kRdxClipRect);
        rdx_SetClipRect(0, 0, kScreenW, kScreenH);
        rdx_SetConstantColor(0xFF2060A0);
        rdx_FillSolidRect(0, 0, kScreenW, kScreenH);
        game.Draw(kRdxBackBuffer);
        // Paper round the notice and its dark letters.
        const Rect text = parchment.GetTextRect();
        EXPECT_TRUE(IsPaper(At(parchment.GetX() + parchment.GetWidth() / 2, parchment.GetY() + 12)));
        EXPECT_GT(CountIn(text.left, text.top, text.right, text.bottom,
                          [](Colour c) { return c.r < 90 && c.g < 90 && c.b < 90; }),
                  100);
        parchment.Close();
    }
    Windows().Attach<CDialogParchment>(WindowId::DialogParchment, previousParchment);
    g_ScreenList.SetGameScreen(nullptr);
    SharedButtonTemplates().Clear();
    SetGameView(previousView);
}

} // namespace
} // namespace velmora
