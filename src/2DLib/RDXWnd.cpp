#include "2DLib/RDXWnd.h"
#include "2DLib/SideWindow.h"

#include "2DLib/Screen.h"
#include "2DLib/VideoDriver.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "common/Cp1252.h"

#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace velmora {

uint8_t g_KeyState[256] = {};

namespace {

CRDXWnd* s_mainWindow = nullptr;
// Where the pointer was last put back onto the picture's edge from a black
// bar beside it.
int s_edgeX = 0, s_edgeY = 0;
volatile std::sig_atomic_t s_quitSignal = 0;

bool NullVideo() {
    const char* v = std::getenv("RDX_VIDEO");
    return v && (std::strcmp(v, "null") == 0 || std::strcmp(v, "none") == 0);
}

void KeyDown(int vk) {
    if (vk > 0 && vk < 256) g_KeyState[vk] = kKeyPressed | kKeyHeld;
}

void KeyUp(int vk) {
    if (vk > 0 && vk < 256) g_KeyState[vk] &= uint8_t(~kKeyHeld);
}

int ButtonFlags(uint32_t sdlState) {
    return ((sdlState & SDL_BUTTON_LMASK) ? MK_LBUTTON : 0) | ((sdlState & SDL_BUTTON_RMASK) ? MK_RBUTTON : 0);
}

bool IsTypingKey(int sdlKey) { return sdlKey >= 0x20 && sdlKey < SDLK_SCANCODE_MASK; }

bool IsMouseMessage(uint32_t m) { return m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK; }

// On a display smaller than the picture the window shows it scaled down,
// and the renderer turns a window pixel into the picture's by rounding
// down: the window's last column and row come as the picture's
// second-to-last, so the picture's own edge, where the views start to
// scroll, could never be reached. The window's last pixel is the picture's
// last. A larger window reaches the edge as it is, and the black bars of a
// full screen lie beyond it.
void ReachPictureEdge(SDL_Window* window, int& x, int& y) {
    SDL_Renderer* renderer = window ? SDL_GetRenderer(window) : nullptr;
    if (!renderer || g_ScreenWidth <= 1 || g_ScreenHeight <= 1) return;
    int logicalW = 0, logicalH = 0, w = 0, h = 0;
    SDL_RenderGetLogicalSize(renderer, &logicalW, &logicalH);
    SDL_GetWindowSize(window, &w, &h);
    if (logicalW <= 0 || logicalH <= 0 || w <= 0 || h <= 0) return;
    float lastX = 0, lastY = 0;
    SDL_RenderWindowToLogical(renderer, w - 1, h - 1, &lastX, &lastY);
    if (x >= 0 && x == int(lastX) && x < g_ScreenWidth - 1) x = g_ScreenWidth - 1;
    if (y >= 0 && y == int(lastY) && y < g_ScreenHeight - 1) y = g_ScreenHeight - 1;
}

} // namespace

bool QueryKey(int virtualKey) {
    if (virtualKey <= 0 || virtualKey >= 256) return false;
    uint8_t& entry = g_KeyState[virtualKey];
    bool answer = entry != 0;
    entry &= uint8_t(~kKeyPressed);
    return answer;
}

CRDXWnd* GetMainWindow() { return s_mainWindow; }

CRDXWnd::CRDXWnd() {
    if (!s_mainWindow) s_mainWindow = this;
}

CRDXWnd::~CRDXWnd() {
    Destroy();
    if (GetMessagePump() == this) SetMessagePump(nullptr);
    if (s_mainWindow == this) s_mainWindow = nullptr;
}

