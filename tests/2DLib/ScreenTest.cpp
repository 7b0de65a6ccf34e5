// A screen's input dispatch with fake children: hover, press, focus, drag,
// wheel and tooltips; and the frame loop around it.
#include "2DLib/FrameClock.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/GraphicsStartup.h"
#include "kit/GraphicsLibrary.h"
#include "kit/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

#include <filesystem>
#include <string>
#include <vector>

using namespace velmora;

namespace {

class FakeChild : public CDrawable {
public:
    explicit FakeChild(int w = 20, int h = 20) {
        SetSize(w, h, 0);
        SetState(kStateNeutral);
    }
    void HandleMouseEvent(Point3 p, int code) override { events.push_back({p.x, p.y, code}); }
    int OnKeyDown(int key, int, int) override {
        keys.push_back(key);
        return 7;
    }
    std::string GetToolTipText() override { return tip; }
    void Update() override { ++updates; }
    struct Event {
        int x, y, code;
    };
    std::vector<Event> events;
    std::vector<int> keys;
    std::string tip;
    int updates = 0;
};

class FakeWheel : public FakeChild, public IWheelTarget {
public:
    bool IsWheelVisible() const override { return true; }
    bool WheelAreaContains(int, int) const override { return true; }
    void ScrollWheelSteps(int s) override { steps.push_back(s); }
    std::vector<int> steps;
};

// A screen that counts its frames and returns what the test asks.
class TestScreen : public CScreen {
public:
    TestScreen() {
        SetSize(800, 600, 1);
        SetPos3({0, 0, 800});
        SetVisible(true);
    }
    int OnFrame() override {
        ++frames;
        if (removeSelf) g_ScreenList.RemoveScreen(this);
        return result;
    }
    void HandleMouseEvent(Point3, int code) override { own.push_back(code); }
    // What a screen does when it takes the mouse away from its children (a
    // refused click, a screen coming or going).
    using CScreen::ClearInputState;
    int frames = 0;
    int result = kScreenContinue;
    bool removeSelf = false;
    std::vector<int> own;
};

// Frames run on a fake clock: a sleep moves the time on.
class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        g_ScreenWidth = 800;
        g_ScreenHeight = 600;
        g_MouseX = g_MouseY = 0;
        g_MouseConfine = {0, 0, 800, 600};
        g_DisplayConfig.forceRedraw = 0;
        std::fill(std::begin(g_KeyState), std::end(g_KeyState), 0);
        SetFrameTimer([this] { return m_now; }, [this](uint32_t ms) { m_now += ms; });
        FrameBegin();
        g_ScreenList.Clear();
        g_ScreenList.SetGameScreen(nullptr);
        CScreenList::SetQuitSeen(false);
        SetMessagePump(&m_window);
    }
    void TearDown() override {
        g_ScreenList.Clear();
        SetFrameTimer(nullptr, nullptr);
        CScreenList::SetQuitSeen(false);
    }
    void Move(int x, int y, int flags = 0) { Post(WM_MOUSEMOVE, x, y, flags); }
    void Post(uint32_t message, int x = 0, int y = 0, int flags = 0) {
        WindowMessage m;
        m.message = message;
        m.x = x;
        m.y = y;
        m.flags = flags;
        m_window.PostMessage(m);
    }
    void Key(uint32_t message, int key) {
        WindowMessage m;
        m.message = message;
        m.key = key;
        m_window.PostMessage(m);
    }
    int Frame() { return g_ScreenList.RunFrame(); }

    uint32_t m_now = 1000;
    CRDXWnd m_window;
};

} // namespace

