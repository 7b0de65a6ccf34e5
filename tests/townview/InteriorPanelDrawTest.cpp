// The interior picture drawn on the null video with pictures written by the
// test: where it hangs in a town view, the paper cover and its soft edge,
// the hole the framed picture leaves, which detail levels draw and step
// its scenes, scenes the script cannot time, and a frame with pieces
// missing.
#include "2DLib/FrameClock.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScriptCache.h"
#include "kit/BmpFile.h"
#include "kit/GraphicsLibrary.h"
#include "kit/TempDir.h"
#include "parchments/ParchmentPainter.h"
#include "townview/InteriorPanel.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

constexpr int kPanelScreenW = 600, kPanelScreenH = 600;
constexpr uint32_t kPanelPicture = 0xFF204060u;
constexpr uint32_t kPanelPaper = 0xFFE0C080u;
constexpr uint32_t kPanelSceneA = 0xFFFF0000u, kPanelSceneB = 0xFF00FF00u;
constexpr uint32_t kPanelBlack = 0xFF000000u;
constexpr int kPictureId = 36000, kPaperId = 36001, kSceneId = 36002, kFrameId = 36003;
// The panel hangs here; its picture starts 12 pixels further in.
constexpr int kPanelX = 50, kPanelY = 30;
constexpr int kPicX = kPanelX + 12, kPicY = kPanelY + 12;

class InteriorPanelDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::OpenTestScreen(kPanelScreenW, kPanelScreenH));
        g_ScriptCache.Clear();
        g_ResourceTable.Clear();
        g_FrameClock.gameClock = 1000;
        Picture("picture.bmp", 425, 510, kPanelPicture);
        Picture("paper.bmp", 425, 510, kPanelPaper);
        // Two frames of a scene side by side; five frame pieces of eight,
        // each in its own colour.
        std::vector<uint32_t> scene(16 * 8, kPanelSceneA);
        for (int y = 0; y < 8; ++y)
            for (int x = 8; x < 16; ++x) scene[size_t(y * 16 + x)] = kPanelSceneB;
        Bmp("scene.bmp", 16, 8, scene);
        std::vector<uint32_t> pieces(5 * 25 * 15);
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 125; ++x) pieces[size_t(y * 125 + x)] = PieceColour(x / 25);
        Bmp("frame.bmp", 125, 15, pieces);
        std::string ini = "[Animation]\nAnims = 1\nBackTexID = " + std::to_string(kPaperId) +
                          "\n[Rahmen]\nRahmenID = " + std::to_string(kFrameId) + "\n[Anim0]\nBGID = " +
                          std::to_string(kPictureId) + "\nAnimations = 4\n";
        // Scene 0 can be timed; 1 lasts less than its frames; 2 has none;
        // 3 is timed but has no picture.
        const char* timing[4] = {"Time = 200\nAnim0Frames = 2", "Time = 1\nAnim1Frames = 2", "Time = 200\nAnim2Frames = 0",
                                 "Time = 200\nAnim3Frames = 2"};
        for (int a = 0; a < 4; ++a) {
            const std::string k = "Anim" + std::to_string(a);
            ini += k + " = " + std::to_string(a == 3 ? 0 : kSceneId) + "\n" + k + "X = " + std::to_string(20 + 20 * a) + "\n" +
                   k + "Y = 10\n" + k + timing[a] + "\n" + k + "SizeX = 8\n" + k + "SizeY = 8\n";
        }
        ini += Tex(kPictureId, "picture.bmp", {"0 0 425 510"}) + Tex(kPaperId, "paper.bmp", {"0 0 425 510"}) +
               Tex(kSceneId, "scene.bmp", {"0 0 8 8", "8 0 8 8"}) +
               Tex(kFrameId, "frame.bmp", {"0 0 12 12", "25 0 14 12", "50 0 14 15", "75 0 12 15", "100 0 25 12"});
        ini += "[TEXLIST36000]\nCount = 4\nIDs = 36000 36001 36002 36003\nFiles = ./scripts/animation.ini\n";
        dir.Write("scripts/animation.ini", ini);
        ASSERT_TRUE(panel.Load(CInteriorPanel::kScript, 0));
        panel.SetPos(kPanelX, kPanelY, 0);
    }
    void TearDown() override {
        panel.ReleaseTextures();
        g_ResourceTable.Clear();
        g_ScriptCache.Clear();
        rdx_CleanUp();
    }
    static uint32_t PieceColour(int piece) { return 0xFF000000u | uint32_t(40 * (piece + 1)) << 8 | 0x10; }
    static std::string Tex(int id, const char* file, const std::vector<std::string>& frames) {
        std::string s = "[TEX" + std::to_string(id) + "]\nTextureFile = " + file + "\nCount = " + std::to_string(frames.size()) + "\n";
        for (size_t i = 0; i < frames.size(); ++i) s += "OffsetNSize" + std::to_string(i) + " = " + frames[i] + "\n";
        return s;
    }
    void Bmp(const char* name, int w, int h, const std::vector<uint32_t>& pixels) {
        const auto b = test::BmpBytes(w, h, 24, pixels);
        dir.Write(name, std::string(b.begin(), b.end()));
    }
    void Picture(const char* name, int w, int h, uint32_t colour) {
        Bmp(name, w, h, std::vector<uint32_t>(size_t(w) * size_t(h), colour));
    }
    // The panel drawn over a black screen.
    void DrawPanel() {
        rdx_SetRenderDest(kRdxBackBuffer);
        rdx_SetClipRect(0, 0, kPanelScreenW, kPanelScreenH);
        rdx_SetConstantColor(kPanelBlack);
        rdx_FillSolidRect(0, 0, kPanelScreenW, kPanelScreenH);
        panel.Draw(0, Point3{});
    }
    // `over` laid on `under` at alpha a, as the library blends.
    static bool Near(uint32_t got, uint32_t under, uint32_t over, uint32_t a) {
        for (int s = 0; s < 24; s += 8) {
            const int u = int(under >> s & 0xFF), o = int(over >> s & 0xFF);
            const int want = u + (o - u) * int(a) / 255;
            if (std::abs(int(got >> s & 0xFF) - want) > 2) return false;
        }
        return true;
    }
    void Run(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 10) {
            g_FrameClock.gameClock += 10;
            panel.Update();
        }
    }

    test::TempDir dir{true};
    CInteriorPanel panel;
};

