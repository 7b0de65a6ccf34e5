// The tutorial and the campaigns from the title: the menu's tutorial entry
// opens the chapter choice, a chapter is chosen and played, its prepared
// game runs with the player in its free seat and the tutorial's panel over
// it, and the panel's next button leads through the windows into the next
// step's game. The campaign choice lists the campaigns of the data set and
// a double click starts one as a campaign game at the player's speed. A
// chapter or campaign whose game is damaged keeps the choice with the load
// screen's message and starts nothing.
#include "ScreenFixture.h"
#include "kit/DrawnTexts.h"

#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "app/CampaignScreen.h"
#include "app/LoadSaveScreen.h"
#include "app/MainMenuScreen.h"
#include "app/TutorialScreen.h"
#include "gamescreen/GameTutorial.h"
#include "rules/PlayerCommands.h"
#include "ui/GameScreenBase.h"
#include "ui/WindowRegistry.h"
#include "world/Event.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {
namespace {

namespace fs = std::filesystem;

class TutorialStart : public test::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        RegisterLoadSaveScreen();
        RegisterTutorialScreen();
        RegisterCampaignScreen();
        FrontEndScreenKind box;
        box.create = [] { return std::unique_ptr<CScreen>(std::make_unique<test::AnsweringBox>()); };
        RegisterFrontEndScreen(FrontEndScreen::MessageBox, box);
        ASSERT_TRUE(Menu().Load("./scripts/options.ini", 0));
        m_previousPump = SetMessagePump(&pump);
    }
    void TearDown() override {
        SetMessagePump(m_previousPump);
        if (g_GameScreen && g_GameScreen->IsBuilt()) g_GameScreen->EndGame();
        g_ScreenList.Clear();
        Menu().Release();
        ClearFrontEndScreenKinds();
        ScreenFixture::TearDown();
    }
    static CMainMenuScreen& Menu() { return theMainWindow.GetMainMenu(); }
    static CTutorialScreen& Chapters() {
        return static_cast<CTutorialScreen&>(*GetFrontEndScreen(FrontEndScreen::Tutorial));
    }
    static CCampaignScreen& Campaigns() {
        return static_cast<CCampaignScreen&>(*GetFrontEndScreen(FrontEndScreen::Campaign));
    }
    static Point3 NameRow(const CChoiceScreen& c, int row) {
        return {CChoiceScreen::kNameArea.left + 8, CChoiceScreen::kNameArea.top + row * c.GetNameRowHeight() + 2, 0};
    }
    // The prepared games become this folder's own, one of them cut short.
    static void DamagePreparedGame(const std::string& file) {
        fs::remove("MISSAV");
        fs::copy(fs::path(VELMORA_DATA_DIR) / "MISSAV", "MISSAV");
        fs::resize_file("MISSAV/" + file, 200);
    }
    static test::AnsweringBox& Box() {
        return static_cast<test::AnsweringBox&>(*GetFrontEndScreen(FrontEndScreen::MessageBox));
    }
    static Point3 Centre(const CDrawable& d, Point3 at) { return {at.x + d.GetWidth() / 2, at.y + d.GetHeight() / 2, 0}; }
    static Point3 OffsetCentre(const CDrawable& d) {
        Point3 at;
        d.GetOffset3(at);
        return Centre(d, at);
    }
    // The free seat of a prepared game, read as the load screen reads it.
    static uint16_t FreeSeatOf(const std::string& name) {
        CGameSession reader;
        reader.Reset();
        reader.OpenLocalGame(kSessionSingle);
        std::string why;
        EXPECT_TRUE(reader.LoadGame(name, 0, false, CGameSession::kLoadMission, 0, &why)) << name << ": " << why;
        const CWorld& world = reader.State().world;
        for (uint16_t i = 0; i < world.GetMerchantCount(); ++i)
            if (world.GetMerchant(i)->computerFlags & kFreeSeat) return i;
        return kNoIndex;
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            g_FrameClock.gameClock += 40;
            ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        }
    }

    test::HandPump pump;
    IMessagePump* m_previousPump = nullptr;
};

