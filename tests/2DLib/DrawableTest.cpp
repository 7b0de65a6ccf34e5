/*
 * Exercises CDrawable by itself: visual states and their sounds, mouse and focus, hit tests,
 * redraw rectangles, the centred child, and numbers read from scripts. The fixture hooks a
 * recording sound player and host into global setters, so what the drawable sends out can be
 * compared. Sounds are cleared just before the step being measured, while refresh counts run on
 * through a test. The shared drawable is 100 by 40 at (10, 20), and expected coordinates follow
 * from that.
 */
#include "2DLib/Drawable.h"
#include "2DLib/ResStrings.h"
#include "2DLib/ScriptCache.h"
#include "kit/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

// Keeps order and repeats, so a comparison pins how often a sound was asked for, not just which
// one.
class RecordingSounds : public IUiSoundPlayer {
public:
    void PlayUiSound(int number) override { played.push_back(number); }
    std::vector<int> played;
};

class RecordingHost : public IDrawableHost {
public:
    void RequestMouseRefresh() override { ++refreshes; }
    void AddClipRect(const Rect& r) override { clips.push_back(r); }
    int refreshes = 0;
    std::vector<Rect> clips;
};

class DrawableTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUiSoundPlayer(&sounds);
        SetDrawableHost(&host);
        d.SetSize(100, 40, 0);
        d.SetPos(10, 20);
    }
    void TearDown() override {
        // The global hooks point at members of this fixture, so they must be unhooked before those
        // members are destroyed.
        SetUiSoundPlayer(nullptr);
        SetDrawableHost(nullptr);
    }
    RecordingSounds sounds;
    RecordingHost host;
    CDrawable d;
};

TEST_F(DrawableTest, ResetValues) {
    CDrawable fresh;
    EXPECT_EQ(fresh.GetClassName(), "CDrawable");
    // A new drawable is enabled yet shows the disabled state: flag and visual state are separate,
    // so tests that need neutral set it first.
    EXPECT_EQ(fresh.GetState(), kStateDisabled);
    EXPECT_EQ(fresh.GetZ(), 10);
    EXPECT_EQ(fresh.GetTag(), -1);
    EXPECT_EQ(fresh.GetDragThreshold(), 10);
    EXPECT_TRUE(fresh.IsEnabled());
    EXPECT_TRUE(fresh.IsVisible());
    EXPECT_TRUE(fresh.IsUpdateRectEmpty());
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(fresh.GetToolTipID(s), -1);
        EXPECT_EQ(fresh.GetStateSound(s), -1);
    }
    EXPECT_FALSE(fresh.Load("x", 0));
}

TEST_F(DrawableTest, SetStateRefusesAndSounds) {
    ASSERT_TRUE(d.SetStateSound(kStateHover, 4));
    ASSERT_TRUE(d.SetStateSound(kStatePressed, 7));
    EXPECT_FALSE(d.SetStateSound(4, 1));
    EXPECT_FALSE(d.SetStateSound(1, 20));
    d.SetState(kStateNeutral);
    d.ClearUpdateRect();
    EXPECT_FALSE(d.SetState(4));
    EXPECT_EQ(d.GetState(), kStateNeutral);
    // The current state: true without invalidating.
    EXPECT_TRUE(d.SetState(kStateNeutral));
    // The rectangle was cleared before both calls, so this also shows that the refused state 4
    // asked for no redraw.
    EXPECT_TRUE(d.IsUpdateRectEmpty());

    sounds.played.clear();
    d.SetState(kStatePressed);
    EXPECT_EQ(sounds.played, std::vector<int>{7});
    Rect r;
    d.GetUpdateRect(r);
    EXPECT_EQ(r, (Rect{0, 0, 100, 40}));
    // From pressed to hover nothing plays; from neutral to hover the hover sound.
    sounds.played.clear();
    d.SetState(kStateHover);
    EXPECT_TRUE(sounds.played.empty());
    d.SetState(kStateNeutral);
    sounds.played.clear();
    d.OnMouseEnter(0);
    EXPECT_EQ(sounds.played, (std::vector<int>{4, 4}));
    EXPECT_EQ(d.GetPrevState(), kStateNeutral);
}

TEST_F(DrawableTest, MouseEventsSetTheVisualState) {
    struct Case {
        bool enabled, over, focus;
        int start, event, expected;
    } cases[] = {
        {true, true, false, 1, kMouseLeftDown, kStatePressed},   {true, true, false, 3, kMouseRightDown, kStateNeutral},
        {true, true, false, 1, kMouseMove, kStateHover},         {true, true, false, 2, kMouseLeftUp, kStateHover},
        {true, true, false, 2, kMouseRightUp, kStateHover},      {true, true, false, 2, 7, kStatePressed},
        {true, false, false, 3, kMouseMove, kStateNeutral},      {true, false, true, 3, kMouseMove, kStateHover},
        {false, true, false, 0, kMouseLeftDown, kStateDisabled},
    };
    for (const auto& c : cases) {
        CDrawable x;
        x.SetState(c.start);
        if (c.over) x.OnMouseEnter(0);
        // Entering can move the state to hover, so the row's starting state has to be set again.
        x.SetState(c.start);
        if (c.focus) x.SetKeyFocus();
        x.Enable(c.enabled);
        x.HandleMouseEvent(Point3{}, c.event);
        EXPECT_EQ(x.GetState(), c.expected) << c.start << " event " << c.event;
    }
}

