// The game screen's frame by screen size, its view modes and the top bar:
// where the pieces and buttons go at each width, which buttons each mode
// shows and enables, the rolling money counter, the date and the speed.
#include "GameScreenKit.h"

#include "2DLib/FrameClock.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "ui/FrontEnd.h"
#include "ui/ScreenSizes.h"
#include "gamescreen/GameWindows.h"
#include "gamescreen/NavMap.h"
#include "ships/ShipManager.h"
#include "townview/LightningView.h"
#include "townview/TownMap.h"
#include "ui/WindowRegistry.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace velmora {
namespace {

using test::GameScreenFixture;

// The frame pieces: (width, height) of each, the horizontal bar with its own
// y offset.
std::string FramePieces() {
    const struct {
        const char* key;
        int section, w, h, y;
    } pieces[] = {{"ObenLinks800Anim", 1200, 600, 40, 0},    {"ObenLinks1024Anim", 1201, 800, 40, 0},
                  {"ObenLinks1280Anim", 1202, 1600, 40, 0},  {"ObenRechtsAnim", 1203, 200, 100, 0},
                  {"VertikalRechtsBalkenAnim", 1204, 24, 500, 0}, {"HorizontalRechtsBalkenAnim", 1205, 176, 30, 130},
                  {"RechtsUnten1024Anim", 1206, 100, 100, 0}, {"RechtsUnten1280Anim", 1207, 100, 100, 0},
                  {"LinkerRandKarte", 1208, 10, 80, 0},      {"RechterRandKarte", 1209, 10, 80, 0},
                  {"ObererRandKarte", 1210, 120, 12, 0},     {"UntererRandKarte", 1211, 120, 12, 0}};
    std::string keys, sections;
    for (const auto& p : pieces) {
        keys += std::string(p.key) + " = " + std::to_string(p.section) + "\n";
        sections += "[ANIM" + std::to_string(p.section) + "]\nCount = 1\nFrameCount0 = 1\nFrame0 = 7 0 0 0 0 " +
                    std::to_string(p.w) + " " + std::to_string(p.h) + " 0\nTimerCount = 1\nTimers = timers.ini\n" +
                    "TimerIDs = 0\nPos = 0 " + std::to_string(p.y) + "\n\n";
    }
    return keys + "\n" + sections;
}

// The money bag (rise, fall) and the day dial (eight frames of the day, a
// turn of four).
std::string BagAndDial() {
    return "[AnimButton1]\nFiles = col.ini\nTexCol = 0\n\n[AnimButton2]\nFiles = col.ini\nTexCol = 1\n\n";
}

class FrameTest : public GameScreenFixture {
protected:
    void SetUp() override {
        GameScreenFixture::SetUp();
        m_width = g_ScreenWidth;
        m_height = g_ScreenHeight;
        dir.Write("timers.ini", "[TIMER0]\nCount = 1\nTimes = 1000\n");
        std::filesystem::create_directories(dir.File("pics"));
        const struct {
            const char* prefix;
            int frames;
        } sets[] = {{"rise", 3}, {"fall", 3}, {"dial", 8}, {"turn", 4}};
        for (const auto& s : sets)
            for (int f = 0; f < s.frames; ++f)
                test::WriteTga(dir.File(std::string("pics/") + s.prefix + std::to_string(f) + ".tga"), 4, 4,
                               0xFF000000u + static_cast<uint32_t>(f));
        dir.Write("col.ini", "[TEXCOL0]\nCount = 2\nFileMask0 = pics/rise*.tga\nFileMask1 = pics/fall*.tga\n\n"
                             "[TEXCOL1]\nCount = 2\nFileMask0 = pics/dial*.tga\nFileMask1 = pics/turn*.tga\n");
    }
    void TearDown() override {
        g_ScreenWidth = m_width;
        g_ScreenHeight = m_height;
        GameScreenFixture::TearDown();
    }
    void StartFramed(uint8_t gameType = CGameSettings::kSinglePlayer) {
        std::string script = test::FullScreenSection();
        // The screen's keys go on in its section, before the buttons.
        script.insert(script.find("\n\n[Button1]") + 1, FramePieces());
        Start(gameType, script + BagAndDial());
    }
    void LayOut(int width, int height) {
        g_ScreenWidth = width;
        g_ScreenHeight = height;
        screen.LayoutFrame();
    }
    // Where the button is drawn and clicked: its place among the screen's
    // children and its own position together.
    Point3 Pos(int button) {
        const CKestrelButton& b = screen.GetButton(button);
        const int child = screen.IndexOfChild(&b);
        const Point3 entry = child >= 0 ? screen.GetChildPos(child) : Point3{};
        return Point3{entry.x + b.GetX(), entry.y + b.GetY(), 0};
    }
    static Point3 Offset(const C2DAnimation& a) { return Point3{a.GetOffsetX(), a.GetOffsetY(), 0}; }
    static Point3 Pos(const CDrawable& d) { return Point3{d.GetX(), d.GetY(), 0}; }

