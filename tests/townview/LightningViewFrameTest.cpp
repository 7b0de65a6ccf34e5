// The town view's frame on the null video: scrolling by keys and screen
// edges, the scroll that keeps the picture and redraws only the uncovered
// strip, the water's catch-up, the detail settings and the late figures.
#include "townview/LightningView.h"
#include "townview/ViewInGame.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/GraphicsStartup.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "kit/GraphicsLibrary.h"
#include "kit/SmallGame.h"
#include "kit/TempDir.h"
#include "kit/TestSession.h"
#include "parchments/ParchmentBase.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "townview/Creature.h"
#include "townview/HarbourShipFigure.h"
#include "townview/StaticObjects.h"
#include "townview/TownMap.h"
#include "ui/WindowRegistry.h"
#include "world/Random.h"
#include "world/Town.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace velmora {
namespace {

using test::CloudStandIn;
using test::ViewFrameTest;
using test::ViewInGameTest;

TEST_F(ViewFrameTest, KeysAndTheScreenEdgesScrollInWholeStepsCaughtUpAtMostFiveAFrame) {
    struct Case {
        const char* what;
        std::vector<int> keys;
        int mouseX, mouseY;
        uint32_t after;  // ms after the last frame without scrolling
        int32_t dCol, dRow;
    };
    const Case cases[] = {
        {"the hold's first frame: one step, two moves", {kVkRight}, 300, 300, 16, 2, 0},
        {"a whole step later: two steps, three moves", {kVkRight}, 300, 300, 50, 3, 0},
        {"120 ms on: 3 steps, 4 moves", {kVkRight}, 300, 300, 120, 4, 0},
        {"after a long pause: at most 5 steps", {kVkLeft}, 300, 300, 5000, -6, 0},
        {"up with down goes nowhere", {kVkUp, kVkDown}, 300, 300, 16, 0, 0},
        {"left with right goes nowhere", {kVkLeft, kVkRight}, 300, 300, 16, 0, 0},
        {"keys win over the mouse", {kVkDown}, 0, 0, 16, 0, 4},
        {"top-left corner: up and left", {}, 0, 0, 16, -2, -4},
        {"bottom-right corner: down and right", {}, test::kFrameScreenW - 1, test::kFrameScreenH - 1, 16, 2, 4},
        {"the middle of the screen rests", {}, 300, 300, 16, 0, 0},
    };
    uint32_t now = 1000;
    for (const Case& c : cases) {
        PlaceAt(20, 30);
        // A frame without keys: resting owes no scrolling.
        MouseAt(300, 300);
        At(now);
        view.Update();
        for (int key : c.keys) g_KeyState[key] = kKeyHeld;
        MouseAt(c.mouseX, c.mouseY);
        At(now + c.after);
        view.Update();
        EXPECT_EQ(view.GetLeftCol() - 20, c.dCol) << c.what;
        EXPECT_EQ(view.GetTopRow() - 30, c.dRow) << c.what;
        std::memset(g_KeyState, 0, sizeof g_KeyState);
        now += c.after + 1000;
    }
}

// A full screen of another shape than the picture shows it between black
// bars. A pointer there arrives beyond the picture; the main window clamps
// it onto the picture's edge and warps the system pointer there, which
// comes back as a move of its own. The player put the pointer aside, so it
// rests; only a pointer on the picture's own edge scrolls.
TEST_F(ViewFrameTest, APointerInTheBlackBarsRestsWhereThePictureEdgeScrolls) {
    CRDXWnd window;
    ClampMouseToScreen();
    auto moveTo = [&window](int x, int y) {
        WindowMessage m;
        m.message = WM_MOUSEMOVE;
        m.x = x;
        m.y = y;
        window.PostMessage(m);
        EXPECT_TRUE(window.PumpMessages());
    };
    int warps = 0;
    const PointerWarp before = SetPointerWarp([&window, &warps](int32_t x, int32_t y) {
        ++warps;
        WindowMessage m;
        m.message = WM_MOUSEMOVE;
        m.x = x;
        m.y = y;
        window.PostMessage(m);
    });
    struct Case {
        const char* what;
        int x, y;
        int32_t dCol, dRow;
    };
    const Case cases[] = {
        {"the bar on the left", -40, 300, 0, 0},
        {"the bar on the right", test::kFrameScreenW + 40, 300, 0, 0},
        {"the bar above", 300, -30, 0, 0},
        {"the bar below", 300, test::kFrameScreenH + 30, 0, 0},
        {"the corner beyond the bottom right", test::kFrameScreenW + 5, test::kFrameScreenH + 5, 0, 0},
        {"the picture's left edge", 0, 300, -2, 0},
        {"the picture's right edge", test::kFrameScreenW - 1, 300, 2, 0},
        {"the picture's top edge", 300, 0, 0, -4},
        {"the picture's bottom edge", 300, test::kFrameScreenH - 1, 0, 4},
    };
    uint32_t now = 1000;
    for (const Case& c : cases) {
        PlaceAt(20, 30);
        moveTo(300, 300);
        At(now);
        view.Update();
        moveTo(c.x, c.y);
        At(now + 16);
        view.Update();
        EXPECT_EQ(view.GetLeftCol() - 20, c.dCol) << c.what;
        EXPECT_EQ(view.GetTopRow() - 30, c.dRow) << c.what;
        now += 1000;
    }
    EXPECT_EQ(warps, 5) << "each move into a bar puts the pointer back on the picture";
    // The arrow keys still scroll with the pointer aside in a bar.
    PlaceAt(20, 30);
    moveTo(-40, 300);
    At(now);
    view.Update();
    g_KeyState[kVkRight] = kKeyPressed | kKeyHeld;
    At(now + 16);
    view.Update();
    EXPECT_EQ(view.GetLeftCol() - 20, 2);
    SetPointerWarp(before);
}

// Arrow keys through the main window, frames every 16 ms: a tap moves two
// tiles, and a hold two more each 50 ms step for as long as it lasts,
// whether the pointer rests in the picture or aside in a black bar. Nothing
// after the release takes the hold back.
TEST_F(ViewFrameTest, ArrowKeysThroughTheWindowScrollAsLongAsTheyAreHeld) {
    CRDXWnd window;
    ClampMouseToScreen();
    auto send = [&window](uint32_t message, int key, int x = 0, int y = 0) {
        WindowMessage m;
        m.message = message;
        m.key = key;
        m.x = x;
        m.y = y;
        window.PostMessage(m);
        EXPECT_TRUE(window.PumpMessages());
    };
    struct Case {
        const char* what;
        int mouseX;
        uint32_t holdMs;  // 0: down and up between two frames
        int32_t dCol;
    };
    const Case cases[] = {
        {"a tap", 300, 0, 2},
        {"a hold of 150 ms", 300, 150, 6},
        {"a hold of 450 ms", 300, 450, 18},
        {"a hold of 700 ms", 300, 700, 28},
        {"a tap, the pointer in the bar", -40, 0, 2},
        {"a hold of 150 ms, the pointer in the bar", -40, 150, 6},
        {"a hold of 700 ms, the pointer in the bar", -40, 700, 28},
    };
    uint32_t now = 5000;
    for (const Case& c : cases) {
        PlaceAt(10, 30);
        send(WM_MOUSEMOVE, 0, c.mouseX, 300);
        At(now);
        view.Update();
        send(WM_KEYDOWN, kVkRight);
        if (c.holdMs == 0) send(WM_KEYUP, kVkRight);
        uint32_t t = 16;
        for (; t <= std::max<uint32_t>(c.holdMs, 16); t += 16) {
            At(now + t);
            view.Update();
        }
        if (c.holdMs != 0) send(WM_KEYUP, kVkRight);
        for (const uint32_t end = t + 400; t <= end; t += 16) {
            At(now + t);
            view.Update();
        }
        EXPECT_EQ(view.GetLeftCol() - 10, c.dCol) << c.what;
        EXPECT_EQ(view.GetTopRow(), 30) << c.what;
        now += 10000;
    }
}

// A key held down scrolls at one pace from its first frame: frames come
// every 16 ms, the view moves two tiles each 50 ms step, never a burst.
TEST_F(ViewFrameTest, AHeldKeyScrollsSteadilyFromItsFirstFrame) {
    PlaceAt(20, 30);
    MouseAt(300, 300);
    uint32_t now = 10000;
    At(now);
    view.Update();
    g_KeyState[kVkRight] = kKeyPressed | kKeyHeld;
    std::vector<int32_t> moved;
    for (int frame = 0; frame < 13; ++frame) {
        now += 16;
        At(now);
        const int32_t before = view.GetLeftCol();
        view.Update();
        moved.push_back(view.GetLeftCol() - before);
    }
    EXPECT_EQ(moved.front(), 2) << "the first frame moves";
    for (int32_t m : moved) EXPECT_LE(m, 2);
    // 208 ms: the first step and four more.
    EXPECT_EQ(view.GetLeftCol() - 20, 10);
    std::memset(g_KeyState, 0, sizeof g_KeyState);
}

TEST_F(ViewFrameTest, AKeyPressedBetweenFramesScrollsOnceAndTheMapEdgesHold) {
    PlaceAt(0, 0);
    At(100);
    g_KeyState[kVkLeft] = kKeyPressed;
    g_KeyState[kVkUp] = kKeyPressed;
    view.Update();
    EXPECT_EQ(view.GetLeftCol(), 0);
    EXPECT_EQ(view.GetTopRow(), 0);
    EXPECT_EQ(g_KeyState[kVkLeft], 0) << "the press is used up";
    g_KeyState[kVkDown] = kKeyPressed;
    At(150);
    view.Update();
    EXPECT_EQ(view.GetTopRow(), 4);
    At(200);
    view.Update();
    EXPECT_EQ(view.GetTopRow(), 4) << "no press, no scroll";
    // The bottom-right corner of the map stops the view.
    PlaceAt(1000, 1000);
    const int32_t col = view.GetLeftCol(), row = view.GetTopRow();
    for (uint8_t dir : {kDirRight, kDirDown}) view.ScrollStep(dir);
    EXPECT_EQ(view.GetLeftCol(), col);
    EXPECT_EQ(view.GetTopRow(), row);
}

struct OpenParchment : CParchmentBase {
    bool Load(std::string, int) override { return true; }
    bool LoadExtra(std::string) override { return false; }
    void ExcludeFromClip() override {}
};

TEST_F(ViewFrameTest, WithAParchmentOpenNothingScrollsAndPressesMadeMeanwhileAreDropped) {
    PlaceAt(20, 30);
    OpenParchment parchment;
    parchment.Open();
    ASSERT_TRUE(CParchmentBase::IsAnyOpen());
    g_KeyState[kVkRight] = kKeyPressed;
    g_KeyState[kVkDown] = kKeyPressed | kKeyHeld;
    MouseAt(0, 0);
    At(100);
    view.Update();
    EXPECT_EQ(view.GetLeftCol(), 20);
    EXPECT_EQ(view.GetTopRow(), 30);
    EXPECT_EQ(g_KeyState[kVkRight], 0);
    EXPECT_EQ(g_KeyState[kVkDown], 0);
    parchment.Close();
    MouseAt(300, 300);
    At(200);
    view.Update();
    EXPECT_EQ(view.GetLeftCol(), 20) << "the dropped press does not come back";
    EXPECT_EQ(view.GetTopRow(), 30);
}

TEST_F(ViewFrameTest, AScrollByOneTileRedrawsOnlyTheUncoveredStrip) {
    const int clipper = rdx_GetRectClipper();
    const int previousClipper = GetScreenClipper();
    SetScreenClipper(clipper);
    PlaceAt(10, 20);
    struct Case {
        uint8_t dir;
        Rect strip;  // what must be drawn anew
        Rect kept;   // what the copy moved
    };
    const int tileW = 34, rowStep = 2 * 11;
    const Case cases[] = {
        {kDirRight, {test::kFrameViewW - tileW, test::kFrameViewTop, test::kFrameViewW, test::kFrameViewTop + test::kFrameViewH}, {0, test::kFrameViewTop, test::kFrameViewW - tileW, test::kFrameViewTop + test::kFrameViewH}},
        {kDirLeft, {0, test::kFrameViewTop, tileW, test::kFrameViewTop + test::kFrameViewH}, {tileW, test::kFrameViewTop, test::kFrameViewW, test::kFrameViewTop + test::kFrameViewH}},
        {kDirDown, {0, test::kFrameViewTop + test::kFrameViewH - rowStep, test::kFrameViewW, test::kFrameViewTop + test::kFrameViewH}, {0, test::kFrameViewTop, test::kFrameViewW, test::kFrameViewTop + test::kFrameViewH - rowStep}},
    };
    for (const Case& c : cases) {
        rdx_SetActiveClipper(clipper);
        rdx_ResetClipper();
        view.ScrollStep(c.dir);
        view.ApplyScroll();
        rdx_SetActiveClipper(clipper);
        const int mode = rdx_Set2dClippingMode(3);
        const RdxRect strip{c.strip.left, c.strip.top, c.strip.right, c.strip.bottom};
        const RdxRect kept{c.kept.left, c.kept.top, c.kept.right, c.kept.bottom};
        const RdxRect inside{c.strip.left + 1, c.strip.top + 1, c.strip.right - 1, c.strip.bottom - 1};
        EXPECT_TRUE(rdx_IsRectInClippingRegion(&inside)) << int(c.dir);
        EXPECT_TRUE(rdx_IsRectInClippingRegion(&strip)) << int(c.dir);
        EXPECT_FALSE(rdx_IsRectInClippingRegion(&kept)) << int(c.dir);
        rdx_Set2dClippingMode(mode);
        view.RedrawAll(false);
        view.ApplyScroll();  // the next frame may reuse the screen again
    }
    // Unmoved: nothing moves and the deltas are 0.
    view.ApplyScroll();
    EXPECT_EQ(view.GetScrollDeltaX(), 0);
    EXPECT_EQ(view.GetScrollDeltaY(), 0);
    SetScreenClipper(previousClipper);
    rdx_FreeRectClipper(clipper);
}

// The frame hands only what it redrew on to the screen: what the scroll
// kept must move there too, or the player sees the old picture with the new
// strip beside it.
TEST_F(ViewFrameTest, TheScreenShowsThePictureMovedByTheScroll) {
    const int tileW = 34, rowStep = 2 * 11;
    const int markX = 200, markY = test::kFrameViewTop + 100;
    struct Case {
        uint8_t dir;
        int dx, dy;  // where the mark goes on the screen
    };
    const Case cases[] = {{kDirRight, -tileW, 0}, {kDirLeft, tileW, 0}, {kDirDown, 0, -rowStep}, {kDirUp, 0, rowStep}};
    rdx_SetActiveClipper(0);
    rdx_Set2dClippingMode(kRdxClipRect);
    rdx_SetClipRect_4i(0, 0, test::kFrameScreenW, test::kFrameScreenH);
    for (const Case& c : cases) {
        PlaceAt(10, 20);
        // The same picture on the back buffer and on the screen, as after a frame.
        for (int target : {kRdxBackBuffer, kRdxScreen}) {
            const int previous = rdx_SetRenderDest(target);
            const uint32_t colour = rdx_SetConstantColor(0xFF000000);
            rdx_FillSolidRect(0, 0, test::kFrameScreenW, test::kFrameScreenH);
            rdx_SetConstantColor(0xFFFF0000);
            rdx_FillSolidRect(markX, markY, 10, 10);
            rdx_SetConstantColor(colour);
            rdx_SetRenderDest(previous);
        }
        view.ScrollStep(c.dir);
        view.ApplyScroll();
        for (int target : {kRdxBackBufferTexture, kRdxScreen}) {
            EXPECT_EQ(test::PixelAt(markX + 5 + c.dx, markY + 5 + c.dy, target), 0xFFFF0000u) << int(c.dir) << " " << target;
            EXPECT_EQ(test::PixelAt(markX + 5, markY + 5, target), 0xFF000000u) << int(c.dir) << " " << target;
        }
    }
}

// A window of the game screen over the view: the scroll's copy took its
// picture along, so it is drawn again where it is and where the copy left
// it; a window under the view is not.
TEST_F(ViewFrameTest, WindowsOverTheViewAreDrawnAgainWhereTheScrollLeftThem) {
    const int clipper = rdx_GetRectClipper();
    const int previousClipper = GetScreenClipper();
    CScreen* const previousScreen = g_ScreenList.GetGameScreen();
    SetScreenClipper(clipper);
    CScreen screen;
    CDrawable under, over;
    under.SetPos(20, test::kFrameViewTop + 20);
    under.SetSize(60, 40, 0);
    over.SetPos(300, test::kFrameViewTop + 100);
    over.SetSize(60, 40, 0);
    screen.AddChild(&under);
    screen.AddChild(&view);
    screen.AddChild(&over);
    g_ScreenList.SetGameScreen(&screen);
    PlaceAt(10, 20);
    rdx_SetActiveClipper(clipper);
    rdx_ResetClipper();
    view.ScrollStep(kDirRight);
    view.ApplyScroll();
    rdx_SetActiveClipper(clipper);
    const int mode = rdx_Set2dClippingMode(3);
    auto dirty = [](int x, int y) {
        const RdxRect r{x + 1, y + 1, x + 59, y + 39};
        return rdx_IsRectInClippingRegion(&r) != 0;
    };
    EXPECT_TRUE(dirty(300, test::kFrameViewTop + 100)) << "where the window is";
    EXPECT_TRUE(dirty(300 - 34, test::kFrameViewTop + 100)) << "where the copy left its picture";
    EXPECT_FALSE(dirty(20, test::kFrameViewTop + 20)) << "the window under the view";
    rdx_Set2dClippingMode(mode);
    g_ScreenList.SetGameScreen(previousScreen);
    SetScreenClipper(previousClipper);
    rdx_FreeRectClipper(clipper);
}

TEST_F(ViewFrameTest, TheWaterCatchesUpAtMostFiveStepsAndSkipsTheRest) {
    view.SetViewParams(CLightningView::kDetailRows[2]);
    struct Case {
        uint32_t msPerTick;
        int32_t town;
        uint32_t step;
    };
    const Case cases[] = {{100, 0, 20}, {300, 0, 50}, {60, 0, 20}, {100, 255, 40}};
    for (const Case& c : cases) {
        view.SetMillisecondsPerTick(c.msPerTick);
        view.SetTown(c.town);
        const uint32_t start = view.GetWaterTime(), taken = view.GetWaterStepsTaken();
        At(start + 3 * c.step + 1);
        view.Update();
        EXPECT_EQ(view.GetWaterStep(), c.step);
        EXPECT_EQ(view.GetWaterStepsTaken() - taken, 3u);
        At(start + 3 * c.step + 1 + 40 * c.step);
        view.Update();
        EXPECT_EQ(view.GetWaterStepsTaken() - taken, 8u) << "five more, the rest skipped";
        EXPECT_EQ(view.GetWaterTime(), start + 43 * c.step) << "the water's clock keeps whole steps";
    }
    view.SetViewParams(CLightningView::kDetailRows[1]);
    const uint32_t taken = view.GetWaterStepsTaken();
    At(g_FrameClock.gameClock + 1000);
    view.Update();
    EXPECT_EQ(view.GetWaterStepsTaken(), taken) << "no water at detail level 1";
}

TEST_F(ViewFrameTest, DetailLevelsSwitchWaterAmbientLifeAndTheWallCrossFade) {
    struct Case {
        int level;
        bool animate, water, ambient, wallFade;
    };
    const Case cases[] = {{3, true, true, true, true},
                          {2, true, true, true, false},
                          {1, true, false, true, false},
                          {0, false, false, false, false},
                          {1, true, false, true, false}};
    for (const Case& c : cases) {
        view.SetViewParams(CLightningView::kDetailRows[c.level]);
        EXPECT_EQ(view.GetAnimateObjects(), c.animate) << c.level;
        EXPECT_EQ(view.GetWaterEnabled(), c.water) << c.level;
        EXPECT_EQ(view.GetAmbientEnabled(), c.ambient) << c.level;
        EXPECT_EQ(view.GetWallCrossFade(), c.wallFade) << c.level;
        EXPECT_EQ(view.GetUseScrollBuffer(), c.level > 0) << c.level;
        ASSERT_NE(view.GetRenderBuffer(), nullptr);
    }
    // With the scroll buffer on and no ground texture the view takes a
    // wrapping buffer and the town map is drawn again.
    EXPECT_NE(dynamic_cast<CScrollRenderBuffer*>(view.GetRenderBuffer()), nullptr);
    EXPECT_TRUE(view.GetTownMapDirty());
}

TEST_F(ViewFrameTest, FogToggleRedrawsAllAndThePlacementPreviewSwitchesTheSites) {
    view.ToggleFogMode();
    EXPECT_TRUE(view.GetFogMode());
    EXPECT_FALSE(view.GetKeepScrollBuffer());
    view.SetHighlightObject(12);
    EXPECT_EQ(view.GetPlacementObject(), 12);
    EXPECT_TRUE(view.GetSitesMode());
    EXPECT_FALSE(view.GetFogMode()) << "the sites are shown without fog";
    view.SetHighlightObject(12);
    EXPECT_TRUE(view.GetSitesMode());
    view.SetHighlightObject(0);
    EXPECT_FALSE(view.GetSitesMode());
    EXPECT_EQ(view.GetPlacementObject(), 0);
}

TEST_F(ViewFrameTest, TheFlagsShowWhoseTownItIs) {
    test::MakeSmallGame(TestSession());
    CGameState& state = TestState();
    view.SetGameState(&state);
    ASSERT_EQ(state.seat.localMerchant, 0u);
    ASSERT_TRUE(state.world.GetMerchant(1)->IsComputer());
    struct Case {
        const char* what;
        int32_t place;
        uint8_t mayor;
        bool humanRival;  // merchant 2 is played by a person elsewhere
        uint32_t colour;
    };
    const Case cases[] = {
        {"our own town", 1, 0, false, 0xFF0000FF},
        {"a computer merchant's", 1, 1, false, 0xFFFFFFFF},
        {"no merchant mayor", 1, 0xFF, false, 0xFFFFFFFF},
        {"another player's", 1, 2, true, 0xFFFF0000},
        {"our town's harbour under attack", 128 + 1, 0, false, 0xFF0000FF},
        {"the open sea", 255, 0, false, 0xFF282828},
        {"nothing shown", -1, 0, false, 0xFF282828},
    };
    for (const Case& c : cases) {
        state.world.GetTown(1)->mayor = c.mayor;
        state.world.GetMerchant(2)->computerFlags = c.humanRival ? 0 : 1;
        view.SetTown(c.place);
        view.UpdateFlagColour();
        EXPECT_EQ(view.GetFlagColour(), c.colour) << c.what;
    }
    view.SetGameState(nullptr);
    test::EndSmallGame(TestSession());
}

TEST_F(ViewFrameTest, TheTownsOwnMusicNeedsTheOptionBitInTheTownAndInTheWeather) {
    test::MakeSmallGame(TestSession());
    CGameState& state = TestState();
    view.SetGameState(&state);
    // The flag is the last view byte of the town's record; the other view
    // bytes say nothing about the music.
    struct Case {
        int32_t place;
        uint8_t townByte, otherViewBytes;
        uint32_t weather;
        bool on;
    };
    const Case cases[] = {
        {1, 0x2, 0x0, 0x2, true},        {1, 0x3, 0x0, 0x6, true},   {1, 0x1, 0x0, 0x2, false},
        {1, 0x2, 0x0, 0x1, false},       {1, 0x0, 0x0, 0x0, false},  {1, 0x0, 0xFF, 0x2, false},
        {128 + 1, 0x2, 0x0, 0x2, false}, {255, 0x2, 0x0, 0x2, false}, {-1, 0x2, 0x0, 0x2, false},
    };
    for (const Case& c : cases) {
        CTown& town = *state.world.GetTown(1);
        town.viewByte3 = c.townByte;
        town.viewByte = town.viewByte2 = c.otherViewBytes;
        view.SetWeatherCount(c.weather, false);
        view.SetTown(c.place);
        EXPECT_EQ(view.HasTownFlagAndOption(), c.on) << c.place << " " << int(c.townByte) << " " << c.weather;
    }
    view.SetTown(1);
    view.SetGameState(nullptr);
    EXPECT_FALSE(view.HasTownFlagAndOption()) << "no game running";
    test::EndSmallGame(TestSession());
}

// The view takes the winter look the weather keeps in the shown town's
// record; a place that is no town takes the first town's.
TEST_F(ViewFrameTest, TheViewTakesTheShownTownsWinterLook) {
    test::MakeSmallGame(TestSession());
    CGameState& state = TestState();
    view.SetGameState(&state);
    view.SetWeatherEnabled(true);
    state.world.GetTown(0)->viewByte = 1;
    state.world.GetTown(2)->viewByte = 4;
    struct Case {
        int32_t place;
        int32_t level;
    };
    const Case cases[] = {{2, 4}, {128 + 2, 4}, {0, 1}, {250, 1}, {-1, 1}};
    for (const Case& c : cases) {
        view.SetTown(c.place);
        view.Update();
        EXPECT_EQ(view.GetWinterLevel(), c.level) << c.place;
    }
    // With the weather option off the ground stays bare.
    view.SetWeatherEnabled(false);
    view.SetTown(2);
    view.Update();
    EXPECT_EQ(view.GetWinterLevel(), 0);
    view.SetGameState(nullptr);
    test::EndSmallGame(TestSession());
}

struct LateFigure : CCreature {
    explicit LateFigure(uint8_t cls, std::vector<int>* order, int id) : cls(cls), order(order), id(id) {}
    uint8_t GetClassFlags() const override { return cls; }
    void Draw(int) override { order->push_back(id); }
    uint8_t cls;
    std::vector<int>* order;
    int id;
};

TEST_F(ViewFrameTest, LateFiguresDrawAfterTheSceneOneShotAnimationsLast) {
    std::vector<int> order;
    LateFigure a(18, &order, 1), b(3, &order, 2), c(18, &order, 3), d(5, &order, 4), absent(3, &order, 9);
    for (CCreature* f : {static_cast<CCreature*>(&a), static_cast<CCreature*>(&b), static_cast<CCreature*>(&c),
                         static_cast<CCreature*>(&d)})
        view.AddLateDrawCreature(f);
    EXPECT_EQ(view.RemoveLateDrawCreature(&absent), 4u);
    EXPECT_EQ(view.GetLateCreatures().size(), 4u);
    EXPECT_EQ(view.RemoveLateDrawCreature(&b), 1u);
    EXPECT_EQ(view.GetLateCreatures(), (std::vector<CCreature*>{&a, &d, &c})) << "the last fills the gap";
    view.DrawLateCreatures();
    EXPECT_EQ(order, (std::vector<int>{4, 1, 3}));
}

// A harbour ship's figure that only stands somewhere; its wake is what the
// view's water step reads.
struct StandingShip : CCreature, CHarbourShipFigure {
    StandingShip() { LinkShip(); }
    void DrawHull() override {}
    void DrawTargetArrow() override {}
    void DrawStateOverlay() override {}
    void DrawNameLabel() override {}
    Rect GetFrameRect() const override { return {}; }
    void FlashMarker() override {}
    CCreature* GetFlag() const override { return nullptr; }
    uint32_t GetOwnerColour() const override { return 0; }
    void StandAt(int32_t wx, int32_t wy) {
        x = wx << 16;
        y = wy << 16;
    }
};

// A ship that sails 80 pixels while three water steps fall due stirs the
// water a third of the way, half the rest, and at the ship (twice as wide
// when ticks are short); the water then equals a field poked there by hand.
// Detail levels without water never step or poke it. A disturbance above the
// view, on the menu bar, stirs nothing.
TEST_F(ViewFrameTest, AShipsWakeStirsTheWaterAlongItsWayAtTheLevelsThatShowWater) {
    struct Case {
        int level;
        uint32_t msPerTick;
        bool twice;
    } const cases[] = {{0, 300, false}, {3, 300, false}, {1, 100, false}, {2, 100, true}};
    StandingShip ship;
    for (const Case& c : cases) {
        view.SetViewParams(CLightningView::kDetailRows[c.level]);
        view.SetMillisecondsPerTick(c.msPerTick);
        const bool on = c.level >= 2;
        ASSERT_EQ(view.GetWater().Width(), on ? test::kFrameScreenW : 0) << c.level;
        const int32_t sx = view.GetScrollX(), sy = view.GetScrollY();
        ship.StandAt(sx + 100, sy + 50);
        ship.GetWake() = {};
        At(view.GetWaterTime() + 1000);
        view.Update(); // the wake takes the ship's place without a stir
        EXPECT_EQ(view.GetWater().ActiveCount(), 0) << c.level;
        ship.StandAt(sx + 180, sy + 90);
        const uint32_t step = view.GetWaterStep();
        At(view.GetWaterTime() + 3 * step);
        view.Update();
        if (!on) {
            EXPECT_EQ(view.GetWater().ActiveCount(), 0) << c.level;
            view.DisturbWaterAt(uint16_t(sx + 100), uint16_t(sy + 50));
            EXPECT_EQ(view.GetWater().ActiveCount(), 0) << c.level;
            continue;
        }
        EXPECT_EQ(ship.GetWake().x, sx + 180);
        EXPECT_EQ(ship.GetWake().y, sy + 90);
        CWaterRipple expected;
        expected.Resize(test::kFrameScreenW, test::kFrameScreenH);
        for (const auto& [px, py] : {std::pair{126, 63}, std::pair{153, 76}, std::pair{180, 90}}) {
            expected.Poke(px, py + test::kFrameViewTop, 255);
            if (c.twice) expected.Poke(px + 1, py + test::kFrameViewTop, 255);
            expected.Step();
        }
        ASSERT_GT(expected.ActiveCount(), 0);
        ASSERT_EQ(view.GetWater().ActiveCount(), expected.ActiveCount()) << c.level;
        for (int py = 40 + test::kFrameViewTop; py < 120 + test::kFrameViewTop; ++py)
            for (int px = 100; px < 210; ++px)
                ASSERT_EQ(view.GetWater().CurrentAt(px, py), expected.CurrentAt(px, py)) << px << "," << py;
        const int before = view.GetWater().ActiveCount();
        view.DisturbWaterAt(uint16_t(sx + 300), uint16_t(sy - 20));
        EXPECT_EQ(view.GetWater().ActiveCount(), before) << "above the view";
        view.DisturbWaterAt(uint16_t(sx + 300), uint16_t(sy + 20));
        EXPECT_EQ(view.GetWater().ActiveCount(), before + 1);
    }
}


// --- The town's weather over the view ------------------------------------------------------

TEST(WeatherColourSteps, StepsReachTheTargetInTheCountOfTheFarthestChannel) {
    struct Case {
        uint32_t from, to;
        uint8_t size;
        uint32_t count;
        std::array<int8_t, 4> steps;  // blue, green, red, alpha
    };
    const Case cases[] = {
        {0x00FFFFFF, 0x96FFFFFF, 2, 75, {0, 0, 0, 2}},
        {0x96FFFFFF, 0x00FFFFFF, 2, 75, {0, 0, 0, -2}},
        {0x80464646, 0x80414650, 2, 5, {2, 0, -2, 0}},
        {0x12345678, 0x12345678, 2, 0, {0, 0, 0, 0}},
        {0x00000000, 0x01000000, 2, 1, {0, 0, 0, 2}},
    };
    for (const Case& c : cases) {
        int8_t steps[4] = {9, 9, 9, 9};
        EXPECT_EQ(CLightningView::ColourStepCount(c.from, c.to, c.size, steps), c.count) << std::hex << c.to;
        EXPECT_EQ((std::array<int8_t, 4>{steps[0], steps[1], steps[2], steps[3]}), c.steps) << std::hex << c.to;
    }
    struct Vector {
        uint32_t from, to, count;
        std::array<int8_t, 4> steps;
    };
    const Vector vectors[] = {
        {0x00FFFFFF, 0xFFFFFFFF, 75, {0, 0, 0, 4}},  // 255 / 75 rounded up
        {0xFFFFFFFF, 0x00FFFFFF, 75, {0, 0, 0, -4}},
        {0x00000010, 0x00000011, 75, {1, 0, 0, 0}},  // at least one
        {0x00000000, 0xFFFFFFFF, 0, {0, 0, 0, 0}},   // no steps, no movement
    };
    for (const Vector& v : vectors) {
        int8_t steps[4] = {9, 9, 9, 9};
        CLightningView::ColourStepVector(v.from, v.to, v.count, steps);
        EXPECT_EQ((std::array<int8_t, 4>{steps[0], steps[1], steps[2], steps[3]}), v.steps) << std::hex << v.to;
    }
}

TEST_F(ViewInGameTest, TheTownsRecordPicksTheLookAndItsTargets) {
    struct Case {
        const char* what;
        uint8_t bits;
        bool plague;
        uint8_t option;
        uint8_t state;
        bool tinted;
        size_t clouds;
        bool dark;  // the lit windows move above the fog
    };
    const Case cases[] = {
        {"clear", 0, false, 2, 0, false, 0, false},
        {"plague beats fog", kFog, true, 3, 1, true, 0, true},
        {"snowfall without a storm", kSnow, false, 3, 2, false, 0, false},
        {"a storm", kStorm, false, 2, 2, true, 0, false},
        {"fog, no clouds at weather 2", kFog, false, 2, 3, true, 0, true},
        {"fog with its clouds at weather 3", kFog, false, 3, 3, true, 100, true},
        {"weather off", kFog, true, 1, 0, false, 0, false},
    };
    for (const Case& c : cases) {
        Weather(c.bits, c.plague, c.option);
        EXPECT_EQ(view.GetWeatherState(), c.state) << c.what;
        EXPECT_EQ(view.GetTint() >> 24 != 0, c.tinted) << c.what;
        EXPECT_EQ(view.GetTint(), view.GetTintTarget()) << c.what << ": at once";
        EXPECT_EQ(view.GetFogCloudCount(), c.clouds) << c.what;
        EXPECT_EQ(view.GetLightsFogAlpha() >= 128, c.dark) << c.what;
        view.ResetWeatherTint();
    }
    // The plague's grey and the fog's white.
    Weather(0, true);
    const uint32_t grey = view.GetTint();
    EXPECT_GE(grey >> 24, 116u);
    EXPECT_LE(grey >> 24, 155u);
    EXPECT_LE((grey >> 16) & 0xFF, 70u);
    EXPECT_GE((grey >> 16) & 0xFF, 61u);
    view.ResetWeatherTint();
    Weather(kFog, false);
    EXPECT_GE(view.GetTint() & 0xFF, 226u);
    // While the sites show, the fog over the windows is three sevenths as thick.
    view.SetHighlightObject(12);
    EXPECT_EQ(view.GetLightsFogAlpha(), 255 * 3 / 7);
    view.SetHighlightObject(0);
}

TEST_F(ViewInGameTest, RainFallsWithFiftyParticlesAndAStormSetsANewTarget) {
    Weather(kSnow, false, 3);
    EXPECT_EQ(view.GetWeatherState(), 2);
    EXPECT_EQ(view.GetTintTarget() >> 24, 0u);
    EXPECT_EQ(view.GetWeatherCount(), 50u);
    TestState().world.GetTown(1)->viewByte3 = kSnow | kStorm;
    view.Update();
    EXPECT_NE(view.GetTintTarget() >> 24, 0u) << "the storm darkens the same snowfall";
    TestState().world.GetTown(1)->viewByte3 = kSnow;
    view.Update();
    EXPECT_EQ(view.GetTintTarget() >> 24, 0u) << "and clears when it passes";
}

// At weather 3 the tint changes gradually: one colour step every 200 ms,
// each swept down the view a tenth of its height at most per frame.
TEST_F(ViewInGameTest, TheFogComesInStepsSweptDownTheViewInTenths) {
    Weather(0, false, 3);
    TestState().world.GetTown(1)->viewByte3 = kFog;
    uint32_t now = 1000, steps = 0, lastTint = view.GetTint();
    At(now);
    view.Update();
    const uint32_t target = view.GetTintTarget();
    ASSERT_EQ(view.GetWeatherState(), 3);
    const uint32_t expected = ((target >> 24) + 1) / 2;
    int32_t lastTop = view.GetTintRect().top;
    for (int frame = 0; frame < 2000 && !(view.GetTint() == target && view.GetTintRect().IsEmpty()); ++frame) {
        At(now += 20);
        view.Update();
        if (view.GetTint() != lastTint) {
            ++steps;
            lastTint = view.GetTint();
        } else if (!view.GetTintRect().IsEmpty()) {
            EXPECT_LE(view.GetTintRect().top - lastTop, test::kFrameViewH / 10) << "frame " << frame;
        }
        lastTop = view.GetTintRect().top;
    }
    EXPECT_EQ(view.GetTint(), target);
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(view.GetTintDrawn(), target) << "the last sweep done";
    EXPECT_EQ(view.GetFogCloudCount(), 100u);
    EXPECT_GE(now - 1000, 200 * (expected - 1));

    // Clear again: the clouds fade and go when the colour has no alpha left.
    TestState().world.GetTown(1)->viewByte3 = 0;
    for (int frame = 0; frame < 4000 && view.GetFogCloudCount(); ++frame) {
        At(now += 20);
        view.Update();
    }
    EXPECT_EQ(view.GetCloudColour() >> 24, 0u);
    EXPECT_EQ(view.GetFogCloudCount(), 0u);
    EXPECT_EQ(CloudStandIn::alive, 0);
}

TEST_F(ViewInGameTest, OnlyThreeCloudsOfABandAreDrawnAndNeverTheLastBand) {
    Weather(kFog, false, 3);
    ASSERT_EQ(view.GetFogCloudCount(), 100u);
    // Scrolled to the bottom the view covers the last bands.
    PlaceAt(0, 80);
    view.Draw(kRdxBackBuffer);
    ASSERT_FALSE(CloudStandIn::drawn.empty());
    for (int made : CloudStandIn::drawn) {
        EXPECT_LT(made % 5, 3) << "cloud " << made;
        EXPECT_LT(made / 5, 19) << "cloud " << made;
    }
    EXPECT_EQ(*std::max_element(CloudStandIn::drawn.begin(), CloudStandIn::drawn.end()) / 5, 18) << "the band above the last";
    // Without a fog picture (none in this set) the view is tinted plainly.
    const uint32_t tint = view.GetTint();
    const test::Colour c = test::At(test::kFrameViewW / 2, test::kFrameViewTop + 5);
    EXPECT_GE(c.r, (tint >> 16 & 0xFF) * (tint >> 24) / 255) << test::Show(c);
}


// --- The town overview map ----------------------------------------------------------------

// A one-tile object of a type, as the map colours it.
struct TypedPiece : CStdObjGeneric {
    explicit TypedPiece(uint8_t type) { m_Data.type = type; }
};

class TownMapTest : public ViewInGameTest {
protected:
    void SetUp() override {
        ViewInGameTest::SetUp();
        Windows().Attach<CLightningView>(WindowId::LightningView, &view);
        Windows().Attach<CTownMap>(WindowId::TownMap, &map);
        for (uint8_t type : {14, 15, 16, 18, 20, 42, 44, 60}) ASSERT_TRUE(view.GetObjects().Put(new TypedPiece(type), type));
    }
    void TearDown() override {
        map.Reset();
        Windows().Detach(WindowId::TownMap);
        Windows().Detach(WindowId::LightningView);
        ViewInGameTest::TearDown();
    }
    void Put(int layer, int32_t col, int32_t row, uint8_t type, uint8_t owner = 0xFF) {
        *view.CellAt(layer, col, row) = MakeCell(type, 0, 0);
        if (owner != 0xFF) *view.CellAt(kLayerCreatures, col, row) = uint32_t(owner) << 24;
    }
    void Build(int w, int h, int x = 500, int y = 10) {
        map.SetSize(w, h, 0);
        map.SetPos(x, y);
        map.Rebuild();
    }
    uint32_t Pixel(int x, int y) { return test::PixelAt(x, y, map.GetMapTexture()); }
    CTownMap map;
};

TEST_F(TownMapTest, TilesTakeTwoPixelsByTypeAndOwnerWithOddRowsShifted) {
    TestState().world.GetMerchant(2)->computerFlags = 0;  // played by a person elsewhere
    Put(kLayerGround, 0, 0, 14);
    Put(kLayerGround, 59, 0, 16);  // the last cell of an even row lends its extra pixel
    Put(kLayerGround, 0, 1, 16);   // an odd row's first cell fills its first pixel too
    Put(kLayerGround, 2, 0, 14);
    Put(kLayerObjects, 2, 0, 15);  // leaves the ground's colour
    Put(kLayerObjects, 3, 0, 20);
    Put(kLayerObjects, 4, 0, 44);
    Put(kLayerObjects, 5, 0, 60);
    const struct {
        uint8_t owner;
        uint32_t colour;
    } owners[] = {{0, 0xFF0A0099}, {1, 0xFFFFFFFF}, {2, 0xFF93000A}, {0xFE, 0xFF39342D}};
    for (int i = 0; i < 4; ++i) Put(kLayerObjects, 10 + i, 2, 42, owners[i].owner);
    Build(300, 100);
    ASSERT_EQ(map.GetMapWidth(), 121u);
    ASSERT_EQ(map.GetMapHeight(), 80u);
    const struct {
        int x, y;
        uint32_t colour;
    } pixels[] = {
        {0, 0, 0xFF226192},   {1, 0, 0xFF226192},   {4, 0, 0xFF226192},   {5, 0, 0xFF226192},
        {6, 0, 0xFF1C5D19},   {8, 0, 0xFF0A0099},   {10, 0, 0xFF5A832D},  {118, 0, 0xFFAB9F8C},
        {120, 0, 0xFFAB9F8C}, {0, 1, 0xFFAB9F8C},   {1, 1, 0xFFAB9F8C},   {2, 1, 0xFFAB9F8C},
    };
    for (const auto& p : pixels) EXPECT_EQ(Pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
    EXPECT_EQ(Pixel(3, 1), Pixel(60, 60)) << "an empty cell writes nothing";
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Pixel(20 + 2 * i, 2), owners[i].colour) << "owner " << int(owners[i].owner);
        EXPECT_EQ(Pixel(21 + 2 * i, 2), owners[i].colour) << "owner " << int(owners[i].owner);
    }
}

