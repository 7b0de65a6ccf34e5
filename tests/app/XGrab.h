#pragma once
// The real program on a virtual X server: the server, the program's window,
// synthetic keys and clicks, and the screen grabs the program writes on
// Ctrl+S, read back for pixel checks.
#include "app/DataSetLink.h"
#include "kit/TempDir.h"
#include "kit/VirtualX.h"
#include "platform/base/System.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <png.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace velmora::test::xgrab {

namespace fs = std::filesystem;
using velmora::SleepMs;

inline std::optional<Window> FindWindow(Display* dpy, Window parent, const char* title) {
    Window root, up, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, parent, &root, &up, &children, &count)) return std::nullopt;
    std::optional<Window> found;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes a;
        if (XFetchName(dpy, children[i], &name) && name && std::strcmp(name, title) == 0 &&
            XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable)
            found = children[i];
        if (name) XFree(name);
        if (!found) found = FindWindow(dpy, children[i], title);
    }
    if (children) XFree(children);
    return found;
}

// Width and height of the window's icon as the window system holds it.
inline std::pair<unsigned long, unsigned long> IconSize(Display* dpy, Window w) {
    Atom icon = XInternAtom(dpy, "_NET_WM_ICON", True);
    if (icon == None) return {0, 0};
    Atom type;
    int format;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::pair<unsigned long, unsigned long> size{0, 0};
    if (XGetWindowProperty(dpy, w, icon, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
            Success &&
        data && format == 32 && items >= 2) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        size = {values[0], values[1]};
    }
    if (data) XFree(data);
    return size;
}

inline void Key(Display* dpy, KeySym sym, bool down) {
    XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, sym), down ? True : False, CurrentTime);
    XFlush(dpy);
}

struct Grab {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
};

inline std::optional<Grab> ReadGrab(const fs::path& file) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    Grab g;
    g.width = int(image.width);
    g.height = int(image.height);
    g.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, g.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return g;
}

// The grabs in a program's folder of grabs.
inline std::set<fs::path> Grabs(const fs::path& folder) {
    std::set<fs::path> files;
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        for (const auto& e : fs::directory_iterator(folder, ec))
            if (e.path().extension() == ".png") files.insert(e.path());
    return files;
}

// Waits until the grabs have stopped coming.
inline void Settle(const fs::path& folder) {
    std::set<fs::path> last = Grabs(folder);
    for (int quiet = 0, i = 0; quiet < 3 && i < 50; ++i) {
        SleepMs(100);
        const std::set<fs::path> now = Grabs(folder);
        quiet = now == last ? quiet + 1 : 0;
        last = now;
    }
}

// Ctrl+S until the program's frames are through and a grab is there. A
// press the program has not taken yet may still give a grab later: the grabs
// must have stopped coming before and after each new one.
inline std::optional<Grab> TakeGrab(Display* dpy, Child& program, const fs::path& folder) {
    Settle(folder);
    const std::set<fs::path> before = Grabs(folder);
    std::set<fs::path> now = before;
    for (int tries = 0; tries < 15 && now == before && program.Running(); ++tries) {
        Key(dpy, XK_Control_L, true);
        Key(dpy, XK_s, true);
        SleepMs(40);
        Key(dpy, XK_s, false);
        Key(dpy, XK_Control_L, false);
        for (int i = 0; i < 40 && now == before; ++i) {
            SleepMs(25);
            now = Grabs(folder);
        }
    }
    if (now == before) return std::nullopt;
    Settle(folder);
    return ReadGrab(*Grabs(folder).rbegin());
}

// The program's environment on the display.
inline std::vector<std::string> ProgramEnvironment(const std::string& display) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("DISPLAY=", 0) != 0 && v.rfind("RDX_VIDEO=", 0) != 0 && v.rfind("SDL_VIDEODRIVER=", 0) != 0 &&
            v.rfind("LSAN_OPTIONS=", 0) != 0)
            env.push_back(v);
    }
    env.push_back("DISPLAY=" + display);
    env.push_back("SDL_VIDEODRIVER=x11");
    // The window system's client libraries keep allocations for the life of
    // the process (some in modules unloaded before the leak check could
    // name them). The program's own leaks are checked by the null-video
    // run of the start-up tests.
    env.push_back("LSAN_OPTIONS=detect_leaks=0");
    return env;
}