TEST_F(TutorialStart, FromTheTitleAChapterRunsInItsGameAndNextLeadsIntoTheNextStep) {
    CMainMenuScreen& menu = Menu();
    menu.Enter();
    // The middle of the entry's lettering.
    std::vector<Point3> on;
    for (int y = 0; y < 600; y += 4)
        for (int x = 0; x < 800; x += 4)
            if (menu.EntryAt({x, y, 0}) == CMainMenuScreen::kTutorial) on.push_back({x, y, 0});
    std::optional<Point3> entry;
    if (!on.empty()) entry = on[on.size() / 2];
    ASSERT_TRUE(entry);

    // On the chapter choice the player picks the second chapter, then plays.
    int step = 0;
    pump.before = [&] {
        if (g_ScreenList.GetTopScreen() != &Chapters()) return;
        CTutorialScreen& c = Chapters();
        if (step == 0) PostClick(NameRow(c, 1));
        if (step == 1) PostClick(OffsetCentre(c.GetPlayButton()));
        ++step;
    };
    menu.HandleMouseEvent(*entry, kMouseLeftDown);
    menu.HandleMouseEvent(*entry, kMouseLeftUp);
    ASSERT_EQ(menu.OnFrame(), kScreenLeave);
    pump.before = nullptr;
    EXPECT_EQ(menu.GetPending(), CMainMenuScreen::kTutorial) << "the choice opens again after the game";
    EXPECT_EQ(Chapters().GetSelected(), 1);
    EXPECT_EQ(Chapters().GetChapters().size(), 5u);

    // The chapter's game runs with the player in its free seat.
    CGameSession& session = TheSession();
    const std::string save = CGameTutorial::GetSaveGameName(CGameTutorial::kScript, 1);
    EXPECT_EQ(save, "Tutorial1");
    ASSERT_LT(session.localMerchant, session.State().world.GetMerchantCount());
    EXPECT_EQ(session.localMerchant, FreeSeatOf(save));
    EXPECT_EQ(session.State().settings.gameType, CGameSettings::kTutorial);
    EXPECT_EQ(session.State().settings.campaign, 0);
    ASSERT_TRUE(g_GameScreen->IsBuilt());
    EXPECT_EQ(g_ScreenList.GetTopScreen(), g_GameScreen.get());

    CGameTutorial* tutorial = FindWindow<CGameTutorial>();
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(tutorial->GetCurrentTutorial(), 1);
    const int windows = g_ScriptCache.GetInt("GameTutorialBase1", "WindowCnt", 0, CGameTutorial::kScript);
    ASSERT_EQ(tutorial->GetWindowCount(), windows);
    Frames(3);
    const int children = g_GameScreen->GetChildCount();
    EXPECT_EQ(g_GameScreen->GetChild(children - 3), tutorial) << "the panel lies over the game";
    EXPECT_EQ(tutorial->GetPanelTop() + tutorial->GetPanelHeight(), g_ScreenHeight);
    EXPECT_FALSE(tutorial->GetPreviousButton().IsEnabled());

    // Next through the step's windows, and on its last into the next step.
    for (int w = 1; w <= windows; ++w) {
        SCOPED_TRACE(w);
        PostClick(Centre(tutorial->GetNextButton(), {tutorial->GetNextButton().GetX(), tutorial->GetNextButton().GetY(), 0}));
        Frames(2);
        tutorial = FindWindow<CGameTutorial>();
        ASSERT_NE(tutorial, nullptr);
        if (w < windows) {
            EXPECT_EQ(tutorial->GetCurrentWindow(), w);
        }
    }
    EXPECT_EQ(tutorial->GetCurrentTutorial(), 2);
    EXPECT_EQ(tutorial->GetCurrentWindow(), 0);
    EXPECT_EQ(session.localMerchant, FreeSeatOf("Tutorial2"));
    // The next step's game is days further on than the few frames played.
    const uint32_t stepTick = [] {
        CGameSession reader;
        reader.Reset();
        reader.OpenLocalGame(kSessionSingle);
        std::string why;
        reader.LoadGame("Tutorial2", 0, false, CGameSession::kLoadMission, 0, &why);
        return reader.State().world.tick;
    }();
    EXPECT_GE(session.State().world.tick, stepTick);
    EXPECT_LT(session.State().world.tick, stepTick + kTicksPerDay) << "the next step's game replaced the first";
}

