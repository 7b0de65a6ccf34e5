// The game screen on the generated data set under the null video: a small
// one-player game runs frame by frame through the screen list, the game
// advances, a notice shows on the screen, and the town view opens on the
// home town.
#include "gamescreen/DataSetGame.h"
#include "2DLib/FrameClock.h"
#include "2DLib/RDXFont.h"
#include "2DLib/RDXWnd.h"
#include "app/GameWnd.h"
#include "2DLib/ResStrings.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/GraphicsStartup.h"
#include "ui/Session.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/GameWindows.h"
#include "kit/GraphicsLibrary.h"
#include "kit/MessageBoxes.h"
#include "kit/SmallGame.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/DialogBG.h"
#include "parchments/DialogParchment.h"
#include "session/GameSession.h"
#include "sidemenus/SideMenuShip.h"
#include "sim/GameState.h"
#include "townview/LightningView.h"
#include "townview/StdObj.h"
#include "ui/WindowRegistry.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace velmora {
namespace {

using test::kSea;

class GameScreenDataTest : public test::DataSetGameFixture {};

TEST_F(GameScreenDataTest, AGameRunsTwoHundredFramesAndShowsANotice) {
    ASSERT_TRUE(screen.Init());
    // Every button of the script has its picture.
    for (int b = 0; b < CGameScreen::kButtonCount; ++b) EXPECT_NE(screen.GetButton(b).GetPicture(1), nullptr) << b;
    // The parchments copy their buttons from the shared templates, loaded
    // with the game and emptied with it.
    for (int b = 0; b < CButtonTemplates::kCount; ++b)
        EXPECT_NE(SharedButtonTemplates().Get(b).GetPicture(1), nullptr) << b;
    ASSERT_NE(FindWindow<CDialogParchment>(), nullptr);
    EXPECT_TRUE(FindWindow<CDialogParchment>()->IsLoaded());
    EXPECT_TRUE(CDialogBG::IsBackgroundUsable());
    CGameSession& session = TheSession();
    session.timeRuns = 1;
    session.msPerTick = 20;
    const uint32_t start = session.State().world.tick;
    for (int frame = 0; frame < 200; ++frame) ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue) << frame;
    EXPECT_GT(session.State().world.tick, start);
    EXPECT_EQ(screen.GetShownSpeed(), 20);

    screen.AddTickerLine("Carta personal: un aviso");
    const CDynGfxTextBox& line = screen.GetTickerLine(0);
    ASSERT_TRUE(line.IsVisible());
    EXPECT_EQ(line.GetX() + line.GetWidth(), screen.GetViewWidth());
    rdx_SetRenderDest(kRdxBackBuffer);
    rdx_SetClipRect(0, 0, 800, 600);
    rdx_SetConstantColor(kSea);
    rdx_FillSolidRect(0, 0, 800, 600);
    screen.Invalidate();
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    int painted = 0, total = 0;
    for (int y = line.GetY(); y < line.GetY() + line.GetHeight(); ++y)
        for (int x = line.GetX(); x < line.GetX() + line.GetWidth(); ++x, ++total)
            if (test::PixelAt(x, y) != kSea) ++painted;
    EXPECT_GT(painted, total / 2) << painted << " of " << total;
    screen.EndGame();
    EXPECT_EQ(SharedButtonTemplates().Get(CButtonTemplates::kClose).GetPicture(1), nullptr);
}