TEST_F(ScreenFixture, HoverPressAndReleaseFollowTheMouse) {
    TestScreen screen;
    FakeChild a, b, disabled;
    screen.AddChildAt(&a, {10, 10, 0});
    screen.AddChildAt(&b, {100, 10, 0});
    screen.AddChildAt(&disabled, {200, 10, 0});
    disabled.Enable(false);
    screen.Activate();

    screen.OnMouseMove(0, 15, 15);
    EXPECT_EQ(screen.GetHoverChild(), &a);
    EXPECT_EQ(a.GetState(), kStateHover);
    ASSERT_FALSE(a.events.empty());
    EXPECT_EQ(a.events.back().x, 5);  // in the child's coordinates
    EXPECT_EQ(a.events.back().code, kMouseMove);

    screen.OnLButtonDown(MK_LBUTTON, 15, 15);
    EXPECT_EQ(screen.GetFocusChild(), &a);
    EXPECT_TRUE(a.HasKeyFocus());
    EXPECT_EQ(a.GetState(), kStatePressed);
    // Off the button with the button held: hover look, focus kept.
    screen.OnMouseMove(MK_LBUTTON, 50, 50);
    EXPECT_EQ(a.GetState(), kStateHover);
    EXPECT_EQ(screen.GetFocusChild(), &a);
    EXPECT_FALSE(a.IsMouseOver());
    // Back on it: entered again, and told the left button is held (a button
    // shows itself pressed on that).
    screen.OnMouseMove(MK_LBUTTON, 16, 16);
    EXPECT_TRUE(a.IsMouseOver());
    EXPECT_EQ(a.events.back().code, kMouseLeftDown);
    // Released over another child: the hover moves there.
    screen.OnMouseMove(MK_LBUTTON, 105, 15);
    screen.OnLButtonUp(0, 105, 15);
    EXPECT_EQ(screen.GetHoverChild(), &b);
    EXPECT_EQ(a.events.back().code, kMouseLeftUp);
    EXPECT_EQ(screen.own.back(), kMouseLeftUp);

    // A disabled child is never hit: the click focuses nothing.
    screen.OnMouseMove(0, 205, 15);
    screen.OnLButtonDown(MK_LBUTTON, 205, 15);
    EXPECT_EQ(screen.GetFocusChild(), nullptr);
    EXPECT_FALSE(a.HasKeyFocus());
    EXPECT_TRUE(disabled.events.empty());
    screen.Deactivate();
}

// A screen that forgets its input lets its children go: each hears that the
// pointer left, that its buttons are up and that its drag is over, and takes
// the mouse again as soon as the pointer comes back to it.
TEST_F(ScreenFixture, ForgottenInputLetsTheChildrenGoAndTheyTakeTheMouseAgain) {
    struct Case {
        const char* what;
        bool drag;  // the press has become a drag
    };
    for (const Case& c : {Case{"a press", false}, Case{"a drag", true}}) {
        SCOPED_TRACE(c.what);
        TestScreen screen;
        FakeChild a, b;
        a.SetDraggable(true);
        screen.AddChildAt(&a, {10, 10, 0});
        screen.AddChildAt(&b, {100, 10, 0});
        screen.Activate();
        g_MouseX = g_MouseY = 15;
        screen.OnMouseMove(0, 15, 15);
        screen.OnLButtonDown(MK_LBUTTON, 15, 15);
        if (c.drag) {
            g_MouseX = 40;
            screen.OnMouseMove(MK_LBUTTON, 40, 15);
            ASSERT_TRUE(a.IsDragging());
            g_MouseX = 15;
            screen.OnMouseMove(MK_LBUTTON, 15, 15);
        }
        ASSERT_EQ(screen.GetHoverChild(), &a);
        ASSERT_NE(a.GetMouseButtons(), 0);

        screen.ClearInputState();
        EXPECT_EQ(screen.GetHoverChild(), nullptr);
        EXPECT_EQ(screen.GetFocusChild(), nullptr);
        EXPECT_FALSE(a.IsMouseOver());
        EXPECT_EQ(a.GetMouseButtons(), 0);
        EXPECT_EQ(a.GetState(), kStateNeutral);
        EXPECT_FALSE(a.IsDragging());
        // No release reached it: nothing was clicked.
        for (const FakeChild::Event& e : a.events) EXPECT_NE(e.code, kMouseLeftUp);

        // The pointer still rests on it: the next move hovers it again, and
        // a click there is its own.
        a.events.clear();
        screen.OnMouseMove(0, 16, 16);
        EXPECT_EQ(screen.GetHoverChild(), &a);
        EXPECT_EQ(a.GetState(), kStateHover);
        screen.OnLButtonDown(MK_LBUTTON, 16, 16);
        EXPECT_EQ(a.GetState(), kStatePressed);
        screen.OnLButtonUp(0, 16, 16);
        std::vector<int> codes;
        for (const FakeChild::Event& e : a.events) codes.push_back(e.code);
        EXPECT_EQ(codes, (std::vector<int>{kMouseMove, kMouseLeftDown, kMouseLeftUp})) << "a click of its own";
        EXPECT_TRUE(b.events.empty());
        screen.Deactivate();
    }
}