    int32_t m_width = 0, m_height = 0;
};

TEST_F(FrameTest, PiecesAndButtonsSitWhereTheSizeSaysAndOtherWidthsTakeAFittingLayout) {
    StartFramed();
    const int large = IsSecondBuild() ? 1600 : 1920;
    // dx: how far right of the small frame the right-hand pieces lie.
    const struct {
        int width, height, layoutWidth, ffSection, dx;
        int margin, citizensX;
    } cases[] = {
        {800, 600, 800, 0, 0, 100, 0},
        {1024, 768, 1024, 1, 200, 133, 30},
        {large, 1080, large, 2, 1000, 266, 14},
        // Widths of no layout: the widest that fits.
        {1280, 1024, 1024, 1, 200, 133, 30},
        {640, 480, 800, 0, 0, 100, 0},
        {2560, 1440, large, 2, 1000, 266, 14},
        // From the large size straight to the small one.
        {800, 600, 800, 0, 0, 100, 0},
    };
    // The buttons of the script have no pictures: all one width.
    const int w = screen.GetButton(0).GetWidth();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        LayOut(c.width, c.height);
        EXPECT_EQ(CGameScreen::LayoutForWidth(c.width).width, c.layoutWidth);
        EXPECT_EQ(screen.GetFastForwardSection(), c.ffSection);
        const int lw = 600 + c.dx;
        EXPECT_EQ(Offset(screen.GetFramePiece(CGameScreen::kTopRight)), (Point3{lw, 0, 0}));
        EXPECT_EQ(Offset(screen.GetFramePiece(CGameScreen::kVerticalBar)), (Point3{lw, 100, 0}));
        EXPECT_EQ(Offset(screen.GetFramePiece(CGameScreen::kHorizontalBar)), (Point3{lw + 24, 130, 0}));
        EXPECT_EQ(screen.GetViewWidth(), lw);
        // The town view and the sea chart fill the area inside the frame:
        // left of the vertical bar, below the top bar.
        ASSERT_NE(FindWindow<CLightningView>(), nullptr);
        EXPECT_EQ(Pos(*FindWindow<CLightningView>()), (Point3{0, 40, 0}));
        EXPECT_EQ(FindWindow<CLightningView>()->GetWidth(), lw);
        EXPECT_EQ(FindWindow<CLightningView>()->GetHeight(), c.height - 40);
        if (FindWindow<CNavMap>()) {
            EXPECT_EQ(FindWindow<CNavMap>()->GetWidth(), lw);
            EXPECT_EQ(FindWindow<CNavMap>()->GetHeight(), c.height - 40);
        }
        // The frame is drawn first: upper right, the bars, lower right, L.
        const int topLeft = CGameScreen::LayoutForWidth(c.width).topLeft;
        const int bottomRight = CGameScreen::LayoutForWidth(c.width).bottomRight;
        std::vector<const CDrawable*> first = {&screen.GetFramePiece(CGameScreen::kTopRight),
                                               &screen.GetFramePiece(CGameScreen::kVerticalBar),
                                               &screen.GetFramePiece(CGameScreen::kHorizontalBar)};
        if (bottomRight >= 0) first.push_back(&screen.GetFramePiece(bottomRight));
        first.push_back(&screen.GetFramePiece(topLeft));
        for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(screen.GetChild(static_cast<int>(i)), first[i]) << i;
        // No piece of another size stays.
        for (int p = 0; p < CGameScreen::kFramePieceCount; ++p)
            if (std::find(first.begin(), first.end(), &screen.GetFramePiece(p)) == first.end()) {
                EXPECT_LT(screen.IndexOfChild(&screen.GetFramePiece(p)), 0) << "piece " << p;
            }
        // The map frame round the overview.
        const int px = lw + 24;
        EXPECT_EQ(Pos(screen.GetMapFrame(0)), (Point3{px, 112, 0}));
        EXPECT_EQ(Pos(screen.GetMapFrame(2)), (Point3{px, 100, 0}));
        EXPECT_EQ(Pos(screen.GetMapFrame(1)), (Point3{px + 110, 112, 0}));
        EXPECT_EQ(Pos(screen.GetMapFrame(3)), (Point3{px, 192, 0}));
        // The town map's panel: from below the upper-right piece to the
        // screen's edge and down to the horizontal bar.
        const CTownMap* townMap = FindWindow<CTownMap>();
        ASSERT_NE(townMap, nullptr);
        EXPECT_EQ(Pos(*townMap), (Point3{px, 100, 0}));
        EXPECT_EQ(townMap->GetWidth(), std::max(c.width - px, 0));
        EXPECT_EQ(townMap->GetHeight(), 30);
        // Along the upper-left piece.
        const int gap = (lw - 2 * c.margin - 4 * w) / 3;
        for (int b = 0; b < 4; ++b) EXPECT_EQ(Pos(b), (Point3{c.margin + b * (w + gap), 0, 0})) << "button " << b;
        EXPECT_EQ(Pos(CGameScreen::kHousesBtn), (Point3{lw, 0, 0}));
        EXPECT_EQ(Pos(CGameScreen::kCitizensBtn), (Point3{c.citizensX, 0, 0}));
        EXPECT_EQ(Pos(CGameScreen::kSeaTownBtn), (Point3{lw, 100, 0}));
        EXPECT_EQ(Pos(*screen.GetMoneyAnim()), (Point3{lw, 0, 0}));
        EXPECT_EQ(Pos(*screen.GetDateAnim()), (Point3{lw, 0, 0}));
        // The command rows: the k-th place of a row; pairs share a place.
        const int rowGap = (176 - 6 * w) / 7;
        const int row[][2] = {{CGameScreen::kShipListBtn, 0},   {CGameScreen::kFastForwardBtn, 1},
                              {CGameScreen::kNextPlayerBtn, 1}, {CGameScreen::kMessagesBtn, 2},
                              {CGameScreen::kBuildBtn, 3},      {CGameScreen::kLeaveTownBtn, 4},
                              {CGameScreen::kOptionsBtn, 5},    {CGameScreen::kSelectAllBtn, 0},
                              {CGameScreen::kCaptureBtn, 1},    {CGameScreen::kPlunderBtn, 2},
                              {CGameScreen::kFleeBtn, 3},       {CGameScreen::kSurrenderBtn, 4},
                              {CGameScreen::kEndBattleBtn, 4}};
        for (const auto& [b, k] : row)
            EXPECT_EQ(Pos(b), (Point3{px + rowGap + k * (w + rowGap), 130, 0})) << "button " << b;
        EXPECT_EQ(Pos(screen.GetNewsIcon()), Pos(CGameScreen::kMessagesBtn));
    }
}

