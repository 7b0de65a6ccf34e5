/*
 * Checks how display settings are read from text files, how the mouse is kept inside an area, and
 * how the list of display modes picks a usable one. Config and script tests write files into a
 * temporary folder, while mode tests set states directly or through a registry file. A mode number
 * is depth * 3 + resolution, so 0 to 2 are the 16-bit modes and 3 to 5 the 32-bit ones. Mouse
 * position, screen size and script cache are globals, so tests set or clear them first.
 */
#include "2DLib/Drawable.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/DisplayModeList.h"
#include "kit/TempDir.h"
#include "platform/base/FilePath.h"
#include "platform/base/System.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

TEST(DisplayConfig, BooleanKeysAndTheirLines) {
    test::TempDir dir(true);
    struct Case { const char* text; int expected; };
    const Case cases[] = {
        {"FullScreen = yes\n", 1}, {"fullscreen ON\n", 1},   {"FULLSCREEN=2\n", 1},  {"FullScreen = TRUE\n", 1},
        {"FullScreen = ja\n", 1},  {"FullScreen = 0\n", 0},  {"FullScreen = no\n", 0}, {"FullScreen = sure\n", 0},
        // A line with the key and no value is skipped; a later line may still set it.
        {"FullScreen\nFullScreen = on\n", 1},
        // The first value wins.
        {"FullScreen = 0\nFullScreen = 1\n", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        dir.Write("game.ini", c.text);
        CDisplayConfig cfg;
        // 7 is no valid result, so a reader that left the field alone would be caught, even with
        // an empty file.
        cfg.fullScreen = 7;
        ReadDisplayConfigFiles("", cfg);
        EXPECT_EQ(cfg.fullScreen, c.expected) << c.text;
    }
}

TEST(DisplayConfig, LibraryNameAndSoundClamps) {
    test::TempDir dir(true);
    CDisplayConfig cfg;
    ReadDisplayConfigFiles("", cfg);  // no files at all
    EXPECT_EQ(cfg.libraryName, "rdxcore.dll");
    EXPECT_EQ(cfg.sampleRate, 22050);
    EXPECT_EQ(cfg.sampleBits, 16);
    EXPECT_EQ(cfg.sampleChannels, 2);
    EXPECT_EQ(cfg.width, 800);
    EXPECT_EQ(cfg.height, 600);
    EXPECT_EQ(cfg.colorDepth, 32);

    dir.Write("gl.cfg", "# graphics\nDLL = librdxcore.so\n");
    struct Case { const char* rate; int expectedRate; const char* bits; int expectedBits; int channels, expectedChannels; };
    // Rates go down to the nearest of 11025, 22050 and 44100, and anything lower is raised to
    // 11025: 30000 becomes 22050. Bits above 8 become 16 and the others 8, so 12 gives 16 and 4
    // gives 8. Channels are held between 1 and 2.
    const Case cases[] = {
        {"48000", 44100, "12", 16, 0, 1},
        {"30000", 22050, "8", 8, 3, 2},
        {"11025", 11025, "4", 8, 1, 1},
        {"5000", 11025, "24", 16, 2, 2},
    };
    for (const auto& c : cases) {
        dir.Write("game.ini", std::string("[RDX]\nSmpRate=") + c.rate + "\nSmpBits=" + c.bits +
                                  "\nSmpChannels=" + std::to_string(c.channels) + "\nSize=1024\nColDepth=16\n");
        CDisplayConfig cfg2;
        // 640x480 differs from the defaults of 800x600, so a fallback to the defaults would be
        // noticed.
        cfg2.width = 640;
        cfg2.height = 480;
        ReadDisplayConfigFiles("", cfg2);
        EXPECT_EQ(cfg2.libraryName, "librdxcore.so");
        EXPECT_EQ(cfg2.sampleRate, c.expectedRate) << c.rate;
        EXPECT_EQ(cfg2.sampleBits, c.expectedBits) << c.bits;
        EXPECT_EQ(cfg2.sampleChannels, c.expectedChannels);
        // One number only: the size stays as it was.
        EXPECT_EQ(cfg2.width, 640);
        EXPECT_EQ(cfg2.height, 480);
        EXPECT_EQ(cfg2.colorDepth, 16);
    }
}

class MouseTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_ScreenWidth = 800;
        g_ScreenHeight = 600;
        // Each pointer warp is recorded instead of moving a real pointer, so tests can count them.
        SetPointerWarp([this](int32_t x, int32_t y) { warps.push_back({x, y}); });
    }
    // The callback holds a pointer to this fixture and must be gone before the fixture is
    // destroyed.
    void TearDown() override { SetPointerWarp({}); }
    std::vector<std::pair<int32_t, int32_t>> warps;
};

