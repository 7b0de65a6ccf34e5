/*
 * Checks the clock that paces frames, and the start of the graphics library from a display
 * configuration through mode switches to a texture read from an archive. The clock test replaces
 * the system timer with a variable that sleeping moves on, so its numbers are exact. The other
 * tests are built only where RDXCORE_PATH names the library, and share a fixture that points the
 * loader at its folder and records pointer warps. Order matters there: the layer is started first,
 * then the mode is switched, and archives open only once the layer has started.
 */
#include "2DLib/FrameClock.h"
#include "2DLib/rdx2d/DataArchives.h"
#include "2DLib/rdx2d/GraphicsStartup.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "kit/GraphicsLibrary.h"
#include "kit/MessageBoxes.h"
#include "kit/TempDir.h"
#include "platform/archive/Archive.h"
#include "platform/base/System.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace velmora {
namespace {

TEST(FramePacing, FramesLastAtLeastTwentyMilliseconds) {
    uint32_t now = 1000;
    std::vector<uint32_t> sleeps;
    // The sleep callback advances the same variable the timer reads, so the test takes no real
    // time. The first frame runs from 1000 to 1005, sleeps 15 and ends at 1020.
    SetFrameTimer([&] { return now; }, [&](uint32_t ms) { sleeps.push_back(ms); now += ms; });
    FrameBegin();
    EXPECT_EQ(g_FrameClock.frameDelta, 10u);
    EXPECT_EQ(g_FrameClock.gameClock, 0u);
    now += 5;  // a quick frame sleeps the rest of 20 ms
    FrameEnd();
    EXPECT_EQ(sleeps.back(), 15u);
    EXPECT_EQ(g_FrameClock.frameDelta, 20u);
    now += 35;  // a long frame is not shortened: it sleeps one millisecond more
    FrameEnd();
    EXPECT_EQ(sleeps.back(), 1u);
    // The delta is 35 although 36 ms passed on the timer: the millisecond slept is not counted.
    EXPECT_EQ(g_FrameClock.frameDelta, 35u);
    // 20 + 35; the 10 that FrameBegin put in the delta never reached the game clock.
    EXPECT_EQ(g_FrameClock.gameClock, 55u);
    g_FrameClock.pauseOffset = 500;  // a screen grab's time is left out
    now += 510;
    FrameEnd();
    // Without the 500 ms pause only about 10 ms are left, which is below the minimum, so the delta
    // is 20 and not 510.
    EXPECT_EQ(g_FrameClock.frameDelta, 20u);
    SetFrameTimer({}, {});
    g_FrameClock = {};
}

#ifdef RDXCORE_PATH
class GraphicsStartup : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 0 keeps a value that is already set, so the environment can still
        // choose another video driver.
        setenv("RDX_VIDEO", "null", 0);
        const std::string path = RDXCORE_PATH;
        SetGraphicsLibraryFolder(path.substr(0, path.rfind('/')));
        SetPointerWarp([this](int32_t x, int32_t y) { warps.push_back({x, y}); });
    }
    // This also runs after tests whose start failed. The warp callback captures the fixture and
    // has to be removed before the fixture is destroyed.
    void TearDown() override {
        CloseDataArchives();
        Shutdown2DLayer(config);
        SetPointerWarp({});
        SetGraphicsLibraryFolder("");
    }
    CDisplayConfig config;
    test::MessageBoxRecorder messages{0};
    std::vector<std::pair<int32_t, int32_t>> warps;
};