TEST_F(InteriorPanelDrawTest, ThePictureIsCentredInTheTownView) {
    const Point3 at = CInteriorPanel::PlaceFor(Rect{0, 40, 1920, 1040});
    EXPECT_EQ(at.x, 735);
    EXPECT_EQ(at.y, 273);
    // Opened it still waits hidden for a menu to choose its set.
    panel.Open();
    EXPECT_FALSE(panel.IsVisible());
    panel.SelectSet(0);
    EXPECT_TRUE(panel.IsVisible());
}

TEST_F(InteriorPanelDrawTest, TheCoverFadesInAboveItsLineAndWashesThePictureBelow) {
    panel.SelectSet(0);
    panel.SetDetailLevel(0);
    panel.ShowCover();
    panel.SetCoverOffset(225);
    DrawPanel();
    const int x = kPicX + 100;
    for (int row : {0, 30, 64}) EXPECT_EQ(test::PixelAt(x, kPicY + row), kPanelPicture) << row;
    // Row 225 - 160 + k carries the paper at alpha k.
    for (int k : {0, 1, 40, 80, 159})
        EXPECT_TRUE(Near(test::PixelAt(x, kPicY + 65 + k), kPanelPicture, kPanelPaper, uint32_t(k))) << k;
    for (int row : {225, 300, 509})
        EXPECT_TRUE(Near(test::PixelAt(x, kPicY + row), kPanelPicture, kPanelPaper, CInteriorPanel::kCoverAlpha)) << row;
    // Taken off: the picture whole again.
    panel.Open();
    panel.SelectSet(0);
    DrawPanel();
    EXPECT_EQ(test::PixelAt(x, kPicY + 300), kPanelPicture);
}

TEST_F(InteriorPanelDrawTest, TheFramedPictureLeavesItsHoleAlone) {
    rdx_SetRenderDest(kRdxBackBuffer);
    rdx_SetConstantColor(kPanelBlack);
    rdx_FillSolidRect(0, 0, kPanelScreenW, kPanelScreenH);
    CInteriorPanel::DrawFramedPicture(g_ResourceTable.FindByID(kPictureId), Rect{100, 50, 200, 120}, 10, 20);
    EXPECT_EQ(test::PixelAt(10 + 100, 20 + 50), kPanelBlack);
    EXPECT_EQ(test::PixelAt(10 + 199, 20 + 119), kPanelBlack);
    EXPECT_EQ(test::PixelAt(10 + 99, 20 + 50), kPanelPicture);
    EXPECT_EQ(test::PixelAt(10 + 200, 20 + 119), kPanelPicture);
    EXPECT_EQ(test::PixelAt(10 + 150, 20 + 120), kPanelPicture);
    EXPECT_EQ(test::PixelAt(10, 20), kPanelPicture);
}