TEST_F(MouseTest, ConfinementClampsAndWarpsOnlyWhenMoved) {
    g_MouseX = 100;
    g_MouseY = 100;
    ClampMouseToScreen();
    EXPECT_TRUE(warps.empty());

    // The arguments are left, top, width and height. The right edge would be 700 + 200 = 900 and
    // is cut to 799.
    SetMouseConfineArea(700, 0, 200, 600);  // reaches past the screen: 700..798
    EXPECT_EQ(g_MouseConfine.left, 700);
    EXPECT_EQ(g_MouseConfine.right, 799);
    EXPECT_EQ(g_MouseX, 700);
    ASSERT_EQ(warps.size(), 1u);
    // The right edge of the confine area is exclusive, so 900 becomes 798; clamping to the screen
    // further down allows 799.
    g_MouseX = 900;
    ClampMouseToConfine();
    EXPECT_EQ(g_MouseX, 798);

    // This call takes corners instead of a size. Negative left and top become 0, while a bottom of
    // -1 gives the lower edge of the screen.
    SetMouseConfineRect(-5, -5, 900, -1);
    EXPECT_EQ(g_MouseConfine.left, 0);
    EXPECT_EQ(g_MouseConfine.right, 799);
    EXPECT_EQ(g_MouseConfine.bottom, 599);

    g_MouseX = 900;
    g_MouseY = 700;
    ClampMouseToScreen();
    EXPECT_EQ(g_MouseX, 799);
    EXPECT_EQ(g_MouseY, 599);
    EXPECT_EQ(warps.back(), (std::pair<int32_t, int32_t>{799, 599}));
}

// Modes not named here keep the state a new list gives them.
CDisplayModeList WithUsable(std::initializer_list<int> usable) {
    CDisplayModeList list;
    for (int i : usable) list.SetState(i, CDisplayModeList::Usable);
    return list;
}

TEST(DisplayModeList, SelectionFallsBackToTheLastUsableMode) {
    // "OK" only for 800x600x32 (3) and 1280x1024x16 (2), depth 0 chosen.
    CDisplayModeList list = WithUsable({3, 2});
    EXPECT_EQ(list.Init(nullptr, nullptr, nullptr, nullptr, 1, 0), 0);
    list.SelectDepth(0);
    // Mode 1 is not usable, so the highest usable number is taken: 3 = 1 * 3 + 0. That changes the
    // depth to 1 along with the resolution.
    EXPECT_EQ(list.SelectResolution(1), 0);  // the last usable mode: 800x600x32
    EXPECT_EQ(list.GetDepth(), 1);
    EXPECT_EQ(list.SelectDepth(0), 0);        // first usable resolution at depth 0
    EXPECT_EQ(list.GetResolution(), 2);
}

TEST(DisplayModeList, ArrowsFollowTheUsableModes) {
    CDisplayModeList list = WithUsable({0, 1, 2, 3, 4, 5});
    list.Init(nullptr, nullptr, nullptr, nullptr, 2, 0);
    EXPECT_EQ(list.GetResolution(), 2);
    // The flags are in the order of Init's buttons: lower and higher resolution, then lower and
    // higher depth.
    EXPECT_EQ(list.GetControlFlags(), (std::array<bool, 4>{true, false, false, true}));
    // At the top resolution a further step changes nothing and returns the current one.
    EXPECT_EQ(list.NextResolution(), 2);
    EXPECT_EQ(list.PrevResolution(), 1);
    EXPECT_EQ(list.NextDepth(), 1);
    EXPECT_EQ(list.GetControlFlags(), (std::array<bool, 4>{true, true, true, false}));

    // A gap: from resolution 0 the next usable one is two steps up.
    CDisplayModeList gap = WithUsable({0, 2});
    gap.Init(nullptr, nullptr, nullptr, nullptr, 0, 0);
    EXPECT_EQ(gap.NextResolution(), 2);
    EXPECT_EQ(gap.NextDepth(), 0);  // nothing usable at 32 bits
}