int CRDXWnd::VirtualKeyOf(int key) {
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return kVkF1 + (key - SDLK_F1);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return kVkNumpad0 + 1 + (key - SDLK_KP_1);
    switch (key) {
    case SDLK_KP_0: return kVkNumpad0;
    case SDLK_BACKSPACE: return kVkBack;
    case SDLK_TAB: return kVkTab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return kVkReturn;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return kVkShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return kVkControl;
    case SDLK_LALT:
    case SDLK_RALT: return kVkMenu;
    case SDLK_PAUSE: return kVkPause;
    case SDLK_ESCAPE: return kVkEscape;
    case SDLK_SPACE: return kVkSpace;
    case SDLK_PAGEUP: return kVkPrior;
    case SDLK_PAGEDOWN: return kVkNext;
    case SDLK_END: return kVkEnd;
    case SDLK_HOME: return kVkHome;
    case SDLK_LEFT: return kVkLeft;
    case SDLK_UP: return kVkUp;
    case SDLK_RIGHT: return kVkRight;
    case SDLK_DOWN: return kVkDown;
    case SDLK_INSERT: return kVkInsert;
    case SDLK_DELETE: return kVkDelete;
    case SDLK_KP_MULTIPLY: return kVkMultiply;
    case SDLK_KP_PLUS: return kVkAdd;
    case SDLK_KP_MINUS: return kVkSubtract;
    case SDLK_KP_PERIOD: return kVkDecimal;
    case SDLK_KP_DIVIDE: return kVkDivide;
    case SDLK_PLUS:
    case SDLK_EQUALS: return kVkOemPlus;
    case SDLK_COMMA: return kVkOemComma;
    case SDLK_MINUS: return kVkOemMinus;
    case SDLK_PERIOD: return kVkOemPeriod;
    default: return 0;
    }
}

bool CRDXWnd::Create(CDisplayConfig& config, int width, int height, const std::string& title) {
    if (m_created) return true;
    m_config = &config;
    g_ScreenWidth = width;
    g_ScreenHeight = height;
    m_fullScreen = config.fullScreen != 0;
    if (!NullVideo()) {
        // Closing the window must not end the game (it ends through its own
        // quit); SDL's quit event then only comes from a signal.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        std::string why;
        if (!StartVideoDriver(why)) return false;
        int w = width, h = height;
        SDL_DisplayMode desktop;
        if ((w == 0 || h == 0) && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
            w = desktop.w;
            h = desktop.h;
        }
        // Made for GL from the start when the accelerated renderer will
        // present into it: SDL would otherwise remake the window for it.
        // Without a GL library no such window can be made; a plain one is
        // then presented by the software renderer.
        const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
        const int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
        if (WantsGlWindow())
            m_window = SDL_CreateWindow(title.c_str(), x, y, std::max(w, 1), std::max(h, 1), flags | SDL_WINDOW_OPENGL);
        if (!m_window) m_window = SDL_CreateWindow(title.c_str(), x, y, std::max(w, 1), std::max(h, 1), flags);
        if (!m_window) {
            config.mainWindow = nullptr;
            return false;
        }
        SDL_ShowCursor(SDL_DISABLE);
        SDL_StartTextInput();
        SDL_ShowWindow(m_window);
        SDL_Window* window = m_window;
        SetPointerWarp([window](int32_t x, int32_t y) {
            int wx = x, wy = y;
            if (SDL_Renderer* r = SDL_GetRenderer(window)) SDL_RenderLogicalToWindow(r, float(x), float(y), &wx, &wy);
            SDL_WarpMouseInWindow(window, wx, wy);
        });
    }
    config.mainWindow = m_window;
    config.systemPointerShown = 0;
    m_created = true;
    SetMessagePump(this);
    return true;
}

void CRDXWnd::Destroy() {
    if (m_window) {
        SetPointerWarp(nullptr);
        SDL_StopTextInput();
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
        if (m_config) m_config->mainWindow = nullptr;
    }
    m_created = false;
    m_captured = false;
}

void CRDXWnd::PostMessage(const WindowMessage& message) { m_queue.push_back(message); }

void CRDXWnd::PostQuitMessage(int exitCode) {
    m_exitCode = exitCode;
    WindowMessage quit;
    quit.message = WM_QUIT;
    quit.delta = exitCode;
    m_queue.push_back(quit);
}

