// The tavern's and church's scenes on the null video with bitmaps written
// by the test: which files a kind's frames come from, loading one frame
// per call (a missing file is tried again, the shown frame never runs
// ahead of the loaded ones), the three ways a scene steps, the detail
// level, and scripts that promise more than the tables hold.
#include "2DLib/Drawable.h"
#include "2DLib/FrameClock.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScriptCache.h"
#include "kit/BmpFile.h"
#include "kit/GraphicsLibrary.h"
#include "kit/TempDir.h"
#include "kit/TgaFile.h"
#include "townview/InteriorAnimation.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velmora {
namespace {

constexpr int kSceneScreenW = 400, kSceneScreenH = 300;

class InteriorAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::OpenTestScreen(kSceneScreenW, kSceneScreenH));
        g_ScriptCache.Clear();
        g_FrameClock.gameClock = 5000;
        dialog.SetPos(40, 20, 0);
        dialog.SetSize(320, 240, 0);
    }
    void TearDown() override {
        g_ScriptCache.Clear();
        rdx_CleanUp();
    }
    // A script of `kinds` kinds: kind i has frames[i] frames of `ms` each.
    void Script(int kinds, const std::vector<int>& frames, int ms) {
        std::string ini = "[GebaeudeAni]\nAnims = " + std::to_string(kinds) + "\n";
        for (size_t i = 0; i < frames.size(); ++i)
            ini += "FramesAni" + std::to_string(i) + " = " + std::to_string(frames[i]) + "\nFrameTime" + std::to_string(i) +
                   " = " + std::to_string(ms) + "\n";
        dir.Write("scripts/animation.ini", ini);
    }
    // Frame `frame` of `kind`: 6 x 4 pixels of one colour that tells it.
    void Frame(int kind, int frame) {
        const auto bmp = test::BmpBytes(6, 4, 24, std::vector<uint32_t>(24, FrameColour(frame)));
        dir.Write(CInteriorAnimation::FramePath(kind, frame), std::string(bmp.begin(), bmp.end()));
    }
    static uint32_t FrameColour(int frame) { return 0xFF000000u | uint32_t(20 + 10 * frame) << 16 | 0x4080u; }
    // What the scene draws over a black screen, at its place.
    uint32_t Drawn(const CInteriorAnimation& scenes) {
        rdx_SetRenderDest(kRdxBackBuffer);
        rdx_SetConstantColor(0xFF000000);
        rdx_FillSolidRect(0, 0, kSceneScreenW, kSceneScreenH);
        scenes.Draw();
        return test::PixelAt(scenes.GetX() + 1, scenes.GetY() + 1);
    }
    void Tick(CInteriorAnimation& scenes, int kind, bool loop, bool pingPong, uint32_t ms = 100) {
        g_FrameClock.gameClock += ms;
        scenes.LoadNextFrame(kind);
        scenes.Update(kind, loop, pingPong);
    }

    test::TempDir dir{true};
    CDrawable dialog;
};

TEST_F(InteriorAnimationTest, FramesComeFromTheirKindsFilesWithFourDigits) {
    struct Case {
        int kind, frame;
        const char* path;
    };
    for (const Case& c : {Case{0, 7, "images/Gebaeude_innen/Kneipe/Matrose_start/Matrose_Start0007.bmp"},
                          Case{0, 12, "images/Gebaeude_innen/Kneipe/Matrose_start/Matrose_Start0012.bmp"},
                          Case{2, 7, "images/Gebaeude_innen/Kneipe/Informant_start/Matrose_007.bmp"},
                          Case{2, 10, "images/Gebaeude_innen/Kneipe/Informant_start/Matrose_010.bmp"},
                          Case{9, 0, "images/Gebaeude_innen/Kirche/Dank_mitAltar/Priester_Dank_mitAltar0000.bmp"},
                          Case{18, 11, "images/Gebaeude_innen/Kneipe/Reisender/Loop/Reisender_Loop0011.bmp"},
                          Case{19, 0, ""}, Case{-1, 0, ""}})
        EXPECT_EQ(CInteriorAnimation::FramePath(c.kind, c.frame), c.path) << c.kind << "/" << c.frame;
}