TEST_F(GameScreenDataTest, ButtonZeroShowsTheShipInPortOnTheShipMenu) {
    ASSERT_TRUE(screen.Init());
    ASSERT_NE(FindWindow<CSideMenu_Ship>(), nullptr);
    CGameState& state = TheSession().MutableState();
    // The local player's ship in his home town carries honey.
    CMerchant& me = *state.world.GetMerchant(static_cast<uint16_t>(state.seat.localMerchant));
    const uint8_t home = me.homeTown < state.world.GetTownCount() ? me.homeTown : 0;
    uint16_t ship = 0xFFFF;
    CShip* s = state.ships.AllocShip(state.world, state.townTable, &ship, home, ShipKind::InPort);
    ASSERT_NE(s, nullptr);
    s->owner = static_cast<uint8_t>(state.seat.localMerchant);
    s->nextOfOwner = me.firstShip;
    me.firstShip = ship;
    std::snprintf(s->name, sizeof s->name, "Santa Ana");
    s->capacity = 20000;
    s->maxHull = s->hull = 1000;
    s->crew = 20;
    s->cargo[5] = 4000;
    s->RecountCargo();
    screen.SelectNextShipInPort(false);
    for (int frame = 0; frame < 400 && FindWindow<CSideMenu_Ship>()->GetSlideState() != CMenuBase::kOpen; ++frame)
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    ASSERT_EQ(FindWindow<CSideMenu_Ship>()->GetSlideState(), CMenuBase::kOpen);
    const auto selected = FindWindow<CSideMenu_Ship>()->GetSelectedShips(nullptr, false);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(state.ships.GetShip(selected[0])->owner, state.seat.localMerchant);
    EXPECT_EQ(FindWindow<CSideMenu_Ship>()->GetPage(), CSideMenu_Ship::kOwnShipPage);
    EXPECT_GT(FindWindow<CSideMenu_Ship>()->GetGoodsRowCount(), 0);
    // The page on the screen: ink in the header and in the goods rows.
    screen.Invalidate();
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    Point3 menu, at;
    FindWindow<CSideMenu_Ship>()->GetPos3(menu);
    screen.GetPos3(at);
    const Point3 p = menu + at;
    // Inside the paper, away from its browned edges.
    auto inked = [&](int top, int bottom) {
        int dark = 0;
        for (int y = p.y + top; y < p.y + bottom; ++y)
            for (int x = p.x + 16; x < p.x + FindWindow<CSideMenu_Ship>()->GetWidth() - 16; ++x) {
                const uint32_t c = test::PixelAt(x, y);
                if (((c >> 16) & 0xFF) < 80 && ((c >> 8) & 0xFF) < 80 && (c & 0xFF) < 80) ++dark;
            }
        return dark;
    };
    EXPECT_GT(inked(0, 60), 30);     // name and status line
    EXPECT_GT(inked(128, 170), 30);  // the goods rows
}

// The game makes the town view, which shows the home town: ground over the
// whole view, and houses standing on it.
TEST_F(GameScreenDataTest, ANewGameShowsTheHomeTownWithItsGroundAndHouses) {
    ASSERT_TRUE(screen.Init());
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    ASSERT_NE(FindWindow<CLightningView>(), nullptr);
    CLightningView& view = *FindWindow<CLightningView>();
    const CGameState& state = TheSession().State();
    const uint8_t home = state.world.GetMerchant(uint16_t(state.seat.localMerchant))->homeTown;
    EXPECT_EQ(view.GetTown(), home);
    EXPECT_EQ(screen.GetShownTown(), home);
    EXPECT_EQ(screen.GetViewMode(), CGameScreen::kTownMode);
    ASSERT_TRUE(view.HasMap());
    ASSERT_GT(view.GetObjects().TemplateCount(), 0u);
    // The map is the town's own, not the empty one of a missing file, and
    // the town's grid lies inside it.
    EXPECT_NE(view.GetMapWidth(), 63);
    EXPECT_GT(view.GetGridOriginX(), 0);
    EXPECT_GT(view.GetGridOriginY(), 0);
    EXPECT_GT(view.GetWidth(), 0);
    EXPECT_GT(view.GetHeight(), 0);

    const std::vector<uint32_t> town = Frame(view);
    size_t ground = 0;
    for (uint32_t p : town) ground += p != kSea;
    EXPECT_GT(ground, town.size() * 95 / 100) << "the ground covers the view";

    // Without its houses the same view differs where they stood.
    uint16_t houses = 0;
    for (int32_t row = 0; row < view.GetMapHeight(); ++row)
        for (int32_t col = 0; col < view.GetMapWidth(); ++col) {
            uint32_t* cell = view.CellAt(kLayerObjects, col, row);
            if (!CellIndex(*cell)) continue;
            const uint8_t type = view.GetObjects().Get(CellIndex(*cell))->GetType();
            houses += type == 42 || type == 80 || type == 81;
            *cell = 0;
        }
    ASSERT_GT(houses, 0u);
    view.RedrawAll(true);
    const std::vector<uint32_t> bare = Frame(view);
    ASSERT_EQ(bare.size(), town.size());
    size_t changed = 0;
    for (size_t i = 0; i < town.size(); ++i) changed += town[i] != bare[i];
    EXPECT_GT(changed, 2000u) << "houses stand in the view";
}

