#pragma once
// A test screen of the 2D engine in the program's own window (SDL through
// the graphics library) on a virtual X server, worked by the X server's own
// pointer and keyboard, its frames run by the screen list; and its grab,
// taken in a process of its own, read back for comparison with a kept
// picture. Needs VELMORA_HAVE_XTEST.
#include "2DLib/RDXFont.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/Screen.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/GraphicsStartup.h"
#include "kit/GoldenGrab.h"
#include "kit/GraphicsLibrary.h"
#include "kit/TempDir.h"
#include "kit/VirtualX.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace velmora::test::xgrab {

// The program's 640 by 480 window on `display` with the data set as the
// working folder, the global fonts and the standard textures (list 15000).
class ScreenWindow {
public:
    ScreenWindow() = default;
    ScreenWindow(const ScreenWindow&) = delete;
    ScreenWindow& operator=(const ScreenWindow&) = delete;
    ~ScreenWindow() {
        if (m_dpy) XCloseDisplay(m_dpy);
        if (m_fonts) ReleaseGlobalFonts();
        m_window.Destroy();
    }

    // 0 on success, else the step that failed (1 to 6).
    int Open(const std::string& display) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        unsetenv("RDX_VIDEO");
        std::filesystem::current_path(VELMORA_DATA_DIR);
        g_ScreenWidth = g_ScreenHeight = 0;
        m_config.width = 640, m_config.height = 480, m_config.colorDepth = 32;
        if (!BindTestGraphicsLibrary() || !rdx_InitHardware()) return 1;
        if (!m_window.Create(m_config, 640, 480, "Velmora - Marvantia") || !m_window.GetSDLWindow()) return 2;
        if (!SwitchScreenMode(m_window.GetSDLWindow(), m_config)) return 3;
        g_ScriptCache.Clear();
        g_ResourceTable.Clear();
        m_fonts = LoadGlobalFonts();
        if (!m_fonts) return 4;
        if (!g_ResourceTable.LoadTexList("./scripts/default.ini", 15000)) return 5;
        m_dpy = XOpenDisplay(display.c_str());
        return m_dpy ? 0 : 6;
    }

    // The X server's pointer moved to a point of the window.
    void Move(Point3 p) {
        int x = 0, y = 0;
        SDL_GetWindowPosition(m_window.GetSDLWindow(), &x, &y);
        XTestFakeMotionEvent(m_dpy, -1, x + p.x, y + p.y, CurrentTime);
    }
    void Button(bool down) { XTestFakeButtonEvent(m_dpy, 1, down ? True : False, CurrentTime); }
    void Key(KeySym key, bool down) {
        XTestFakeKeyEvent(m_dpy, XKeysymToKeycode(m_dpy, key), down ? True : False, CurrentTime);
    }
    void Sync() { XSync(m_dpy, False); }

    // Runs `screen` modally with the whole window redrawn each frame, then
    // grabs the window into `file`; false when either fails.
    bool RunAndGrab(CScreen& screen, const std::string& file) {
        SetScreenClipper(rdx_GetRectClipper());
        g_DisplayConfig.forceRedraw = 1;
        return screen.RunModal() == kScreenBack && rdx_GrabScreen(2, file.c_str()) == 1;
    }

private:
    // The window keeps the configuration it was made with.
    CDisplayConfig m_config;
    CRDXWnd m_window;
    Display* m_dpy = nullptr;
    bool m_fonts = false;
};

// A screen that sends the player's input steps to the window: one step
// every few frames, so that each reaches the window before the next is
// sent; it goes back a few frames after the last.
template <class Screen>
class DrivenOnX : public Screen {
public:
    DrivenOnX(ScreenWindow& window, std::vector<std::function<void()>> steps)
        : m_window(window), m_steps(std::move(steps)) {}
    int OnFrame() override {
        constexpr int kPace = 3;
        const int step = m_frame / kPace;
        if (m_frame++ % kPace == 0 && step < static_cast<int>(m_steps.size())) {
            m_steps[static_cast<size_t>(step)]();
            m_window.Sync();
        }
        return m_frame < kPace * static_cast<int>(m_steps.size()) + 10 ? kScreenContinue : kScreenBack;
    }

private:
    ScreenWindow& m_window;
    std::vector<std::function<void()>> m_steps;
    int m_frame = 0;
};

// Runs `run` (display, grab file) in a process of its own, as the window
// system's libraries keep memory until the process ends and SDL's video
// starts and stops there; its grab's top-left `width` by `height` pixels go
// to `part`. False (with the failure reported) when the run or the grab
// fails.
inline bool GrabInChild(const std::string& display, const std::function<int(const std::string&, const std::string&)>& run,
                        int width, int height, GoldenPicture& part) {
    TempDir dir;
    const std::string grabFile = dir.File("grab.png");
    const pid_t child = fork();
    if (child < 0) {
        ADD_FAILURE() << "no child process";
        return false;
    }
    if (child == 0) _exit(run(display, grabFile));
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "the window's run failed at step " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return false;
    }
    GoldenPicture grab;
    if (!ReadGoldenPng(grabFile, grab) || grab.width < width || grab.height < height) {
        ADD_FAILURE() << "no grab of " << width << " by " << height;
        return false;
    }
    part = GoldenPicture{};
    part.width = width;
    part.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            part.pixels.push_back(grab.pixels[static_cast<size_t>(y) * static_cast<size_t>(grab.width) + static_cast<size_t>(x)]);
    return true;
}

// The whole of a grab test: a virtual X server (the test is skipped without
// one), `run` in its own process, and its top-left part compared with the
// kept picture `golden` of the 2D engine's fixtures.
inline void ExpectGrabOnXLikeGolden(const std::function<int(const std::string&, const std::string&)>& run, int width,
                                    int height, const char* golden) {
    Child server;
    std::string why;
    const std::string display = StartXvfb(server, why, 120);
    if (display.empty()) GTEST_SKIP() << "no virtual X server: " << why;
    GoldenPicture part;
    ASSERT_TRUE(GrabInChild(display, run, width, height, part));
    ExpectLikeGoldenIn("2DLib", part, golden);
}

} // namespace velmora::test::xgrab