// A child some caller left marked as under the pointer is still taken as
// hovered when the pointer comes to it; the child the pointer left takes
// no more of its moves.
TEST_F(ScreenFixture, AChildLeftMarkedAsUnderThePointerIsHoveredWhenThePointerComes) {
    TestScreen screen;
    FakeChild a, b;
    screen.AddChildAt(&a, {10, 10, 0});
    screen.AddChildAt(&b, {100, 10, 0});
    screen.Activate();
    screen.OnMouseMove(0, 105, 15);
    ASSERT_EQ(screen.GetHoverChild(), &b);
    a.OnMouseEnter(0);
    b.events.clear();
    screen.OnMouseMove(0, 15, 15);
    EXPECT_EQ(screen.GetHoverChild(), &a);
    EXPECT_FALSE(b.IsMouseOver());
    EXPECT_TRUE(b.events.empty()) << "the move over the other child went to the one left";
    ASSERT_FALSE(a.events.empty());
    EXPECT_EQ(a.events.back().x, 5);
    screen.OnLButtonDown(MK_LBUTTON, 15, 15);
    EXPECT_EQ(screen.GetFocusChild(), &a);
    screen.Deactivate();
}

TEST_F(ScreenFixture, DragStartsPastTheThresholdAndAClickEndsIt) {
    TestScreen screen;
    FakeChild piece;
    piece.SetDraggable(true);
    screen.AddChildAt(&piece, {100, 100, 0});
    screen.Activate();
    screen.OnMouseMove(0, 105, 105);
    screen.OnLButtonDown(MK_LBUTTON, 105, 105);
    g_MouseX = 115, g_MouseY = 105;
    screen.OnMouseMove(MK_LBUTTON, 115, 105);  // 10 pixels: not yet
    EXPECT_EQ(screen.GetDraggedIndex(), -1);
    g_MouseX = 116;
    screen.OnMouseMove(MK_LBUTTON, 116, 105);
    EXPECT_EQ(screen.GetDraggedIndex(), 0);
    EXPECT_TRUE(piece.IsDragging());
    g_MouseX = 150, g_MouseY = 140;
    screen.OnMouseMove(MK_LBUTTON, 150, 140);
    EXPECT_EQ(piece.GetX(), 45);  // grab point kept under the mouse
    EXPECT_EQ(piece.GetY(), 35);
    screen.OnLButtonUp(0, 150, 140);
    screen.OnLButtonDown(MK_LBUTTON, 150, 140);
    EXPECT_EQ(screen.GetDraggedIndex(), -1);
    EXPECT_FALSE(piece.IsDragging());
    screen.Deactivate();
}

TEST_F(ScreenFixture, WheelNotchesAddUpToWholeSteps) {
    TestScreen screen;
    FakeWheel list;
    screen.AddChild(&list);
    screen.AddWheelTarget(&list);
    screen.AddWheelTarget(&list);  // registered once
    for (int i = 0; i < 4; ++i) screen.OnMouseWheel(0, 30);
    EXPECT_EQ(list.steps, (std::vector<int>{1}));
    screen.OnMouseWheel(0, 200);  // one step, the other 80 dropped
    screen.OnMouseWheel(0, 60);
    EXPECT_EQ(list.steps, (std::vector<int>{1, 1}));
    // The 60 left over counts with the next turn: -180 makes one step back.
    screen.OnMouseWheel(0, -240);
    EXPECT_EQ(list.steps, (std::vector<int>{1, 1, -1}));
    screen.RemoveChild(&list);
    screen.OnMouseWheel(0, 120);
    EXPECT_EQ(list.steps.size(), 3u);
}

TEST_F(ScreenFixture, TooltipShowsAfterRestAndGoesOnTheNextMove) {
    TestScreen screen;
    FakeChild a;
    a.tip = "Mercado";
    screen.AddChildAt(&a, {10, 10, 0});
    screen.Activate();
    g_MouseX = g_MouseY = 15;
    Move(15, 15);
    int frames = 0;
    while (!screen.IsToolTipShown() && frames < 50) {
        Frame();
        ++frames;
    }
    EXPECT_TRUE(screen.IsToolTipShown());
    // 250 ms of rest at 20 ms a frame: the thirteenth frame after the move.
    EXPECT_GE(frames * 20, 250);
    EXPECT_LE(frames * 20, 250 + 40);
    Move(16, 16);
    Frame();
    EXPECT_FALSE(screen.IsToolTipShown());
    // Not while a button is held.
    Post(WM_LBUTTONDOWN);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_FALSE(screen.IsToolTipShown());
    screen.Deactivate();
}

