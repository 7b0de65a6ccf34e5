// The main window: the key state table, message routing, and a real window
// under Xvfb when one can be started.
#include "2DLib/RDXWnd.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/GraphicsStartup.h"
#include "kit/GraphicsLibrary.h"
#include "kit/TempDir.h"
#include "platform/base/System.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

extern char** environ;


using namespace velmora;

namespace {

class RecordingScreen : public CScreen {
public:
    RecordingScreen() {
        SetSize(800, 600, 1);
        SetVisible(true);
    }
    int OnRButtonDown(int flags, int x, int y) override {
        rightDowns.push_back({x, y, 0});
        return CScreen::OnRButtonDown(flags, x, y);
    }
    int OnKeyDown(int key, int, int) override {
        keys.push_back(key);
        return 0;
    }
    int OnFrame() override { return kScreenContinue; }
    std::vector<Point3> rightDowns;
    std::vector<int> keys;
};

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        g_ScreenWidth = 800;
        g_ScreenHeight = 600;
        g_MouseConfine = {0, 0, 800, 600};
        std::fill(std::begin(g_KeyState), std::end(g_KeyState), 0);
        g_ScreenList.Clear();
        CScreenList::SetQuitSeen(false);
    }
    void TearDown() override { g_ScreenList.Clear(); }
    static WindowMessage Msg(uint32_t message, int key = 0, int x = 0, int y = 0) {
        WindowMessage m;
        m.message = message;
        m.key = key;
        m.x = x;
        m.y = y;
        return m;
    }
};

} // namespace

TEST_F(WindowFixture, AKeyTappedBetweenTwoQuestionsIsReportedOnce) {
    CRDXWnd window;
    window.PostMessage(Msg(WM_KEYDOWN, kVkEscape));
    window.PostMessage(Msg(WM_KEYUP, kVkEscape));
    EXPECT_TRUE(window.PumpMessages());
    EXPECT_EQ(g_KeyState[kVkEscape], kKeyPressed);
    EXPECT_TRUE(QueryKey(kVkEscape));
    EXPECT_FALSE(QueryKey(kVkEscape));
    // Held keys are reported at every question.
    window.Dispatch(Msg(WM_KEYDOWN, 'A'));
    EXPECT_TRUE(QueryKey('A'));
    EXPECT_TRUE(QueryKey('A'));
    EXPECT_FALSE(QueryKey(999));
}

TEST_F(WindowFixture, MessagesReachTheTopScreen) {
    CRDXWnd window;
    RecordingScreen screen;
    g_ScreenList.AddScreen(&screen);
    window.Dispatch(Msg(WM_MOUSEMOVE, 0, 120, 80));
    window.Dispatch(Msg(WM_RBUTTONDOWN, 0, 400, 400));  // the position of the last move counts
    ASSERT_EQ(screen.rightDowns.size(), 1u);
    EXPECT_EQ(screen.rightDowns[0].x, 120);
    EXPECT_EQ(screen.rightDowns[0].y, 80);
    EXPECT_EQ(g_KeyState[kVkRButton], kKeyPressed | kKeyHeld);
    // A key pressed with Alt reaches the screen when it is released.
    window.Dispatch(Msg(WM_SYSKEYDOWN, 'X'));
    EXPECT_TRUE(screen.keys.empty());
    window.Dispatch(Msg(WM_SYSKEYUP, 'X'));
    EXPECT_EQ(screen.keys, (std::vector<int>{'X'}));
    // Closing the window does nothing; the game ends through its own quit.
    window.Dispatch(Msg(WM_CLOSE));
    EXPECT_FALSE(CScreenList::QuitSeen());
    // The mouse is clamped into the confinement.
    window.Dispatch(Msg(WM_MOUSEMOVE, 0, 900, -5));
    EXPECT_EQ(g_MouseX, 799);
    EXPECT_EQ(g_MouseY, 0);
    g_ScreenList.RemoveScreen(&screen);
}

