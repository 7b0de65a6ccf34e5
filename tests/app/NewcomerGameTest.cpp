// A newcomer's first game in the real program on a virtual X server: the
// merchant's name typed into the settings, a game started, saved under a
// new name from the options, loaded again from inside the game, and the
// options opened and cancelled with the options file as it was.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
#include "app/ViewOnX.h"

#include <string>

using namespace velmora::test::xgrab;

namespace {

using NewcomerOnX = ProgramOnX;

// The options' title: white letters at the top right.
bool OptionsShown(const Grab& g) {
    int white = 0;
    for (int y = 14; y < 60; ++y)
        for (int x = 580; x < 760; ++x)
            if (g.At(x, y)[0] > 230 && g.At(x, y)[1] > 230 && g.At(x, y)[2] > 230) ++white;
    return white > 200;
}

// The saves' dark board of the load and save screen.
bool SavesBoardShown(const Grab& g) {
    int dark = 0;
    for (int y = 200; y < 480; y += 4)
        for (int x = 440; x < 730; x += 4)
            if (g.At(x, y)[0] + g.At(x, y)[1] + g.At(x, y)[2] < 120) ++dark;
    return dark > 70 * 72 * 8 / 10;
}

// A file of that name anywhere below the folder.
bool HasFile(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->path().filename() == name) return true;
    return false;
}

} // namespace

TEST_F(NewcomerOnX, TypeANameSaveLoadInsideTheGameAndCancelTheOptions) {
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    Click(287, 246);
    ASSERT_TRUE(Await(SettingsShown, 20)) << "no settings; " << Log();
    // The first-name box: its old name erased, a new one typed.
    Click(600, 127);
    Press(XK_End);
    for (int i = 0; i < 12; ++i) Press(XK_BackSpace, 30);
    Key(m_dpy, XK_Shift_L, true);
    Press(XK_g);
    Key(m_dpy, XK_Shift_L, false);
    for (KeySym k : {XK_u, XK_n, XK_i, XK_l, XK_d, XK_a}) Press(k, 30);
    Click(674, 560);
    ASSERT_TRUE(Await(TownShown, 60)) << "no game; " << Log();
    EXPECT_NE(m_dir.Read("VQ.CFG").find("VORNAME=Gunilda"), std::string::npos) << m_dir.Read("VQ.CFG");

    // Escape shows the options; "Guardar partida" the saves; a new name.
    Press(XK_Escape);
    ASSERT_TRUE(Await(OptionsShown)) << "no options; " << Log();
    Click(380, 558);
    ASSERT_TRUE(Await(SavesBoardShown)) << "no save screen; " << Log();
    Click(590, 150);
    for (KeySym k : {XK_v, XK_i, XK_a, XK_j, XK_e}) Press(k, 30);
    Press(XK_Return);
    ASSERT_TRUE(Await(TownShown, 40)) << "not back in the game; " << Log();
    for (int i = 0; i < 50 && !HasFile(m_dir.Path(), "viaje.vlm"); ++i) SleepMs(100);
    ASSERT_TRUE(HasFile(m_dir.Path(), "viaje.vlm")) << "nothing saved; " << Log();

    // Loaded again from inside the game, twice (a double click on its row).
    for (int round = 0; round < 2; ++round) {
        Press(XK_Escape);
        ASSERT_TRUE(Await(OptionsShown)) << "no options; " << Log();
        Click(250, 558);
        ASSERT_TRUE(Await(SavesBoardShown)) << "no load screen; " << Log();
        Click(500, 146);
        Click(500, 146);
        ASSERT_TRUE(Await(TownShown, 60)) << "the loaded game did not show; " << Log();
        EXPECT_TRUE(m_program.Running()) << Log();
    }

    // The options opened and cancelled leave the file as it was.
    const std::string before = m_dir.Read("VQ.CFG");
    Press(XK_Escape);
    ASSERT_TRUE(Await(OptionsShown)) << "no options; " << Log();
    Click(510, 558);
    ASSERT_TRUE(Await(TownShown, 40)) << "not back in the game; " << Log();
    EXPECT_EQ(m_dir.Read("VQ.CFG"), before);
    EXPECT_NE(before.find("LSMUSIK="), std::string::npos) << before;
    EXPECT_EQ(before.find("LSMUSIK=0\n"), std::string::npos) << before;
    EXPECT_TRUE(m_program.Running()) << Log();
}

#else

TEST(NewcomerOnX, TypeANameSaveLoadInsideTheGameAndCancelTheOptions) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

#endif