void CRDXWnd::Translate(const SDL_Event& e) {
    // A side window's events are its own, never the game's keys or clicks.
    if (CSideWindow::Route(e)) return;
    WindowMessage m;
    switch (e.type) {
    case SDL_QUIT:
        m.message = WM_QUIT;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        const bool down = e.type == SDL_KEYDOWN;
        m.message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
        m.key = VirtualKeyOf(e.key.keysym.sym);
        m.flags = (int(e.key.keysym.scancode) & 0xFF) << 16 | (e.key.repeat ? (1 << 30) : 0);
        // A key the game has no code for may still type a letter (ñ, ç on
        // their own keys): it goes down as key 0 for the text that follows.
        if (m.key == 0 && !(down && IsTypingKey(e.key.keysym.sym))) return;
        break;
    }
    case SDL_TEXTINPUT: {
        // The character typed belongs to the key that went down just before;
        // text with no such key (a composed accent, several characters at
        // once) arrives as key 0 messages of its own.
        const std::string cp = Utf8ToCp1252(e.text.text, 0);
        for (size_t i = 0; i < cp.size(); ++i) {
            if (cp[i] == 0) continue;
            if (i == 0 && !m_queue.empty()) {
                WindowMessage& last = m_queue.back();
                if ((last.message == WM_KEYDOWN || last.message == WM_SYSKEYDOWN) && last.ch == 0) {
                    last.ch = cp[i];
                    continue;
                }
            }
            WindowMessage typed;
            typed.message = WM_KEYDOWN;
            typed.ch = cp[i];
            m_queue.push_back(typed);
        }
        return;
    }
    case SDL_MOUSEMOTION:
        m.message = WM_MOUSEMOVE;
        m.x = e.motion.x;
        m.y = e.motion.y;
        ReachPictureEdge(m_window, m.x, m.y);
        m.flags = ButtonFlags(e.motion.state);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        if (e.button.button == SDL_BUTTON_LEFT)
            m.message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        else if (e.button.button == SDL_BUTTON_RIGHT)
            m.message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        else
            return;
        m.x = e.button.x;
        m.y = e.button.y;
        ReachPictureEdge(m_window, m.x, m.y);
        m.flags = ButtonFlags(SDL_GetMouseState(nullptr, nullptr));
        break;
    }
    case SDL_MOUSEWHEEL:
        m.message = WM_MOUSEWHEEL;
        m.delta = (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y) * kWheelDelta;
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: m.message = WM_ACTIVATE; m.delta = 1; break;
        case SDL_WINDOWEVENT_EXPOSED: m.message = WM_PAINT; break;
        case SDL_WINDOWEVENT_CLOSE: m.message = WM_CLOSE; break;
        case SDL_WINDOWEVENT_ENTER: m.message = WM_SETCURSOR; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: m.message = WM_CAPTURECHANGED; break;
        default: return;
        }
        break;
    default:
        return;
    }
    m_queue.push_back(m);
}

void CRDXWnd::RequestQuitFromSignal() { s_quitSignal = 1; }

bool CRDXWnd::PumpMessages() {
    if (s_quitSignal) {
        s_quitSignal = 0;
        PostQuitMessage(0);
    }
    if (m_window) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) Translate(e);
    }
    while (!m_queue.empty()) {
        WindowMessage m = m_queue.front();
        m_queue.pop_front();
        if (m.message == WM_QUIT) return false;
        Dispatch(m);
    }
    return true;
}

void CRDXWnd::DropMouseMessages() {
    if (m_window) {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_MOUSEMOTION, SDL_MOUSEBUTTONUP);
    }
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                 [](const WindowMessage& m) { return IsMouseMessage(m.message); }),
                  m_queue.end());
}

int CRDXWnd::KeyToChar(int, int) const { return m_current ? static_cast<uint8_t>(m_current->ch) : 0; }

