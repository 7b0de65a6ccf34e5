// The real program on a virtual X server, driven as a player would: it
// opens its window with the game's icon, shows the title screen (checked in
// a screen grab taken with Ctrl+S), and a click on "Salir" ends it with exit
// code 0.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
#include "app/XGrab.h"

using namespace velmora::test::xgrab;

namespace {

constexpr int kTitleWidth = kScreenWidth;
constexpr int kTitleHeight = kScreenHeight;

} // namespace

TEST(TitleScreen, ShowsTheMenuOnAnXServerAndQuitsFromIt) {
    Child server;
    std::string why;
    const std::string display = StartXvfb(server, why);
    if (display.empty()) GTEST_SKIP() << "no virtual X server: " << why;
    Display* dpy = XOpenDisplay(display.c_str());
    if (!dpy) GTEST_SKIP() << "cannot connect to the virtual X server " << display;
    // Windows of other programs may come and go: a request on one that just
    // went is no failure.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    int eventBase, errorBase, major, minor;
    if (!XTestQueryExtension(dpy, &eventBase, &errorBase, &major, &minor)) {
        XCloseDisplay(dpy);
        GTEST_SKIP() << "the virtual X server has no XTest";
    }

    velmora::test::TempDir dir(true);
    velmora::test::LinkDataSet(dir.Path());
    std::vector<std::string> env = ProgramEnvironment(display);
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);

    // What the program says goes to a file, shown when something fails.
    Child program;
    posix_spawn_file_actions_t output;
    posix_spawn_file_actions_init(&output);
    posix_spawn_file_actions_addopen(&output, 2, "program.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_TRUE(program.Spawn({VELMORA_PROGRAM, "/norescheck", "/nointro"}, envp.data(), &output));
    posix_spawn_file_actions_destroy(&output);
    auto log = [&dir] { return "program's messages:\n" + dir.Read("program.log"); };

    // The window appears once start-up is through.
    std::optional<Window> window;
    for (int i = 0; i < 300 && !window && program.Running(); ++i) {
        window = FindWindow(dpy, DefaultRootWindow(dpy), "Velmora - Marvantia");
        if (!window) SleepMs(20);
    }
    ASSERT_TRUE(window) << "no game window; " << log();
    // The window is made once for the whole run: it must not be remade when
    // the renderer comes (nor later).
    const Window first = *window;

    auto takeGrab = [&] { return TakeGrab(dpy, program); };
    std::optional<Grab> grab = takeGrab();
    ASSERT_TRUE(grab) << "no readable screen grab in grabs/; " << log();
    ASSERT_EQ(grab->width, kTitleWidth);
    ASSERT_EQ(grab->height, kTitleHeight);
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
    window = FindWindow(dpy, DefaultRootWindow(dpy), "Velmora - Marvantia");
    ASSERT_TRUE(window);
    EXPECT_EQ(*window, first) << "the window was made again";
    const auto icon = IconSize(dpy, *window);
    EXPECT_GT(icon.first, 0u) << "the window has no icon";
    EXPECT_EQ(icon.first, icon.second);

    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(dpy, *window, &a));
    int rootX = 0, rootY = 0;
    Window child;
    XTranslateCoordinates(dpy, *window, DefaultRootWindow(dpy), 0, 0, &rootX, &rootY, &child);
    // A point of the title screen in root-window coordinates (the game
    // scales its 800 x 600 picture to the window).
    auto toRoot = [&](int x, int y) {
        return std::pair{rootX + x * a.width / kTitleWidth, rootY + y * a.height / kTitleHeight};
    };

    // The mouse on "Multijugador" lights its strip.
    auto [hx, hy] = toRoot(200, 280);
    XTestFakeMotionEvent(dpy, -1, hx, hy, CurrentTime);
    XFlush(dpy);
    SleepMs(100);
    auto brightness = [](const Grab& g, int x, int y) { return g.At(x, y)[0] + g.At(x, y)[1] + g.At(x, y)[2]; };
    // A loaded machine may take a few frames to see the mouse and light the
    // strip: grab again for a while before calling it unlit.
    std::optional<Grab> lit;
    for (int tries = 0; tries < 8; ++tries) {
        lit = takeGrab();
        ASSERT_TRUE(lit) << "no second grab; " << log();
        if (brightness(*lit, 160, 272) > brightness(*grab, 160, 272) + 30) break;
        SleepMs(250);
    }
    EXPECT_GT(brightness(*lit, 160, 272), brightness(*grab, 160, 272) + 30) << "the entry under the mouse is not lit";
    EXPECT_EQ(brightness(*lit, 60, 424), brightness(*grab, 60, 424)) << "another entry changed";

    // A click on "Salir" ends the program with exit code 0.
    auto [qx, qy] = toRoot(60, 424);
    XTestFakeMotionEvent(dpy, -1, qx, qy, CurrentTime);
    XFlush(dpy);
    SleepMs(60);
    XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
    XFlush(dpy);
    SleepMs(60);
    XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
    XFlush(dpy);
    std::optional<int> status = program.Wait(10000);
    XCloseDisplay(dpy);
    ASSERT_TRUE(status) << "the program did not end after the click on quit; " << log();
    ASSERT_TRUE(WIFEXITED(*status)) << log();
    EXPECT_EQ(WEXITSTATUS(*status), 0) << log();
}

