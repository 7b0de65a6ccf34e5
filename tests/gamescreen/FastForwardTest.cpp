// The fast-forward screen: who may stop fast time and how, the game going on
// twice a frame, the icons of the player's ships at sea, the texts of the
// date box, and the game screen handing over to it and taking it back.
#include "GameScreenKit.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXWnd.h"
#include "gamescreen/FastForwardScreen.h"
#include "gamescreen/GameWindows.h"
#include "kit/SmallGame.h"
#include "kit/TgaFile.h"
#include "ships/ShipManager.h"
#include "ui/WindowRegistry.h"

#include <cstring>
#include <tuple>

namespace velmora {
namespace {

using test::GameScreenFixture;

constexpr int kVkF12 = kVkF1 + 11;

class FastForwardTest : public GameScreenFixture {
protected:
    CFastForwardScreen& Fast() { return *FindWindow<CFastForwardScreen>(); }
    CGameState& State() { return Session().MutableState(); }
    uint8_t Local() { return static_cast<uint8_t>(State().seat.localMerchant); }
    uint16_t ShipAt(uint8_t owner, int x, int y, uint8_t shipClass = 0, uint8_t heading = 0,
                    uint16_t shipState = kShipAtSea) {
        const uint16_t s = test::AddFleetShip(State(), owner, 1, "Nao", shipState, shipClass);
        CShip& ship = *State().ships.GetShip(s);
        ship.SetChartPos(x, y);
        ship.heading = heading;
        return s;
    }
    void ClearOutgoing() {
        while (Session().OutgoingCount() > 0) Session().ProcessCommands(GetGameClock());
    }
};

TEST_F(FastForwardTest, KeysAndClicksStopFastTimeExceptWhenPlayersTakeTurns) {
    const struct {
        uint8_t gameType;
        int key;     // 0: a click instead
        bool click;
        bool stops;
    } cases[] = {
        {CGameSettings::kHotseat, kVkEscape, false, false},
        {CGameSettings::kHotseat, kVkF12, false, false},
        {CGameSettings::kHotseat, 0, true, false},
        {CGameSettings::kSinglePlayer, kVkEscape, false, true},
        {CGameSettings::kSinglePlayer, kVkReturn, false, true},
        {CGameSettings::kSinglePlayer, kVkF12, false, true},
        {CGameSettings::kSinglePlayer, 0, true, true},
        {CGameSettings::kLanGame, kVkReturn, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.gameType) << " key " << c.key);
        Start(c.gameType);
        ASSERT_NE(FindWindow<CFastForwardScreen>(), nullptr);
        Session().timeMode = kTimeFast;
        Session().timeRuns = 1;
        ClearOutgoing();
        Fast().Prepare();
        std::memset(g_KeyState, 0, sizeof g_KeyState);
        if (c.key) g_KeyState[c.key] = kKeyPressed;
        if (c.click) Fast().HandleMouseEvent({10, 10, 0}, kMouseLeftUp);
        const uint16_t before = Session().OutgoingCount();
        const int result = Fast().OnFrame();
        EXPECT_EQ(result, c.stops ? kScreenLeave : kScreenContinue);
        if (c.stops) {
            ASSERT_EQ(Session().OutgoingCount(), before + 1);
            const CGameCommand& cmd = Session().outgoing[before];
            EXPECT_EQ(cmd.id, kSetTimeParams);
            EXPECT_EQ(std::make_tuple(cmd.a1, cmd.a2, cmd.a3, cmd.a4), std::make_tuple(-1, -1, 0, -1));
            EXPECT_EQ(g_KeyState[c.key], 0);
        }
        Session().timeMode = kTimeNormal;
        ClearOutgoing();
        screen.EndGame();
    }
}

TEST_F(FastForwardTest, LeavingFastTimeEndsTheScreenAndAStoppedClockQueuesNothing) {
    Start(CGameSettings::kHotseat);
    Session().timeMode = kTimeNormal;
    Session().timeRuns = 0;
    ClearOutgoing();
    Fast().Prepare();
    EXPECT_EQ(Fast().OnFrame(), kScreenLeave);
    EXPECT_EQ(Session().OutgoingCount(), 0);
}

TEST_F(FastForwardTest, TheGameGoesOnTwiceAFrame) {
    Start();
    Session().timeMode = kTimeFast;
    Session().timeRuns = 0;
    ClearOutgoing();
    // A session pass takes at most 52 commands.
    for (int i = 0; i < 120; ++i) Session().QueueCommand(CGameCommand());
    Fast().Prepare();
    Fast().Update();
    EXPECT_EQ(Fast().OnFrame(), kScreenContinue);
    EXPECT_EQ(Session().OutgoingCount(), 120 - 2 * 52);
    Session().timeMode = kTimeNormal;
    ClearOutgoing();
}

TEST_F(FastForwardTest, OwnShipsAtSeaGiveIconsAndConvoyMembersSitOnTheirLead) {
    Start();
    CGameState& st = State();
    const uint8_t other = static_cast<uint8_t>(Local() == 1 ? 2 : 1);
    const uint16_t lead = ShipAt(Local(), 1000, 900, 2, 5, kShipIdle);
    const uint16_t member = ShipAt(Local(), 1200, 300, 1, 9);
    ShipAt(Local(), 999, 449, 3, 3);
    ShipAt(Local(), 100, 100, 0, 0, kShipIdle);
    ShipAt(other, 500, 500);
    const uint16_t convoy = st.ships.FormConvoy(st.world, lead, true, 0, 0);
    ASSERT_NE(convoy, 0xFFFF);
    st.ships.GetShip(member)->convoy = convoy;
    st.ships.GetShip(lead)->state = kShipAtSea;
    st.ships.GetShip(lead)->SetChartPos(1000, 900);

    // The list is followed by its links, whatever count the merchant keeps.
    st.world.GetMerchant(Local())->shipCount = 1;
    // An 800 x 600 screen: a third of the sea.
    const auto icons = CFastForwardScreen::CollectIcons(st, 800.0 / 2400, 600.0 / 1800);
    // The list is walked from its newest ship: the icons come in that order.
    using I = std::tuple<int, int, int, int>;
    std::vector<I> got;
    for (const auto& i : icons) got.emplace_back(i.kind, i.x, i.y, i.frame);
    EXPECT_EQ(got, (std::vector<I>{{3, 333, 150, 3}, {2, 333, 300, 5}, {2, 333, 300, 5}}));
}

// The chart's pictures hold icons of the smallest class only, two headings,
// and the date box; the town markers are missing.
TEST_F(FastForwardTest, IconsWithoutAPictureAreLeftOutAndTheRestDraws) {
    dir.Write("scripts/scrollmaps.ini",
              "[TEXLIST30000]\nCount = 2\nIDs = 30012 30038\nFiles = ./scripts/scrollmaps.ini\n\n"
              "[TEX30012]\nTextureFile = icons.tga\nCount = 2\nOffsetNSize0 = 0 0 52 56\n"
              "OffsetNSize1 = 52 0 52 56\n\n"
              "[TEX30038]\nTextureFile = box.tga\nCount = 1\nOffsetNSize0 = 0 0 100 30\n\n"
              "[Schnigge]\nSchnigge0ID = 30012\n\n");
    constexpr uint32_t kIcon = 0xFF806040, kBox = 0xFF20C020, kSea = 0xFF1E3C64;
    test::WriteTga(dir.File("icons.tga"), 104, 56, kIcon);
    test::WriteTga(dir.File("box.tga"), 100, 30, kBox);
    Start();
    // On an 800 x 600 screen a chart point lies at a third of its place.
    // The drawable icon comes last: the two before it have no picture (a
    // heading beyond the frames, a class without icons).
    ShipAt(Local(), 600, 900, 0, 1);
    ShipAt(Local(), 1200, 900, 0, 9);
    ShipAt(Local(), 1800, 900, 3, 0);
    Session().timeMode = kTimeFast;
    Session().timeRuns = 0;
    Fast().Prepare();
    ASSERT_EQ(Fast().OnFrame(), kScreenContinue);
    ASSERT_EQ(Fast().GetIcons().size(), 3u);

    rdx_SetRenderDest(kRdxBackBuffer);
    rdx_Set2dClippingMode(kRdxClipRect);
    rdx_SetClipRect(0, 0, 800, 600);
    rdx_SetConstantColor(kSea);
    rdx_FillSolidRect(0, 0, 800, 600);
    Fast().SetVisible(true);
    Fast().Draw(kRdxBackBuffer, {0, 0, 0});
    Fast().SetVisible(false);
    auto rgb = [](int x, int y) { return test::PixelAt(x, y) & 0xFFFFFF; };
    EXPECT_EQ(rgb(200, 300), kIcon & 0xFFFFFF);
    EXPECT_EQ(rgb(200 - 26, 300 - 28), kIcon & 0xFFFFFF);
    EXPECT_EQ(rgb(400, 300), kSea & 0xFFFFFF);
    EXPECT_EQ(rgb(600, 300), kSea & 0xFFFFFF);
    // No town marker anywhere along the icons' row; the date box at the
    // top right.
    for (int x = 0; x < 800; x += 7)
        if (x < 200 - 26 || x >= 200 + 26) {
            EXPECT_EQ(rgb(x, 310), kSea & 0xFFFFFF) << x;
        }
    EXPECT_EQ(rgb(800 - 100 - 40 + 2, 42), kBox & 0xFFFFFF);
    Session().timeMode = kTimeNormal;
}

TEST_F(FastForwardTest, TheDateAndCashTextsFollowTheGame) {
    Start();
    Session().timeMode = kTimeFast;
    Session().timeRuns = 0;
    ClearOutgoing();
    CMerchant& m = *State().world.GetMerchant(Local());
    const struct {
        int32_t cash;
        const char* text;
    } cases[] = {{-1234, "-1.234"}, {999, "999"}, {1234567, "1.234.567"}, {-500, "-500"}};
    Fast().Prepare();
    for (const auto& c : cases) {
        m.cash = c.cash;
        EXPECT_EQ(Fast().OnFrame(), kScreenContinue);
        EXPECT_EQ(Fast().GetCashText(), c.text);
    }
    const CWorld& w = State().world;
    EXPECT_EQ(Fast().GetDateText(), CGameScreen::FormatDate(w.day, w.month, w.year));
    Session().timeMode = kTimeNormal;
}

TEST_F(FastForwardTest, TheGameScreenHandsOverAndTakesItsPlaceBack) {
    Start();
    Session().timeRuns = 1;
    Session().timeMode = kTimeFast;
    std::memset(g_KeyState, 0, sizeof g_KeyState);
    // Escape in the fast-forward screen's first frame ends it; the game
    // screen's own pass then runs the queued end of fast time.
    g_KeyState[kVkEscape] = kKeyPressed;
    EXPECT_EQ(screen.OnFrame(), kScreenContinue);
    EXPECT_EQ(g_ScreenList.GetTopScreen(), &screen);
    EXPECT_FALSE(g_ScreenList.Contains(FindWindow<CFastForwardScreen>()));
    EXPECT_FALSE(Fast().IsVisible());
    EXPECT_EQ(Session().timeMode, kTimeNormal);
}

TEST_F(FastForwardTest, EachScreenSizeLoadsItsOwnSection) {
    Start();
    dir.Write("scripts/accelMap.ini", "[SCREEN0]\nSize = 800 600\n\n[Screen0]\nFontID = 2\n\n"
                                      "[SCREEN1]\nSize = 1024 768\n\n[Screen1]\nFontID = 4\n");
    g_ScriptCache.Clear();
    const int width = g_ScreenWidth, height = g_ScreenHeight;
    const struct {
        int w, h, font, screenWidth;
    } cases[] = {{1024, 768, 4, 1024}, {800, 600, 2, 800}, {1280, 1024, 4, 1024}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        g_ScreenWidth = c.w;
        g_ScreenHeight = c.h;
        screen.LayoutFrame();
        EXPECT_EQ(Fast().GetFontId(), c.font);
        EXPECT_EQ(Fast().GetWidth(), c.screenWidth);
        EXPECT_FALSE(Fast().IsVisible());
        Fast().Prepare();
        EXPECT_DOUBLE_EQ(Fast().GetScaleX(), c.screenWidth / 2400.0);
    }
    g_ScreenWidth = width;
    g_ScreenHeight = height;
}

} // namespace
} // namespace velmora
