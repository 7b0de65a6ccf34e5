// The developer's window beside a running game on a virtual X server: the
// program started with "--debug-window" opens it at the top left, the
// keypad's + in it moves its own town on, its menu shows the game's events,
// convoys and letters, and the game's view stays where it was.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
#include "app/ViewOnX.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace velmora::test::xgrab;

namespace {

class DebugWindowOnX : public ProgramOnX {
protected:
    DebugWindowOnX() { m_extraArgs = {"--debug-window"}; }
    // The keys go to `w`: each window takes them from the window system's
    // focus, which the program's second window may have taken.
    void FocusOn(Window w) {
        XSetInputFocus(m_dpy, w, RevertToPointerRoot, CurrentTime);
        XFlush(m_dpy);
        SleepMs(200);
    }
    std::optional<Window> DebugWindow() const {
        return FindWindow(m_dpy, DefaultRootWindow(m_dpy), "Velmora Debug Window");
    }
};

// Dark ink of the window's text in a band of rows.
int InkIn(const Grab& g, int top, int bottom) {
    int ink = 0;
    for (int y = top; y < bottom && y < g.height; ++y)
        for (int x = 0; x < 400 && x < g.width; ++x)
            if (g.At(x, y)[0] + g.At(x, y)[1] + g.At(x, y)[2] < 200) ++ink;
    return ink;
}

// With VELMORA_KEEP_GRABS set to a folder, the window's pictures are kept
// there to be looked at.
void Keep(const Grab& g, const std::string& name) {
    const char* folder = std::getenv("VELMORA_KEEP_GRABS");
    if (!folder) return;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = unsigned(g.width);
    image.height = unsigned(g.height);
    image.format = PNG_FORMAT_RGB;
    png_image_write_to_file(&image, (std::string(folder) + "/" + name).c_str(), 0, g.rgb.data(), 0, nullptr);
}

bool SameBand(const Grab& a, const Grab& b, int top, int bottom) {
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < 400; ++x)
            if (std::memcmp(a.At(x, y), b.At(x, y), 3) != 0) return false;
    return true;
}

} // namespace

// The window's picture follows its keys and menu while the game repaints only
// pieces of its own screen (the game's clip region once kept the picture as
// it was first painted).
TEST_F(DebugWindowOnX, WatchesTheRunningGameWithoutMovingIt) {
    m_serverSeconds = 300;
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    const std::optional<Window> debug = DebugWindow();
    ASSERT_TRUE(debug) << "no debug window; " << Log();
    // The debug window lies over the game at the top left: below it while
    // the game is played with the pointer, above it for its own keys.
    XLowerWindow(m_dpy, *debug);
    FocusOn(*m_window);
    ASSERT_TRUE(StartNewGame()) << Log();
    const std::optional<Grab> before = Await(TownShown, 60);
    ASSERT_TRUE(before) << "no home town; " << Log();

    XRaiseWindow(m_dpy, *debug);
    FocusOn(*debug);
    Move(400, 300);
    SleepMs(1500); // a second's refresh while time runs
    const std::optional<Grab> home = WindowImage(*debug);
    ASSERT_TRUE(home);
    Keep(*home, "debug-home.png");
    EXPECT_GT(InkIn(*home, 70, 500), 2000) << "view 0: the home town's goods";
    Press(XK_KP_Add);
    SleepMs(1500);
    const std::optional<Grab> next = WindowImage(*debug);
    ASSERT_TRUE(next);
    Keep(*next, "debug-next.png");
    // The town line under the date changed; the menu bar did not.
    EXPECT_FALSE(SameBand(*home, *next, 40, 62));
    EXPECT_TRUE(SameBand(*home, *next, 0, 18));

    // "Ansicht", then "Ereignisse", "Konvois" and "Briefe": each view of the
    // running game in turn (18 px an item, 8 a separator, under the bar).
    std::vector<Grab> views;
    for (int item : {17, 18, 22}) {
        Click(90, 8);
        Click(120, 20 + item * 18 + 3 * 8 + 9);
        SleepMs(1200);
        const std::optional<Grab> shown = WindowImage(*debug);
        ASSERT_TRUE(shown);
        Keep(*shown, "debug-view-" + std::to_string(item) + ".png");
        views.push_back(*shown);
    }
    EXPECT_GT(InkIn(views[0], 48, 66), 50) << "the first pending event's row";
    EXPECT_FALSE(SameBand(views[0], views[1], 20, 120));
    EXPECT_FALSE(SameBand(views[1], views[2], 20, 120));
    EXPECT_TRUE(m_program.Running());

    // "Einstellungen": the town choice opens over the view and takes the
    // keys until OK closes it; "Geschenk" gives the player a ship in the
    // shown town, which the town views' header lists.
    Click(90, 8);
    Click(120, 20 + 9); // back to the town's goods
    SleepMs(1200);
    const std::optional<Grab> view = WindowImage(*debug);
    ASSERT_TRUE(view);
    Click(160, 8);
    Click(190, 20 + 1 * 18 + 9);
    SleepMs(1200);
    const std::optional<Grab> choice = WindowImage(*debug);
    ASSERT_TRUE(choice);
    Keep(*choice, "debug-town-choice.png");
    EXPECT_FALSE(SameBand(*view, *choice, 200, 400)) << "the dialog over the view";
    Press(XK_Return); // the player's home town, the first of his towns
    SleepMs(1200);
    const std::optional<Grab> shown = WindowImage(*debug);
    ASSERT_TRUE(shown);
    Click(160, 8);
    Click(190, 20 + 15 * 18 + 1 * 8 + 9);
    SleepMs(1500);
    const std::optional<Grab> gift = WindowImage(*debug);
    ASSERT_TRUE(gift);
    Keep(*gift, "debug-gift.png");
    // The rows of the player's ships in the town, right of the header.
    bool changed = false;
    for (int y = 150; y < 200 && !changed; ++y)
        for (int x = 620; x < 800 && x < gift->width && !changed; ++x)
            changed = std::memcmp(shown->At(x, y), gift->At(x, y), 3) != 0;
    EXPECT_TRUE(changed) << "the ships of the player in the town";
    EXPECT_TRUE(m_program.Running());

    XLowerWindow(m_dpy, *debug);
    FocusOn(*m_window);
    Move(250, 300);
    const std::optional<Grab> after = TakeGrab();
    ASSERT_TRUE(after) << Log();
    Keep(*after, "game-after.png");
    EXPECT_TRUE(TownShown(*after));
    EXPECT_GT(ShiftMatch(*before, *after, 0, 0), 80) << "the game's view did not move";
    EXPECT_TRUE(m_program.Running());
}

#endif
