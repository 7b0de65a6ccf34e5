// The game screen's life cycle and frame: what Init puts on the screen and
// in the globals, what EndGame leaves, how a frame drives the session and
// hands over to the options and game-over screens.
#include "GameScreenKit.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/SoundManager.h"
#include "ui/FrontEnd.h"
#include "common/ByteStream.h"
#include "gamescreen/GameWindows.h"
#include "rules/EventDispatch.h"
#include "kit/FakeAudio.h"
#include "ships/ShipManager.h"
#include "sim/GameView.h"
#include "ui/WindowRegistry.h"
#include "world/EventQueue.h"
#include "world/Letter.h"
#include "world/LetterPool.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <tuple>
#include <utility>

namespace velmora {
namespace {

using test::GameScreenFixture;

constexpr int kVkF12 = kVkF1 + 11;

// A screen that ends its loop at once with a given result, counting frames.
class OneFrameScreen : public CScreen {
public:
    explicit OneFrameScreen(int result) : m_result(result) {}
    int OnFrame() override {
        ++frames;
        return m_result;
    }
    int frames = 0;

private:
    int m_result;
};

class GameScreenTest : public GameScreenFixture {
protected:
    bool IsChild(const CDrawable& d) const { return screen.IndexOfChild(&d) >= 0; }
    void QueueNothing(int n) {
        for (int i = 0; i < n; ++i) Session().QueueCommand(CGameCommand());
    }
};

TEST_F(GameScreenTest, InitBuildsTheGameAndEndGameEmptiesItTwice) {
    const struct {
        uint8_t gameType;
        int shownButton, missingButton;
    } cases[] = {
        {CGameSettings::kHotseat, CGameScreen::kNextPlayerBtn, CGameScreen::kFastForwardBtn},
        {CGameSettings::kLanGame, CGameScreen::kFastForwardBtn, CGameScreen::kNextPlayerBtn},
        {CGameSettings::kSinglePlayer, CGameScreen::kFastForwardBtn, CGameScreen::kNextPlayerBtn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.gameType));
        // A second game after EndGame is built again from nothing.
        for (int round = 0; round < 2; ++round) {
            Start(c.gameType);
            EXPECT_TRUE(g_ScreenList.Contains(&screen));
            EXPECT_TRUE(screen.IsRunning());
            EXPECT_TRUE(IsChild(screen.GetButton(c.shownButton)));
            EXPECT_FALSE(IsChild(screen.GetButton(c.missingButton)));
            // The game opens on the home town: the town's buttons show, the
            // sea chart's do not.
            for (int b : {0, 1, 2, 3}) EXPECT_FALSE(screen.GetButton(b).IsVisible()) << b;
            for (int b : {12, 13}) EXPECT_TRUE(screen.GetButton(b).IsVisible()) << b;
            EXPECT_FALSE(screen.GetNewsIcon().IsVisible());
            ASSERT_TRUE(g_Close2DOffset);
            EXPECT_EQ(*g_Close2DOffset, (Point3{4, 5, 6}));
            EXPECT_EQ(screen.GetViewMode(), CGameScreen::kTownMode);
            // The shared text parchment is made even without its script.
            EXPECT_NE(FindWindow<CDialogParchment>(), nullptr);
            // The simulation now speaks to this screen.
            EXPECT_TRUE(GameView().GameScreenShown());
            GameView().AddTickerLine("aviso");
            EXPECT_EQ(screen.GetTickerCount(), 1);

            screen.EndGame();
            EXPECT_FALSE(screen.IsRunning());
            EXPECT_FALSE(g_ScreenList.Contains(&screen));
            EXPECT_EQ(screen.GetChildCount(), 0);
            EXPECT_EQ(screen.GetTickerCount(), 0);
            EXPECT_FALSE(g_Close2DOffset);
            EXPECT_FALSE(GameView().GameScreenShown());
            for (WindowId id : Windows().Ids()) ADD_FAILURE() << WindowName(id) << " outlived the game";
            for (CPackedTexture* icon : g_FleetIcons) EXPECT_EQ(icon, nullptr);
        }
    }
}

TEST_F(GameScreenTest, MissingKeysReadZero) {
    Start(CGameSettings::kSinglePlayer, "[SCREEN0]\nSize = 800 600\n\n");
    ASSERT_TRUE(g_Close2DOffset);
    EXPECT_EQ(*g_Close2DOffset, (Point3{0, 0, 0}));
    // No news duration: the icon goes again in the next frame.
    g_FrameClock.gameClock = 5000;
    screen.ShowNewsIcon();
    EXPECT_EQ(screen.GetNewsIconUntil(), 5000u);
    EXPECT_EQ(screen.OnFrame(), kScreenContinue);
    EXPECT_FALSE(screen.GetNewsIcon().IsVisible());
}

TEST_F(GameScreenTest, TheNewsIconStandsForTheMessagesButtonUntilItsTimeOrAClick) {
    const struct {
        uint32_t now;
        bool pressed;
        bool stays;
    } cases[] = {
        {1000, false, true},
        {3999, false, true},
        {4000, false, false},  // NewsDurationMS 3000 after 1000
        {1000, true, false},   // a click only hides it
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.now) + (c.pressed ? " pressed" : ""));
        g_FrameClock.gameClock = 1000;
        screen.ShowNewsIcon();
        // A second notice keeps one icon and gives it its time afresh.
        screen.ShowNewsIcon();
        EXPECT_EQ(screen.GetNewsIconUntil(), 4000u);
        EXPECT_TRUE(screen.GetNewsIcon().IsVisible());
        EXPECT_TRUE(IsChild(screen.GetNewsIcon()));
        EXPECT_FALSE(screen.GetButton(CGameScreen::kMessagesBtn).IsVisible());
        g_FrameClock.gameClock = c.now;
        if (c.pressed) screen.GetNewsIcon().SetState(kStatePressed);
        EXPECT_EQ(screen.OnFrame(), kScreenContinue);
        EXPECT_EQ(screen.GetNewsIcon().IsVisible(), c.stays);
        EXPECT_EQ(IsChild(screen.GetNewsIcon()), c.stays);
        EXPECT_EQ(screen.GetButton(CGameScreen::kMessagesBtn).IsVisible(), !c.stays);
        EXPECT_EQ(screen.GetNewsIconUntil(), c.stays ? 4000u : 0u);
        screen.GetNewsIcon().SetState(kStateNeutral);
        g_FrameClock.gameClock = 100000;
        screen.OnFrame();
    }
}