TEST_F(TutorialStart, ADamagedChapterGameKeepsTheChoiceAndAnEmptySectionCannotPlay) {
    DamagePreparedGame("Tutorial0.vlm");
    CTutorialScreen& chapters = Chapters();
    g_ScreenList.AddScreen(&chapters);
    chapters.LoadChapters(0);
    ASSERT_EQ(chapters.GetSelected(), 0);
    EXPECT_EQ(Click(chapters.GetPlayButton(), chapters), kScreenContinue);
    EXPECT_EQ(Box().asked.size(), 1u) << "the load screen's message";
    EXPECT_EQ(FindWindow<CGameTutorial>(), nullptr);
    EXPECT_FALSE(g_GameScreen->IsBuilt()) << "no game on an empty world";
    EXPECT_GE(TheSession().localMerchant, TheSession().State().world.GetMerchantCount());
    EXPECT_TRUE(g_ScreenList.Contains(&chapters));

    // The same section again keeps the chosen chapter, another starts over;
    // one without chapters lists none and cannot play.
    chapters.HandleMouseEvent(NameRow(chapters, 2), kMouseLeftUp);
    chapters.OnFrame();
    ASSERT_EQ(chapters.GetSelected(), 2);
    chapters.LoadChapters(0);
    EXPECT_EQ(chapters.GetSelected(), 2);
    chapters.LoadChapters(1);
    EXPECT_EQ(chapters.GetSelected(), 0);
    chapters.LoadChapters(7);
    EXPECT_TRUE(chapters.GetChapters().empty());
    EXPECT_FALSE(chapters.GetPlayButton().IsEnabled());
    EXPECT_EQ(Click(chapters.GetPlayButton(), chapters), kScreenContinue);
    EXPECT_EQ(Box().asked.size(), 1u);
}

TEST_F(TutorialStart, ADoubleClickStartsTheChosenCampaignAtThePlayersSpeed) {
    CCampaignScreen& campaigns = Campaigns();
    g_ScreenList.AddScreen(&campaigns);
    campaigns.Prepare();
    // Three in the count: section 0 is the tutorial's, two campaigns.
    ASSERT_EQ(campaigns.GetEntries().size(), 2u);
    for (const CChoiceScreen::Entry& e : campaigns.GetEntries()) {
        EXPECT_TRUE(e.hasPicture) << e.name;
        EXPECT_NE(e.text.find('\n'), std::string::npos) << "the second text follows on a line of its own";
    }
    CGameSession& session = TheSession();
    session.EditSettings().gameSpeed = 3;

    // A click on another campaign only chooses it; a second click on it
    // within half a second plays it. Each click is a press, its frame, the
    // release and the pointer moving on before the next frame.
    auto release = [&](int row, uint32_t at) {
        const Point3 point = NameRow(campaigns, row);
        g_FrameClock.gameClock = at - 60;
        campaigns.HandleMouseEvent(point, kMouseLeftDown);
        EXPECT_EQ(campaigns.OnFrame(), kScreenContinue) << "a press plays nothing";
        g_FrameClock.gameClock = at;
        campaigns.HandleMouseEvent(point, kMouseLeftUp);
        campaigns.HandleMouseEvent({point.x + 1, point.y, 0}, kMouseMove);
        return campaigns.OnFrame();
    };
    EXPECT_EQ(release(1, 50000), kScreenContinue);
    EXPECT_EQ(campaigns.GetSelected(), 1);
    EXPECT_EQ(release(1, 51000), kScreenContinue) << "too slow for a double click";
    ASSERT_EQ(release(1, 51300), kScreenLeave);

    EXPECT_EQ(session.localMerchant, FreeSeatOf("2"));
    const CGameState& state = session.State();
    EXPECT_EQ(state.settings.gameType, CGameSettings::kCampaign);
    EXPECT_EQ(state.settings.campaign, 2);
    EXPECT_EQ(state.settings.gameSpeed, 3);
    EXPECT_GT(state.missions.Count(), 0u) << "the campaign's missions";
    // The scenario's own mission events went: the pending ones are the
    // campaign's alone, as many as the campaign schedules in the bare game.
    auto missionEvents = [](const CEventQueue& events) {
        int n = 0;
        events.WalkPending([&](uint16_t, const CEvent& e) {
            n += e.type == EREIGNIS_MISSION ? 1 : 0;
            return false;
        });
        return n;
    };
    CGameSession bare;
    bare.Reset();
    bare.OpenLocalGame(kSessionSingle);
    std::string why;
    ASSERT_TRUE(bare.LoadGame("2", 0, false, CGameSession::kLoadMission, 0, &why)) << why;
    CGameState& b = bare.MutableState();
    ASSERT_GT(missionEvents(b.events), 0) << "the scenario has missions of its own";
    b.events.RemoveAllOfType(EREIGNIS_MISSION);
    b.settings.gameType = CGameSettings::kCampaign;
    b.settings.campaign = 2;
    b.missions.LoadForGameMode(b.settings, true, b.events, b.world.tick);
    EXPECT_EQ(missionEvents(state.events), missionEvents(b.events));
    EXPECT_FALSE(g_ScreenList.Contains(&campaigns));
}