// The options screen of a running game, choosing a resolution index in its
// first frame.
class ChoosingOptions : public CScreen {
public:
    int OnFrame() override {
        TheSession().MutableState().settings.resolution = resolution;
        TheSession().MutableState().settings.colourDepth = 0;
        return kScreenBack;
    }
    int resolution = 0;
};

// The index chosen in the options comes in force as this build's size, and
// the frame takes that size's layout. The second build's test program runs
// this with its own table.
TEST_F(FrameTest, TheOptionsSizeComesInForceWithTheLayoutOfIt) {
    const struct {
        int resolution, width, height, ffSection, viewWidth;
    } cases[] = {
#if VELMORA_SECOND_BUILD
        {1, 1600, 900, 2, 1600},
        {2, 1280, 1024, 1, 800},
#else
        {1, 1024, 768, 1, 800},
        {2, 1920, 1080, 2, 1600},
#endif
        {0, 800, 600, 0, 600},
    };
    ChoosingOptions options;
    SetFrontEndScreen(FrontEndScreen::Options, &options);
    StartFramed();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resolution);
        options.resolution = c.resolution;
        screen.m_OptionsRequested = 1;
        EXPECT_EQ(screen.OnFrame(), kScreenContinue);
        EXPECT_EQ(g_ScreenWidth, c.width);
        EXPECT_EQ(g_ScreenHeight, c.height);
        EXPECT_EQ(g_DisplayConfig.width, c.width);
        EXPECT_EQ(g_DisplayConfig.height, c.height);
        EXPECT_EQ(screen.GetWidth(), c.width);
        EXPECT_EQ(screen.GetHeight(), c.height);
        EXPECT_EQ(screen.GetFastForwardSection(), c.ffSection);
        EXPECT_EQ(screen.GetViewWidth(), c.viewWidth);
        EXPECT_EQ(Session().State().settings.resolution, c.resolution);
    }
    screen.EndGame();
    SetFrontEndScreen(FrontEndScreen::Options, nullptr);
}

