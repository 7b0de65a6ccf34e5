// The developer's window beside a running game on a virtual X server: the
// program started with "--debug-window" opens it at the top left, the
// keypad's + in it moves its own town on, its menu shows the game's events,
// convoys and letters, and the game's view stays where it was; its
// "Bürgermeister" makes the player the mayor the town hall names, and its
// "Geschenk" adds a ship to his fleet list.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
// First: the tile geometry comes before the X headers.
#include "app/TownOnX.h"

#include "app/ChartOnX.h"

#include <chrono>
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

namespace {

// What the view calls the town hall.
constexpr int kTownHallType = 3;
// The hall's menu column right of the view: "Alcalde", the third of its
// buttons, and "Arcas de la ciudad", the seventh, which only the town's
// mayor may choose.
constexpr int kMayorButtonX = 625, kMayorButtonY = 457;
// The hall window's close button.
constexpr int kHallCloseX = 452, kHallCloseY = 560;
constexpr int kCoffersButtonLeft = 540, kCoffersButtonTop = 562, kCoffersButtonRight = 712, kCoffersButtonBottom = 584;
// The mayor page's lines that name the mayor, inside the hall's window.
constexpr int kMayorLeft = kWindowLeft + 50, kMayorTop = kWindowTop + 150;
constexpr int kMayorRight = kWindowRight - 50, kMayorBottom = kWindowTop + 330;
// The fleet list's parchment over the view.
constexpr int kFleetLeft = kWindowLeft, kFleetTop = kWindowTop, kFleetRight = kWindowRight, kFleetBottom = kWindowBottom;

// The developer's window over a home town of the real program the test can
// find its way in: the window's entries are chosen with the window raised,
// the game is played with it lowered. Every step waits for what it brings
// about, on the game's screen or in the window's picture, up to a deadline.
class DebugTownOnX : public TownOnX {
protected:
    DebugTownOnX() {
        m_extraArgs = {"--debug-window"};
        m_serverSeconds = 420;
    }
    void FocusOn(Window w) {
        XSetInputFocus(m_dpy, w, RevertToPointerRoot, CurrentTime);
        XSync(m_dpy, False);
    }
    // The window's picture until `shown` holds of it: that picture, or none
    // after `seconds`.
    template <class Shown> std::optional<Grab> AwaitWindow(Window w, Shown shown, int seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end && m_program.Running()) {
            if (std::optional<Grab> g = WindowImage(w); g && shown(*g)) return g;
            SleepMs(100);
        }
        return std::nullopt;
    }
    // The entry `item` of "Einstellungen" below `separators` separators,
    // chosen in the raised debug window; `confirm` closes the dialog it
    // opens with Return. Then the game has the keys again.
    void ChooseSetting(int item, int separators, bool confirm = false) {
        const std::optional<Window> debug = FindWindow(m_dpy, DefaultRootWindow(m_dpy), "Velmora Debug Window");
        ASSERT_TRUE(debug) << "no debug window; " << Log();
        XRaiseWindow(m_dpy, *debug);
        FocusOn(*debug);
        const int itemY = 20 + item * 18 + separators * 8 + 9;
        // The popup stands once the rows down to the entry change; a window
        // raised late missed the click, which is given again.
        std::optional<Grab> popup;
        for (int tries = 0; tries < 5 && !popup; ++tries) {
            // The raised window painted: its picture holds still.
            std::optional<Grab> closed;
            AwaitWindow(
                *debug,
                [&](const Grab& g) {
                    const bool still = closed && SameBand(*closed, g, 0, itemY + 12);
                    closed = g;
                    return still;
                },
                10);
            ASSERT_TRUE(closed) << "the debug window shows nothing; " << Log();
            Click(160, 8);
            popup = AwaitWindow(*debug, [&](const Grab& g) { return !SameBand(*closed, g, 20, itemY + 12); }, 3);
        }
        ASSERT_TRUE(popup) << "no popup under \"Einstellungen\"; " << Log();
        Click(190, itemY);
        const std::optional<Grab> chosen =
            AwaitWindow(*debug, [&](const Grab& g) { return !SameBand(*popup, g, 20, itemY + 12); }, 10);
        ASSERT_TRUE(chosen) << "the popup stays; " << Log();
        if (confirm) {
            // The dialog's rows over the window's view.
            const std::optional<Grab> dialog = AwaitWindow(
                *debug, [&](const Grab& g) { return !SameBand(*popup, g, 200, 400); }, 10);
            ASSERT_TRUE(dialog) << "no dialog; " << Log();
            Press(XK_Return);
            ASSERT_TRUE(AwaitWindow(*debug, [&](const Grab& g) { return !SameBand(*dialog, g, 200, 400); }, 10))
                << "the dialog stays; " << Log();
        }
        XLowerWindow(m_dpy, *debug);
        ASSERT_TRUE(m_window);
        FocusOn(*m_window);
    }
    void LowerDebugWindow() {
        if (const std::optional<Window> debug = FindWindow(m_dpy, DefaultRootWindow(m_dpy), "Velmora Debug Window"))
            XLowerWindow(m_dpy, *debug);
        if (m_window) FocusOn(*m_window);
    }
    // The hall's mayor page opened from the town, once the hall's menu has
    // unrolled and the page is drawn; none after a few tries.
    std::optional<Grab> OpenTheMayorPage() {
        const std::optional<Grab> town = Await(TownShown);
        if (!town) return Failed("no town to click the hall in; " + Log());
        Move(m_hallX, m_hallY);
        Click(m_hallX, m_hallY);
        const std::optional<Grab> menu =
            Await([&](const Grab& g) { return Changed(*town, g, kMenuLeft, 100, kMenuRight, kMenuBottom) > 20; }, 20);
        if (!menu) return Failed("the hall's menu did not unroll; " + Log());
        // The menu's slide ends before its buttons take clicks.
        const std::optional<Grab> still = Await(
            [last = *menu](const Grab& g) mutable {
                const bool same = Changed(last, g, kMenuLeft, 100, kMenuRight, kMenuBottom) == 0;
                last = g;
                return same;
            },
            20);
        if (!still) return Failed("the hall's menu never stood still; " + Log());
        Click(kMayorButtonX, kMayorButtonY);
        return Await([&](const Grab& g) { return Changed(*still, g, kMayorLeft, kMayorTop, kMayorRight, kMayorBottom) > 2; },
                     20);
    }
    // The hall closed and the town in view again.
    bool CloseTheHall() {
        Click(kHallCloseX, kHallCloseY);
        return Await(TownShown, 20).has_value();
    }

