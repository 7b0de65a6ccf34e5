// The animated button: its section, the timing of its films on the game
// clock, the waiting request, clicks, and the frame it draws in each state.
#include "2DLib/AnimButton.h"
#include "2DLib/FrameClock.h"
#include "2DLib/Screen.h"
#include "2DLib/ScriptCache.h"
#include "kit/TgaFile.h"
#include "kit/GraphicsLibrary.h"
#include "kit/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace velmora {
namespace {

using test::WriteTga;

// The colour of frame f of set s in the fixture's collection.
uint32_t FrameColor(int set, int frame) { return 0xFF000000u | uint32_t(set * 40) << 16 | uint32_t(frame * 20 + 10); }

// Sets: 0 one idle frame, 1 ten frames, 2 three frames, 3 none, 4 the hover
// picture, 5 the pressed picture.
constexpr int kIdle = 0, kTen = 1, kThree = 2, kEmpty = 3, kHover = 4, kPressed = 5;

class AnimButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::OpenTestScreen(64, 64));
        rdx_Set2dClippingMode(kRdxClipRect);
        rdx_SetClipRect(0, 0, 64, 64);
        g_ScriptCache.Clear();
        g_FrameClock = CFrameClock{};
        g_FrameClock.gameClock = 1000;
        std::filesystem::create_directories(dir.File("pics"));
        const char* prefixes[] = {"i", "a", "b", "none", "h", "p"};
        const int frames[] = {1, 10, 3, 0, 1, 1};
        for (int s = 0; s < 6; ++s)
            for (int f = 0; f < frames[s]; ++f)
                WriteTga(dir.File(std::string("pics/") + prefixes[s] + std::to_string(f) + ".tga"), 4, 4, FrameColor(s, f));
        dir.Write("col.ini", "[TEXCOL2]\nCount = 6\nFileMask0 = pics/i*.tga\nFileMask1 = pics/a*.tga\n"
                             "FileMask2 = pics/b*.tga\nFileMask3 = pics/none*.tga\nFileMask4 = pics/h*.tga\n"
                             "FileMask5 = pics/p*.tga\n");
        dir.Write("buttons.ini", "[AnimButton0]\nFiles = col.ini\nTexCol = 2\nPos = 5 6\nHoverSet = 4\nPressedSet = 5\n"
                                 "HSoundID = 3\n"
                                 "[AnimButton1]\nFiles = col.ini\nTexCol = 2\nHoverSet = 6\nPressedSet = -4\n"
                                 "[AnimButton2]\nFiles =\nPos = 7\nHSoundID = 3\n");
        ASSERT_TRUE(button.Load("buttons.ini", 0));
    }
    void TearDown() override {
        g_ScriptCache.Clear();
        g_FrameClock = CFrameClock{};
    }
    // Runs updates every `step` ms up to `until` (game clock).
    void RunUntil(uint32_t until, uint32_t step = 10) {
        while (g_FrameClock.gameClock + step <= until) {
            g_FrameClock.gameClock += step;
            button.Update();
        }
    }
    int Shown() const { return button.GetCollection().GetTexture(button.GetSet(), button.GetFrame()); }

    test::TempDir dir{true};
    CAnimButton button;
};

