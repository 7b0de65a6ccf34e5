// The interior picture and the tavern's and church's scenes in a
// one-player game on the generated data set, with the null video at
// 1024 x 768: the tavern's inside hangs on its chains in its oak frame over
// the town view with its lantern, candle and mug, and the priest at his
// altar stands between his bars; every scene's frames load. Each leaves a grab in the tests' output
// folder.
#include "2DLib/FrameClock.h"
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "townview/InteriorAnimation.h"
#include "townview/InteriorPanel.h"
#include "ui/WindowRegistry.h"

#include <filesystem>

namespace velmora {
namespace {

constexpr int kTavernSet = 0;
constexpr int kTavernLoops = 3;
constexpr int kPriestAtAltar = 8;

class InteriorInGame : public test::DataSetGameFixture {
protected:
    InteriorInGame() {
        screenWidth = 1024;
        screenHeight = 768;
    }
    static void Grab(const std::string& name) {
        const std::filesystem::path folder = std::filesystem::path(VELMORA_TEST_OUTPUT_DIR) / "buildings";
        std::filesystem::create_directories(folder);
        rdx_GrabScreen(0, (folder / name).c_str());
    }
    static bool Brownish(uint32_t p) {
        const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
        return r > g && g > b && r > 60;
    }
    static bool Greyish(uint32_t p) {
        const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
        return std::abs(r - g) < 16 && std::abs(b - g) < 24 && r > 40 && r < 140;
    }
};

TEST_F(InteriorInGame, TheTavernHangsOnItsChainsInItsFrame) {
    ASSERT_TRUE(screen.Init());
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    ASSERT_NE(FindWindow<CInteriorPanel>(), nullptr);
    ASSERT_NE(FindWindow<CLightningView>(), nullptr);
    CInteriorPanel& panel = *FindWindow<CInteriorPanel>();
    const CLightningView& view = *FindWindow<CLightningView>();
    panel.Open();
    panel.SelectSet(kTavernSet);
    for (int a = 0; a < kTavernLoops; ++a) panel.StartAnimation(a, false);
    for (int a = 0; a < kTavernLoops; ++a) EXPECT_TRUE(panel.IsAnimationRunning(a)) << a;
    const Point3 at = CInteriorPanel::PlaceFor(
        Rect{view.GetX(), view.GetY(), view.GetX() + view.GetWidth(), view.GetY() + view.GetHeight()});
    EXPECT_EQ(panel.GetX(), at.x);
    EXPECT_EQ(panel.GetY(), at.y);
    ASSERT_GT(panel.GetY(), view.GetY()) << "the view leaves no room for the chains";
    for (int i = 0; i < 10; ++i) {
        g_FrameClock.gameClock += 100;
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    }
    const std::vector<uint32_t> all = FramePixels(0, 0, screenWidth, screenHeight);
    Grab("interior_tavern.png");
    auto px = [&](int x, int y) { return all[size_t(y) * size_t(screenWidth) + size_t(x)]; };
    // The chains: iron from the view's top edge down to the panel, in both
    // strips.
    for (const Rect& strip : {panel.LeftChainStrip(), panel.RightChainStrip()}) {
        ASSERT_FALSE(strip.IsEmpty());
        EXPECT_EQ(strip.top, view.GetY());
        int iron = 0;
        for (int y = strip.top; y < strip.bottom; ++y)
            for (int x = strip.left; x < strip.right; ++x) iron += Greyish(px(x, y));
        EXPECT_GT(iron, strip.bottom - strip.top) << strip.left;
    }
    // The oak frame along all four sides, and the tavern's inside within.
    const int x = panel.GetX(), y = panel.GetY(), w = panel.GetWidth(), h = panel.GetHeight();
    for (const auto& [fx, fy] : {std::pair{x + 5, y + 200}, std::pair{x + w - 6, y + 200}, std::pair{x + 200, y + 5},
                                 std::pair{x + 200, y + h - 6}})
        EXPECT_TRUE(Brownish(px(fx, fy))) << fx << "," << fy << " " << std::hex << px(fx, fy);
    EXPECT_NE(px(x + 212, y + 200), test::kSea);
}

// The menus start scenes by their number in the set: the tavern's fourteen
// (its keeper, guests, hearth and smoke), the shipyard's five as it opens
// and the lender's counting and writing. A number the set lacks plays
// nothing, and the room stands still.
TEST_F(InteriorInGame, EverySceneTheMenusStartPlaysInItsRoom) {
    ASSERT_TRUE(screen.Init());
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    ASSERT_NE(FindWindow<CInteriorPanel>(), nullptr);
    CInteriorPanel& panel = *FindWindow<CInteriorPanel>();
    panel.SetDetailLevel(3);
    struct Room {
        int set, scenes;
        const char* grab;
    };
    for (const Room& room : {Room{kTavernSet, 14, "interior_tavern_scenes.png"}, Room{2, 5, "interior_shipyard.png"},
                             Room{4, 2, "interior_lender.png"}}) {
        SCOPED_TRACE(room.set);
        panel.Open();
        panel.SelectSet(room.set);
        for (int a = 0; a < room.scenes; ++a) {
            panel.StartAnimation(a, false);
            EXPECT_TRUE(panel.IsAnimationRunning(a)) << a;
        }
        for (int i = 0; i < 10; ++i) {
            g_FrameClock.gameClock += 100;
            ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        }
        Grab(room.grab);
        panel.StopAllAnimations();
        panel.Close();
    }
}

TEST_F(InteriorInGame, ThePriestStandsBetweenHisBars) {
    ASSERT_TRUE(screen.Init());
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    ASSERT_NE(FindWindow<CInteriorAnimation>(), nullptr);
    CInteriorAnimation& scenes = *FindWindow<CInteriorAnimation>();
    ASSERT_EQ(scenes.GetKindCount(), CInteriorAnimation::kMaxKinds);
    // The church's dialog where it would stand.
    CDrawable dialog;
    dialog.SetPos(300, 120, 0);
    dialog.SetSize(424, 420, 0);
    // Every kind's frames are in the data set.
    for (int kind = 0; kind < CInteriorAnimation::kMaxKinds; ++kind) {
        scenes.Play(kind, dialog);
        for (int i = 0; i < 32; ++i) scenes.LoadNextFrame(kind);
        EXPECT_GT(scenes.GetFrameCount(kind), 0) << kind;
        EXPECT_EQ(scenes.GetLoadedFrames(), scenes.GetFrameCount(kind)) << kind;
    }
    scenes.FreeFrames();
    scenes.SetDetailLevel(3);
    scenes.Play(kPriestAtAltar, dialog);
    for (int i = 0; i < scenes.GetFrameCount(kPriestAtAltar); ++i) {
        g_FrameClock.gameClock += 50;
        scenes.LoadNextFrame(kPriestAtAltar);
        scenes.Update(kPriestAtAltar, false, true);
    }
    EXPECT_EQ(scenes.GetLoadedFrames(), scenes.GetFrameCount(kPriestAtAltar));
    FramePixels(0, 0, 1, 1);
    rdx_SetRenderDest(kRdxBackBuffer);
    const int mode = rdx_Set2dClippingMode(kRdxClipRect);
    rdx_SetClipRect(0, 0, screenWidth, screenHeight);
    scenes.Draw();
    scenes.DrawDecorations(dialog);
    rdx_Set2dClippingMode(mode);
    g_ScreenList.PresentFrame();
    Grab("interior_priest.png");
    const int cx = 300 + 212, t = 120 + CInteriorAnimation::kSceneTop;
    // The level bars above and below, the side bars left and right.
    for (const auto& [bx, by] : {std::pair{cx - 100, t + 4}, std::pair{cx, t + 156}, std::pair{cx - 136, t + 80},
                                 std::pair{cx + 136, t + 80}})
        EXPECT_TRUE(Brownish(test::PixelAt(bx, by))) << bx << "," << by;
    // Inside, the church's stone behind the priest.
    EXPECT_NE(test::PixelAt(cx + 100, t + 20), test::kSea);
    scenes.FreeFrames();
}

} // namespace
} // namespace velmora
