/*
 * Opens extra SDL windows and ties each to its object through one shared list. Create enters the
 * object once both window and renderer exist, Route finds it there by the event's window id and
 * turns the event into a WindowMessage for onMessage, and Destroy takes it out again. Present
 * draws through a texture that is kept from one picture to the next. The list has no lock, so
 * creating, routing and destroying belong on one thread.
 */
#include "2DLib/SideWindow.h"

#include "2DLib/rdx2d/DisplayConfig.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace velmora {

namespace {

// Holds plain pointers and owns none of them; the destructor removes its object through Destroy,
// so Route does not meet a dead one.
std::vector<CSideWindow*>& OpenSideWindows() {
    static std::vector<CSideWindow*> windows;
    return windows;
}

bool NullVideo() {
    const char* video = std::getenv("RDX_VIDEO");
    return video && std::strcmp(video, "null") == 0;
}

// 0 stands for an event that carries no window id, which Route leaves to its caller.
uint32_t EventWindowId(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID;
    case SDL_TEXTINPUT: return e.text.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    case SDL_WINDOWEVENT: return e.window.windowID;
    default: return 0;
    }
}

} // namespace

CSideWindow::~CSideWindow() { Destroy(); }

bool CSideWindow::Create(const std::string& title, int x, int y, int width, int height) {
    if (m_window) return true;
    if (NullVideo() || SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    m_window = SDL_CreateWindow(title.c_str(), x, y, width, height, SDL_WINDOW_RESIZABLE);
    if (!m_window) return false;
    m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    if (!m_renderer) {
        // The object is not in the list yet; Destroy copes with that and frees the window alone.
        Destroy();
        return false;
    }
    m_windowId = SDL_GetWindowID(m_window);
    OpenSideWindows().push_back(this);
    return true;
}

// Works on a half-built or already closed window too, as each handle is checked and then set to
// null. The texture goes before the renderer, because SDL frees a renderer's textures along with
// it.
void CSideWindow::Destroy() {
    auto& open = OpenSideWindows();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    if (m_texture) SDL_DestroyTexture(m_texture);
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_window) SDL_DestroyWindow(m_window);
    m_texture = nullptr;
    m_renderer = nullptr;
    m_window = nullptr;
    m_windowId = 0;
    m_textureWidth = m_textureHeight = 0;
}

void CSideWindow::Present(const uint32_t* pixels, int width, int height, int pitch) {
    if (!m_renderer || !pixels || width <= 0 || height <= 0) return;
    // A streaming texture has a fixed size, so a new one is made only when the picture's size
    // changes. If that fails, m_texture stays null and the next call tries again.
    if (!m_texture || m_textureWidth != width || m_textureHeight != height) {
        if (m_texture) SDL_DestroyTexture(m_texture);
        m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        m_textureWidth = width;
        m_textureHeight = height;
        if (!m_texture) return;
    }
    SDL_UpdateTexture(m_texture, nullptr, pixels, pitch);
    SDL_RenderClear(m_renderer);
    // The picture keeps its own size at the top left; a larger window shows the cleared background
    // around it.
    const SDL_Rect whole{0, 0, width, height};
    SDL_RenderCopy(m_renderer, m_texture, nullptr, &whole);
    SDL_RenderPresent(m_renderer);
}

void CSideWindow::ShowPointer() {
    // The game's own window hides the system pointer again when it comes
    // back over it.
    if (!g_DisplayConfig.systemPointerShown) {
        SDL_ShowCursor(SDL_ENABLE);
        g_DisplayConfig.systemPointerShown = 1;
    }
}

bool CSideWindow::Route(const SDL_Event& e) {
    const uint32_t id = EventWindowId(e);
    if (id == 0) return false;
    for (CSideWindow* w : OpenSideWindows()) {
        if (w->m_windowId != id) continue;
        WindowMessage m;
        switch (e.type) {
        case SDL_KEYDOWN:
            m.message = WM_KEYDOWN;
            m.key = CRDXWnd::VirtualKeyOf(e.key.keysym.sym);
            // 1 marks the first press, 2 a repeat from a held key.
            m.repeat = e.key.repeat ? 2 : 1;
            break;
        case SDL_MOUSEMOTION:
            w->ShowPointer();
            return true;
        case SDL_MOUSEBUTTONDOWN:
            m.message = e.button.button == SDL_BUTTON_RIGHT ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
            m.x = e.button.x;
            m.y = e.button.y;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) m.message = WM_PAINT;
            else if (e.window.event == SDL_WINDOWEVENT_ENTER) w->ShowPointer();
            break;
        default:
            break;
        }
        // The loop ends right after this call, so a handler may call Destroy, which changes the
        // list being walked.
        if (m.message && w->onMessage) w->onMessage(m);
        return true;
    }
    return false;
}

} // namespace velmora
