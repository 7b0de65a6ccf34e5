// The interior picture's scenes on a fake clock: a scene loops until it is
// stopped, one stopped after its cycle ends with it, a chained pair takes
// turns for ever, and the options' detail level decides whether scenes
// step at all; the cover and its line.
#include "2DLib/FrameClock.h"
#include "2DLib/ScriptCache.h"
#include "kit/TempDir.h"
#include "townview/InteriorPanel.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

class InteriorPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_ScriptCache.Clear();
        // Set 0: three scenes of four frames, 100 ms each; set 1: none.
        std::string ini = "[Animation]\nAnims = 2\n[Anim0]\nAnimations = 3\n";
        for (int a = 0; a < 3; ++a) {
            const std::string k = "Anim" + std::to_string(a);
            ini += k + "Time = 400\n" + k + "Frames = 4\n";
        }
        ini += "[Anim1]\nAnimations = 0\n";
        dir.Write("scripts/animation.ini", ini);
        ASSERT_TRUE(panel.Load(CInteriorPanel::kScript, 7));
        g_FrameClock.gameClock = 1000;
        panel.SelectSet(0);
    }
    void TearDown() override { g_ScriptCache.Clear(); }
    void Run(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 10) {
            g_FrameClock.gameClock += 10;
            panel.Update();
        }
    }

    test::TempDir dir{true};
    CInteriorPanel panel;
};

TEST_F(InteriorPanelTest, AScenePlaysUntilStoppedOrUntilItsCycleEnds) {
    EXPECT_EQ(panel.GetSetCount(), 2);
    panel.StartAnimation(0, false);
    Run(1000);
    EXPECT_TRUE(panel.IsAnimationRunning(0));
    panel.StopAfterLoop(0);
    Run(450);
    EXPECT_FALSE(panel.IsAnimationRunning(0));
    panel.StartAnimation(1, false);
    panel.StopAnimation(1);
    EXPECT_FALSE(panel.IsAnimationRunning(1));
    // A set without scenes ignores them.
    panel.SelectSet(1);
    panel.StartAnimation(0, false);
    EXPECT_FALSE(panel.IsAnimationRunning(0));
}

TEST_F(InteriorPanelTest, AChainedPairTakesTurns) {
    panel.StartAnimation(1, false);
    panel.ChainAnimation(1, 2);
    panel.ChainAnimation(2, 1);
    bool sawOne = false, sawTwo = false, sawBoth = false;
    for (int i = 0; i < 300; ++i) {
        Run(10);
        const bool a = panel.IsAnimationRunning(1), b = panel.IsAnimationRunning(2);
        sawOne |= a;
        sawTwo |= b;
        sawBoth |= a && b;
        ASSERT_TRUE(a || b);
    }
    EXPECT_TRUE(sawOne && sawTwo);
    EXPECT_FALSE(sawBoth);
}

TEST_F(InteriorPanelTest, LowDetailHoldsTheScenesAndTheCoverHoldsThemAtTwo) {
    panel.SetDetailLevel(1);
    panel.StartAnimation(0, false);
    panel.StopAfterLoop(0);
    Run(1000);
    EXPECT_TRUE(panel.IsAnimationRunning(0));
    panel.SetDetailLevel(2);
    panel.ShowCover();
    Run(1000);
    EXPECT_TRUE(panel.IsAnimationRunning(0));
    EXPECT_FALSE(panel.IsUncovered());
    // Opening again takes the cover off and its line back to the top.
    panel.SetCoverOffset(225);
    panel.Open();
    EXPECT_TRUE(panel.IsUncovered());
    EXPECT_EQ(panel.GetCoverOffset(), 0);
    Run(1000);
    EXPECT_FALSE(panel.IsAnimationRunning(0));
}

} // namespace
} // namespace velmora