TEST_F(AnimButtonTest, LoadsItsSection) {
    EXPECT_EQ(button.GetCollection().GetSetCount(), 6);
    EXPECT_EQ(button.GetWidth(), 4); // texture 0 of set 0
    EXPECT_EQ(button.GetHeight(), 4);
    EXPECT_EQ(button.GetOffsetX(), 5);
    EXPECT_EQ(button.GetOffsetY(), 6);
    EXPECT_EQ(button.GetHoverSet(), kHover);
    EXPECT_EQ(button.GetPressedSet(), kPressed);
    EXPECT_EQ(button.GetStateSound(kStateHover), 3);
    EXPECT_EQ(button.GetTag(), 0);
    EXPECT_EQ(button.GetAnimatingSet(), -1);

    CAnimButton other;
    ASSERT_TRUE(other.Load("buttons.ini", 1));
    EXPECT_EQ(other.GetHoverSet(), -1); // beyond the collection
    EXPECT_EQ(other.GetPressedSet(), -1);
    // An empty file name fails: no sounds, the offset kept, no size.
    EXPECT_FALSE(other.Load("buttons.ini", 2));
    EXPECT_EQ(other.GetStateSound(kStateHover), -1);
    EXPECT_EQ(other.GetOffsetX(), 7);
    EXPECT_EQ(other.GetOffsetY(), 1); // a number that cannot be read stays 1
    EXPECT_EQ(other.GetWidth(), 0);
    EXPECT_FALSE(other.PlayAnimation(0, 1000, 0, 1, true)); // nothing to play
}

TEST_F(AnimButtonTest, TenFramesTwiceInASecondThenSetZero) {
    ASSERT_TRUE(button.PlayAnimation(kTen, 1000, 0, 2, true));
    EXPECT_EQ(button.GetFrameDuration(), 50u);
    EXPECT_EQ(button.GetAnimatingSet(), kTen);
    std::vector<int> changes; // game-clock times at which the frame changed
    int last = button.GetFrame();
    while (g_FrameClock.gameClock < 2000 && button.GetAnimatingSet() == kTen) {
        g_FrameClock.gameClock += 1;
        button.Update();
        if (button.GetFrame() != last || button.GetAnimatingSet() != kTen) {
            changes.push_back(int(g_FrameClock.gameClock));
            last = button.GetFrame();
        }
    }
    ASSERT_EQ(changes.size(), 20u);
    for (size_t i = 0; i < changes.size(); ++i) EXPECT_EQ(changes[i], 1050 + int(i) * 50) << i;
    EXPECT_EQ(button.GetAnimatingSet(), -1);
    EXPECT_EQ(button.GetSet(), kIdle);
    EXPECT_EQ(button.GetFrame(), 0);
}

TEST_F(AnimButtonTest, ALateUpdateSkipsFrames) {
    button.PlayAnimation(kTen, 1000, 0, 1, true); // 100 ms a frame
    g_FrameClock.gameClock += 350;
    button.Update();
    EXPECT_EQ(button.GetFrame(), 3);
    // The film keeps its pace: frame 4 is due 400 ms after the start.
    RunUntil(1400, 50);
    EXPECT_EQ(button.GetFrame(), 4);
    g_FrameClock.gameClock += 5000; // far beyond the end
    button.Update();
    EXPECT_EQ(button.GetAnimatingSet(), -1);
    EXPECT_EQ(button.GetSet(), kIdle);
}

TEST_F(AnimButtonTest, SetsBeyondTheCollectionOrWithoutFrames) {
    // Beyond the collection: the last set plays.
    EXPECT_TRUE(button.PlayAnimation(99, 100, 0, 1, true));
    EXPECT_EQ(button.GetAnimatingSet(), kPressed);
    // A set without pictures is not played and changes nothing; no frame
    // time is computed for it.
    EXPECT_FALSE(button.PlayAnimation(kEmpty, 1000, 0, 1, true));
    EXPECT_FALSE(button.PlayAnimation(-3, 1000, 0, 1, true));
    EXPECT_EQ(button.GetAnimatingSet(), kPressed);
    // No time or no repeats: one frame an update.
    button.PlayAnimation(kThree, 0, 0, 1, true);
    EXPECT_EQ(button.GetFrameDuration(), 0u);
    button.Update();
    button.Update();
    EXPECT_EQ(button.GetFrame(), 2);
    button.Update();
    EXPECT_EQ(button.GetAnimatingSet(), -1);
}

