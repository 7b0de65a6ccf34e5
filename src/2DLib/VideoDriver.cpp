#include "2DLib/VideoDriver.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#if VELMORA_HAVE_X11
#include <X11/Xlib.h>
#include <unistd.h>
#endif

namespace velmora {

namespace {

bool g_started = false;

constexpr std::array<std::string_view, 3> kInvisibleDrivers = {"offscreen", "dummy", "evdev"};

constexpr const char* kWaysOut =
    "Start the game from a desktop, with `xvfb-run scripts/play`, or with RDX_VIDEO=null to run it without a window.";

bool NullVideo() {
    const char* v = std::getenv("RDX_VIDEO");
    return v && (std::strcmp(v, "null") == 0 || std::strcmp(v, "none") == 0);
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool IsInvisible(std::string_view driver) {
    return std::any_of(kInvisibleDrivers.begin(), kInvisibleDrivers.end(),
                       [&](std::string_view d) { return SameName(d, driver); });
}

std::string Hint(const char* name) {
    const char* v = SDL_GetHint(name);
    return v ? v : "";
}

// Whether the X server renders GL on a graphics card (Mesa's direct
// rendering, or NVIDIA's own GLX). A virtual or remote server has none of
// them, and GL there is a software stack.
bool XServerRendersDirectly() {
#if VELMORA_HAVE_X11
    Display* display = XOpenDisplay(nullptr);
    if (!display) return true;  // cannot tell: keep the accelerated renderer
    bool direct = false;
    for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
        int opcode = 0, event = 0, error = 0;
        if (XQueryExtension(display, extension, &opcode, &event, &error)) direct = true;
    }
    XCloseDisplay(display);
    return direct;
#else
    return true;
#endif
}

// Wayland's client library complains on the terminal when the environment
// names no runtime folder, where it could not connect anyway.
bool WaylandReachable() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return (display && display[0] == '/') || (runtime && runtime[0] == '/');
}

// SDL's drivers in its own order, but for Wayland.
std::string DriversButWayland() {
    std::string list;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (!name || SameName(name, "wayland")) continue;
        if (!list.empty()) list += ',';
        list += name;
    }
    return list;
}

#if VELMORA_HAVE_X11
// The X server went away (killed, or the session ended). The window system's
// library would call exit() from deep inside the frame, and the program's
// exit-time destructors would then free pictures and fonts into tables the
// graphics library had already destroyed. The game ends at once instead:
// nothing of it can be drawn or kept any more.
int OnDisplayLost(Display*) {
    std::fputs("Velmora: the connection to the display was lost; the game ends.\n", stderr);
    std::fflush(nullptr);
    _exit(1);
}
#endif

void WatchForLostDisplay() {
#if VELMORA_HAVE_X11
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && SameName(driver, "x11")) XSetIOErrorHandler(OnDisplayLost);
#endif
}

} // namespace

bool IsUnaskedInvisibleDriver(std::string_view current, std::string_view asked) {
    if (!IsInvisible(current)) return false;
    while (!asked.empty()) {
        const size_t comma = asked.find(',');
        if (SameName(asked.substr(0, comma), current)) return false;
        asked = comma == std::string_view::npos ? std::string_view() : asked.substr(comma + 1);
    }
    return true;
}

bool StartVideoDriver(std::string& why) {
    if (NullVideo() || SDL_WasInit(SDL_INIT_VIDEO)) return true;
    const std::string asked = Hint(SDL_HINT_VIDEODRIVER);
    if (asked.empty() && !WaylandReachable()) SDL_SetHint(SDL_HINT_VIDEODRIVER, DriversButWayland().c_str());
    const int started = SDL_InitSubSystem(SDL_INIT_VIDEO);
    if (asked.empty()) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (started != 0) {
        why = std::string("No display: SDL's video did not start (") + SDL_GetError() + "). " + kWaysOut;
        return false;
    }
    const char* current = SDL_GetCurrentVideoDriver();
    if (IsUnaskedInvisibleDriver(current ? current : "", asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        why = std::string("No display: SDL found none and fell back to its invisible \"") + current + "\" driver. " +
              kWaysOut;
        return false;
    }
    g_started = true;
    WatchForLostDisplay();
    return true;
}

void StopVideoDriver() {
    if (g_started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    g_started = false;
}

bool WantsGlWindow(std::string_view videoDriver, std::string_view renderer, bool directRendering) {
    if (!renderer.empty()) return renderer.size() >= 6 && SameName(renderer.substr(0, 6), "opengl");
    if (IsInvisible(videoDriver)) return false;
    if (SameName(videoDriver, "x11")) return directRendering;
    return true;  // Wayland and KMS draw on the graphics card
}

bool WantsGlWindow() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string video = driver ? driver : "";
    const std::string renderer = Hint(SDL_HINT_RENDER_DRIVER);
    const bool direct = renderer.empty() && SameName(video, "x11") ? XServerRendersDirectly() : true;
    return WantsGlWindow(video, renderer, direct);
}

} // namespace velmora