TEST_F(WindowFixture, TypedCharactersAreCp1252) {
    CRDXWnd window;
    class Typing : public RecordingScreen {
    public:
        int OnKeyDown(int key, int, int) override {
            chars.push_back(GetMainWindow()->KeyToChar(key, 0));
            return 0;
        }
        std::vector<int> chars;
    } screen;
    g_ScreenList.AddScreen(&screen);
    WindowMessage m = Msg(WM_KEYDOWN, 0xC0);
    m.ch = char(0xF1);  // ñ
    window.Dispatch(m);
    window.Dispatch(Msg(WM_KEYDOWN, kVkLeft));
    EXPECT_EQ(screen.chars, (std::vector<int>{0xF1, 0}));
    g_ScreenList.RemoveScreen(&screen);
}

TEST_F(WindowFixture, SdlKeysMapToVirtualKeys) {
    struct Case {
        int sdl, vk;
    };
    for (const Case& c : {Case{SDLK_a, 'A'}, Case{SDLK_s, 'S'}, Case{SDLK_1, '1'}, Case{SDLK_ESCAPE, kVkEscape},
                          Case{SDLK_RETURN, kVkReturn}, Case{SDLK_KP_ENTER, kVkReturn}, Case{SDLK_LCTRL, kVkControl},
                          Case{SDLK_PAGEDOWN, kVkNext}, Case{SDLK_KP_0, kVkNumpad0}, Case{SDLK_F10, kVkF1 + 9},
                          Case{SDLK_DELETE, kVkDelete}, Case{SDLK_CAPSLOCK, 0}})
        EXPECT_EQ(CRDXWnd::VirtualKeyOf(c.sdl), c.vk) << c.sdl;
}

// Opens a real window on `display`, runs frames and grabs; 0 on success,
// else the number of the step that failed.
int RunRealWindow(const std::string& display) {
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    unsetenv("RDX_VIDEO");
    velmora::test::TempDir dir(true);
    g_ScreenWidth = g_ScreenHeight = 0;
    CDisplayConfig config;
    config.width = 640, config.height = 480, config.colorDepth = 32;
    if (!velmora::test::BindTestGraphicsLibrary() || !rdx_InitHardware()) return 1;
    CRDXWnd window;
    if (!window.Create(config, 640, 480, "Velmora - Marvantia") || !window.GetSDLWindow()) return 2;
    if (!SwitchScreenMode(window.GetSDLWindow(), config) || g_ScreenWidth != 640) return 3;
    class Painted : public CScreen {
    public:
        Painted() {
            SetSize(640, 480, 1);
            SetVisible(true);
        }
        void Draw(RenderTarget frame, Point3 origin) override {
            CScreen::Draw(frame, origin);
            int old = rdx_SetRenderDest(frame);
            rdx_SetConstantColor(0xFF8B5A2B);
            rdx_FillSolidRect(0, 0, 640, 480);
            rdx_SetRenderDest(old);
        }
        int OnFrame() override { return ++frames < 5 ? kScreenContinue : kScreenBack; }
        int frames = 0;
    } screen;
    SetScreenClipper(rdx_GetRectClipper());
    g_DisplayConfig.forceRedraw = 1;
    if (screen.RunModal() != kScreenBack || screen.frames != 5) return 4;
    if (rdx_GrabScreen(2, nullptr) != 1) return 5;
    std::ifstream png("grabs/velmora0000.png", std::ios::binary);
    char magic[8] = {};
    png.read(magic, 8);
    if (std::string(magic + 1, 3) != "PNG") return 6;
    if (velmora::test::PixelAt(320, 240, kRdxScreen) != 0xFF8B5A2Bu) return 7;
    return 0;
}