TEST_F(FrameTest, MissingPiecesLeaveTheViewTheWholeWidth) {
    Start();
    LayOut(1024, 768);
    EXPECT_EQ(screen.GetViewWidth(), 1024);
    EXPECT_EQ(screen.GetFastForwardSection(), 1);
}

TEST_F(FrameTest, ButtonStatesFollowTheViewMode) {
    // Per button: 'x' shown and enabled, 's' shown and disabled, 'S' shown,
    // 'h' hidden and disabled, '-' hidden, 'e' enabled, 'd' disabled.
    const int b[] = {CGameScreen::kSeaTownBtn,     CGameScreen::kLeaveTownBtn, CGameScreen::kBuildBtn,
                     CGameScreen::kFastForwardBtn, CGameScreen::kMessagesBtn,  CGameScreen::kCaptureBtn,
                     CGameScreen::kEndBattleBtn,   CGameScreen::kHousesBtn,    CGameScreen::kShipsInPortBtn};
    const struct {
        const char* what;
        uint8_t gameType;
        int mode; // 0 town 2, 1 town 3 (a town of a kind), 2 the sea chart after town 3, 3 a battle,
                  // 4 the chart in sight after town 3
        const char* expected;
    } cases[] = {
        {"town", 4, 0, "exsxx--x-"},
        {"town of a kind", 4, 1, "exxxx--x-"},
        {"town, several players at one machine", 0, 0, "exssx--x-"},
        {"sea chart", 4, 2, "exxxx---S"},
        {"sea chart in sight", 4, 4, "dssxx---S"},
        {"battle", 4, 3, "dhhhhS---"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.gameType);
        CWorld& world = Session().MutableState().world;
        world.GetTown(2)->situation = 0;
        world.GetTown(2)->mayor = 0xFF;
        world.GetTown(3)->situation = 0x40;
        if (c.mode == 0) screen.SetTownView(2);
        if (c.mode >= 1) screen.SetTownView(3);
        if (c.mode == 4) {
            ASSERT_NE(FindWindow<CNavMap>(), nullptr);
            FindWindow<CNavMap>()->SetVisible(true);
        }
        if (c.mode == 2 || c.mode == 4) screen.SetSeaChartView();
        if (c.mode == 3) screen.SetNonTownView(200);
        for (size_t i = 0; i < std::size(b); ++i) {
            CKestrelButton& button = screen.GetButton(b[i]);
            const char e = c.expected[i];
            if (e != 'e' && e != 'd') {
                EXPECT_EQ(button.IsVisible(), e == 'x' || e == 's' || e == 'S') << "button " << b[i];
            }
            if (e == 'x' || e == 's' || e == 'h' || e == 'e' || e == 'd') {
                EXPECT_EQ(button.IsEnabled(), e == 'x' || e == 'e') << "button " << b[i];
            }
        }
        screen.EndGame();
    }
}