// One program on a virtual X server of its own, in a working folder of its
// own that sees the data set: its window, keys and clicks by XTest, and the
// grabs it writes on Ctrl+S. Two of them play one network game on two
// screens.
class XProgram {
public:
    // `enter`: the folder is the test's working folder too, so that what the
    // test writes there (a saved game) is the program's.
    explicit XProgram(bool enter = true) : m_dir(enter) {}
    ~XProgram() { Close(); }
    XProgram(const XProgram&) = delete;
    XProgram& operator=(const XProgram&) = delete;

    // The server and the folder: empty, or why no program can run here.
    std::string Open() {
        m_display = StartXvfb(m_server, m_why, m_serverSeconds);
        if (m_display.empty()) return "no virtual X server: " + m_why;
        m_dpy = XOpenDisplay(m_display.c_str());
        if (!m_dpy) return "cannot connect to the virtual X server " + m_display;
        // Windows of other programs may come and go: a request on one that
        // just went is no failure.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        int eventBase, errorBase, major, minor;
        if (!XTestQueryExtension(m_dpy, &eventBase, &errorBase, &major, &minor))
            return "the virtual X server has no XTest";
        LinkDataSet(m_dir.Path());
        fs::create_directories(m_dir.Path() / "maps");
        fs::create_symlink(fs::path(VELMORA_DATA_DIR) / "maps/Standard24.gmf",
                           m_dir.Path() / "maps/Standard24.gmf");
        m_env = ProgramEnvironment(m_display);
        return {};
    }
    void Close() {
        m_program.Stop();
        if (m_dpy) XCloseDisplay(m_dpy);
        m_dpy = nullptr;
    }

