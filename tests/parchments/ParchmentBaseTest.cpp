// The open-parchment list: which parchments Escape, the right button and a
// close-all close, the refused sound, and the order of the clip exclusion.
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/SoundManager.h"
#include "kit/FakeAudio.h"
#include "kit/TempDir.h"
#include "parchments/ParchmentBase.h"
#include "platform/base/FilePath.h"
#include "sim/GameView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace velmora {
namespace {

// A parchment that writes its closing and clipping to a shared log, so the tests can check the
// order of calls. Whether it agrees to close is fixed when it is made. The log is held by
// reference and must outlive it.
class FakeParchment : public CParchmentBase {
public:
    FakeParchment(std::string name, std::vector<std::string>& log, bool agrees = true)
        : m_name(std::move(name)), m_log(log), m_agrees(agrees) {}
    bool Load(std::string, int) override { return true; }
    bool LoadExtra(std::string) override { return false; }
    bool CanClose() override { return m_agrees; }
    void Close() override {
        // Keeps the log to one entry per closing and ends the recursion when parchments close each
        // other in a circle.
        if (!IsOpen()) return;
        m_log.push_back("close " + m_name);
        // Comes before the loop so that this parchment already counts as closed if one of the
        // others calls back into it.
        CParchmentBase::Close();
        for (CParchmentBase* other : alsoCloses) other->Close();
    }
    void ExcludeFromClip() override { m_log.push_back("clip " + m_name); }

    // Parchments this one's Close closes as well (a side menu and its page).
    std::vector<CParchmentBase*> alsoCloses;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
    bool m_agrees;
};

// Counts what the parchments ask of the game view, to show that each closing redraws the town and
// drops a chart drag.
class ClosingView : public IGameView {
public:
    void RedrawTownView() override { ++redraws; }
    void ClearChartDrag() override { ++dragsCleared; }
    int redraws = 0, dragsCleared = 0;
};

// Installs its own sound manager and game view in place of the global ones and remembers the old
// pair. The sounds run on fake audio, so a refusal can be counted as a playing sample.
class ParchmentBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("scripts/sound.ini",
                  "[SoundList8001]\nCount=1\nFiles=refused\nIDs=8001\n[SAMPLE8001]\nSampleFile=sfx/refused.wav\n");
        const auto wav = test::SquareWav(2000);
        MakeDirectories("sfx");
        ASSERT_TRUE(WriteFileAtomic("sfx/refused.wav", wav.data(), wav.size()));
        g_ScriptCache.Clear();
        // Both clocks stand still, and the wait sleeps one real millisecond whatever length is
        // asked for.
        sound.SetClocks([] { return 1000u; }, [] { return 0u; },
                        [](uint32_t) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
        sound.LoadConfig();
        sound.Startup();
        // Without this check, the tests that expect no refusal would pass just because sound was
        // off.
        ASSERT_TRUE(sound.IsSoundOn());
        sound.LoadSoundList(CSoundManager::kSoundScript, CParchmentBase::kRefusedSample);
        previousSound = g_SoundManager;
        g_SoundManager = &sound;
        previousView = SetGameView(&view);
    }
    void TearDown() override {
        // The open list is static and shared by all tests. Forcing it empty comes first, while the
        // parchments, the view and the sound manager are still in place; only then are the old
        // globals put back.
        CParchmentBase::CloseAll(true);
        SetGameView(previousView);
        g_SoundManager = previousSound;
        sound.Shutdown();
        g_ScriptCache.Clear();
    }
    // Three parchments opened in the order a, b, c; b may refuse.
    void OpenThree(bool middleAgrees) {
        a = std::make_unique<FakeParchment>("a", log);
        b = std::make_unique<FakeParchment>("b", log, middleAgrees);
        c = std::make_unique<FakeParchment>("c", log);
        a->Open();
        b->Open();
        c->Open();
    }
    // The refused sound is the one sample loaded here, so the playing samples are the refusals.
    // The count adds up over a test and is not reset between steps.
    int Refusals() const { return sound.CountPlayingSamples(); }