TEST_F(InteriorAnimationTest, OneFrameLoadsPerCallAndAMissingOneIsTriedAgain) {
    Script(3, {4, 0, 2}, 100);
    for (int f : {0, 1, 3}) Frame(0, f);
    Frame(2, 0);
    CInteriorAnimation scenes;
    scenes.SetDetailLevel(3);
    scenes.Play(0, dialog);
    // The sailor stands 109 pixels left of the dialog's middle, 55 down.
    EXPECT_EQ(scenes.GetX(), 40 + 160 - 109);
    EXPECT_EQ(scenes.GetY(), 20 + 55);
    EXPECT_EQ(scenes.GetLoadedFrames(), 1);
    // Another kind's frames never go into this kind's table.
    scenes.LoadNextFrame(2);
    EXPECT_EQ(scenes.GetLoadedFrames(), 1);
    scenes.LoadNextFrame(0);
    EXPECT_EQ(scenes.GetLoadedFrames(), 2);
    // Frame 2 is missing: not counted, and the scene shows the last loaded
    // frame however far its steps run ahead.
    for (int i = 0; i < 5; ++i) Tick(scenes, 0, false, false);
    EXPECT_EQ(scenes.GetLoadedFrames(), 2);
    EXPECT_EQ(scenes.GetCurrentFrame(), 3);
    EXPECT_EQ(scenes.GetShownFrame(), 1);
    EXPECT_EQ(Drawn(scenes), FrameColour(1));
    Frame(0, 2);
    scenes.LoadNextFrame(0);
    scenes.LoadNextFrame(0);
    EXPECT_EQ(scenes.GetLoadedFrames(), 4);
    EXPECT_EQ(Drawn(scenes), FrameColour(3));
    // Playing it again moves it and restarts its time; nothing reloads.
    const int bitmap = scenes.GetShownBitmap();
    dialog.SetPos(0, 0, 0);
    scenes.Play(0, dialog);
    EXPECT_EQ(scenes.GetShownBitmap(), bitmap);
    EXPECT_EQ(scenes.GetLoadedFrames(), 4);
    EXPECT_EQ(scenes.GetX(), 160 - 109);
    // Another kind starts over; after the frames are freed the same kind
    // loads anew.
    scenes.Play(2, dialog);
    EXPECT_EQ(scenes.GetLoadedFrames(), 1);
    EXPECT_EQ(scenes.GetY(), 55 + 13);
    scenes.FreeFrames();
    EXPECT_EQ(scenes.GetShownFrame(), -1);
    scenes.Play(2, dialog);
    EXPECT_EQ(scenes.GetLoadedFrames(), 1);
    EXPECT_EQ(Drawn(scenes), FrameColour(0));
    scenes.FreeFrames();
}

TEST_F(InteriorAnimationTest, ScenesStopLoopOrTurnAtBothEnds) {
    Script(1, {4}, 100);
    for (int f = 0; f < 4; ++f) Frame(0, f);
    struct Case {
        bool loop, pingPong;
        std::vector<int> frames;  // after each tick of 100 ms
    };
    for (const Case& c : {Case{false, false, {1, 2, 3, 3, 3, 3, 3}},
                          Case{true, false, {1, 2, 3, 0, 1, 2, 3}},
                          Case{false, true, {1, 2, 3, 2, 1, 0, 1, 2, 3, 2}}}) {
        SCOPED_TRACE(std::to_string(c.loop) + std::to_string(c.pingPong));
        CInteriorAnimation scenes;
        scenes.Play(0, dialog);
        for (int i = 0; i < 4; ++i) scenes.LoadNextFrame(0);
        std::vector<int> seen;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            Tick(scenes, 0, c.loop, c.pingPong);
            seen.push_back(scenes.GetCurrentFrame());
        }
        EXPECT_EQ(seen, c.frames);
        // Before the frame time is up nothing moves.
        const int now = scenes.GetCurrentFrame();
        Tick(scenes, 0, c.loop, c.pingPong, 50);
        EXPECT_EQ(scenes.GetCurrentFrame(), now);
        scenes.FreeFrames();
    }
}