// The picture of 1024 x 768 in a window of the given size, as the program
// makes it, on SDL's invisible driver. Each point is a pointer move in the
// window's own pixels; 0 when each came out as the picture's point asked
// for, else the number of the first that did not (100 + n: the window).
int RunScaledWindow(int windowWidth, int windowHeight, const std::vector<std::array<int, 4>>& moves) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    unsetenv("RDX_VIDEO");
    velmora::test::TempDir dir(true);
    g_ScreenWidth = g_ScreenHeight = 0;
    CDisplayConfig config;
    config.width = 1024, config.height = 768, config.colorDepth = 32;
    // A graphics library the tests before started without video starts anew.
    if (!velmora::test::BindTestGraphicsLibrary() || !rdx_ShotDown() || !rdx_InitHardware()) return 101;
    CRDXWnd window;
    if (!window.Create(config, 1024, 768, "Velmora") || !window.GetSDLWindow()) return 102;
    if (!SwitchScreenMode(window.GetSDLWindow(), config) || g_ScreenWidth != 1024) return 103;
    // The display holds less (or more) than the picture: the window is
    // fitted to it and the picture scaled into the window.
    SDL_SetWindowSize(window.GetSDLWindow(), windowWidth, windowHeight);
    SDL_PumpEvents();
    window.PumpMessages();
    float scale = 0;
    SDL_Renderer* renderer = SDL_GetRenderer(window.GetSDLWindow());
    if (renderer) SDL_RenderGetScale(renderer, &scale, nullptr);
    if (std::abs(scale - float(windowHeight) / 768.0f) > 1e-4f) return 105;
    g_MouseConfine = {0, 0, 1024, 768};
    int failed = 0;
    for (size_t i = 0; i < moves.size() && !failed; ++i) {
        const auto [wx, wy, px, py] = moves[i];
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(window.GetSDLWindow());
        e.motion.x = wx;
        e.motion.y = wy;
        if (SDL_PushEvent(&e) != 1) return 104;
        window.PumpMessages();
        if (g_MouseX != px || g_MouseY != py || g_MouseOutsidePicture) {
            std::fprintf(stderr, "window %dx%d: %d,%d came as %d,%d%s\n", windowWidth, windowHeight, wx, wy, g_MouseX,
                         g_MouseY, g_MouseOutsidePicture ? " outside the picture" : "");
            failed = int(i) + 1;
        }
    }
    window.Destroy();
    rdx_ShotDown();
    return failed;
}

// The picture's last column and row are reached from the window's last
// ones, however the window scales it; the edge scroll starts there.
TEST(ScaledWindow, ThePicturesEdgeIsReachedFromTheWindowsLastPixel) {
    struct Case {
        const char* what;
        int width, height;
        std::vector<std::array<int, 4>> moves;  // window x, y; picture x, y
    };
    const std::vector<Case> cases = {
        {"a 720-line display",
         960,
         720,
         {{0, 0, 0, 0}, {480, 360, 512, 384}, {958, 718, 1021, 765}, {959, 719, 1023, 767}, {959, 0, 1023, 0},
          {0, 719, 0, 767}}},
        {"half the size", 512, 384, {{510, 382, 1020, 764}, {511, 383, 1023, 767}}},
        {"a larger display", 1280, 960, {{640, 480, 512, 384}, {1278, 958, 1022, 766}, {1279, 959, 1023, 767}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In a process of its own: SDL's video and the graphics library are
        // started and stopped there, away from the other tests' screen.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) _exit(RunScaledWindow(c.width, c.height, c.moves));
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the move that went wrong (from 1), or 100 + the step of the window";
    }
}

// A real window on an X server of its own: frames run and a grab is a PNG.
TEST(RealWindow, RunsFramesUnderXvfb) {
    const char* xvfb = "/usr/bin/Xvfb";
    if (access(xvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
    const std::string display = std::string(":").append(std::to_string(90 + getpid() % 500));
    std::vector<std::string> args = {xvfb, display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t server = 0;
    ASSERT_EQ(posix_spawn(&server, xvfb, nullptr, nullptr, argv.data(), environ), 0);
    struct Stop {
        pid_t pid;
        ~Stop() {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    } stop{server};
    const std::string socket = "/tmp/.X11-unix/X" + display.substr(1);
    for (int i = 0; i < 100 && access(socket.c_str(), F_OK) != 0; ++i) SleepMs(20);
    if (access(socket.c_str(), F_OK) != 0) GTEST_SKIP() << "Xvfb did not start";

    // The window runs in a process of its own: the system's X11 and D-Bus
    // libraries keep memory until the process ends, which is not ours to free.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(RunRealWindow(display));
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed at step " << WEXITSTATUS(status) << " of RunRealWindow";
}