    test::TempDir dir{true};
    test::ScopedFakeAudio fake;
    CSoundManager sound;
    CSoundManager* previousSound = nullptr;
    ClosingView view;
    IGameView* previousView = nullptr;
    // Declared before the parchments, so it is destroyed after them and their references to it
    // stay valid.
    std::vector<std::string> log;
    std::unique_ptr<FakeParchment> a, b, c;
};

// The walk goes from the first opened to the last and carries on past a refuser. The result is
// false because b stays open, even though a and c did close.
TEST_F(ParchmentBaseTest, CloseAllLeavesARefuserOpenAndSoundsOnce) {
    OpenThree(false);
    EXPECT_FALSE(CParchmentBase::CloseAll(false));
    EXPECT_EQ(log, (std::vector<std::string>{"close a", "close c"}));
    EXPECT_EQ(CParchmentBase::GetOpenList(), (std::vector<CParchmentBase*>{b.get()}));
    EXPECT_EQ(Refusals(), 1);
    // One redraw and one cleared drag for each of the two that closed, none for the refuser.
    EXPECT_EQ(view.redraws, 2);
    EXPECT_EQ(view.dragsCleared, 2);

    // Forced, the refuser closes too, silently.
    EXPECT_TRUE(CParchmentBase::CloseAll(true));
    EXPECT_FALSE(CParchmentBase::IsAnyOpen());
    EXPECT_EQ(Refusals(), 1);
}

// True needs something to have been open: with an empty list even a forced close returns false.
TEST_F(ParchmentBaseTest, NothingOpenClosesNothingSilently) {
    EXPECT_FALSE(CParchmentBase::CloseAll(false));
    EXPECT_FALSE(CParchmentBase::CloseAll(true));
    EXPECT_FALSE(CParchmentBase::CloseTop());
    EXPECT_EQ(CParchmentBase::GetTop(), nullptr);
    EXPECT_EQ(Refusals(), 0);
}

TEST_F(ParchmentBaseTest, CloseTopClosesOnlyTheLastOpenedWhenItAgrees) {
    OpenThree(true);
    ASSERT_EQ(CParchmentBase::GetTop(), c.get());
    EXPECT_TRUE(CParchmentBase::CloseTop());
    EXPECT_EQ(log, (std::vector<std::string>{"close c"}));
    EXPECT_EQ(CParchmentBase::GetTop(), b.get());

    // A refusing top stops Escape although the one below would agree.
    auto modal = std::make_unique<FakeParchment>("modal", log, false);
    modal->Open();
    // The refusal counts once and leaves the list as it was: a, b and modal, three in all.
    EXPECT_FALSE(CParchmentBase::CloseTop());
    EXPECT_EQ(CParchmentBase::GetTop(), modal.get());
    EXPECT_EQ(CParchmentBase::GetOpenList().size(), 3u);
    EXPECT_EQ(Refusals(), 1);
}

// The opposite direction to CloseAll, which starts with the first opened.
TEST_F(ParchmentBaseTest, ClipExclusionVisitsTheLastOpenedFirst) {
    OpenThree(true);
    CParchmentBase::ExcludeAllFromClip();
    EXPECT_EQ(log, (std::vector<std::string>{"clip c", "clip b", "clip a"}));
}

TEST_F(ParchmentBaseTest, ACloseThatClosesOthersDoesNotBreakTheWalk) {
    // a's Close also closes c, which the walk has not reached yet, and b's
    // closes a again: every parchment closes once and the walk ends.
    OpenThree(true);
    // One Close now takes two entries out of the list during the walk. The order follows from
    // that: a closes and takes c with it, then b closes and its call on a finds it closed already.
    a->alsoCloses = {c.get()};
    b->alsoCloses = {a.get()};
    EXPECT_TRUE(CParchmentBase::CloseAll(false));
    EXPECT_EQ(log, (std::vector<std::string>{"close a", "close c", "close b"}));
    EXPECT_FALSE(CParchmentBase::IsAnyOpen());
    EXPECT_EQ(Refusals(), 0);
}