TEST_F(DrawableTest, EnableAndHideNotifyTheScreen) {
    d.SetState(kStateNeutral);
    // Enable returns the previous flag, not success. The third call below changes nothing, so the
    // refresh count stays at 2.
    EXPECT_TRUE(d.Enable(false));
    EXPECT_EQ(d.GetState(), kStateDisabled);
    EXPECT_EQ(host.refreshes, 1);
    EXPECT_FALSE(d.Enable(true));
    EXPECT_EQ(d.GetState(), kStateNeutral);
    EXPECT_TRUE(d.Enable(true));
    EXPECT_EQ(host.refreshes, 2);

    // Hiding a drawable under the mouse drops hover, buttons and focus.
    d.OnMouseEnter(0);
    d.OnMouseButtonDown(kMouseButtonLeft);
    d.SetKeyFocus();
    EXPECT_TRUE(d.SetVisible(false));
    EXPECT_FALSE(d.IsMouseOver());
    EXPECT_EQ(d.GetMouseButtons(), 0);
    EXPECT_FALSE(d.HasKeyFocus());
    EXPECT_EQ(d.GetState(), kStateNeutral);
    EXPECT_TRUE(d.IsDirty());
    EXPECT_EQ(host.refreshes, 3);
    EXPECT_FALSE(d.HitTest(15, 25));
    d.SetVisible(true);
    EXPECT_TRUE(d.HitTest(10, 20));
    // Right and bottom edges are exclusive: the last x inside is 10 + 100 - 1 = 109, the last y 20
    // + 40 - 1 = 59.
    EXPECT_TRUE(d.HitTest(109, 59));
    EXPECT_FALSE(d.HitTest(110, 59));
    EXPECT_FALSE(d.HitTest(9, 20));
}

TEST_F(DrawableTest, ButtonsAndLeaving) {
    d.SetStateSound(kStatePressed, 2);
    d.SetState(kStateNeutral);
    d.OnMouseEnter(0);
    sounds.played.clear();
    d.OnMouseButtonDown(kMouseButtonLeft);
    EXPECT_EQ(d.GetState(), kStatePressed);
    EXPECT_EQ(sounds.played, (std::vector<int>{2, 2}));
    sounds.played.clear();
    d.OnMouseButtonDown(kMouseButtonLeft); // already held: nothing again
    EXPECT_TRUE(sounds.played.empty());
    d.OnMouseButtonDown(kMouseButtonRight);
    EXPECT_EQ(d.GetMouseButtons(), 3);
    d.OnMouseButtonUp(kMouseButtonRight);
    EXPECT_EQ(d.GetMouseButtons(), kMouseButtonRight);
    EXPECT_EQ(d.GetState(), kStateHover);
    // With key focus held, leaving with true keeps hover and returns true; leaving with false
    // returns false and drops to neutral.
    d.SetKeyFocus();
    EXPECT_TRUE(d.OnMouseLeave(true));
    EXPECT_EQ(d.GetState(), kStateHover);
    EXPECT_FALSE(d.OnMouseLeave(false));
    EXPECT_EQ(d.GetState(), kStateNeutral);
}

TEST_F(DrawableTest, IdTagAndToolTipNumbers) {
    EXPECT_FALSE(d.SetID(0));
    EXPECT_TRUE(d.SetID(55));
    EXPECT_FALSE(d.SetID(0));
    EXPECT_EQ(d.GetID(), 55u);
    EXPECT_FALSE(d.SetTag(-2));
    EXPECT_TRUE(d.SetTag(-1));
    // State -1 addresses all four states at once.
    EXPECT_TRUE(d.SetToolTipID(-1, 17));
    for (int s = 0; s < 4; ++s) EXPECT_EQ(d.GetToolTipID(s), 17);
    EXPECT_FALSE(d.SetToolTipID(4, 17));
    EXPECT_EQ(d.GetToolTipID(9), -1);
}