TEST_F(TutorialStart, ADamagedCampaignGameKeepsTheChoice) {
    DamagePreparedGame("1.vlm");
    CCampaignScreen& campaigns = Campaigns();
    g_ScreenList.AddScreen(&campaigns);
    campaigns.Prepare();
    EXPECT_EQ(Click(campaigns.GetPlayButton(), campaigns), kScreenContinue);
    EXPECT_EQ(Box().asked.size(), 1u);
    EXPECT_FALSE(g_GameScreen->IsBuilt());
    EXPECT_TRUE(g_ScreenList.Contains(&campaigns));
}

// A choice of one entry whose description runs far past its area.
class LongDescriptionChoice : public CChoiceScreen {
public:
    LongDescriptionChoice() : CChoiceScreen("LongDescriptionChoice") {}
    bool Load(std::string file, int section) override {
        const bool loaded = LoadLayout(file, section, CCampaignScreen::kTag);
        std::string text;
        for (int line = 1; line <= 24; ++line) text += "Linea " + std::to_string(line) + " de la historia\\n";
        m_entries = {MakeEntry("Larga", text, -1)};
        m_selected = 0;
        LayOutLists();
        return loaded;
    }
    std::string_view Title() const override { return "Historia"; }
    std::string_view Prompt() const override { return "Elige"; }
};

TEST_F(TutorialStart, ALongDescriptionStaysInItsAreaAboveTheButtons) {
    LongDescriptionChoice choice;
    ASSERT_TRUE(choice.Load("./scripts/options.ini", 0));
    g_ScreenList.AddScreen(&choice);
    choice.Invalidate();
    test::DrawnTextRecorder recorder;
    g_ScreenList.RunFrame();
    g_ScreenList.RemoveScreen(&choice);

    Point3 at;
    choice.GetPos3(at);
    const int bottom = at.y + CChoiceScreen::kDescriptionArea.bottom;
    int lines = 0, below = 0;
    for (const DrawnText& t : recorder.texts) {
        if (t.text.rfind("Linea ", 0) != 0) continue;
        ++lines;
        if (t.box.bottom <= bottom) continue;
        ++below;
        // What lies below the area may be drawn only where nothing shows.
        ASSERT_TRUE(t.clipped) << t.text;
        EXPECT_LE(std::min(t.box.bottom, t.clip.bottom), bottom) << t.text << " clip " << test::Describe(t.clip);
    }
    EXPECT_GT(below, 0) << "the text reaches past its area, " << lines << " lines drawn";
    Point3 play;
    choice.GetPlayButton().GetOffset3(play);
    EXPECT_LE(bottom, play.y) << "the area ends above the buttons";
}

} // namespace
} // namespace velmora