TEST_F(AnimButtonTest, AWaitingRequestRunsWhenThePlayingOneEnds) {
    button.PlayAnimation(kTen, 500, 0, 1, true); // 50 ms a frame
    RunUntil(1120);
    EXPECT_EQ(button.GetFrame(), 2);
    EXPECT_TRUE(button.PlayAnimation(kThree, 300, 1, 1, false)); // 100 ms a frame, from frame 1
    EXPECT_TRUE(button.HasQueued());
    EXPECT_EQ(button.GetAnimatingSet(), kTen);
    RunUntil(1490);
    EXPECT_EQ(button.GetAnimatingSet(), kTen);
    EXPECT_EQ(button.GetFrame(), 9);
    RunUntil(1500);
    EXPECT_EQ(button.GetAnimatingSet(), kThree);
    EXPECT_EQ(button.GetFrame(), 1);
    EXPECT_FALSE(button.HasQueued());
    RunUntil(1600);
    EXPECT_EQ(button.GetFrame(), 2);
    RunUntil(1700);
    EXPECT_EQ(button.GetAnimatingSet(), -1);
    EXPECT_EQ(button.GetSet(), kIdle);

    // A forced request replaces the playing one and drops the waiting one.
    button.PlayAnimation(kTen, 1000, 0, 1, true);
    button.PlayAnimation(kThree, 300, 0, 1, false);
    button.PlayAnimation(kTen, 1000, 5, 1, true);
    EXPECT_FALSE(button.HasQueued());
    EXPECT_EQ(button.GetFrame(), 5);
    // SetSet stops everything and keeps the frame index.
    button.PlayAnimation(kThree, 300, 0, 1, false);
    button.SetSet(kThree);
    EXPECT_EQ(button.GetAnimatingSet(), -1);
    EXPECT_FALSE(button.HasQueued());
    EXPECT_EQ(button.GetFrame(), 5);
}

TEST_F(AnimButtonTest, AClickIsReportedOnce) {
    button.OnMouseEnter(0);
    button.HandleMouseEvent(Point3{}, kMouseLeftDown);
    button.HandleMouseEvent(Point3{}, kMouseLeftUp);
    EXPECT_TRUE(button.WasClicked());
    EXPECT_FALSE(button.WasClicked());
    // A latched click goes when the mouse leaves before it is collected.
    button.HandleMouseEvent(Point3{}, kMouseLeftUp);
    button.OnMouseLeave(false);
    button.HandleMouseEvent(Point3{}, kMouseMove);
    EXPECT_FALSE(button.WasClicked());
    // A press dragged off the button and released there is no click.
    button.OnMouseEnter(0);
    button.HandleMouseEvent(Point3{}, kMouseLeftDown);
    button.OnMouseLeave(true);
    button.HandleMouseEvent(Point3{}, kMouseLeftUp);
    EXPECT_FALSE(button.WasClicked());
}

TEST_F(AnimButtonTest, HoverAndPressedSetsDrawTheirFirstFrame) {
    struct Case {
        int state;
        bool ownSets;
        uint32_t color;
    } cases[] = {
        {kStateNeutral, true, FrameColor(kThree, 2)},
        {kStateHover, true, FrameColor(kHover, 0)},
        {kStatePressed, true, FrameColor(kPressed, 0)},
        {kStateHover, false, FrameColor(kThree, 2)},
        {kStatePressed, false, FrameColor(kThree, 2)},
    };
    CAnimButton plain;
    ASSERT_TRUE(plain.Load("buttons.ini", 1)); // no special sets
    for (const Case& c : cases) {
        CAnimButton& b = c.ownSets ? button : plain;
        b.SetSet(kThree);
        b.PlayAnimation(kThree, 300, 2, 1, true);
        b.SetState(c.state);
        rdx_SetRenderDest(kRdxBackBuffer);
        rdx_SetConstantColor(0xFF000000);
        rdx_FillSolidRect(0, 0, 64, 64);
        b.SetPos(3, 4);
        b.Draw(kRdxBackBuffer, Point3{10, 10, 0});
        EXPECT_EQ(test::PixelAt(13, 14), c.color) << c.state << c.ownSets;
        EXPECT_EQ(test::PixelAt(16, 17), c.color);
        EXPECT_EQ(test::PixelAt(17, 18), 0xFF000000u); // 4 by 4
        EXPECT_EQ(b.GetLastDrawn(), b.GetDisplayedTexture());
    }
}