TEST_F(GraphicsStartup, TrialStartThenModesAndTheMouse) {
    test::TempDir dir(true);
    dir.Write("gl.cfg", "DLL = rdxcore.dll\n");
    ASSERT_TRUE(ReadDisplayConfig("", config));
    EXPECT_EQ(config.started, 0);  // the trial start stops again
    EXPECT_FALSE(IsGraphicsLibraryBound());

    config.fullScreen = 0;
    config.width = 1024;
    config.height = 768;
    config.colorDepth = 16;
    ASSERT_TRUE(Init2DLayer(config));
    EXPECT_EQ(config.started, 1);
    ASSERT_EQ(SwitchScreenMode(nullptr, config), 1);
    EXPECT_EQ(g_ScreenWidth, 1024);
    EXPECT_EQ(g_MouseConfine.right, 1024);
    // A 16-bit mode still hands out a back buffer of four-byte pixels of the
    // mode's size: the water ripples refract it in place in every mode.
    RdxLockInfo lock{};
    ASSERT_NE(rdx_LockTexture(kRdxBackBufferTexture, &lock, kRdxLockRead | kRdxLockWrite), nullptr);
    EXPECT_EQ(lock.bitsPerPixel, 32);
    EXPECT_EQ(lock.width, 1024);
    EXPECT_EQ(lock.height, 768);
    EXPECT_EQ(lock.pitch, 1024 * 4);
    rdx_UnlockTexture(kRdxBackBufferTexture);

    g_MouseX = 900;
    g_MouseY = 700;
    // The copy keeps the started flag and the colour depth; only the size changes.
    CDisplayConfig smaller = config;
    smaller.width = 800;
    smaller.height = 600;
    ASSERT_NE(SwitchScreenMode(nullptr, smaller), 0);
    EXPECT_EQ(g_ScreenWidth, 800);
    EXPECT_EQ(g_ScreenHeight, 600);
    // The pointer at 900, 700 lies outside the new mode, so it is pulled to the last pixel, 800 -
    // 1 and 600 - 1, and the system pointer is warped to the same place.
    EXPECT_EQ(g_MouseX, 799);
    EXPECT_EQ(g_MouseY, 599);
    ASSERT_FALSE(warps.empty());
    EXPECT_EQ(warps.back(), (std::pair<int32_t, int32_t>{799, 599}));
}

TEST_F(GraphicsStartup, ALibraryThatCannotLoadFailsTheStart) {
    config.libraryName = "nosuchlib.dll";
    EXPECT_FALSE(Init2DLayer(config));
    EXPECT_EQ(config.started, 0);
    // A name with a folder is refused outright: the configuration cannot pick code elsewhere.
    config.libraryName = "../evil/librdxcore.so";
    EXPECT_FALSE(Init2DLayer(config));
}

TEST_F(GraphicsStartup, TexturesLoadFromTheDataArchives) {
    test::TempDir dir(true);
    std::vector<uint8_t> tga(18, 0);
    // An 18-byte TGA header: uncompressed true colour, one pixel wide and high, 24 bits. The pixel
    // follows as blue, green, red, so 30 20 10 reads back as 0xFF102030.
    tga[2] = 2, tga[12] = 1, tga[14] = 1, tga[16] = 24;
    tga.insert(tga.end(), {0x30, 0x20, 0x10});
    ASSERT_TRUE(WritePackArchive("vqarch0_spa.cpr", {{"textures\\one.tga", tga}}));

    OpenDataArchives("vqarch%d_spa.cpr");  // not started: nothing happens
    EXPECT_EQ(GetDataArchive(), nullptr);

    config.libraryName = "rdxcore.dll";
    config.width = 64;
    config.height = 32;
    config.colorDepth = 32;
    ASSERT_TRUE(Init2DLayer(config));
    ASSERT_NE(SwitchScreenMode(nullptr, config), 0);
    OpenDataArchives("vqarch%d_spa.cpr");
    ASSERT_NE(GetDataArchive(), nullptr);
    // The entry was stored in lower case with a backslash; the lookup has to ignore both case and
    // the kind of slash.
    const int tex = LoadTextureFromArchive("Textures/One.TGA", 0);
    ASSERT_NE(tex, 0);
    EXPECT_EQ(test::PixelAt(0, 0, tex), 0xFF102030u);
    CloseDataArchives();
    EXPECT_EQ(GetDataArchive(), nullptr);
    EXPECT_EQ(LoadTextureFromArchive("textures/one.tga", 0), 0);  // not loose on disk
}
#endif

} // namespace
} // namespace velmora