TEST_F(InteriorPanelDrawTest, DetailsDecideWhetherScenesShowAndStep) {
    struct Case {
        int details;
        bool cover;     // the paper laid on
        int offset;     // its line
        bool shown, steps;
    };
    // The scene sits at rows 10..17, above any cover line used here.
    for (const Case& c : {Case{0, false, 0, false, false}, Case{1, false, 0, false, false}, Case{2, false, 0, true, true},
                          Case{2, true, 400, true, false}, Case{2, false, 400, true, false},
                          Case{3, true, 400, true, true}}) {
        SCOPED_TRACE("details " + std::to_string(c.details) + " cover " + std::to_string(c.cover) + " at " +
                     std::to_string(c.offset));
        panel.Open();
        panel.SelectSet(0);
        panel.StopAllAnimations();
        panel.SetDetailLevel(c.details);
        panel.StartAnimation(0, false);
        if (c.cover) panel.ShowCover();
        panel.SetCoverOffset(uint16_t(c.offset));
        Run(150);
        EXPECT_EQ(panel.GetAnimationFrame(0), c.steps ? 1 : 0);
        DrawPanel();
        const uint32_t want = c.steps ? kPanelSceneB : kPanelSceneA;
        EXPECT_EQ(test::PixelAt(kPicX + 22, kPicY + 12), c.shown ? want : kPanelPicture);
    }
}

TEST_F(InteriorPanelDrawTest, ScenesThatCannotBeTimedOrHaveNoPictureAreLeftOut) {
    panel.SelectSet(0);
    panel.SetDetailLevel(3);
    for (int a = 0; a < 4; ++a) panel.StartAnimation(a, false);
    // Less time than frames, or no frames: refused when the script was read.
    EXPECT_FALSE(panel.IsAnimationRunning(1));
    EXPECT_FALSE(panel.IsAnimationRunning(2));
    // A running scene chained to a refused one stops without starting it.
    panel.ChainAnimation(0, 1);
    Run(400);
    EXPECT_FALSE(panel.IsAnimationRunning(0));
    EXPECT_FALSE(panel.IsAnimationRunning(1));
    // The scene without a picture runs but draws nothing.
    EXPECT_TRUE(panel.IsAnimationRunning(3));
    DrawPanel();
    for (int a = 0; a < 4; ++a) EXPECT_EQ(test::PixelAt(kPicX + 22 + 20 * a, kPicY + 12), kPanelPicture) << a;
}

TEST_F(InteriorPanelDrawTest, FramePiecesTheTextureLacksAreLeftOut) {
    panel.SelectSet(0);
    DrawPanel();
    const int w = CInteriorPanel::kWidth, h = CInteriorPanel::kHeight;
    EXPECT_EQ(test::PixelAt(kPanelX, kPanelY), PieceColour(0));
    EXPECT_EQ(test::PixelAt(kPanelX + w - 1, kPanelY), PieceColour(1));
    EXPECT_EQ(test::PixelAt(kPanelX + w - 1, kPanelY + h - 1), PieceColour(2));
    EXPECT_EQ(test::PixelAt(kPanelX, kPanelY + h - 1), PieceColour(3));
    EXPECT_EQ(test::PixelAt(kPanelX + 12 + 16 * 25 + 5, kPanelY + 3), PieceColour(4));
    // The bottom, right and left edges are not in the texture: nothing is
    // drawn there, least of all another piece.
    EXPECT_EQ(test::PixelAt(kPanelX + 200, kPanelY + h - 2), kPanelBlack);
    EXPECT_EQ(test::PixelAt(kPanelX + 3, kPanelY + 200), kPanelBlack);
    EXPECT_EQ(test::PixelAt(kPanelX + w - 3, kPanelY + 200), kPanelBlack);
}

} // namespace
} // namespace velmora