TEST_F(FrameTest, TownModeKeepsItsTownAndReadsItsLine) {
    Start(CGameSettings::kHotseat);
    CGameState& state = Session().MutableState();
    screen.SetTownView(130);
    EXPECT_EQ(screen.GetViewMode(), CGameScreen::kTownMode);
    EXPECT_EQ(screen.GetShownTown(), 2);
    const CMerchant& local = *state.world.GetMerchant(static_cast<uint16_t>(state.seat.localMerchant));
    EXPECT_EQ(screen.TownLine(), std::string(local.GetFirstName(state.names)) + " " +
                                     std::string(local.GetFamilyName(state.names)) + " en " +
                                     std::string(state.names.GetTownName(2)));
    EXPECT_EQ(screen.GetPopulationText(), std::to_string(state.world.GetTown(2)->population));
    // The same town again changes only the buttons: the numbers stay as
    // they were shown.
    const std::string population = screen.GetPopulationText();
    state.world.GetTown(2)->population += 5;
    screen.GetButton(CGameScreen::kMessagesBtn).Enable(false);
    screen.SetTownView(2);
    EXPECT_EQ(screen.GetShownTown(), 2);
    EXPECT_EQ(screen.GetPopulationText(), population);
    EXPECT_TRUE(screen.GetButton(CGameScreen::kMessagesBtn).IsEnabled());
    screen.SetNonTownView(210);
    screen.SetNonTownView(220);
    EXPECT_EQ(screen.GetShownTown(), 210);
    EXPECT_EQ(screen.GetViewMode(), CGameScreen::kBattleMode);
    screen.EndGame();
    Start(CGameSettings::kSinglePlayer);
    screen.SetTownView(2);
    EXPECT_EQ(screen.TownLine(), std::string(state.names.GetTownName(2)));
}

TEST_F(FrameTest, ShipCountsFollowTheShipManagerInChartMode) {
    Start();
    screen.SetSeaChartView();
    Session().MutableState().ships.localInPort = 3;
    Session().MutableState().ships.localAtSea = 12;
    screen.OnFrame();
    EXPECT_EQ(screen.GetShipsInPortText(), "3");
}

TEST(TopBarText, MoneyAndDate) {
    const struct {
        int32_t value;
        const char* text;
    } money[] = {{0, "0"},          {999, "999"},          {-500, "-500"},         {-5000, "-5.000"},
                 {-1234, "-1.234"}, {1234567, "1.234.567"}, {-123456, "-123.456"}, {2147483647, "2.147.483.647"},
                 {-2147483647 - 1, "-2.147.483.648"}};
    for (const auto& m : money) EXPECT_EQ(CGameScreen::FormatMoney(m.value), m.text);
    EXPECT_EQ(CGameScreen::FormatDate(3, 0, 1300), "3.ene. 1300");
    EXPECT_EQ(CGameScreen::FormatDate(31, 11, 1412), "31.dic. 1412");
}

TEST_F(FrameTest, TheCounterRollsToTheCashInStepsAndCatchesUpAfterSlowFrames) {
    StartFramed();
    CGameState& state = Session().MutableState();
    CMerchant& local = *state.world.GetMerchant(static_cast<uint16_t>(state.seat.localMerchant));
    auto roll = [&](int32_t from, int32_t to, const std::vector<uint32_t>& gaps) {
        local.cash = from;
        screen.ResetState();
        g_FrameClock.gameClock = 100000;
        // Settle on the start without a roll.
        for (int i = 0; i < 200 && screen.GetMoneyShown() != from; ++i) {
            g_FrameClock.gameClock += 10;
            screen.OnFrame();
        }
        local.cash = to;
        std::vector<int32_t> shown;
        for (uint32_t gap : gaps) {
            screen.OnFrame();
            shown.push_back(screen.GetMoneyShown());
            g_FrameClock.gameClock += gap;
        }
        return shown;
    };
    const std::vector<int32_t> steady = roll(0, 1000000, std::vector<uint32_t>(40, 10));
    EXPECT_EQ(steady[0], 100007);
    EXPECT_EQ(steady[1], 200014);
    EXPECT_EQ(steady.back(), 1000000);
    for (size_t i = 1; i < steady.size(); ++i) EXPECT_LE(steady[i - 1], steady[i]);
    EXPECT_EQ(screen.GetMoneyText(), "1.000.000");
    // A frame 25 ms past its step does three steps.
    const std::vector<int32_t> slow = roll(0, 1000000, {35, 10});
    EXPECT_EQ(slow[1], steady[3]);
    // A fall ends exactly too.
    const std::vector<int32_t> fall = roll(5000, -5000, std::vector<uint32_t>(60, 10));
    EXPECT_EQ(fall.back(), -5000);
    EXPECT_EQ(screen.GetMoneyText(), "-5.000");
}