TEST_F(ParchmentBaseTest, OpeningTwiceListsOnceAndDestroyingLeavesTheList) {
    OpenThree(true);
    // Opening an open parchment again neither adds a second entry nor raises it to the top: b
    // stays in the middle.
    b->Open();
    EXPECT_EQ(CParchmentBase::GetOpenList(), (std::vector<CParchmentBase*>{a.get(), b.get(), c.get()}));
    // Destroyed while still open. The list holds plain pointers, so the entry has to go with the
    // object, or GetTop would return a dangling one.
    c.reset();
    EXPECT_EQ(CParchmentBase::GetTop(), b.get());
    EXPECT_TRUE(CParchmentBase::CloseTop());
    EXPECT_EQ(CParchmentBase::GetTop(), a.get());
}

// A child of the game screen with a tooltip, and the screen it sits on.
class TipChild : public CDrawable {
public:
    TipChild() {
        SetSize(40, 40, 0);
        SetState(kStateNeutral);
    }
    std::string GetToolTipText() override { return "Mercado"; }
};

// Opening compares the parchment's rectangle with the tooltip's, so each row places a 30 x 30
// square against a tooltip whose place is known only once it is shown.
TEST_F(ParchmentBaseTest, OpeningOverAShownTooltipHidesItOnlyWhereTheyOverlap) {
    CScreen game;
    game.SetSize(800, 600, 1);
    game.SetVisible(true);
    TipChild child;
    game.AddChildAt(&child, {300, 300, 0});
    // Open reaches the tooltip through this global list. The screen is a local, so the pointer is
    // taken out again at the end of the test.
    g_ScreenList.SetGameScreen(&game);

    // A parchment of 30 x 30 placed against the tooltip's rectangle (right
    // and bottom edges outside it): edges that only touch do not overlap.
    constexpr int kSide = 30;
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; kSide is a
        // constant and needs no capture.
        Point3 (*place)(const Rect& tip);
        bool hidden;
    };
    // Right and bottom edges are exclusive. At t.left - 30 the square's last column is t.left - 1,
    // just outside the tooltip; one pixel further right it covers column t.left and overlaps. The
    // same holds for the rows.
    const Case cases[] = {
        {"on the tooltip", [](const Rect& t) { return Point3{t.left, t.top, 0}; }, true},
        {"one pixel over its bottom-right corner",
         [](const Rect& t) { return Point3{t.right - 1, t.bottom - 1, 0}; }, true},
        {"one pixel over its top-left corner",
         [](const Rect& t) { return Point3{t.left - kSide + 1, t.top - kSide + 1, 0}; }, true},
        {"touching its right edge", [](const Rect& t) { return Point3{t.right, t.top, 0}; }, false},
        {"touching its bottom edge", [](const Rect& t) { return Point3{t.left, t.bottom, 0}; }, false},
        {"touching its left edge", [](const Rect& t) { return Point3{t.left - kSide, t.top, 0}; }, false},
        {"touching its top edge", [](const Rect& t) { return Point3{t.left, t.top - kSide, 0}; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The pointer at 310, 310 is inside the child, which covers 300 to 339 both ways. The
        // tooltip is brought up anew for each row, since the row before may have hidden it.
        game.OnMouseMove(0, 310, 310);
        game.UpdateToolTip(true);
        ASSERT_TRUE(game.IsToolTipShown());
        const Rect tip = game.GetToolTipRect();
        // An empty rectangle would make the overlap rows meaningless, so its size is checked
        // before it is used.
        ASSERT_LT(tip.left, tip.right);
        ASSERT_LT(tip.top, tip.bottom);
        FakeParchment parchment("p", log);
        parchment.SetSize(kSide, kSide, 0);
        const Point3 at = c.place(tip);
        // The place must be set before Open, as the overlap is judged at the moment of opening.
        parchment.SetPos(at.x, at.y);
        parchment.Open();
        EXPECT_EQ(game.IsToolTipShown(), !c.hidden);
        parchment.Close();
        game.UpdateToolTip(false);
    }
    g_ScreenList.SetGameScreen(nullptr);
}

} // namespace
} // namespace velmora
