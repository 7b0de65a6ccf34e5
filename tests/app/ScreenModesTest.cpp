// The screen sizes of the resolution indices, the mode switch before a game
// and its fallback. Built twice: in the application tests against the first
// build's table and, with VELMORA_SECOND_BUILD, against the second's, where
// the second program is also started to its menu.
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/DisplayModeList.h"
#include "2DLib/rdx2d/GraphicsStartup.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/FrontEnd.h"
#include "app/GameWnd.h"
#include "app/OptionsScreen.h"
#include "app/ProgramRun.h"
#include "ui/ScreenSizes.h"
#include "kit/MessageBoxes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora {
namespace {

#if VELMORA_SECOND_BUILD
constexpr bool kSecond = true;
constexpr ScreenSize kExpected[kResolutionCount] = {{800, 600}, {1600, 900}, {1280, 1024}};
#else
constexpr bool kSecond = false;
constexpr ScreenSize kExpected[kResolutionCount] = {{800, 600}, {1024, 768}, {1920, 1080}};
#endif

TEST(ScreenModes, EachBuildHasItsTable) {
    EXPECT_EQ(IsSecondBuild(), kSecond);
    for (int r = 0; r < kResolutionCount; ++r) {
        ScreenSize size;
        ASSERT_TRUE(ScreenSizeOfResolution(r, size));
        EXPECT_EQ(size.width, kExpected[r].width) << r;
        EXPECT_EQ(size.height, kExpected[r].height) << r;
    }
    ScreenSize kept{7, 9};
    EXPECT_FALSE(ScreenSizeOfResolution(-1, kept));
    EXPECT_FALSE(ScreenSizeOfResolution(kResolutionCount, kept));
    EXPECT_EQ(kept.width, 7);
    // The options label each index with the size it sets; the names of the
    // display-mode test results are the same in both.
    for (int r = 0; r < kResolutionCount; ++r)
        EXPECT_EQ(COptionsScreen::ResolutionLabel(r),
                  std::to_string(kExpected[r].width) + " x " + std::to_string(kExpected[r].height));
    EXPECT_EQ(CDisplayModeList::ModeValueName(2), "1280x1024x16");
    EXPECT_EQ(CDisplayModeList::ModeValueName(4), "1024x768x32");
}

TEST(ScreenModes, IndicesOutsideTheTablesKeepTheCurrentMode) {
    CDisplayConfig current;
    current.width = 640;
    current.height = 480;
    current.colorDepth = 24;
    struct Case {
        int resolution, depth;
        int width, height, bits;
    } cases[] = {
        {0, 0, 800, 600, 16},
        {1, 1, kExpected[1].width, kExpected[1].height, 32},
        {2, 0, kExpected[2].width, kExpected[2].height, 16},
        {3, 2, 640, 480, 24},
        {-1, 1, 640, 480, 32},
    };
    for (const Case& c : cases) {
        const CDisplayConfig mode = DisplayModeOf(current, c.resolution, c.depth);
        EXPECT_EQ(mode.width, c.width) << c.resolution;
        EXPECT_EQ(mode.height, c.height) << c.resolution;
        EXPECT_EQ(mode.colorDepth, c.bits) << c.depth;
    }
}

#ifdef RDXCORE_PATH
class ModeSwitches : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("RDX_VIDEO", "null", 1);
        const std::string path = RDXCORE_PATH;
        SetGraphicsLibraryFolder(path.substr(0, path.rfind('/')));
        saved = g_DisplayConfig;
        g_DisplayConfig.libraryName = "rdxcore.dll";
        g_DisplayConfig.width = 800;
        g_DisplayConfig.height = 600;
        g_DisplayConfig.colorDepth = 16;
        ASSERT_TRUE(Init2DLayer(g_DisplayConfig));
        ASSERT_NE(SwitchScreenMode(nullptr, g_DisplayConfig), 0);
    }
    void TearDown() override {
        Shutdown2DLayer(g_DisplayConfig);
        g_DisplayConfig = saved;
        SetGraphicsLibraryFolder("");
    }
    static int Refuse(void*, const CDisplayConfig&) { return 0; }
    CDisplayConfig saved;
    test::MessageBoxRecorder boxes{1};
};

