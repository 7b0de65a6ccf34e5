// The real program on a virtual X server, driven as a player would: it
// opens its window with the game's icon, shows the title screen (checked in
// a screen grab taken with Ctrl+S), and a click on "Salir" ends it with exit
// code 0.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
#include "app/XGrab.h"

#include <array>

using namespace velmora::test::xgrab;

namespace {

class TitleScreen : public ProgramOnX {};

} // namespace

TEST_F(TitleScreen, ShowsTheMenuOnAnXServerAndQuitsFromIt) {
    ASSERT_TRUE(Start()) << "no game window or no menu; " << Log();
    // The window is made once for the whole run: it must not be remade when
    // the renderer comes (nor later).
    ASSERT_TRUE(m_window);
    const Window first = *m_window;

    std::optional<Grab> grab = TakeGrab();
    ASSERT_TRUE(grab) << "no readable screen grab in grabs/; " << Log();
    ASSERT_EQ(grab->width, kScreenWidth);
    ASSERT_EQ(grab->height, kScreenHeight);
    // Not blank: the dusk scene has many colours, and the quit entry's
    // parchment lies where the menu says it is.
    std::set<uint32_t> colours;
    for (int y = 0; y < grab->height; y += 7)
        for (int x = 0; x < grab->width; x += 7) {
            const uint8_t* p = grab->At(x, y);
            colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    EXPECT_GT(colours.size(), 500u);
    const uint8_t* parchment = grab->At(30, 424);
    EXPECT_GT(parchment[0], 150) << "no parchment under the quit entry";
    EXPECT_GT(parchment[1], 120);
    const uint8_t* sky = grab->At(400, 20);
    EXPECT_LT(sky[0], 100) << "no evening sky";
    // Start-up is through: the window wears the game's icon.
    const std::optional<Window> window = GameWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(*window, first) << "the window was made again";
    const auto icon = IconSize(m_dpy, *window);
    EXPECT_GT(icon.first, 0u) << "the window has no icon";
    EXPECT_EQ(icon.first, icon.second);
    // It fills the screen, so a point of the game is a point of the screen.
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(m_dpy, *window, &a));
    int rootX = -1, rootY = -1;
    Window child;
    XTranslateCoordinates(m_dpy, *window, DefaultRootWindow(m_dpy), 0, 0, &rootX, &rootY, &child);
    ASSERT_EQ((std::array{rootX, rootY, a.width, a.height}), (std::array{0, 0, kScreenWidth, kScreenHeight}));

    // The mouse on "Multijugador" lights its strip.
    Move(200, 280);
    auto brightness = [](const Grab& g, int x, int y) { return g.At(x, y)[0] + g.At(x, y)[1] + g.At(x, y)[2]; };
    // A loaded machine may take a few frames to see the mouse and light the
    // strip: grab again for a while before calling it unlit.
    std::optional<Grab> lit;
    for (int tries = 0; tries < 8; ++tries) {
        lit = TakeGrab();
        ASSERT_TRUE(lit) << "no second grab; " << Log();
        if (brightness(*lit, 160, 272) > brightness(*grab, 160, 272) + 30) break;
        SleepMs(250);
    }
    EXPECT_GT(brightness(*lit, 160, 272), brightness(*grab, 160, 272) + 30) << "the entry under the mouse is not lit";
    EXPECT_EQ(brightness(*lit, 60, 424), brightness(*grab, 60, 424)) << "another entry changed";

    // A click on "Salir" ends the program with exit code 0.
    const std::optional<int> status = Quit();
    ASSERT_TRUE(status) << "the program did not end after the click on quit; " << Log();
    ASSERT_TRUE(WIFEXITED(*status)) << Log();
    EXPECT_EQ(WEXITSTATUS(*status), 0) << Log();
}