// The top bar writes its texts over the town view: a scroll copies the
// picture under them along, so they are drawn again where they stand.
// The options' weather level reaches the game's town view: from level 2 a
// town with the plague lies under a grey veil, its colours washed out.
TEST_F(GameScreenDataTest, APlaguedTownShowsGreyFromTheWeatherLevelThatAllowsIt) {
    const int before = g_GameOptions.weather;
    g_GameOptions.weather = 2;
    ASSERT_TRUE(InitAtScreenSize());
    g_GameOptions.weather = before;
    CLightningView& view = *FindWindow<CLightningView>();
    EXPECT_EQ(view.GetWeatherOption(), 2);
    const uint8_t town = uint8_t(view.GetTown());
    CTown& record = *TheSession().MutableState().world.GetTown(town);
    // How far the picture's colours lie apart, on average.
    auto colourfulness = [&] {
        const std::vector<uint32_t> pixels = Frame(view);
        double sum = 0;
        for (uint32_t p : pixels) {
            const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            sum += std::max({r, g, b}) - std::min({r, g, b});
        }
        return sum / double(pixels.size());
    };
    const double clear = colourfulness();
    record.situation |= TownSituation::kEpidemic;
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    EXPECT_NE(view.GetWeatherState(), CLightningView::kClearWeather);
    EXPECT_EQ(view.GetTint(), view.GetTintTarget()) << "at once below the gradual level";
    EXPECT_GT(view.GetTint() >> 24, 100u);
    // The plague's grey takes an alpha drawn between 115 and 155 from the
    // view's generator, whose draws shift with what else the town shows; at
    // the lightest the picture keeps about four fifths of its colour.
    EXPECT_LT(colourfulness(), clear * 0.85);
    record.situation &= ~TownSituation::kEpidemic;
}

