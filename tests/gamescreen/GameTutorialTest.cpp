// The in-game tutorial over a running game screen: the windows a step's
// script gives (line breaks, highlights from the window codes, damaged
// codes and steps), where a highlight frames the screen, the buttons at the
// ends of a step and of the chapter, the speech delay, the pulse of the
// highlight, and the panel staying on top of what the screen adds.
#include "gamescreen/GameScreenKit.h"

#include "2DLib/FrameClock.h"
#include "gamescreen/GameTutorial.h"
#include "townview/LightningView.h"
#include "ui/WindowRegistry.h"

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace velmora {
namespace {

class GameTutorialTest : public test::GameScreenFixture {
protected:
    // The chapter's base section, then its steps, each a list of windows
    // given as (text, code) pairs.
    static std::string Script(int tutorialCount, int delay, const std::string& steps) {
        return "[GameTutorialBase]\nFile = scripts/screengame.ini\nUpButtonID = 1\nDownButtonID = 2\n"
               "LeftSpacing = 8\nTopSpacing = 6\nTutorialCount = " +
               std::to_string(tutorialCount) + "\nSpeechDelayMS = " + std::to_string(delay) + "\n\n" + steps;
    }
    static std::string Step(int n, std::initializer_list<std::pair<const char*, const char*>> windows) {
        std::string s = "[GameTutorialBase" + std::to_string(n) + "]\nWindowCnt = " + std::to_string(windows.size()) + "\n";
        int i = 0;
        for (const auto& [text, code] : windows) {
            s += "WindowText" + std::to_string(i) + " = " + text + "\n";
            if (*code) s += "WindowCode" + std::to_string(i) + " = " + code + "\n";
            ++i;
        }
        return s + "\n";
    }
    CGameTutorial& Made(const std::string& script, int step = 0) {
        if (!m_started) Start();
        m_started = true;
        tutorial.reset();
        // The script cache keeps a file once read: each script a file of its own.
        file = "tutorial" + std::to_string(++m_scripts) + ".ini";
        dir.Write(file, script);
        tutorial = std::make_unique<CGameTutorial>();
        EXPECT_TRUE(tutorial->Load(file, step));
        tutorial->Show();
        return *tutorial;
    }
    void TearDown() override {
        tutorial.reset();
        GameScreenFixture::TearDown();
    }

    std::unique_ptr<CGameTutorial> tutorial;
    std::string file;
    bool m_started = false;
    int m_scripts = 0;
};

TEST_F(GameTutorialTest, WindowsReadTheirBreaksAndHighlightsAndADamagedCodeFramesNothing) {
    const struct {
        const char* code;
        bool framed;
        int x, y, w, h;
    } cases[] = {
        {"RECT 10,20,100,50", true, 10, 20, 100, 50},
        {"rect400,0,40,40", true, 400, 0, 40, 40},
        {"", false, 0, 0, 0, 0},
        {"speech", false, 0, 0, 0, 0},
        {"rect", false, 0, 0, 0, 0},
        {"rect 10,20", false, 0, 0, 0, 0},
        {"rect 10 20 30 40", false, 0, 0, 0, 0},
        {"rect 10,20,30,", false, 0, 0, 0, 0},
    };
    std::string steps;
    for (const auto& c : cases) steps += std::string("WindowCode") + std::to_string(&c - cases) + " = " + c.code + "\n";
    CGameTutorial& t = Made(Script(1, 0,
                                   "[GameTutorialBase0]\nWindowCnt = 8\nWindowText0 = Elija\\nun barco\n" + steps));
    ASSERT_EQ(t.GetWindowCount(), 8);
    EXPECT_EQ(t.GetWindows()[0].text, "Elija\nun barco");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const auto& h = t.GetWindows()[size_t(&c - cases)].highlight;
        ASSERT_EQ(h.has_value(), c.framed);
        if (!c.framed) continue;
        EXPECT_EQ((std::array<int, 4>{h->x, h->y, h->w, h->h}), (std::array<int, 4>{c.x, c.y, c.w, c.h}));
        EXPECT_EQ(h->intensity, 255);
    }

    // A step without windows loads nothing and keeps the windows shown.
    EXPECT_FALSE(t.LoadTutorial(file, 1));
    EXPECT_EQ(t.GetWindowCount(), 8);
    EXPECT_EQ(t.GetCurrentTutorial(), 0);
}

TEST(GameTutorialArea, AHighlightCountsFromTheRightAndStaysOnTheScreen) {
    const struct {
        int x, y, w, h;
        Rect area;
    } cases[] = {
        {10, 20, 100, 50, {689, 20, 789, 70}},
        // Wider than its distance from the left edge: cut at 0.
        {700, 0, 300, 10, {0, 0, 99, 10}},
        // Reaching below the screen: cut at the last row.
        {0, 580, 40, 60, {759, 580, 799, 599}},
    };
    for (const auto& c : cases) {
        CGameTutorial::Highlight h;
        h.x = int16_t(c.x), h.y = int16_t(c.y), h.w = int16_t(c.w), h.h = int16_t(c.h);
        EXPECT_EQ(CGameTutorial::HighlightArea(h, 800, 600), c.area) << c.x << "," << c.y;
    }
}

// The panel lies along the screen's bottom, as wide as the town view; the
// previous button is off on the first window, next is off only on the last
// window of the chapter's last step; the first window speaks after three
// delays, the others after one.
TEST_F(GameTutorialTest, ButtonsAndSpeechFollowTheWindowAndTheChapter) {
    for (const auto& [count, step, nextOnLast] : {std::tuple{2, 0, true}, {2, 1, false}, {0, 0, false}}) {
        SCOPED_TRACE(std::to_string(count) + " steps, step " + std::to_string(step));
        CGameTutorial& t = Made(Script(count, 100, Step(step, {{"uno", ""}, {"dos", ""}, {"tres", ""}})), step);
        EXPECT_EQ(t.GetY() + t.GetHeight(), g_ScreenHeight);
        EXPECT_GE(t.GetHeight(), 3 * t.GetNextButton().GetHeight());
        EXPECT_FALSE(t.GetPreviousButton().IsEnabled());
        EXPECT_TRUE(t.GetNextButton().IsEnabled());
        EXPECT_EQ(t.GetSpeechTime(), GetGameClock() + 300);
        t.NextWindow();
        EXPECT_TRUE(t.GetPreviousButton().IsEnabled());
        EXPECT_EQ(t.GetSpeechTime(), GetGameClock() + 100);
        t.NextWindow();
        EXPECT_EQ(t.GetCurrentWindow(), 2);
        EXPECT_EQ(t.GetNextButton().IsEnabled(), nextOnLast);
        t.PreviousWindow();
        t.PreviousWindow();
        t.PreviousWindow();
        EXPECT_EQ(t.GetCurrentWindow(), 0);
    }
}

// Without the next step's save the last window's next keeps the player on
// it with the windows he has.
TEST_F(GameTutorialTest, ANextStepWithoutItsSaveKeepsTheWindows) {
    CGameTutorial& t = Made(Script(3, 0, Step(0, {{"uno", ""}}) + Step(1, {{"otro", ""}})));
    EXPECT_FALSE(t.NextTutorial());
    t.NextWindow();
    EXPECT_EQ(t.GetCurrentTutorial(), 0);
    ASSERT_EQ(t.GetWindowCount(), 1);
    EXPECT_EQ(t.GetWindows()[0].text, "uno");
}

// The highlight swings between about 130 and 255 in steps of 25, one step
// each 75 ms; what the screen adds meanwhile goes below the panel and its
// buttons again at the next frame.
TEST_F(GameTutorialTest, TheHighlightPulsesAndThePanelStaysOnTop) {
    CGameTutorial& t = Made(Script(1, 0, Step(0, {{"barco", "rect 10,20,100,50"}})));
    std::vector<int> seen;
    for (int i = 0; i < 12; ++i) {
        t.UpdateHighlights(0, true);
        seen.push_back(t.GetWindows()[0].highlight->intensity);
    }
    EXPECT_EQ(seen, (std::vector<int>{230, 205, 180, 155, 130, 155, 180, 205, 230, 255, 230, 205}));
    const uint32_t due = t.GetWindows()[0].highlight->nextBlink;
    EXPECT_EQ(due, GetGameClock() + CGameTutorial::kBlinkMs);
    t.UpdateHighlights(0, false);
    EXPECT_EQ(t.GetWindows()[0].highlight->intensity, 205) << "a step before its time";

    CDrawable other("CDrawable");
    screen.AddChild(&other);
    t.Update();
    const int n = screen.GetChildCount();
    EXPECT_EQ(screen.GetChild(n - 3), &t);
    EXPECT_EQ(screen.GetChild(n - 2), &t.GetNextButton());
    EXPECT_EQ(screen.GetChild(n - 1), &t.GetPreviousButton());
    screen.RemoveChild(&other);
}

// The tutorial the chapter makes lives in the window table: a new screen
// size lays it along the new bottom as wide as the town view there, and
// the game's end deletes it with the other windows.
TEST_F(GameTutorialTest, ANewSizeLaysThePanelOutAgainAndTheGameEndDeletesIt) {
    Start();
    dir.Write("tutorial.ini", Script(1, 0, Step(0, {{"uno", ""}})));
    CGameTutorial& t = Windows().Make<CGameTutorial>(WindowId::GameTutorial);
    ASSERT_TRUE(t.Load("tutorial.ini", 0));
    t.Show();
    const int width = g_ScreenWidth, height = g_ScreenHeight;
    g_ScreenWidth = 1024;
    g_ScreenHeight = 768;
    screen.LayoutFrame();
    ASSERT_NE(FindWindow<CLightningView>(), nullptr);
    EXPECT_EQ(t.GetWidth(), FindWindow<CLightningView>()->GetWidth());
    EXPECT_EQ(t.GetY() + t.GetHeight(), 768);
    EXPECT_EQ(t.GetNextButton().GetY() + t.GetNextButton().GetHeight(), 768 - 3 * t.GetNextButton().GetHeight() / 7);
    g_ScreenWidth = width;
    g_ScreenHeight = height;
    screen.EndGame();
    EXPECT_EQ(FindWindow<CGameTutorial>(), nullptr);
}

} // namespace
} // namespace velmora