TEST_F(GameScreenTest, UpdateClearsTheChangeMarksAndRunsTheSessionLoopOnce) {
    Start();
    Session().timeRuns = 0;
    CShipManager& ships = Session().MutableState().ships;
    ASSERT_GT(ships.ShipCount(), 0);
    for (uint16_t i = 0; i < ships.ShipCount(); ++i) ships.GetShip(i)->changeFlags = 0xFFFF;
    // A pass takes at most 52 commands: 60 leave 8 after one pass.
    QueueNothing(60);
    screen.Update();
    EXPECT_EQ(Session().OutgoingCount(), 8);
    for (uint16_t i = 0; i < ships.ShipCount(); ++i) EXPECT_EQ(ships.GetShip(i)->changeFlags, 0) << i;
}

// The frames a machine draws must not show in its saved game: the change
// marks every frame clears are not saved.
TEST_F(GameScreenTest, FramesWhileTimeStandsStillLeaveTheSavedGameAsItWas) {
    Start();
    Session().timeRuns = 0;
    auto save = [] {
        ByteWriter w;
        Session().SaveGameState(Session().MutableState(), w);
        return w.Take();
    };
    const std::vector<uint8_t> before = save();
    for (int frame = 0; frame < 5; ++frame) {
        screen.Update();
        EXPECT_EQ(screen.OnFrame(), kScreenContinue);
    }
    const std::vector<uint8_t> after = save();
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(before[i], after[i]) << "at byte " << i;
}

TEST_F(GameScreenTest, TheFirstFrameAnnouncesTheSpeed) {
    Start();
    EXPECT_EQ(screen.GetShownSpeed(), -1);
    EXPECT_EQ(screen.OnFrame(), kScreenContinue);
    EXPECT_EQ(screen.GetShownSpeed(), static_cast<int32_t>(Session().msPerTick));
    screen.ResetState();
    EXPECT_EQ(screen.GetShownSpeed(), -1);
}

