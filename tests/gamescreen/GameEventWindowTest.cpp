// The event window in a running game on the generated data set: which
// events only add a news line and which open the window, the clock messages
// it queues, events waiting their turn, the choice buttons at the end of a
// game, the film giving way to the still, and the end film of the local
// player's election as governor.
#include "gamescreen/DataSetGame.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/rdx2d/GraphicsStartup.h"
#include "gamescreen/EventTexts.h"
#include "gamescreen/EventVideoWindow.h"
#include "gamescreen/GameWindows.h"
#include "kit/TempDir.h"
#include "parchments/ParchmentBase.h"
#include "parchments/TownInfoDialog.h"
#include "sidemenus/ShipNameDialog.h"
#include "platform/base/FilePath.h"
#include "platform/video/Video.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "ui/WindowRegistry.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/World.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <string>
#include <vector>

namespace velmora {
namespace {

using Message = std::array<int32_t, 5>;
constexpr Message kFastTimeEnds{kSetTimeParams, -1, -1, 0, -1};
constexpr Message kClockStops{kStopTime, -1, -1, 0, -1};
constexpr Message kClockRuns{kSetTimeParams, -1, -1, -1, -1};

class EventWindowTest : public test::DataSetGameFixture {
protected:
    // The end film moves the frame clock; the tests after these find it
    // as it was.
    void SetUp() override {
        m_clock = g_FrameClock;
        DataSetGameFixture::SetUp();
    }
    void TearDown() override {
        DataSetGameFixture::TearDown();
        CEventVideoWindow::SetFilmPlayer({});
        SetFrameTimer({}, {});
        // The next frame follows on from now, not from before these
        // tests' frames.
        g_FrameClock = m_clock;
        g_FrameClock.frameTime = FrameTimerNow() - g_FrameClock.pauseOffset;
    }
    CFrameClock m_clock;
    CGameState& State() { return TheSession().MutableState(); }
    CEventVideoWindow& Window() { return *FindWindow<CEventVideoWindow>(); }
    uint8_t Home() { return State().world.GetMerchant(0)->homeTown; }
    std::string TownName(uint32_t t) { return std::string(State().names.GetTownName(t)); }

    void Start(uint8_t gameType = CGameSettings::kSinglePlayer, bool videos = true) {
        State().settings.gameType = gameType;
        State().settings.videos = videos ? 1 : 0;
        ASSERT_TRUE(InitAtScreenSize());
        ASSERT_NE(FindWindow<CEventVideoWindow>(), nullptr);
        Drain();
    }
    // Runs what waits in the outgoing block, so the next messages stand alone.
    void Drain() {
        while (TheSession().OutgoingCount() > 0) TheSession().ProcessCommands(GetGameClock());
        m_seen = 0;
    }
    // The messages queued since the last look.
    std::vector<Message> Messages() {
        std::vector<Message> out;
        CGameSession& s = TheSession();
        for (uint16_t i = m_seen; i < s.OutgoingCount(); ++i) {
            const CGameCommand& c = s.outgoing[i];
            out.push_back({static_cast<int32_t>(c.id), c.a1, c.a2, c.a3, c.a4});
        }
        m_seen = s.OutgoingCount();
        return out;
    }
    void Show(int type, int first = 0, int second = 0, std::string_view heading = {}, std::string_view body = {}) {
        GameView().ShowEventPicture(type, first, second, heading, body);
    }
    static void Click(CKestrelButton& button) {
        button.OnMouseEnter(0);
        button.HandleMouseEvent({}, kMouseLeftDown);
        button.HandleMouseEvent({}, kMouseLeftUp);
        button.OnMouseLeave(false);
    }
    std::string NewsText(int i) { return screen.GetNewsLine(i).GetText(); }
    // The window loaded again from the data set's script with another film
    // for the fire (empty: none).
    void UseFireFilm(const std::string& film) {
        std::string ini;
        ASSERT_TRUE(ReadWholeFile(CEventVideoWindow::kScript, ini));
        const std::string key = "Name19 = ";
        const size_t at = ini.find(key);
        ASSERT_NE(at, std::string::npos);
        ini.replace(at + key.size(), ini.find('\r', at) - at - key.size(), film);
        m_scripts.Write("animation.ini", ini);
        Window().LoadIni(m_scripts.File("animation.ini"), 0);
    }
    test::TempDir m_scripts;