    // Scrolls the shown home town to its hall and clicks it: the grab once
    // the hall's menu has unrolled, or none. The hall's walls stand some rows
    // above its anchor: the click tries a few of them.
    std::optional<Grab> OpenTheTownHall(const HomeTown& home) {
        int col = -1, row = -1;
        for (const Placed& p : home.placed)
            if (p.type == kTownHallType && col < 0) col = p.row + home.map.gridCol, row = p.col + home.map.gridRow;
        if (col < 0) return Failed("no town hall in the home town");
        if (!ToTheTopAndRight(std::max(0, col - 8))) return Failed("the view did not scroll; " + Log());
        if (!DownTo(std::max(0, row - 24))) return Failed("the view did not scroll down; " + Log());
        const Grab before = *m_grab;
        for (int up : {3, 2, 5, 1}) {
            const auto [x, y] = TileOnScreen(col, row - up, m_left, m_top);
            if (!InView(x, y, 20)) continue;
            Move(x, y);
            Click(x, y);
            m_hallX = x;
            m_hallY = y;
            if (const std::optional<Grab> menu = Await(
                    [&](const Grab& g) { return Changed(before, g, kMenuLeft, 100, kMenuRight, kMenuBottom) > 20; }, 12))
                // The menu's slide ends before its buttons take clicks.
                return Await(
                    [last = *menu](const Grab& g) mutable {
                        const bool same = Changed(last, g, kMenuLeft, 100, kMenuRight, kMenuBottom) == 0;
                        last = g;
                        return same;
                    },
                    20);
        }
        if (std::optional<Grab> seen = TakeGrab()) Keep(*seen, "debug-townhall-click.png");
        return Failed("no town hall menu after clicks around tile " + std::to_string(col) + "," + std::to_string(row) +
                      "; " + Log());
    }
    static std::optional<Grab> Failed(const std::string& why) {
        ADD_FAILURE() << why;
        return std::nullopt;
    }
    // Where the hall took the click.
    int m_hallX = 0, m_hallY = 0;
};

} // namespace