void CRDXWnd::OnMouseMove(const WindowMessage& m) {
    // Events arrive in the picture's own pixels (the renderer scales the
    // window to the screen size), so the client point is the screen point.
    // A point beyond the picture lies in the black bars of a full screen
    // whose shape differs from the picture's. The clamp below warps the
    // system pointer from there onto the picture's edge, and the warp comes
    // back as a move of its own, rounded through the window's scale: that
    // move leaves the pointer where the player put it, in the bar.
    if (g_ScreenWidth != 0 && g_ScreenHeight != 0) {
        const bool beyond = m.x < 0 || m.y < 0 || m.x >= g_ScreenWidth || m.y >= g_ScreenHeight;
        const bool warpedBack =
            g_MouseOutsidePicture && std::abs(m.x - s_edgeX) <= 1 && std::abs(m.y - s_edgeY) <= 1;
        g_MouseX = m.x;
        g_MouseY = m.y;
        g_MouseOutsidePicture = beyond || warpedBack;
    }
    ClampMouseToConfine();
    if (g_MouseOutsidePicture) {
        s_edgeX = g_MouseX;
        s_edgeY = g_MouseY;
    }
    if (!m_captured && g_MouseX >= 0 && g_MouseY >= 0 && g_MouseX < g_ScreenWidth && g_MouseY < g_ScreenHeight) {
        if (m_fullScreen && m_window) SDL_SetWindowGrab(m_window, SDL_TRUE);
        m_captured = true;
    }
    if (m_config && m_config->systemPointerShown) {
        if (m_window) SDL_ShowCursor(SDL_DISABLE);
        m_config->systemPointerShown = 0;
    }
    g_ScreenList.OnMouseMove(m.flags, g_MouseX, g_MouseY);
}

void CRDXWnd::Dispatch(const WindowMessage& m) {
    m_current = &m;
    switch (m.message) {
    case WM_KEYDOWN:
        KeyDown(m.key);
        g_ScreenList.OnKeyDown(m.key, m.repeat, m.flags);
        break;
    case WM_KEYUP:
        KeyUp(m.key);
        g_ScreenList.OnKeyUp(m.key, m.repeat, m.flags);
        break;
    case WM_SYSKEYDOWN:
        KeyDown(m.key);
        break;
    case WM_SYSKEYUP:
        // A key pressed with Alt reaches the screen when it is released.
        KeyUp(m.key);
        g_ScreenList.OnKeyDown(m.key, m.repeat, m.flags);
        break;
    case WM_LBUTTONDOWN:
        KeyDown(kVkLButton);
        g_ScreenList.OnLButtonDown(m.flags, g_MouseX, g_MouseY);
        break;
    case WM_RBUTTONDOWN:
        KeyDown(kVkRButton);
        g_ScreenList.OnRButtonDown(m.flags, g_MouseX, g_MouseY);
        break;
    case WM_LBUTTONUP:
        KeyUp(kVkLButton);
        g_ScreenList.OnLButtonUp(m.flags, g_MouseX, g_MouseY);
        break;
    case WM_RBUTTONUP:
        KeyUp(kVkRButton);
        g_ScreenList.OnRButtonUp(m.flags, g_MouseX, g_MouseY);
        break;
    case WM_MOUSEMOVE:
        OnMouseMove(m);
        break;
    case WM_MOUSEWHEEL:
        g_ScreenList.OnMouseWheel(m.flags, m.delta);
        break;
    case WM_SETCURSOR:
        if (!m_captured) {
            if (m_fullScreen && m_window) SDL_SetWindowGrab(m_window, SDL_TRUE);
            m_captured = true;
        }
        if (m_window) SDL_ShowCursor(SDL_DISABLE);
        break;
    case WM_CAPTURECHANGED:
        m_captured = false;
        break;
    case WM_ACTIVATE:
        if (m.delta != 0)
            if (CScreen* top = g_ScreenList.GetTopScreen()) top->Invalidate();
        break;
    case WM_PAINT:
        if (CScreen* top = g_ScreenList.GetTopScreen()) top->Invalidate();
        break;
    case WM_CLOSE:  // the game ends only through its own quit
    default:
        break;
    }
    m_current = nullptr;
}

} // namespace velmora