TEST(DisplayModeList, InitEnablesTheArrowButtons) {
    // The list keeps these pointers and updates the buttons on later steps, so they are declared
    // first and outlive it.
    CDrawable lowerRes, higherRes, lowerDepth, higherDepth;
    CDisplayModeList list = WithUsable({0, 1, 3});
    list.Init(&lowerRes, &higherRes, &lowerDepth, &higherDepth, 0, 0);
    EXPECT_FALSE(lowerRes.IsEnabled());
    EXPECT_TRUE(higherRes.IsEnabled());
    EXPECT_FALSE(lowerDepth.IsEnabled());
    EXPECT_TRUE(higherDepth.IsEnabled());
    list.NextResolution();
    EXPECT_TRUE(lowerRes.IsEnabled());
    EXPECT_FALSE(higherRes.IsEnabled());
    EXPECT_TRUE(higherDepth.IsEnabled());  // some 32-bit mode passed, if not this size
}

TEST(DisplayConfig, ScriptGetInt3KeepsWhatTheTextLacks) {
    test::TempDir dir(true);
    dir.Write("scripts/pos.ini", "[Win]\nPos = 10 20\nEmpty =\n");
    // The cache is global and outlasts the temporary folder, so it is cleared before and after to
    // keep texts of one test out of another.
    g_ScriptCache.Clear();
    int32_t v[3] = {1, 2, 3};
    EXPECT_TRUE(ScriptGetInt3("scripts/pos.ini", "Win", "Pos", v));
    // Two numbers fill two elements and the call still succeeds; the third keeps its old value.
    EXPECT_EQ(v[0], 10);
    EXPECT_EQ(v[1], 20);
    EXPECT_EQ(v[2], 3);
    EXPECT_FALSE(ScriptGetInt3("scripts/pos.ini", "Win", "Empty", v));
    EXPECT_FALSE(ScriptGetInt3("scripts/pos.ini", "Win", "Missing", v));
    g_ScriptCache.Clear();
}

TEST(DisplayModeList, ResultsComeFromTheRegistryStoreExactly) {
    test::TempDir dir(true);
    RegistryStore reg(dir.File("registry.cfg"));
    const char* key = CDisplayModeList::kRegistryKey;
    // Only the exact text OK makes a mode usable. INAVAILABLE is the spelling the reader expects,
    // so it must not be corrected here alone.
    reg.SetString(key, "800x600x16", "OK");
    reg.SetString(key, "1024x768x16", "ok");  // lower case is not a result
    reg.SetString(key, "1280x1024x16", "INAVAILABLE");
    reg.SetString(key, "800x600x32", "UNTESTED");
    reg.SetString(key, "Adapter", "Velmora Display");
    CDisplayModeList list;
    EXPECT_FALSE(list.HasTestResults());
    list.ReadTestResults(reg);
    EXPECT_TRUE(list.HasTestResults());
    EXPECT_TRUE(list.IsFirstModeOK());
    EXPECT_EQ(list.GetState(1), CDisplayModeList::Untested);
    EXPECT_EQ(list.GetState(2), CDisplayModeList::Unavailable);
    EXPECT_EQ(list.GetAdapterName(), "Velmora Display");
    // 5 = 1 * 3 + 2, the third resolution at the second depth.
    EXPECT_EQ(CDisplayModeList::ModeValueName(5), "1280x1024x32");

    // With "/norescheck" every mode is usable and Init reads nothing.
    CDisplayModeList all;
    all.SetAllStates(CDisplayModeList::Usable);
    all.Init(nullptr, nullptr, nullptr, nullptr, 1, 1);
    // The empty adapter name shows that the registry was not read.
    EXPECT_EQ(all.GetAdapterName(), "");
    EXPECT_EQ(all.GetResolution(), 1);
    EXPECT_EQ(all.GetDepth(), 1);
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

TEST(DisplayDataSet, EveryModePassedAndTheFilesRead) {
    const std::string data = VELMORA_DATA_DIR;
    if (!FileExists(data + "/gl.cfg")) GTEST_SKIP() << "no data set";
    CDisplayConfig cfg;
    // The folder is put directly in front of the file names, so it needs its own trailing slash.
    ReadDisplayConfigFiles(data + "/", cfg);
    EXPECT_EQ(cfg.libraryName, "rdxcore.dll");
    EXPECT_EQ(cfg.fullScreen, 0);
    EXPECT_EQ(cfg.sampleRate, 44100);
    CDisplayModeList list;
    list.ReadTestResults(RegistryStore(data + "/registry.cfg"));
    // Three resolutions at two depths make six modes.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(list.GetState(i), CDisplayModeList::Usable) << i;
    EXPECT_EQ(list.GetAdapterName(), "rdxcore");
}

} // namespace
} // namespace velmora