// A key hides the tooltip, but a modifier alone and the screen grab (S
// with Control held) leave it: the grab shows what the player saw.
TEST_F(ScreenFixture, TheScreenGrabAndModifiersLeaveTheTooltipStanding) {
    struct Case {
        const char* what;
        std::vector<int> keys;  // pressed in order, let go in reverse
        bool kept;
    };
    const Case cases[] = {{"the grab", {kVkControl, int{'S'}}, true},
                          {"shift", {kVkShift}, true},
                          {"S alone", {int{'S'}}, false},
                          {"an arrow", {kVkRight}, false}};
    TestScreen screen;
    FakeChild a;
    a.tip = "Mercado";
    screen.AddChildAt(&a, {10, 10, 0});
    screen.Activate();
    for (const Case& c : cases) {
        g_MouseX = g_MouseY = 15;
        Move(15, 15);
        for (int i = 0; i < 20 && !screen.IsToolTipShown(); ++i) Frame();
        ASSERT_TRUE(screen.IsToolTipShown()) << c.what;
        for (int key : c.keys) Key(WM_KEYDOWN, key);
        for (auto k = c.keys.rbegin(); k != c.keys.rend(); ++k) Key(WM_KEYUP, *k);
        Frame();
        EXPECT_EQ(screen.IsToolTipShown(), c.kept) << c.what;
        Move(40, 40);
        Frame();
    }
    screen.Deactivate();
}

TEST_F(ScreenFixture, InsertAndRemoveKeepTheIndicesOnTheirChildren) {
    TestScreen screen;
    FakeChild a, b, c;
    screen.AddChildAt(&a, {0, 0, 0});
    screen.AddChildAt(&b, {100, 0, 0});
    screen.OnMouseMove(0, 105, 5);
    screen.OnLButtonDown(MK_LBUTTON, 105, 5);
    EXPECT_EQ(screen.GetHoverChild(), &b);
    screen.InsertChild(0, &c, {300, 0, 0});
    EXPECT_EQ(screen.GetHoverChild(), &b);
    EXPECT_EQ(screen.GetFocusChild(), &b);
    screen.RemoveChild(&b);
    EXPECT_EQ(screen.GetFocusChild(), nullptr);
    EXPECT_FALSE(b.HasKeyFocus());
    EXPECT_EQ(screen.GetHoverChild(), nullptr);
    EXPECT_EQ(screen.IndexOfChild(&a), 1);
}

TEST_F(ScreenFixture, AChildThatTakesChildrenOffInItsUpdateEndsTheWalkSafely) {
    // A dialog closing itself in its update takes itself and a button off
    // the screen (and frees the button); the others still get their update.
    TestScreen screen;
    FakeChild before, after;
    auto button = std::make_unique<FakeChild>();
    struct Closing : FakeChild {
        CScreen* screen = nullptr;
        std::unique_ptr<FakeChild>* button = nullptr;
        void Update() override {
            ++updates;
            screen->RemoveChild(this);
            screen->RemoveChild(button->get());
            button->reset();
        }
    } closing;
    closing.screen = &screen;
    closing.button = &button;
    for (CDrawable* d : {static_cast<CDrawable*>(&before), static_cast<CDrawable*>(&closing),
                         static_cast<CDrawable*>(button.get()), static_cast<CDrawable*>(&after)}) {
        d->SetVisible(true);
        screen.AddChild(d);
    }
    screen.Update();
    EXPECT_EQ(before.updates, 1);
    EXPECT_EQ(closing.updates, 1);
    EXPECT_EQ(after.updates, 1);
    EXPECT_EQ(screen.GetChildCount(), 2);
}

TEST_F(ScreenFixture, KeysGoToTheFocusedChild) {
    TestScreen screen;
    FakeChild a;
    screen.AddChildAt(&a, {0, 0, 0});
    EXPECT_EQ(screen.OnKeyDown(kVkReturn, 1, 0), 0);
    screen.SetFocusChild(&a);
    EXPECT_EQ(screen.OnKeyDown(kVkReturn, 1, 0), 7);
    EXPECT_EQ(a.keys, (std::vector<int>{kVkReturn}));
}