TEST_F(GameScreenTest, F12StartsFastTimeOnlyInGamesOfOnePlayer) {
    const struct {
        uint8_t gameType;
        bool queued;
    } cases[] = {
        {CGameSettings::kHotseat, false},
        {CGameSettings::kInternetGame, false},
        {CGameSettings::kSinglePlayer, true},
        {CGameSettings::kCampaign, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.gameType));
        Start(c.gameType);
        std::memset(g_KeyState, 0, sizeof g_KeyState);
        g_KeyState[kVkF12] = kKeyPressed;
        const uint16_t before = Session().OutgoingCount();
        EXPECT_EQ(screen.OnFrame(), kScreenContinue);
        ASSERT_EQ(Session().OutgoingCount(), before + (c.queued ? 1 : 0));
        if (c.queued) {
            const CGameCommand& cmd = Session().outgoing[before];
            EXPECT_EQ(cmd.id, kSetTimeParams);
            EXPECT_EQ(std::make_tuple(cmd.a1, cmd.a2, cmd.a3, cmd.a4), std::make_tuple(-1, -1, 1, -1));
            EXPECT_EQ(g_KeyState[kVkF12], 0);
        }
        screen.EndGame();
        Session().ProcessCommands(GetGameClock());
        // Fast time would hand the next game straight to the fast-forward screen.
        Session().timeMode = kTimeNormal;
    }
}

TEST_F(GameScreenTest, TheEndOfTheGameShowsTheGameOverScreenAndLeaves) {
    OneFrameScreen over(kScreenBack);
    SetFrontEndScreen(FrontEndScreen::GameOver, &over);
    for (bool registered : {false, true}) {
        SCOPED_TRACE(registered);
        if (!registered) SetFrontEndScreen(FrontEndScreen::GameOver, nullptr);
        else SetFrontEndScreen(FrontEndScreen::GameOver, &over);
        Start();
        screen.m_EndGameRequested = 1;
        EXPECT_EQ(screen.OnFrame(), kScreenLeave);
        EXPECT_EQ(over.frames, registered ? 1 : 0);
        EXPECT_FALSE(g_ScreenList.Contains(&over));
        EXPECT_TRUE(g_ScreenList.Contains(&screen));
        screen.EndGame();
    }
    SetFrontEndScreen(FrontEndScreen::GameOver, nullptr);
}

TEST_F(GameScreenTest, TheOptionsScreenRunsInTheGamesPlace) {
    const struct {
        int optionsResult;
        int frameResult;
        uint16_t waiting;  // of 60 commands: the game's frame after the options runs one session pass
    } cases[] = {
        {kScreenBack, kScreenContinue, 60 - 52},
        {kScreenQuit, kScreenLeave, 52},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.optionsResult);
        OneFrameScreen options(c.optionsResult);
        SetFrontEndScreen(FrontEndScreen::Options, &options);
        Start();
        Session().timeRuns = 0;
        QueueNothing(60);
        screen.m_OptionsRequested = 1;
        EXPECT_EQ(screen.OnFrame(), c.frameResult);
        EXPECT_EQ(options.frames, 1);
        EXPECT_EQ(Session().OutgoingCount(), c.waiting);
        EXPECT_EQ(screen.m_OptionsRequested, 0);
        EXPECT_FALSE(g_ScreenList.Contains(&options));
        if (c.frameResult == kScreenContinue) {
            EXPECT_EQ(g_ScreenList.GetTopScreen(), &screen);
        }
        screen.EndGame();
        SetFrontEndScreen(FrontEndScreen::Options, nullptr);
        while (Session().OutgoingCount() > 0) Session().ProcessCommands(GetGameClock());
    }
}