TEST_F(AnimButtonTest, ClicksThroughItsScreen) {
    CScreen screen;
    screen.SetSize(64, 64, 1);
    screen.SetPos3({0, 0, 800});
    screen.AddChildAt(&button, Point3{20, 20, 0});
    screen.OnMouseMove(0, 22, 22);
    screen.OnLButtonDown(1, 22, 22);
    screen.OnLButtonUp(0, 22, 22);
    EXPECT_TRUE(button.WasClicked());
    EXPECT_FALSE(button.WasClicked());
    // Pressed on it, released beside it: the screen still hands the release
    // to the pressed button, which must not take it as a click.
    screen.OnMouseMove(0, 22, 22);
    screen.OnLButtonDown(1, 22, 22);
    screen.OnMouseMove(1, 40, 40);
    screen.OnLButtonUp(0, 40, 40);
    EXPECT_FALSE(button.WasClicked());
    screen.RemoveChild(&button);
}

class ClipRecorder : public IDrawableHost {
public:
    void RequestMouseRefresh() override {}
    void AddClipRect(const Rect& rect) override { rects.push_back(rect); }
    std::vector<Rect> rects;
};

TEST_F(AnimButtonTest, RedrawsWhenItsPictureChanges) {
    ClipRecorder host;
    SetDrawableHost(&host);
    auto drawnAndAsked = [&] {
        button.Draw(kRdxBackBuffer, Point3{});
        button.ClearUpdateRect();
        host.rects.clear();
        button.AddClipRect(Point3{});
        return host.rects.size();
    };
    button.SetState(kStateNeutral);
    button.AddClipRect(Point3{}); // the first frame: the whole area
    ASSERT_EQ(host.rects.size(), 1u);
    EXPECT_EQ(host.rects[0], (Rect{0, 0, 4, 4}));
    EXPECT_EQ(drawnAndAsked(), 0u); // nothing changed
    button.PlayAnimation(kTen, 1000, 0, 1, true);
    button.Draw(kRdxBackBuffer, Point3{});
    button.ClearUpdateRect();
    g_FrameClock.gameClock += 100;
    button.Update();
    host.rects.clear();
    button.AddClipRect(Point3{});
    EXPECT_EQ(host.rects.size(), 1u); // the next frame is due
    EXPECT_EQ(drawnAndAsked(), 0u);
    button.SetState(kStateHover);
    button.ClearUpdateRect();
    host.rects.clear();
    button.AddClipRect(Point3{});
    EXPECT_EQ(host.rects.size(), 1u); // the hover picture
    SetDrawableHost(nullptr);
}

TEST_F(AnimButtonTest, ACopySharesTheFramesAndPlaysOn) {
    button.PlayAnimation(kTen, 1000, 0, 1, true);
    RunUntil(1200);
    CAnimButton copy;
    button.CopyTo(copy);
    EXPECT_EQ(button.GetCollection().GetShareCount(), 2);
    EXPECT_EQ(copy.GetOffsetX(), 5);
    EXPECT_EQ(copy.GetHoverSet(), kHover);
    RunUntil(1500);
    copy.Update();
    EXPECT_EQ(copy.GetFrame(), button.GetFrame());
    EXPECT_EQ(copy.GetAnimatingSet(), kTen);
    copy.Reset();
    EXPECT_EQ(button.GetCollection().GetShareCount(), 1);
    EXPECT_NE(Shown(), 0);
}

} // namespace
} // namespace velmora