TEST_F(TownMapTest, ASmallerPanelTakesTheMapWholeALargerOneCentresIt) {
    const struct {
        int w, h;
        uint32_t mapW, mapH;
        int32_t left, top;
    } cases[] = {{300, 100, 121, 80, 500 + 89, 10 + 10}, {60, 100, 60, 100, 500, 10}, {50, 40, 50, 40, 500, 10}};
    for (const auto& c : cases) {
        Build(c.w, c.h);
        EXPECT_EQ(map.GetMapWidth(), c.mapW) << c.w << "x" << c.h;
        EXPECT_EQ(map.GetMapHeight(), c.mapH) << c.w << "x" << c.h;
        EXPECT_EQ(map.GetMapLeft(), c.left) << c.w << "x" << c.h;
        EXPECT_EQ(map.GetMapTop(), c.top) << c.w << "x" << c.h;
    }
}

TEST_F(TownMapTest, AClickCentresTheViewAndTheFrameFollows) {
    Rect dot{};
    EXPECT_FALSE(map.WorldToMap(100, 100, dot)) << "no scale before the map is built";
    map.HandleMouseEvent({510, 20, 0}, kMouseLeftDown);
    EXPECT_EQ(view.GetTopRow(), 0) << "nothing to scroll by before the map is built";
    Build(121, 80, 0, 0);
    map.HandleMouseEvent({60, 40, 0}, kMouseLeftDown);
    EXPECT_TRUE(map.IsDragged());
    const int32_t col = 30 - view.GetVisibleColumns() / 2, row = 39 - view.GetVisibleRows() / 2;
    EXPECT_EQ(view.GetLeftCol(), col);
    EXPECT_NEAR(view.GetTopRow(), row, 1) << "on an even row";
    map.HandleMouseEvent({80, 50, 0}, kMouseMove);
    EXPECT_GT(view.GetLeftCol(), col) << "a drag keeps recentring";
    map.HandleMouseEvent({80, 50, 0}, kMouseLeftUp);
    EXPECT_FALSE(map.IsDragged());
    map.Update();
    EXPECT_EQ(map.GetViewFrame().left, int32_t(uint32_t(view.GetLeftCol()) * 121 * 2 / 121));
    EXPECT_EQ(map.GetViewFrame().top, int32_t(uint32_t(view.GetTopRow()) * 80 / 79));
}