TEST_F(GameScreenTest, ALetterToTheLocalMerchantReachesTheNoticeTicker) {
    // The bell of sample 6000 on a sound card of the test's own.
    test::ScopedFakeAudio fake;
    CSoundManager sound;
    dir.Write("scripts/sound.ini",
              "[SoundList6000]\nCount=1\nFiles=bell\nIDs=6000\n[SAMPLE6000]\nSampleFile=sfx/bell.wav\n");
    const auto wav = test::SquareWav(20000);
    dir.Write("sfx/bell.wav", std::string(wav.begin(), wav.end()));
    sound.SetClocks([] { return 1000u; }, [] { return 0u; },
                    [](uint32_t) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    sound.LoadConfig();
    sound.Startup();
    ASSERT_TRUE(sound.IsSoundOn());
    sound.LoadSoundList(CSoundManager::kSoundScript, CGameScreen::kLetterBellSample);
    CSoundManager* previousSound = std::exchange(g_SoundManager, &sound);
    struct Restore {
        CSoundManager* previous;
        CSoundManager& sound;
        ~Restore() {
            g_SoundManager = previous;
            sound.Shutdown();
        }
    } restore{previousSound, sound};

    Start();
    CGameState& state = Session().MutableState();
    state.world.GetMerchant(0)->letterNotify = 0xFF;
    // A personal letter, which every merchant receives by default.
    CLetter letter;
    letter.type = 0;
    while (letter.type < kLetterTypeCount && LetterCategory(letter.type) != 2) ++letter.type;
    ASSERT_LT(letter.type, kLetterTypeCount);
    letter.key = 1;
    // Another merchant's letter is not announced here.
    state.letters.PostLetter(1, letter);
    EXPECT_EQ(screen.GetTickerCount(), 0);
    EXPECT_FALSE(screen.GetNewsIcon().IsVisible());
    state.letters.PostLetter(0, letter);
    EXPECT_EQ(screen.GetTickerCount(), 1);
    EXPECT_EQ(screen.GetNewsCount(), 0);
    EXPECT_FALSE(screen.GetTickerLine(0).GetText().empty());
    EXPECT_TRUE(screen.GetNewsIcon().IsVisible());
    EXPECT_TRUE(IsChild(screen.GetNewsIcon()));
    EXPECT_EQ(sound.CountPlayingSamples(), 1);
    // A second letter while the bell still rings does not ring it again.
    state.letters.PostLetter(0, letter);
    EXPECT_EQ(screen.GetTickerCount(), 2);
    EXPECT_EQ(sound.CountPlayingSamples(), 1);
    screen.EndGame();
}

// The model's notices reach the session through the game screen: another
// merchant's event stops fast time with the message, and with several
// players at one machine it waits as his notice until the turn passes.
TEST_F(GameScreenTest, NoticesOfTheModelStopFastTimeThroughTheSession) {
    Start();
    CGameSession& session = Session();
    session.localMerchant = 0;
    session.timeMode = kTimeFast;
    GameView().InterruptForEvent(1, 0, 0, 0, 16, 0xFFFF);
    EXPECT_EQ(session.timeMode, kTimeNormal);
    ASSERT_GE(screen.GetNewsCount(), 1);
    screen.EndGame();

    Start(CGameSettings::kHotseat);
    session.severalPlayersMode = 1;
    session.MutableState().world.GetMerchant(1)->computerFlags = 0;
    session.localMerchant = 0;
    GameView().InterruptForEvent(1, 0, 0, 0, 16, 0xFFFF);
    EXPECT_EQ(session.pending[0].merchant, 1);
    EXPECT_TRUE(GameView().ShowNextPendingNotification());
    EXPECT_EQ(session.localMerchant, 1u);
    session.severalPlayersMode = 0;
    session.pending.fill(CPendingNotification{});
    session.timeMode = kTimeNormal;
    screen.EndGame();
}

// The local merchant wins the league's alderman election: through the game
// screen the session keeps the record of the won game.
TEST_F(GameScreenTest, TheLocalAldermansElectionRecordsTheWonGame) {
    Start();
    Session().localMerchant = 0;
    CGameState& state = Session().MutableState();
    const uint32_t due = (state.world.tick & ~0xFFu) + 256 + 252;
    CEvent* ev = state.events.Schedule(due);
    ASSERT_NE(ev, nullptr);
    ev->type = EREIGNIS_AELDERMANNWAHL;
    ev->params = {};
    const uint8_t candidates[4] = {0x80, 0xFF, 0xFF, 0xFF};
    for (size_t k = 0; k < 4; ++k) ev->SetU8At(8 + k, candidates[k]);
    ev->SetU8At(12, 9);
    state.world.tick = due;
    DispatchEvents(state, due);
    EXPECT_EQ(state.world.aldermanMerchant, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.File("LastWon.eld")));
    screen.EndGame();
}

} // namespace
} // namespace velmora