TEST_F(DrawableTest, RedrawBookkeeping) {
    CDrawable parent;
    d.SetParent(&parent);
    d.InvalidateRect(Rect{1, 2, 30, 20});
    Rect r;
    parent.GetUpdateRect(r);
    EXPECT_EQ(r, (Rect{1, 2, 30, 20}));
    // The rectangle passed holds margins to take off the current one: {1, 2, 30, 20} becomes 1 +
    // 1, 2 + 1, 30 - 5, 20 - 5. Margins larger than what is left, like the 40 below, give an empty
    // rectangle.
    Rect margins{1, 1, 5, 5};
    d.SetUpdateRect(&margins);
    d.GetUpdateRect(r);
    EXPECT_EQ(r, (Rect{2, 3, 25, 15}));
    Rect big{0, 0, 40, 0};
    d.SetUpdateRect(&big);
    EXPECT_TRUE(d.IsUpdateRectEmpty());

    // Whole area once after a reset of the count, then only the update rectangle.
    d.ResetClipCount();
    d.InvalidateRect(Rect{0, 0, 9, 4});
    d.AddClipRect(Point3{100, 200, 0});
    d.AddClipRect(Point3{100, 200, 0});
    ASSERT_EQ(host.clips.size(), 2u);
    // Both start at origin plus position: 100 + 10 and 200 + 20. The second comes from {0, 0, 9,
    // 4}, whose right and bottom count as inside, so one is added: 110 + 9 + 1 = 120 and 220 + 4 +
    // 1 = 225.
    EXPECT_EQ(host.clips[0], (Rect{110, 220, 210, 260}));
    EXPECT_EQ(host.clips[1], (Rect{110, 220, 120, 225}));

    host.clips.clear();
    d.ResetClipCount();
    d.AddWholeAreaClipRect(Point3{});
    d.AddWholeAreaClipRect(Point3{});
    ASSERT_EQ(host.clips.size(), 1u);
    EXPECT_EQ(host.clips[0], (Rect{10, 20, 110, 60}));
}

TEST_F(DrawableTest, AttachedChildIsCentred) {
    CDrawable small, wide;
    small.SetSize(31, 10, 0);
    wide.SetSize(300, 10, 0);
    d.AttachChild(&small);
    // Half the free space, truncated: (100 - 31) / 2 gives 34. For the wide child (100 - 300) / 2
    // is negative and is held at 0.
    EXPECT_EQ(d.GetAttachedChildOffset(), (Point3{34, 15, 0}));
    d.AttachChild(&wide);
    EXPECT_EQ(d.GetAttachedChildOffset(), (Point3{0, 15, 0}));
    CDrawable copy;
    d.SetID(9);
    d.CopyTo(copy);
    // The copy points at the same child and takes position and size, but not the ID 9.
    EXPECT_EQ(copy.GetAttachedChild(), &wide);
    EXPECT_EQ(copy.GetX(), 10);
    EXPECT_EQ(copy.GetWidth(), 100);
    EXPECT_EQ(copy.GetID(), 0u);
}

TEST_F(DrawableTest, LoadsSoundsAndToolTips) {
    test::TempDir dir(true);
    dir.Write("tips.ini",
              "[Only]\nToolTip = 12\nHSoundID = 3\nPSoundID = 25\n"
              "[States]\nToolTip3 = 5\nToolTip1 = 7\n"
              "[None]\n");
    dir.Write("scripts/textos_spa.txt", "5 Vender\n7 Comprar\n");
    // Both stores are global; cleared, they cannot answer with entries from an earlier test.
    g_ResStrings.Clear();
    g_ScriptCache.Clear();

    CDrawable a;
    a.SetStateSound(kStatePressed, 1);
    a.LoadSounds("tips.ini", "Only");
    EXPECT_EQ(a.GetStateSound(kStateHover), 3);
    EXPECT_EQ(a.GetStateSound(kStatePressed), 1); // 25 is out of range
    a.LoadToolTips("tips.ini", "Only");
    for (int s = 0; s < 4; ++s) EXPECT_EQ(a.GetToolTipID(s), 12);

    CDrawable b;
    b.LoadToolTips("tips.ini", "States");
    // States 0 and 2 have no key of their own and take the 5 given for state 3, while state 1
    // keeps its 7.
    EXPECT_EQ(b.GetToolTipID(0), 5);
    EXPECT_EQ(b.GetToolTipID(1), 7);
    EXPECT_EQ(b.GetToolTipID(2), 5);
    EXPECT_EQ(b.GetToolTipID(3), 5);
    b.SetState(kStateNeutral);
    EXPECT_EQ(b.GetToolTipText(), "Comprar");
    EXPECT_EQ(b.GetToolTipText(kStateHover), "Vender");
    EXPECT_EQ(b.GetToolTipText(7), "");

    CDrawable c;
    c.LoadToolTips("tips.ini", "None");
    for (int s = 0; s < 4; ++s) EXPECT_EQ(c.GetToolTipID(s), kNoToolTip);
    EXPECT_EQ(c.GetToolTipText(), "");
    g_ScriptCache.Clear();
    g_ResStrings.Clear();
}

} // namespace
} // namespace velmora