    // Starts the program and waits for its menu; false if it did not come.
    bool Start() {
        std::vector<char*> envp;
        for (auto& v : m_env) envp.push_back(v.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t output;
        posix_spawn_file_actions_init(&output);
        posix_spawn_file_actions_addchdir_np(&output, m_dir.Path().c_str());
        posix_spawn_file_actions_addopen(&output, 2, (m_dir.Path() / "program.log").c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
        std::vector<std::string> args = {VELMORA_PROGRAM, "/norescheck", "/nointro"};
        args.insert(args.end(), m_extraArgs.begin(), m_extraArgs.end());
        const bool spawned = m_program.Spawn(args, envp.data(), &output);
        posix_spawn_file_actions_destroy(&output);
        std::optional<Window> window;
        for (int i = 0; i < 500 && spawned && !window && m_program.Running(); ++i) {
            window = FindWindow(m_dpy, DefaultRootWindow(m_dpy), "Velmora - Marvantia");
            if (!window) SleepMs(20);
        }
        m_window = window;
        return window && Await([](const Grab& g) { return g.At(30, 424)[0] > 150; });
    }

    // The game's window as it stands now, or none.
    std::optional<Window> GameWindow() const {
        return FindWindow(m_dpy, DefaultRootWindow(m_dpy), "Velmora - Marvantia");
    }
    // "Salir" on the menu: the program's exit status once it has ended, or
    // none if it still runs after ten seconds. Start() may follow, for the
    // next run in the same folder.
    std::optional<int> Quit() {
        Click(60, 424);
        return m_program.Wait(10000);
    }

    // A click at a point of the game (the window fills the screen); button
    // 3 is the right one.
    void Click(int x, int y, unsigned button = 1) {
        XTestFakeMotionEvent(m_dpy, -1, x, y, CurrentTime);
        XFlush(m_dpy);
        SleepMs(80);
        XTestFakeButtonEvent(m_dpy, button, True, CurrentTime);
        XFlush(m_dpy);
        SleepMs(80);
        XTestFakeButtonEvent(m_dpy, button, False, CurrentTime);
        XFlush(m_dpy);
        SleepMs(150);
    }
    // A key pressed for `ms` and let go.
    void Press(KeySym sym, int ms = 60) {
        Key(m_dpy, sym, true);
        SleepMs(ms);
        Key(m_dpy, sym, false);
        SleepMs(200);
    }
    // A mouse button pressed or let go where the mouse is; button 3 is
    // the right one.
    void Button(unsigned button, bool down) {
        XTestFakeButtonEvent(m_dpy, button, down ? True : False, CurrentTime);
        XFlush(m_dpy);
        SleepMs(80);
    }
    // The mouse to a point of the game.
    void Move(int x, int y) {
        XTestFakeMotionEvent(m_dpy, -1, x, y, CurrentTime);
        XFlush(m_dpy);
        SleepMs(80);
    }

    std::optional<Grab> TakeGrab() { return xgrab::TakeGrab(m_dpy, m_program, m_dir.Path() / "grabs"); }
    // Grabs until one shows what is awaited (a loaded machine may take a
    // while); that grab, or none.
    template <class Shown>
    std::optional<Grab> Await(Shown shown, int tries = 30) {
        for (int i = 0; i < tries && m_program.Running(); ++i) {
            std::optional<Grab> g = TakeGrab();
            if (g && shown(*g)) return g;
            SleepMs(300);
        }
        return std::nullopt;
    }

    // From the menu, "Nueva partida" and "Jugar": a one-player game whose
    // game screen shows; false if the settings stayed.
    bool StartNewGame() {
        Click(287, 246);
        if (!Await(SettingsShown)) return false;
        Click(674, 560);
        return Await([](const Grab& g) { return !SettingsShown(g); }, 60).has_value();
    }
    // The new-game settings: their white title at the top right.
    static bool SettingsShown(const Grab& g) {
        int white = 0;
        for (int y = 10; y < 66; ++y)
            for (int x = 540; x < 760; ++x)
                if (g.At(x, y)[0] > 230 && g.At(x, y)[1] > 230 && g.At(x, y)[2] > 230) ++white;
        return white > 200;
    }

    std::string Log() const { return "program's messages:\n" + m_dir.Read("program.log"); }

    // The window's picture as the server holds it (the window must be
    // unobscured: no backing store keeps the covered parts).
    std::optional<Grab> WindowImage(Window w) const {
        XWindowAttributes a;
        if (!XGetWindowAttributes(m_dpy, w, &a)) return std::nullopt;
        // Only the part on the screen can be read.
        int left = 0, top = 0;
        Window child;
        XTranslateCoordinates(m_dpy, w, DefaultRootWindow(m_dpy), 0, 0, &left, &top, &child);
        const int width = std::min(a.width, DisplayWidth(m_dpy, DefaultScreen(m_dpy)) - left);
        const int height = std::min(a.height, DisplayHeight(m_dpy, DefaultScreen(m_dpy)) - top);
        if (width <= 0 || height <= 0) return std::nullopt;
        XImage* image = XGetImage(m_dpy, w, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        if (!image) return std::nullopt;
        Grab g;
        g.width = width;
        g.height = height;
        g.rgb.reserve(size_t(width) * size_t(height) * 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned long pixel = image->f.get_pixel(image, x, y);
                g.rgb.push_back(uint8_t(pixel >> 16));
                g.rgb.push_back(uint8_t(pixel >> 8));
                g.rgb.push_back(uint8_t(pixel));
            }
        image->f.destroy_image(image);
        return g;
    }

    // Switches the program is started with besides the fixture's own.
    std::vector<std::string> m_extraArgs;
    // How long the server may live, only a guard against a server left
    // behind: a little beyond CTest's five minutes a case, so that a slow
    // case fails on its own checks, not on a lost display. A longer run sets
    // it in its fixture's constructor (the server starts before the body).
    int m_serverSeconds = 330;
    Child m_server;
    std::string m_display, m_why;
    Display* m_dpy = nullptr;
    TempDir m_dir{true};
    std::vector<std::string> m_env;
    Child m_program;
    // The window as the last Start() first saw it, before the menu showed.
    std::optional<Window> m_window;
};

// A test with the program on its own virtual X server, in a working folder
// that sees the data set. Skipped where no server can be started.
class ProgramOnX : public ::testing::Test, public XProgram {
protected:
    void SetUp() override {
        if (const std::string why = Open(); !why.empty()) GTEST_SKIP() << why;
    }
    void TearDown() override { Close(); }
};

} // namespace velmora::test::xgrab
