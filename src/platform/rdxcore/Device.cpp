// The device entries of rdxcore: start and stop, the screen and its mode,
// presenting the frame through SDL2, screen grabs and message boxes.
//
// The renderer draws into a software back buffer; presenting copies the
// redrawn region to the screen surface, which is uploaded into one streaming
// SDL texture and scaled to the window. With RDX_VIDEO=null no window is
// opened and everything else works the same (tests, headless runs). A window
// of its own is made for the accelerated renderer; a window handed in is
// presented as it was made (for GL or not).
#include "platform/base/FilePath.h"
#include "platform/rdxcore/Core.h"
#include "platform/rdxcore/Exports.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace velmora::rdx {

namespace {

bool NullVideoRequested() {
    const char* v = std::getenv("RDX_VIDEO");
    return v && (std::strcmp(v, "null") == 0 || std::strcmp(v, "none") == 0);
}

void DestroyPresenter() {
    Device& d = Ctx().device;
    if (d.texture) SDL_DestroyTexture(d.texture);
    if (d.renderer) SDL_DestroyRenderer(d.renderer);
    d.texture = nullptr;
    d.renderer = nullptr;
    if (d.window && d.ownWindow) SDL_DestroyWindow(d.window);
    d.window = nullptr;
    d.ownWindow = false;
}

bool CreateTexture(int width, int height) {
    Device& d = Ctx().device;
    if (d.texture) SDL_DestroyTexture(d.texture);
    d.texture = SDL_CreateTexture(d.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!d.texture) return false;
    SDL_RenderSetLogicalSize(d.renderer, width, height);
    return true;
}

void ResetSurfaces(int width, int height) {
    Context& c = Ctx();
    c.backBuffer.Allocate(width, height, 32);
    c.screen.Allocate(width, height, 32);
    c.device.pending = {0, 0, width, height};
}

} // namespace

bool DeviceStart() {
    Device& d = Ctx().device;
    d.nullVideo = NullVideoRequested();
    if (d.nullVideo) return true;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        d.sdlVideoStarted = true;
    }
    return true;
}