TEST_F(ScreenFixture, ScreenIsCentredOnTheDisplay) {
    velmora::test::TempDir dir(true);
    dir.Write("scripts/test.ini", "[SCREEN3]\nSize = 640 480\nTTFont = 9\n[SCREEN4]\nSize=800 600\n");
    TestScreen screen;
    ASSERT_TRUE(screen.Load("./scripts/test.ini", 3));
    EXPECT_EQ(screen.GetX(), 80);
    EXPECT_EQ(screen.GetY(), 60);
    EXPECT_EQ(screen.GetWidth(), 640);
    EXPECT_EQ(screen.GetTag(), 3);
    ASSERT_TRUE(screen.Load("./scripts/test.ini", 4));
    EXPECT_EQ(screen.GetX(), 0);
}

TEST_F(ScreenFixture, FrameResultsAndQuit) {
    // An empty list gives -2.
    EXPECT_EQ(Frame(), kScreenBack);
    TestScreen screen;
    screen.Activate();
    EXPECT_EQ(Frame(), kScreenContinue);
    screen.result = kScreenQuit;
    EXPECT_EQ(screen.Loop(), kScreenQuit);
    screen.result = kScreenContinue;
    // After the quit message every frame returns -2 and updates nothing.
    m_window.PostQuitMessage(0);
    EXPECT_EQ(Frame(), kScreenBack);
    int frames = screen.frames;
    EXPECT_EQ(Frame(), kScreenBack);
    EXPECT_EQ(screen.frames, frames);
    screen.Deactivate();
}

TEST_F(ScreenFixture, ADialogClosingItselfLetsTheGameScreenRunThatFrame) {
    TestScreen game, dialog, second;
    g_ScreenList.SetGameScreen(&game);
    game.Activate();
    dialog.Activate();
    dialog.removeSelf = true;
    Frame();
    EXPECT_EQ(dialog.frames, 1);
    EXPECT_EQ(game.frames, 1);
    // With two dialogs, only the top one runs when it closes.
    dialog.removeSelf = false;
    dialog.Activate();
    second.Activate();
    second.removeSelf = true;
    Frame();
    EXPECT_EQ(second.frames, 1);
    EXPECT_EQ(game.frames, 1);
    dialog.Deactivate();
    game.Deactivate();
}

TEST_F(ScreenFixture, AddingAScreenDropsWaitingMouseMessages) {
    TestScreen below, above;
    below.Activate();
    Post(WM_LBUTTONDOWN, 10, 10);
    Post(WM_MOUSEWHEEL);
    above.Activate();
    EXPECT_EQ(m_window.PendingMessages(), 1u);  // the wheel stays
    above.Deactivate();
    below.Deactivate();
}

TEST_F(ScreenFixture, CtrlSTakesOneGrab) {
    velmora::test::TempDir dir(true);
    ASSERT_TRUE(velmora::test::OpenTestScreen(800, 600));
    TestScreen screen;
    screen.Activate();
    Key(WM_KEYDOWN, kVkControl);
    Key(WM_KEYDOWN, 'S');
    Key(WM_KEYUP, 'S');
    const uint32_t clockBefore = g_FrameClock.gameClock;
    Frame();
    Frame();
    EXPECT_TRUE(std::filesystem::exists("grabs/velmora0000.png"));
    EXPECT_FALSE(std::filesystem::exists("grabs/velmora0001.png"));
    // Ctrl is still held but S must go down anew.
    Frame();
    EXPECT_FALSE(std::filesystem::exists("grabs/velmora0001.png"));
    Key(WM_KEYDOWN, kVkControl);
    Key(WM_KEYDOWN, 'S');
    Frame();
    EXPECT_TRUE(std::filesystem::exists("grabs/velmora0001.png"));
    EXPECT_LE(g_FrameClock.gameClock - clockBefore, 4u * 21u);
    screen.Deactivate();
    rdx_CleanUp();
}

TEST_F(ScreenFixture, FrameEndPacesToTwentyMilliseconds) {
    FrameBegin();
    m_now += 5;  // a 5 ms frame sleeps 15
    FrameEnd();
    EXPECT_EQ(g_FrameClock.frameDelta, 20u);
    m_now += 35;  // a long one only yields 1 ms, counted in the next frame
    FrameEnd();
    EXPECT_EQ(g_FrameClock.frameDelta, 35u);
    EXPECT_EQ(g_FrameClock.gameClock, 55u);
    g_FrameClock.pauseOffset += 100;  // time left out of the clock
    m_now += 100;
    FrameEnd();
    EXPECT_EQ(g_FrameClock.frameDelta, 20u);
}