// The free building sites lie over the map two pixels a cell, odd rows one
// pixel right like the tiles, written row by row; a smaller panel shrinks
// them with the map.
TEST_F(TownMapTest, TheSiteOverlayMarksEachSiteWhereItsTileIs) {
    const int32_t cols = 60, rows = 80;
    std::vector<uint8_t> sites(size_t(cols) * size_t(rows), 0);
    const struct {
        int32_t col, row;
    } marked[] = {{0, 0}, {5, 1}, {59, 2}, {59, 3}, {30, 79}};
    for (const auto& m : marked) sites[size_t(m.row) * size_t(cols) + size_t(m.col)] = 1;
    map.SetSiteOverlay(&sites);
    EXPECT_EQ(map.GetOverlayTexture(), 0) << "nothing to lay over before the map is built";
    Build(300, 100);
    ASSERT_EQ(map.GetMapWidth(), 121u);
    map.SetSiteOverlay(&sites);
    const int overlay = map.GetOverlayTexture();
    ASSERT_NE(overlay, 0);
    const uint32_t site = view.GetSiteColour();
    ASSERT_NE(site, 0u);
    for (const auto& m : marked) {
        const int x = 2 * m.col + (m.row & 1);
        EXPECT_EQ(test::PixelAt(x, m.row, overlay), site) << m.col << "," << m.row;
        EXPECT_EQ(test::PixelAt(x + 1, m.row, overlay), site) << m.col << "," << m.row;
    }
    EXPECT_EQ(test::PixelAt(2, 0, overlay) >> 24, 0u) << "a cell without a site stays clear";
    EXPECT_EQ(test::PixelAt(120, 2, overlay) >> 24, 0u) << "an even row's last pixel stays clear";
    // A grid of another size lays nothing.
    std::vector<uint8_t> wrong(10, 1);
    map.SetSiteOverlay(&wrong);
    EXPECT_EQ(map.GetOverlayTexture(), 0);
    Build(50, 40);
    map.SetSiteOverlay(&sites);
    RdxTextureInfo info{};
    ASSERT_TRUE(rdx_GetTextureInfo(map.GetOverlayTexture(), &info));
    EXPECT_EQ(info.width, 50);
    EXPECT_EQ(info.height, 40);
}

TEST_F(TownMapTest, ASelectedDotPulsesUpAndDownIn630Ms) {
    std::vector<int> levels;
    for (uint32_t t = 0; t <= 630; t += 35) {
        At(t);
        map.Update();
        levels.push_back(map.GetBlinkLevel());
    }
    EXPECT_EQ(levels, (std::vector<int>{30, 60, 90, 120, 150, 180, 210, 240, 255, 225, 195, 165, 135, 105, 75, 45, 15, 0, 30}));
}

} // namespace
} // namespace velmora