bool DeviceOpenScreen(void* window, bool fullScreen, int width, int height) {
    Device& d = Ctx().device;
    d.fullScreen = fullScreen;
    ResetSurfaces(width, height);
    if (d.nullVideo) return true;
    DestroyPresenter();
    d.window = static_cast<SDL_Window*>(window);
    if (!d.window) {
        const Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
        const int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
        d.window = SDL_CreateWindow("Velmora", x, y, width, height, flags | SDL_WINDOW_OPENGL);
        if (!d.window) d.window = SDL_CreateWindow("Velmora", x, y, width, height, flags);  // no GL library
        d.ownWindow = d.window != nullptr;
    }
    if (!d.window) return false;
    if (fullScreen) {
        // Full screen keeps the desktop's mode and scales the picture: no
        // real mode change, so leaving the game never leaves a wrong mode.
        SDL_SetWindowFullscreen(d.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(d.window, 0);
        SDL_SetWindowSize(d.window, width, height);
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // A window made for GL is presented by the accelerated renderer; any
    // other by SDL's software renderer, which leaves the window as it is (the
    // accelerated one would remake it for GL) and whose window surface must
    // then not be a GL texture either, so that no GL stack is loaded at all.
    if (SDL_GetWindowFlags(d.window) & SDL_WINDOW_OPENGL)
        d.renderer = SDL_CreateRenderer(d.window, -1, SDL_RENDERER_ACCELERATED);
    else
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (!d.renderer) d.renderer = SDL_CreateRenderer(d.window, -1, SDL_RENDERER_SOFTWARE);
    if (!d.renderer) {
        DestroyPresenter();
        return false;
    }
    if (!CreateTexture(width, height)) {
        DestroyPresenter();
        return false;
    }
    return true;
}

bool DeviceResize(int width, int height) {
    Device& d = Ctx().device;
    ResetSurfaces(width, height);
    if (d.nullVideo || !d.renderer) return true;
    if (!d.fullScreen) SDL_SetWindowSize(d.window, width, height);
    return CreateTexture(width, height);
}

bool DevicePresent() {
    Context& c = Ctx();
    Device& d = c.device;
    RdxRect p = d.pending;
    d.pending = {0, 0, 0, 0};
    if (d.nullVideo || !d.renderer || !d.texture) return true;
    if (!IsEmpty(p)) {
        SDL_Rect r{p.left, p.top, p.right - p.left, p.bottom - p.top};
        const uint32_t* first = &c.screen.argb[size_t(p.top) * c.screen.width + size_t(p.left)];
        SDL_UpdateTexture(d.texture, &r, first, c.screen.Pitch());
    }
    SDL_SetRenderDrawColor(d.renderer, 0, 0, 0, 255);
    SDL_RenderClear(d.renderer);
    SDL_RenderCopy(d.renderer, d.texture, nullptr, nullptr);
    SDL_RenderPresent(d.renderer);
    return true;
}

void DeviceStop(bool shutdown) {
    Device& d = Ctx().device;
    DestroyPresenter();
    d.screenHandle = 0;
    if (shutdown && d.sdlVideoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        d.sdlVideoStarted = false;
    }
}

void DeviceMessage(const char* text) {
    const Device& d = Ctx().device;
    std::fprintf(stderr, "%s\n", text);
    if (!d.nullVideo && SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Velmora", text, d.window);
}

} // namespace velmora::rdx

using namespace velmora;
using namespace velmora::rdx;

namespace {

bool ValidMode(const RdxMode* mode) {
    return mode && mode->width > 0 && mode->height > 0 && mode->width <= 16384 && mode->height <= 16384;
}

void ReleaseEverything() {
    Context& c = Ctx();
    FreeAllFonts();
    c.textures.Clear();
    c.clippers.Clear();
    ++c.clipperChanges;
    c.backBuffer = Surface{};
    c.screen = Surface{};
    c.renderDest = kRdxBackBuffer;
    c.renderSource = 0;
    c.constantColor = 0xFFFFFFFF;
    c.blendMode = kRdxBlendTexture;
    c.colorKey = 0;
    c.clipMode = kRdxClipRect;
    c.activeClipper = 0;
    c.archive = nullptr;
}

} // namespace

extern "C" {

int rdx_InitHardware() {
    Device& d = Ctx().device;
    if (d.hardwareUp) return 1;
    if (!FontsStart()) return 0;
    if (!DeviceStart()) return 0;
    d.hardwareUp = true;
    return 1;
}

int rdx_InitScreen(void* window, int fullScreen, const char* /*adapter*/, const RdxMode* mode) {
    Device& d = Ctx().device;
    if (!d.hardwareUp || !ValidMode(mode)) return 0;
    if (!DeviceOpenScreen(window, fullScreen != 0, mode->width, mode->height)) return 0;
    Ctx().clipRect = {0, 0, mode->width, mode->height};
    d.screenHandle = 1;
    return d.screenHandle;
}

int rdx_SwitchScreenMode(const RdxMode* mode) {
    Device& d = Ctx().device;
    if (!d.screenHandle || !ValidMode(mode)) return 0;
    if (!DeviceResize(mode->width, mode->height)) return 0;
    Ctx().clipRect = {0, 0, mode->width, mode->height};
    return 1;
}

int rdx_SetScreenDimensions(int x, int y, int width, int height, float nearZ, float farZ) {
    Context& c = Ctx();
    c.clipRect = {x, y, x + width, y + height};
    c.depthRange[0] = nearZ;
    c.depthRange[1] = farZ;
    return 1;
}

int rdx_SwapBuffer(int /*flags*/) {
    if (!Ctx().device.screenHandle) return 0;
    return DevicePresent() ? 1 : 0;
}

int rdx_GrabScreen(int /*flags*/, const char* fileName) {
    Context& c = Ctx();
    if (c.screen.Empty()) return 0;
    std::string path;
    if (fileName && *fileName) {
        path = fileName;
    } else {
        MakeDirectories("grabs");
        for (int n = 0; n < 10000 && path.empty(); ++n) {
            char name[64];
            std::snprintf(name, sizeof name, "grabs/velmora%04d.png", n);
            if (!FileExists(name)) path = name;
        }
        if (path.empty()) return 0;
    }
    return WritePng(path, c.screen) ? 1 : 0;
}

int rdx_MessageBox(const char* text) {
    DeviceMessage(text ? text : "");
    return 1;
}

int rdx_CleanUp() {
    ReleaseEverything();
    DeviceStop(false);
    return 1;
}

int rdx_ShotDown() {
    ReleaseEverything();
    DeviceStop(true);
    FontsStop();
    Ctx().device = Device{};
    return 1;
}

} // extern "C"