TEST_F(InteriorAnimationTest, DetailsOffDrawNothingButTheFramesStillStep) {
    Script(1, {3}, 100);
    for (int f = 0; f < 3; ++f) Frame(0, f);
    CInteriorAnimation scenes;
    scenes.Play(0, dialog);
    scenes.SetDetailLevel(0);
    Tick(scenes, 0, false, false);
    Tick(scenes, 0, false, false);
    EXPECT_EQ(scenes.GetCurrentFrame(), 2);
    EXPECT_EQ(Drawn(scenes), 0xFF000000u);
    scenes.SetDetailLevel(1);
    EXPECT_EQ(Drawn(scenes), FrameColour(2));
    scenes.FreeFrames();
}

TEST_F(InteriorAnimationTest, AScriptBeyondTheTablesIsCutAndUnknownKindsIgnored) {
    // 25 kinds promised, a single-frame kind played back and forth, and a
    // kind with no frames at all.
    std::vector<int> frames(25, 1);
    frames[1] = 0;
    Script(25, frames, 100);
    Frame(0, 0);
    CInteriorAnimation scenes;
    EXPECT_EQ(scenes.GetKindCount(), 19);
    EXPECT_EQ(scenes.GetFrameCount(20), 0);
    scenes.Play(20, dialog);
    EXPECT_EQ(scenes.GetCurrentKind(), CInteriorAnimation::kNoKind);
    scenes.Play(0, dialog);
    for (int i = 0; i < 4; ++i) Tick(scenes, 0, true, true);
    EXPECT_EQ(scenes.GetCurrentFrame(), 0);
    EXPECT_EQ(Drawn(scenes), FrameColour(0));
    scenes.Play(1, dialog);
    for (int i = 0; i < 4; ++i) Tick(scenes, 1, true, true);
    EXPECT_EQ(scenes.GetShownFrame(), -1);
    EXPECT_EQ(Drawn(scenes), 0xFF000000u);
    scenes.FreeFrames();
}

TEST_F(InteriorAnimationTest, ABarTheListLacksIsLeftOut) {
    // Each bar picture holds only its first frame: the upper bar and the
    // left side draw, the lower bar and the right side are left out rather
    // than drawn from a rectangle nobody set.
    test::WriteTga(dir.File("bars.tga"), 300, 160, 0xFF80C040);
    dir.Write("scripts/bars.ini", "[TEXLIST36000]\nCount = 2\nIDs = 31013 31014\nFiles = ./scripts/bars.ini\n"
                                  "[TEX31013]\nTextureFile = bars.tga\nCount = 1\nOffsetNSize0 = 0 0 280 8\n"
                                  "[TEX31014]\nTextureFile = bars.tga\nCount = 1\nOffsetNSize0 = 0 0 8 144\n");
    g_ResourceTable.Clear();
    ASSERT_TRUE(g_ResourceTable.LoadTexList("./scripts/bars.ini", 36000));
    ASSERT_NE(g_ResourceTable.FindByID(CInteriorAnimation::kSideBars), nullptr);
    rdx_SetRenderDest(kRdxBackBuffer);
    rdx_SetConstantColor(0xFF000000);
    rdx_FillSolidRect(0, 0, kSceneScreenW, kSceneScreenH);
    CInteriorAnimation scenes;
    scenes.DrawDecorations(dialog);
    const int cx = dialog.GetX() + dialog.GetWidth() / 2, t = dialog.GetY() + CInteriorAnimation::kSceneTop;
    EXPECT_EQ(test::PixelAt(cx - 139, t + 1), 0xFF80C040u);
    EXPECT_EQ(test::PixelAt(cx - 139, t + 40), 0xFF80C040u);
    EXPECT_EQ(test::PixelAt(cx - 100, t + CInteriorAnimation::kLowerBarDrop + 2), 0xFF000000u);
    EXPECT_EQ(test::PixelAt(cx + CInteriorAnimation::kRightBarOffset + 2, t + 40), 0xFF000000u);
    g_ResourceTable.Clear();
}

} // namespace
} // namespace velmora