    uint16_t m_seen = 0;
};

TEST_F(EventWindowTest, WithFilmsOffAnOrdinaryEventIsOnlyANewsLine) {
    Start(CGameSettings::kSinglePlayer, false);
    Show(eventtype::kFire, Home());
    EXPECT_FALSE(Window().IsVisible());
    EXPECT_FALSE(Window().IsOpen());
    EXPECT_EQ(Window().GetQueueCount(), 0u);
    ASSERT_EQ(screen.GetNewsCount(), 1);
    EXPECT_EQ(NewsText(0), "Incendio en " + TownName(Home()));
    EXPECT_EQ(Messages(), std::vector<Message>{kFastTimeEnds}) << "fast time ends for one player";

    // Several players at one machine: the line only.
    screen.EndGame();
    Start(CGameSettings::kHotseat, false);
    Show(eventtype::kFire, Home());
    EXPECT_FALSE(Window().IsVisible());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(EventWindowTest, GameAndMissionResultsOpenTheWindowEvenWithFilmsOff) {
    for (int type : {15, 16, 25, 26}) {
        SCOPED_TRACE(type);
        Start(CGameSettings::kSinglePlayer, false);
        Show(type, 0);
        EXPECT_TRUE(Window().IsVisible());
        EXPECT_TRUE(Window().IsOpen());
        EXPECT_EQ(Window().GetCurrentType(), type);
        EXPECT_TRUE(Window().GetLeftButton().IsVisible());
        EXPECT_TRUE(Window().GetRightButton().IsVisible());
        EXPECT_EQ(Window().GetLeftButton().GetText(), "seguir jugando");
        EXPECT_EQ(Window().GetRightButton().GetText(), "abandonar");
        // A news event does not take the result away before the player chose.
        Show(eventtype::kFire, Home());
        EXPECT_TRUE(Window().IsVisible());
        screen.EndGame();
    }
}

TEST_F(EventWindowTest, TheWindowStopsTheClockAndCloseStartsItAgain) {
    Start();
    Show(eventtype::kFire, Home());
    ASSERT_TRUE(Window().IsVisible());
    EXPECT_EQ(Messages(), (std::vector<Message>{kFastTimeEnds, kClockStops}));
    EXPECT_EQ(screen.GetNewsCount(), 0) << "the window shows the event instead of the ticker";
    // The window sits centred over the town view.
    const CLightningView& view = *FindWindow<CLightningView>();
    EXPECT_EQ(Window().GetX(), view.GetX() + (view.GetWidth() - CEventVideoWindow::kWidth) / 2);
    EXPECT_EQ(Window().GetY(), view.GetY() + (view.GetHeight() - CEventVideoWindow::kHeight) / 2);
    // Escape and a close-all that is not forced leave it.
    screen.OnKeyDown(kVkEscape, 0, 0);
    EXPECT_FALSE(CParchmentBase::CloseAll(false));
    EXPECT_TRUE(Window().IsVisible());
    // Its close button closes it.
    Click(Window().GetCloseButton());
    Window().Update();
    EXPECT_FALSE(Window().IsVisible());
    EXPECT_FALSE(Window().IsOpen());
    EXPECT_EQ(Window().GetCurrentType(), -1);
    EXPECT_EQ(Messages(), std::vector<Message>{kClockRuns});

    // Without one player the clock is not the window's business.
    screen.EndGame();
    Start(CGameSettings::kHotseat);
    Show(eventtype::kFire, Home());
    ASSERT_TRUE(Window().IsVisible());
    Window().Close();
    EXPECT_TRUE(Messages().empty());
}

TEST_F(EventWindowTest, ANewShipLeavesTheClockToTheNamingDialog) {
    Start();
    Show(eventtype::kFirstShipLaunch + 2, Home(), 1);
    ASSERT_TRUE(Window().IsVisible());
    EXPECT_EQ(Window().GetSecondArgument(), 1);
    Messages();
    Window().Close();
    // The naming dialog asks for the new ship's name and keeps the clock
    // stopped until it closes.
    ASSERT_NE(FindWindow<CShipNameDialog>(), nullptr);
    EXPECT_TRUE(FindWindow<CShipNameDialog>()->IsShown());
    EXPECT_TRUE(Messages().empty());
    FindWindow<CShipNameDialog>()->Close();
    const std::vector<Message> sent = Messages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0][0], kNameShipFirst);
    EXPECT_EQ(sent[0][4], 1);
    EXPECT_EQ(sent[1], kClockRuns);
    // A ship that is no longer there asks for no name: the window starts
    // the clock so that it never stays stopped.
    Show(eventtype::kFirstShipLaunch + 2, Home(), 0xFFF0);
    Messages();
    Window().Close();
    EXPECT_FALSE(FindWindow<CShipNameDialog>()->IsShown());
    EXPECT_EQ(Messages(), std::vector<Message>{kClockRuns});
}

TEST_F(EventWindowTest, ASecondEventWaitsAndFollowsTheClose) {
    Start();
    Show(eventtype::kFire, Home());
    Show(18, Home());
    ASSERT_TRUE(Window().IsVisible());
    EXPECT_EQ(Window().GetCurrentType(), eventtype::kFire);
    EXPECT_TRUE(Window().IsPending());
    ASSERT_EQ(Window().GetQueueCount(), 1u);
    // While the window is open the next one waits.
    screen.OnFrame();
    EXPECT_EQ(Window().GetCurrentType(), eventtype::kFire);
    Window().Close();
    screen.OnFrame();
    EXPECT_TRUE(Window().IsVisible());
    EXPECT_EQ(Window().GetCurrentType(), 18);
    EXPECT_EQ(Window().GetQueueCount(), 0u);
    EXPECT_FALSE(Window().IsPending());
    EXPECT_TRUE(Window().HasVideo()) << "the plague has its own film";
    Window().Close();

    // An open parchment refuses the window: the event waits for it.
    FindWindow<CTownInfoDialog>()->OpenFor(Home(), false);
    Show(eventtype::kFire, Home());
    EXPECT_FALSE(Window().IsVisible());
    EXPECT_TRUE(Window().IsPending());
    EXPECT_EQ(Window().GetQueueCount(), 1u);
    screen.OnFrame();
    EXPECT_FALSE(Window().IsVisible());
    FindWindow<CTownInfoDialog>()->Close();
    screen.OnFrame();
    EXPECT_TRUE(Window().IsVisible());
    EXPECT_EQ(Window().GetCurrentType(), eventtype::kFire);
}

TEST_F(EventWindowTest, TheChoiceButtonsSetTheEndOfTheGame) {
    const uint16_t merchants = State().world.GetMerchantCount();
    const struct {
        int type;
        uint16_t first;
        bool abandon;
        bool winnerKnown;
    } cases[] = {
        {eventtype::kGoalReached, 0, false, true},
        {eventtype::kGameDecided, 1, true, true},
        {eventtype::kGameDecided, merchants, false, false},
        {eventtype::kMissionWon, 0, true, true},
        {eventtype::kMissionLost, merchants, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.first);
        Start();
        Show(c.type, c.first);
        ASSERT_TRUE(Window().IsVisible());
        if (c.type == eventtype::kGameDecided && c.first == merchants) {
            EXPECT_EQ(Window().GetWords().heading, "\\c\\f4_Objetivo de la partida no alcanzado");
        }
        Click(c.abandon ? Window().GetRightButton() : Window().GetLeftButton());
        Window().Update();
        EXPECT_EQ(screen.m_EndGameRequested, c.abandon ? 1 : 0);
        EXPECT_EQ(screen.m_GameOverContinue, c.abandon ? 0 : 1);
        EXPECT_EQ(screen.m_GameOverReason, c.winnerKnown ? 1 : 0);
        EXPECT_EQ(screen.m_GameOverMerchant, static_cast<uint8_t>(c.first));
        EXPECT_EQ(Window().IsAbandoned(), c.abandon);
        EXPECT_TRUE(Window().IsVisible()) << "the game's end closes the window, not the button";
        // The forced close the game's end makes keeps the choice.
        CParchmentBase::CloseAll(true);
        EXPECT_FALSE(Window().IsVisible());
        EXPECT_EQ(screen.m_EndGameRequested, c.abandon ? 1 : 0);
        screen.m_EndGameRequested = screen.m_GameOverContinue = 0;
        screen.EndGame();
    }
}

TEST_F(EventWindowTest, TheFilmGivesWayToTheStill) {
    // A film of two red frames with no time between them, in place of the
    // fire's.
    test::TempDir dir;
    const int w = CEventVideoWindow::kFilmWidth, h = CEventVideoWindow::kDefaultPictureHeight;
    const std::vector<uint8_t> film =
        EncodeFilm(w, h, 0, {0xFF000000u, 0xFFFF0000u}, {std::vector<uint8_t>(size_t(w * h), 1), std::vector<uint8_t>(size_t(w * h), 1)});
    std::ofstream(dir.File("red.vmf"), std::ios::binary).write(reinterpret_cast<const char*>(film.data()), std::streamsize(film.size()));
    Start();
    UseFireFilm(dir.File("red.vmf"));
    Show(eventtype::kFire, Home());
    ASSERT_TRUE(Window().HasVideo());
    const Rect picture = Window().GetPictureRect();
    EXPECT_EQ(picture.Width(), w);
    const int cx = (picture.left + picture.right) / 2, cy = (picture.top + picture.bottom) / 2;
    Window().Update();
    EXPECT_TRUE(Window().IsPlaying());
    EXPECT_EQ(FramePixels(cx, cy, 1, 1)[0], 0xFFFF0000u) << "the film's frame shows";
    Window().Update();
    Window().Update();
    EXPECT_FALSE(Window().HasVideo());
    EXPECT_FALSE(Window().IsPlaying());
    EXPECT_NE(FramePixels(cx, cy, 1, 1)[0], 0xFFFF0000u) << "the still takes the film's place";
    EXPECT_TRUE(Window().IsVisible()) << "the window stays until it is closed";
}

TEST_F(EventWindowTest, TheEndFilmKeepsItsTimeOutOfTheGame) {
    Start();
    uint32_t now = 100000;
    SetFrameTimer([&now] { return now; }, [](uint32_t) {});
    std::vector<std::string> played;
    CEventVideoWindow::SetFilmPlayer([&](const std::string& program, const std::vector<std::string>& args, uint32_t limit) {
        played.push_back(program + " " + args[0]);
        EXPECT_GT(limit, 0u) << "a player that hangs is stopped";
        now += 5000;
        return std::optional<int>(0);
    });
    screen.AddNews("Una noticia");
    const uint32_t expiry = screen.GetNewsExpiry(0);
    const uint32_t paused = g_FrameClock.pauseOffset;
    {
        test::TempDir media(true);
        media.Write(CEventVideoWindow::kEndFilm, "film");
        media.Write(CEventVideoWindow::kFilmPlayer, "player");
        Show(eventtype::kLocalGovernor, 0, Home());
    }
    ASSERT_EQ(played.size(), 1u);
    EXPECT_NE(played[0].find(CEventVideoWindow::kEndFilm), std::string::npos);
    EXPECT_EQ(screen.GetNewsExpiry(0), expiry + 5000) << "the tickers wait out the film";
    EXPECT_EQ(g_FrameClock.pauseOffset, paused + 5000) << "the game clock does not run on during the film";
    EXPECT_EQ(NewsText(screen.GetNewsCount() - 1), "Has sido elegido Gobernador");
    EXPECT_FALSE(Window().IsVisible());
    EXPECT_EQ(Messages().back(), kFastTimeEnds);

    // Without the film, and in a network game, only the line.
    played.clear();
    Show(eventtype::kLocalGovernor, 0, Home());
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(NewsText(screen.GetNewsCount() - 1), "Has sido elegido Gobernador");
    screen.EndGame();
    Start(CGameSettings::kLanGame);
    {
        test::TempDir media(true);
        media.Write(CEventVideoWindow::kEndFilm, "film");
        media.Write(CEventVideoWindow::kFilmPlayer, "player");
        Show(eventtype::kLocalGovernor, 0, Home());
    }
    EXPECT_TRUE(played.empty()) << "the others never wait on this machine's film";
    EXPECT_EQ(NewsText(screen.GetNewsCount() - 1), "Has sido elegido Gobernador");
    CEventVideoWindow::SetFilmPlayer({});
    SetFrameTimer({}, {});
}

TEST_F(EventWindowTest, AFireShowsItsStillHeadingAndFrameOverTheTownView) {
    Start();
    // No film for the fire: the still shows at once.
    UseFireFilm("");
    Show(eventtype::kFire, Home(), 0, "", "");
    ASSERT_TRUE(Window().IsVisible());
    EXPECT_FALSE(Window().HasVideo());
    const Rect picture = Window().GetPictureRect();
    const int x = Window().GetX(), y = Window().GetY();
    const std::vector<uint32_t> pixels = FramePixels(x, y, CEventVideoWindow::kWidth, CEventVideoWindow::kHeight);
    auto at = [&](int px, int py) { return pixels[size_t((py - y) * CEventVideoWindow::kWidth + (px - x))]; };
    // The oak frame's corner, the still's middle, the black border, and
    // black heading letters on the parchment.
    EXPECT_NE(at(x + 4, y + 4), test::kSea);
    EXPECT_NE(at((picture.left + picture.right) / 2, (picture.top + picture.bottom) / 2), test::kSea);
    EXPECT_EQ(at(picture.right + 1, picture.top + 20), 0xFF000000u);
    int dark = 0;
    const int headingTop = y + Window().GetPictureRect().Height() + EventHeadingGap(eventtype::kFire);
    for (int py = headingTop; py < headingTop + 20; ++py)
        for (int px = x + 30; px < x + CEventVideoWindow::kWidth - 30; ++px) dark += (at(px, py) & 0xFFFFFF) < 0x303030;
    EXPECT_GT(dark, 20) << "the heading is written";
}

// The chart draws only what was marked for redraw, so whatever the window
// covered must be marked when it closes, its frame's outer edge included.
class EventWindowOverChartTest : public EventWindowTest {
protected:
    EventWindowOverChartTest() {
        standardGame = true;
        redrawRegion = true;
    }
    // The pixels of a rectangle as the last frame left them.
    static std::vector<uint32_t> Pixels(const Rect& r) {
        std::vector<uint32_t> out;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) out.push_back(test::PixelAt(x, y));
        return out;
    }
    void CloseOverTheChart();
};