// "Opciones" from the menu: the screen shows its title and rows; the music's
// plus button and OK write VQ.CFG, the next start shows the louder music;
// Escape goes back to the menu.
TEST_F(TitleScreen, OptionsFromTheMenuAreKeptForTheNextStart) {
    constexpr int kOptionsEntryX = 184, kOptionsEntryY = 343;
    // Sums of the colours over a rectangle of a grab.
    auto area = [](const Grab& g, int x0, int y0, int x1, int y1) {
        long sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) sum += g.At(x, y)[0] * 3 + g.At(x, y)[1] * 5 + g.At(x, y)[2] * 7;
        return sum;
    };
    // The slider rows: music first, sound below it.
    constexpr int kMusicRowY = 226, kSoundRowY = 257, kRowHeight = 24;
    // The options share the new-game settings' white title at the top right;
    // the menu shows the parchment strip of its quit entry.
    auto optionsShown = SettingsShown;
    auto menuShown = [](const Grab& g) { return g.At(30, 424)[0] > 150; };
    auto quitsCleanly = [this] {
        const std::optional<int> status = Quit();
        return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
    };

    ASSERT_TRUE(Start()) << "no menu; " << Log();
    Click(kOptionsEntryX, kOptionsEntryY);
    std::optional<Grab> before = Await(optionsShown);
    ASSERT_TRUE(before) << "no options screen; " << Log();
    // The rows' labels in ink on the parchment left of their arrows.
    int ink = 0;
    for (int y = 110; y < 134; ++y)
        for (int x = 300; x < 494; ++x)
            if (before->At(x, y)[0] + before->At(x, y)[1] + before->At(x, y)[2] < 300) ++ink;
    EXPECT_GT(ink, 100) << "no label on the first row";
    EXPECT_GT(before->At(400, 470)[0], 170) << "no parchment";

    // Louder (each click a step, however many frames take them), then OK:
    // the options file has it.
    for (int i = 0; i < 5; ++i) {
        Click(726, kMusicRowY + kRowHeight / 2);
        SleepMs(250);
    }
    Click(614, 544);
    ASSERT_TRUE(Await(menuShown)) << "OK did not lead back to the menu; " << Log();
    const std::string config = m_dir.Read("VQ.CFG");
    const size_t at = config.find("LSMUSIK=");
    ASSERT_NE(at, std::string::npos) << config << Log();
    const int music = std::atoi(config.c_str() + at + 8);
    EXPECT_GT(music, 80) << config;
    EXPECT_LE(music, 85) << config;
    // The options again, and Escape: the menu is back.
    Click(kOptionsEntryX, kOptionsEntryY);
    ASSERT_TRUE(Await(optionsShown)) << Log();
    Press(XK_Escape);
    EXPECT_TRUE(Await(menuShown)) << "Escape did not lead back to the menu; " << Log();
    ASSERT_TRUE(quitsCleanly()) << Log();

    // The next start shows the louder music and the same sound.
    ASSERT_TRUE(Start()) << "no menu at the next start; " << Log();
    Click(kOptionsEntryX, kOptionsEntryY);
    std::optional<Grab> after = Await(optionsShown);
    ASSERT_TRUE(after) << Log();
    EXPECT_NE(area(*after, 526, kMusicRowY, 714, kMusicRowY + kRowHeight),
              area(*before, 526, kMusicRowY, 714, kMusicRowY + kRowHeight))
        << "the music's slider stands where it stood";
    EXPECT_EQ(area(*after, 526, kSoundRowY, 714, kSoundRowY + kRowHeight),
              area(*before, 526, kSoundRowY, 714, kSoundRowY + kRowHeight));
    Press(XK_Escape);
    EXPECT_TRUE(Await(menuShown)) << Log();
    EXPECT_TRUE(quitsCleanly()) << Log();
}

#else

TEST(TitleScreen, ShowsTheMenuOnAnXServerAndQuitsFromIt) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

TEST(TitleScreen, OptionsFromTheMenuAreKeptForTheNextStart) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

#endif