// The money bag plays its rise for a rise and its fall for a fall; a
// further rise while it rises lets it play on.
TEST_F(FrameTest, TheBagRisesAndFallsWithTheCashAndPlaysOn) {
    StartFramed();
    CGameState& state = Session().MutableState();
    CMerchant& local = *state.world.GetMerchant(static_cast<uint16_t>(state.seat.localMerchant));
    CAnimButton& bag = *screen.GetMoneyAnim();
    local.cash = 0;
    screen.ResetState();
    g_FrameClock.gameClock = 100000;
    for (int i = 0; i < 200 && screen.GetMoneyShown() != 0; ++i) {
        g_FrameClock.gameClock += 10;
        screen.OnFrame();
    }
    local.cash = 1000000;
    screen.OnFrame();
    EXPECT_EQ(bag.GetAnimatingSet(), 0);
    ASSERT_GT(bag.GetFrameDuration(), 0u);
    g_FrameClock.gameClock += bag.GetFrameDuration();
    bag.Update();
    ASSERT_EQ(bag.GetFrame(), 1);
    local.cash = 2000000;
    screen.OnFrame();
    EXPECT_EQ(bag.GetAnimatingSet(), 0);
    EXPECT_EQ(bag.GetFrame(), 1);
    local.cash = -5000;
    screen.OnFrame();
    EXPECT_EQ(bag.GetAnimatingSet(), 1);
    EXPECT_EQ(bag.GetFrame(), 0);
}

TEST_F(FrameTest, TheDateLineAndTheDialFollowTheTick) {
    StartFramed();
    CWorld& world = Session().MutableState().world;
    world.tick = 10 * kTicksPerDay + 100;
    world.day = 11;
    world.month = 2;
    world.year = 1300;
    screen.OnFrame();
    EXPECT_EQ(screen.GetDateText(), "11.mar. 1300");
    // Eight frames a day: 32 ticks each.
    EXPECT_EQ(screen.GetDateAnim()->GetSet(), 0);
    EXPECT_EQ(screen.GetDateAnim()->GetFrame(), 100 / 32);
    // The next day turns the dial, then shows the frame of the hour.
    world.tick = 11 * kTicksPerDay + 5;
    world.day = 12;
    screen.OnFrame();
    EXPECT_EQ(screen.GetDateText(), "12.mar. 1300");
    EXPECT_EQ(screen.GetDateAnim()->GetAnimatingSet(), 1);
    world.tick = 11 * kTicksPerDay + 200;
    screen.OnFrame();
    EXPECT_EQ(screen.GetDateAnim()->GetSet(), 0);
    EXPECT_EQ(screen.GetDateAnim()->GetFrame(), 200 / 32);
}

TEST_F(FrameTest, SpeedsAreAnnouncedByName) {
    Start();
    // The names in the news line's letters (CP1252).
    for (const auto& [ms, said] : {std::pair<uint32_t, std::string>{3515, "Velocidad del juego: Muy lenta"},
                                   {117, "Velocidad del juego: R\xE1pida"},
                                   {78, "Velocidad del juego: Muy r\xE1pida"}}) {
        screen.ClearNews();
        Session().msPerTick = ms;
        screen.OnFrame();
        ASSERT_GE(screen.GetNewsCount(), 1) << ms;
        EXPECT_EQ(screen.GetNewsLine(0).GetText(), said);
    }
    // A speed of no name is not announced.
    screen.ClearNews();
    Session().msPerTick = 1000;
    screen.OnFrame();
    EXPECT_EQ(screen.GetNewsCount(), 0);
    EXPECT_EQ(screen.GetShownSpeed(), 1000);
}

} // namespace
} // namespace velmora