// "Opciones" from the menu: the screen shows its title and rows; the music's
// plus button and OK write VQ.CFG, the next start shows the louder music;
// Escape goes back to the menu.
TEST(TitleScreen, OptionsFromTheMenuAreKeptForTheNextStart) {
    Child server;
    std::string why;
    const std::string display = StartXvfb(server, why);
    if (display.empty()) GTEST_SKIP() << "no virtual X server: " << why;
    Display* dpy = XOpenDisplay(display.c_str());
    if (!dpy) GTEST_SKIP() << "cannot connect to the virtual X server " << display;
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    int eventBase, errorBase, major, minor;
    if (!XTestQueryExtension(dpy, &eventBase, &errorBase, &major, &minor)) {
        XCloseDisplay(dpy);
        GTEST_SKIP() << "the virtual X server has no XTest";
    }
    velmora::test::TempDir dir(true);
    velmora::test::LinkDataSet(dir.Path());
    std::vector<std::string> env = ProgramEnvironment(display);
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    auto log = [&dir] { return "program's messages:\n" + dir.Read("program.log"); };

    // The game's window fills the virtual screen: a point of the game is a
    // point of the root window.
    auto click = [&](int x, int y) {
        XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
        XFlush(dpy);
        SleepMs(80);
        XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
        XFlush(dpy);
        SleepMs(80);
        XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
        XFlush(dpy);
        SleepMs(150);
    };
    auto key = [&](KeySym sym) {
        Key(dpy, sym, true);
        SleepMs(60);
        Key(dpy, sym, false);
        SleepMs(200);
    };
    auto start = [&](Child& program) {
        posix_spawn_file_actions_t output;
        posix_spawn_file_actions_init(&output);
        posix_spawn_file_actions_addopen(&output, 2, "program.log", O_WRONLY | O_CREAT | O_APPEND, 0644);
        const bool spawned = program.Spawn({VELMORA_PROGRAM, "/norescheck", "/nointro"}, envp.data(), &output);
        posix_spawn_file_actions_destroy(&output);
        std::optional<Window> window;
        for (int i = 0; i < 300 && spawned && !window && program.Running(); ++i) {
            window = FindWindow(dpy, DefaultRootWindow(dpy), "Velmora - Marvantia");
            if (!window) SleepMs(20);
        }
        return window.has_value() && TakeGrab(dpy, program).has_value();
    };
    auto quit = [&](Child& program) {
        click(60, 424);
        std::optional<int> status = program.Wait(10000);
        return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
    };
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

    // What a grab shows: the options' white title at the top right, or the
    // menu's parchment strip of the quit entry.
    auto optionsShown = [](const Grab& g) {
        int white = 0;
        for (int y = 10; y < 66; ++y)
            for (int x = 540; x < 760; ++x)
                if (g.At(x, y)[0] > 230 && g.At(x, y)[1] > 230 && g.At(x, y)[2] > 230) ++white;
        return white > 200;
    };
    auto menuShown = [](const Grab& g) { return g.At(30, 424)[0] > 150; };
    // Grabs until one shows what is awaited (a loaded machine may take a
    // while to show it); that grab, or none.
    auto await = [&](Child& program, auto shown) -> std::optional<Grab> {
        for (int tries = 0; tries < 20; ++tries) {
            std::optional<Grab> g = TakeGrab(dpy, program);
            if (!g) return std::nullopt;
            if (shown(*g)) return g;
            SleepMs(250);
        }
        return std::nullopt;
    };

    Child program;
    ASSERT_TRUE(start(program)) << "no menu; " << log();
    click(kOptionsEntryX, kOptionsEntryY);
    std::optional<Grab> before = await(program, optionsShown);
    ASSERT_TRUE(before) << "no options screen; " << log();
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
        click(726, kMusicRowY + kRowHeight / 2);
        SleepMs(250);
    }
    click(614, 544);
    ASSERT_TRUE(await(program, menuShown)) << "OK did not lead back to the menu; " << log();
    const std::string config = dir.Read("VQ.CFG");
    int music = 0;
    const size_t at = config.find("LSMUSIK=");
    ASSERT_NE(at, std::string::npos) << config << log();
    music = std::atoi(config.c_str() + at + 8);
    EXPECT_GT(music, 80) << config;
    EXPECT_LE(music, 85) << config;
    // The options again, and Escape: the menu is back.
    click(kOptionsEntryX, kOptionsEntryY);
    ASSERT_TRUE(await(program, optionsShown)) << log();
    key(XK_Escape);
    EXPECT_TRUE(await(program, menuShown)) << "Escape did not lead back to the menu; " << log();
    ASSERT_TRUE(quit(program)) << log();

    // The next start shows the louder music and the same sound.
    Child next;
    ASSERT_TRUE(start(next)) << "no menu at the next start; " << log();
    click(kOptionsEntryX, kOptionsEntryY);
    std::optional<Grab> after = await(next, optionsShown);
    ASSERT_TRUE(after) << log();
    EXPECT_NE(area(*after, 526, kMusicRowY, 714, kMusicRowY + kRowHeight),
              area(*before, 526, kMusicRowY, 714, kMusicRowY + kRowHeight))
        << "the music's slider stands where it stood";
    EXPECT_EQ(area(*after, 526, kSoundRowY, 714, kSoundRowY + kRowHeight),
              area(*before, 526, kSoundRowY, 714, kSoundRowY + kRowHeight));
    key(XK_Escape);
    EXPECT_TRUE(await(next, menuShown)) << log();
    EXPECT_TRUE(quit(next)) << log();
    XCloseDisplay(dpy);
}

#else

TEST(TitleScreen, ShowsTheMenuOnAnXServerAndQuitsFromIt) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

TEST(TitleScreen, OptionsFromTheMenuAreKeptForTheNextStart) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

#endif