TEST_F(ModeSwitches, BeforeAGameTheOptionsModeComesInForce) {
    struct Case {
        int resolution, depth;
        int width, height, bits;
    } cases[] = {
        {1, 0, kExpected[1].width, kExpected[1].height, 16},
        {2, 1, kExpected[2].width, kExpected[2].height, 32},
        {0, 1, 800, 600, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resolution);
        CGameOptions o;
        o.resolution = c.resolution;
        o.colourDepth = c.depth;
        ApplyDisplayOptions(o);
        EXPECT_EQ(g_ScreenWidth, c.width);
        EXPECT_EQ(g_ScreenHeight, c.height);
        EXPECT_EQ(g_DisplayConfig.width, c.width);
        EXPECT_EQ(g_DisplayConfig.colorDepth, c.bits);
        EXPECT_EQ(o.resolution, c.resolution);
    }
    EXPECT_TRUE(boxes.texts.empty());
    // Both indices 0: the mode in force stays.
    CGameOptions start;
    ApplyDisplayOptions(start);
    EXPECT_EQ(g_ScreenWidth, 800);
    EXPECT_EQ(g_DisplayConfig.colorDepth, 32);
}

TEST_F(ModeSwitches, AFailedSwitchFallsBackToTheFirstMode) {
    CGameOptions o;
    o.resolution = 2;
    o.colourDepth = 1;
    ApplyDisplayOptions(o, Refuse);
    EXPECT_EQ(o.resolution, 0);
    EXPECT_EQ(o.colourDepth, 0);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("Grafikmodus"), std::string::npos);
    // The mode in force and the configuration stay as they were.
    EXPECT_EQ(g_ScreenWidth, 800);
    EXPECT_EQ(g_DisplayConfig.width, 800);
    EXPECT_EQ(g_DisplayConfig.colorDepth, 16);
    EXPECT_FALSE(SwitchToDisplayMode(1, 0, Refuse));
    EXPECT_TRUE(SwitchToDisplayMode(1, 0));
    EXPECT_EQ(g_ScreenWidth, kExpected[1].width);
}

// A switch leaves a new back buffer with nothing on it: the next frame
// redraws the whole new screen, not only what drawables invalidated before
// it (a screen's whole-area rectangle is replaced by its children's small
// ones), and the present's reset empties the region again.
TEST_F(ModeSwitches, AfterASwitchTheWholeNewScreenIsRedrawn) {
    SetScreenClipper(rdx_GetRectClipper());
    rdx_SetActiveClipper(GetScreenClipper());
    rdx_Set2dClippingMode(kRdxClipRegion);
    rdx_AddClipRect_4i(10, 10, 20, 20);
    ASSERT_TRUE(SwitchToDisplayMode(1, 0));
    const int w = kExpected[1].width, h = kExpected[1].height;
    const RdxRect places[] = {{0, 0, 4, 4}, {w - 4, 0, w, 4}, {0, h - 4, 4, h}, {w - 4, h - 4, w, h},
                              {w / 2, h / 2, w / 2 + 4, h / 2 + 4}};
    for (const RdxRect& r : places) EXPECT_EQ(rdx_IsRectInClippingRegion(&r), 1) << r.left << "," << r.top;
    rdx_ResetClipper();
    for (const RdxRect& r : places) EXPECT_EQ(rdx_IsRectInClippingRegion(&r), 0) << r.left << "," << r.top;
}
#endif

#if VELMORA_SECOND_BUILD
// The second program on the null video comes up to its menu and ends
// cleanly when told to quit.
TEST(SecondProgram, StartsToItsMenuAndQuits) { test::ExpectStartsAndQuitsCleanly(VELMORA_PROGRAM, 500); }
#endif

} // namespace
} // namespace velmora