// The same on the largest screen, where the chart's pieces lie otherwise
// around the window.
class EventWindowOverWideChartTest : public EventWindowOverChartTest {
protected:
    EventWindowOverWideChartTest() {
        screenWidth = 1920;
        screenHeight = 1080;
    }
};

TEST_F(EventWindowOverChartTest, ClosingLeavesNothingOfItsFrameOnTheChart) { CloseOverTheChart(); }

TEST_F(EventWindowOverWideChartTest, ClosingLeavesNothingOfItsFrameOnTheChart) { CloseOverTheChart(); }

// Opens the window over the chart, closes it, and compares the frame after
// with the same moment drawn whole.
void EventWindowOverChartTest::CloseOverTheChart() {
    Start();
    UseFireFilm("");
    GameView().ShowChartAt(1200, 1400);
    screen.SetSeaChartView();
    ASSERT_TRUE(GameView().SeaChartVisible());
    for (int i = 0; i < 2; ++i) ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    Show(eventtype::kFire, Home(), 0, "", "");
    ASSERT_TRUE(Window().IsVisible());
    for (int i = 0; i < 2; ++i) ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    const int x = Window().GetX(), y = Window().GetY();
    // The window's area and the few pixels its frame reaches past it.
    const Rect area{x, y, x + CEventVideoWindow::kWidth + 3, y + CEventVideoWindow::kHeight + 3};
    const std::vector<uint32_t> shown = Pixels(area);
    Click(Window().GetCloseButton());
    Window().Update();
    ASSERT_FALSE(Window().IsVisible());
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    Grab("event_closed_over_chart_" + std::to_string(screenWidth) + ".png");
    const std::vector<uint32_t> after = Pixels(area);
    // The same moment drawn whole.
    g_DisplayConfig.forceRedraw = 1;
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    g_DisplayConfig.forceRedraw = 0;
    Grab("event_closed_over_chart_whole_" + std::to_string(screenWidth) + ".png");
    const std::vector<uint32_t> whole = Pixels(area);
    // Where the two differ and the window's pixel stays, the window was
    // left behind (ships and weather may move between the two frames).
    int stale = 0;
    for (size_t i = 0; i < whole.size(); ++i) stale += after[i] != whole[i] && after[i] == shown[i];
    EXPECT_EQ(stale, 0) << "pixels of the closed window stay on the chart";

    // The top bar's texts (money, date, the ship counts) are written in
    // black again, not in what the window last drew with.
    for (const Rect& r : screen.TopBarTextRects()) {
        if (r.Width() < 3) continue;
        int darkest = 3 * 255;
        for (int py = r.top; py < r.bottom; ++py)
            for (int px = r.left; px < r.right; ++px) {
                const uint32_t p = test::PixelAt(px, py);
                darkest = std::min(darkest, int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF));
            }
        EXPECT_LT(darkest, 40) << "a dim text at " << r.left << "," << r.top;
    }
}

} // namespace
} // namespace velmora