// A new one-player game of a program started with "--debug-window": the
// town hall's mayor page of the home town names a mayor of the town's own
// people; "Bürgermeister" in the debug window, with the home town chosen,
// makes the player the mayor, whom the page then names, and the town's
// coffers open to him. "Geschenk" adds a ship to the fleet list F6 shows.
TEST_F(DebugTownOnX, TheDebugWindowMakesThePlayerMayorAndGivesHimAShip) {
    std::string why;
    const std::optional<HomeTown> home = BuildHomeTown(why);
    ASSERT_TRUE(home) << why;
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    LowerDebugWindow();
    ASSERT_TRUE(StartNewGame()) << "no game screen; " << Log();
    // "aktueller Ort": the choice opens on the player's home town.
    ASSERT_NO_FATAL_FAILURE(ChooseSetting(1, 0, true));

    const std::optional<Grab> menu = OpenTheTownHall(*home);
    ASSERT_TRUE(menu);
    Keep(*menu, "debug-townhall-menu.png");
    Click(kMayorButtonX, kMayorButtonY);
    const std::optional<Grab> before =
        Await([&](const Grab& g) { return Changed(*menu, g, kMayorLeft, kMayorTop, kMayorRight, kMayorBottom) > 2; });
    ASSERT_TRUE(before) << "no mayor page; " << Log();
    Keep(*before, "debug-townhall-mayor-before.png");

    // The game's time stands while a hall's page is read: the player
    // leaves the hall for the window's command to be carried out, and
    // looks at the page again until it names the new mayor.
    ASSERT_TRUE(CloseTheHall()) << "the hall stays; " << Log();
    ASSERT_NO_FATAL_FAILURE(ChooseSetting(4, 1)); // "Bürgermeister"
    auto namesTheNewMayor = [&](const Grab& g) {
        return Changed(*before, g, kMayorLeft, kMayorTop, kMayorRight, kMayorBottom) > 2 &&
               Changed(*before, g, kCoffersButtonLeft, kCoffersButtonTop, kCoffersButtonRight, kCoffersButtonBottom) > 5;
    };
    std::optional<Grab> after;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (std::chrono::steady_clock::now() < deadline && m_program.Running()) {
        after = OpenTheMayorPage();
        ASSERT_TRUE(after);
        if (namesTheNewMayor(*after)) break;
        ASSERT_TRUE(CloseTheHall()) << "the hall stays; " << Log();
    }
    ASSERT_TRUE(after);
    Keep(*after, "debug-townhall-mayor-after.png");
    EXPECT_GT(Changed(*before, *after, kMayorLeft, kMayorTop, kMayorRight, kMayorBottom), 2)
        << "the mayor page still names the town's own mayor";
    EXPECT_GT(Changed(*before, *after, kCoffersButtonLeft, kCoffersButtonTop, kCoffersButtonRight, kCoffersButtonBottom), 5)
        << "the coffers stay closed to the new mayor";

    // The fleet list: one ship of a new game, two after the gift.
    ASSERT_TRUE(CloseTheHall()) << "the hall stays; " << Log();
    const std::optional<Grab> town = TakeGrab();
    ASSERT_TRUE(town);
    Press(XK_F6);
    const std::optional<Grab> fleet =
        Await([&](const Grab& g) { return Changed(*town, g, kFleetLeft, kFleetTop, kFleetRight, kFleetBottom) > 20; });
    ASSERT_TRUE(fleet) << "no fleet list; " << Log();
    Keep(*fleet, "debug-fleet-before.png");
    ASSERT_NO_FATAL_FAILURE(ChooseSetting(15, 1)); // "Geschenk"
    const std::optional<Grab> gift =
        Await([&](const Grab& g) { return Changed(*fleet, g, kFleetLeft, kFleetTop, kFleetRight, kFleetBottom) > 1; }, 60);
    if (std::optional<Grab> seen = TakeGrab()) Keep(*seen, "debug-fleet-gift.png");
    EXPECT_TRUE(gift) << "the fleet list shows no second ship; " << Log();
    EXPECT_TRUE(m_program.Running()) << Log();
}

#endif