TEST_F(GameScreenDataTest, AScrollOfTheTownViewDrawsTheTopBarsTextsAgain) {
    ASSERT_TRUE(screen.Init());
    ASSERT_NE(FindWindow<CLightningView>(), nullptr);
    CLightningView& view = *FindWindow<CLightningView>();
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    // The frame keeps the view left of its vertical bar and below the top
    // bar; without the frame's pieces the view takes the whole screen, under
    // the top bar's texts.
    view.SetPos(view.GetX(), 0, view.GetZ());
    view.SetSize(g_ScreenWidth, g_ScreenHeight, 0);
    std::vector<Rect> over;
    for (const Rect& r : screen.TopBarTextRects())
        if (r.right - r.left > 2 && r.top >= view.GetY() && r.right <= view.GetX() + view.GetWidth())
            over.push_back(r);
    ASSERT_FALSE(over.empty()) << "no text of the top bar over the view";
    const int clipper = rdx_GetRectClipper();
    const int previousClipper = GetScreenClipper();
    SetScreenClipper(clipper);
    for (uint8_t dir : {kDirRight, kDirDown, kDirLeft, kDirUp}) {
        rdx_SetActiveClipper(clipper);
        rdx_ResetClipper();
        view.ScrollStep(dir);
        view.ApplyScroll();
        rdx_SetActiveClipper(clipper);
        const int mode = rdx_Set2dClippingMode(3);
        for (const Rect& r : over) {
            const RdxRect inside{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
            EXPECT_NE(rdx_IsRectInClippingRegion(&inside), 0) << "after a scroll towards " << int(dir);
        }
        rdx_Set2dClippingMode(mode);
    }
    SetScreenClipper(previousClipper);
    rdx_FreeRectClipper(clipper);
}

// F5 turns the town into the chart: every text of the town's top bar is
// painted over and every count of the chart's drawn, all in one frame's
// redraw (a screen kept only its last repaint, and the town's name and
// population stayed on the chart's bar).
TEST_F(GameScreenDataTest, TheChartsTopBarReplacesEveryTextOfTheTowns) {
    ASSERT_TRUE(screen.Init());
    ASSERT_NE(FindWindow<CLightningView>(), nullptr);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    ASSERT_EQ(screen.GetViewMode(), 0);
    const std::vector<Rect> townTexts = screen.TopBarTextRects();
    const int clipper = rdx_GetRectClipper();
    const int previousClipper = GetScreenClipper();
    SetScreenClipper(clipper);
    rdx_SetActiveClipper(clipper);
    rdx_ResetClipper();
    g_KeyState[kVkF1 + 4] = kKeyPressed | kKeyHeld;
    screen.Update();
    g_KeyState[kVkF1 + 4] = 0;
    EXPECT_EQ(screen.GetViewMode(), 1);
    // The cash and the date stay; the rest go or come.
    const std::vector<Rect> chartTexts = screen.TopBarTextRects();
    auto same = [](const Rect& a, const Rect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    std::vector<Rect> texts;
    for (const auto& [from, other] : {std::pair{&townTexts, &chartTexts}, std::pair{&chartTexts, &townTexts}})
        for (const Rect& r : *from)
            if (std::none_of(other->begin(), other->end(), [&](const Rect& o) { return same(r, o); }))
                texts.push_back(r);
    EXPECT_GE(texts.size(), 6u);
    screen.AddDirtyRegions();
    rdx_SetActiveClipper(clipper);
    const int mode = rdx_Set2dClippingMode(3);
    for (const Rect& r : texts) {
        if (r.right - r.left <= 2) continue;
        const RdxRect inside{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        EXPECT_NE(rdx_IsRectInClippingRegion(&inside), 0) << "a text at " << r.left << ", " << r.top;
    }
    rdx_Set2dClippingMode(mode);
    SetScreenClipper(previousClipper);
    rdx_FreeRectClipper(clipper);
}

// Resting the pointer on a house of the home town shows the house's name
// beside it once the tooltip's delay has run out.
TEST_F(GameScreenDataTest, RestingThePointerOnAHouseShowsItsName) {
    EXPECT_EQ(LoadResString(30042), "Casa de madera");
    TheSession().MutableState().settings.tooltips = 1;
    ASSERT_TRUE(screen.Init());
    ASSERT_NE(FindWindow<CLightningView>(), nullptr);
    CLightningView& view = *FindWindow<CLightningView>();
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    // A point of the view over a standing building; every name the view
    // gives on the way is in the data set's texts.
    int id = 40000;
    for (int y = view.GetY() + 40; y < view.GetY() + view.GetHeight() - 40 && id >= 40000; y += 7)
        for (int x = view.GetX() + 40; x < view.GetX() + view.GetWidth() - 40 && id >= 40000; x += 7) {
            g_MouseX = x;
            g_MouseY = y;
            id = view.GetToolTipID();
        }
    ASSERT_LT(id, 40000) << "no building in the view";
    EXPECT_EQ(view.GetToolTipText(), LoadResString(id));
    ASSERT_FALSE(view.GetToolTipText().empty()) << "no name for building type " << id - 30000;
    g_ScreenList.OnMouseMove(0, g_MouseX, g_MouseY);
    // Frames of the fixture's steady length: the delay runs out within a few
    // dozen, however busy the machine.
    for (int frame = 0; frame < 500 && !screen.IsToolTipShown(); ++frame)
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    EXPECT_TRUE(screen.IsToolTipShown()) << "over a building of type " << id - 30000;
    const Rect tip = screen.GetToolTipRect();
    EXPECT_LE(std::abs(tip.left - g_MouseX), 2);
    EXPECT_LE(std::abs(tip.bottom - g_MouseY), 2);
}


// Right of the view the frame's pieces leave gaps (the sea overview's place
// inside its frame, the edge beside the side menus): a game's first frame
// keeps nothing there of the screen before it.
TEST_F(GameScreenDataTest, TheFirstFrameLeavesNothingOfTheScreenBeforeRightOfTheView) {
    ASSERT_TRUE(screen.Init());
    rdx_SetRenderDest(kRdxBackBuffer);
    rdx_SetClipRect(0, 0, 800, 600);
    // The colour key: no picture shows it.
    constexpr uint32_t kBefore = 0xFFFF00FF;
    rdx_SetConstantColor(kBefore);
    rdx_FillSolidRect(0, 0, 800, 600);
    screen.Invalidate();
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    // Below the top bar, whose pieces and texts have tests of their own.
    int stale = 0;
    for (int y = 100; y < 600; y += 2)
        for (int x = screen.GetViewWidth(); x < 800; x += 2) stale += test::PixelAt(x, y) == kBefore;
    EXPECT_EQ(stale, 0);
}

// The command row of the panel: each button of the town's mode shows its
// picture where the layout put it, and a click there reaches it (the
// script's own place was once added on top, sending them off the screen).
TEST_F(GameScreenDataTest, TheCommandButtonsShowAndTakeClicksWhereTheLayoutPutsThem) {
    ASSERT_TRUE(screen.Init());
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    auto drawn = [&]() { return FramePixels(0, 0, 800, 600); };
    for (int b : {CGameScreen::kShipListBtn, CGameScreen::kMessagesBtn, CGameScreen::kLeaveTownBtn,
                  CGameScreen::kOptionsBtn}) {
        SCOPED_TRACE(b);
        CKestrelButton& button = screen.GetButton(b);
        ASSERT_TRUE(button.IsVisible());
        const int x = button.GetX(), y = button.GetY(), w = button.GetWidth(), h = button.GetHeight();
        ASSERT_GT(w, 8);
        ASSERT_LE(x + w, 800);
        ASSERT_LE(y + h, 600);
        const std::vector<uint32_t> with = drawn();
        button.SetVisible(false);
        const std::vector<uint32_t> without = drawn();
        button.SetVisible(true);
        int inside = 0, outside = 0;
        for (int py = 0; py < 600; ++py)
            for (int px = 0; px < 800; ++px) {
                const size_t i = static_cast<size_t>(py) * 800 + static_cast<size_t>(px);
                // The town view and the top bar's clock move on between
                // frames; the panel's command row does not.
                if (with[i] == without[i] || px < screen.GetViewWidth() || py < y || py >= y + h) continue;
                (px >= x && px < x + w && py >= y && py < y + h ? inside : outside) += 1;
            }
        EXPECT_GT(inside, w * h / 4) << "the picture is not at its place";
        EXPECT_EQ(outside, 0);

        ASSERT_TRUE(button.IsEnabled());
        (void)button.WasClicked();
        for (const uint32_t message : {uint32_t{WM_MOUSEMOVE}, uint32_t{WM_LBUTTONDOWN}, uint32_t{WM_LBUTTONUP}}) {
            WindowMessage m;
            m.message = message;
            m.x = x + w / 2;
            m.y = y + h / 2;
            m.flags = message == WM_LBUTTONDOWN ? MK_LBUTTON : 0;
            theMainWindow.PostMessage(m);
            ASSERT_TRUE(theMainWindow.PumpMessages());
        }
        EXPECT_TRUE(button.WasClicked());
    }
}

} // namespace
} // namespace velmora
