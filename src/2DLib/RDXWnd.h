#pragma once
// The program's one window over SDL2. It turns SDL's events into the window
// messages and virtual-key codes the screens understand, records every key
// and mouse button in the key state table, hides the system pointer (the
// game draws its own), keeps the mouse captured in full screen, and hands
// every key and mouse message to the top screen through the screen list.
//
// Messages wait in the window's own queue until the frame function pumps
// them (CScreenList::RunFrame); tests post messages to the same queue.

#include "2DLib/ScreenList.h"

#include <cstdint>
#include <deque>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace velmora {

struct CDisplayConfig;

// Window messages (the values the game's code has always used).
enum : uint32_t {
    WM_ACTIVATE = 0x0006,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_SETCURSOR = 0x0020,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_MBUTTONDBLCLK = 0x0209,
    WM_MOUSEWHEEL = 0x020A,
    WM_CAPTURECHANGED = 0x0215,
};

// Button flags of mouse messages.
inline constexpr int MK_LBUTTON = 0x1;
inline constexpr int MK_RBUTTON = 0x2;
inline constexpr int kWheelDelta = 120;

// Virtual-key codes the game uses (letters and digits are their capitals
// and digits: 'S', '1').
enum : int {
    kVkLButton = 0x01,
    kVkRButton = 0x02,
    kVkBack = 0x08,
    kVkTab = 0x09,
    kVkReturn = 0x0D,
    kVkShift = 0x10,
    kVkControl = 0x11,
    kVkMenu = 0x12,
    kVkPause = 0x13,
    kVkEscape = 0x1B,
    kVkSpace = 0x20,
    kVkPrior = 0x21,
    kVkNext = 0x22,
    kVkEnd = 0x23,
    kVkHome = 0x24,
    kVkLeft = 0x25,
    kVkUp = 0x26,
    kVkRight = 0x27,
    kVkDown = 0x28,
    kVkInsert = 0x2D,
    kVkDelete = 0x2E,
    kVkNumpad0 = 0x60,
    kVkMultiply = 0x6A,
    kVkAdd = 0x6B,
    kVkSubtract = 0x6D,
    kVkDecimal = 0x6E,
    kVkDivide = 0x6F,
    kVkF1 = 0x70,
    kVkOemPlus = 0xBB,
    kVkOemComma = 0xBC,
    kVkOemMinus = 0xBD,
    kVkOemPeriod = 0xBE,
};

// The key state table, by virtual-key code.
inline constexpr uint8_t kKeyPressed = 0x1;  // went down since last asked
inline constexpr uint8_t kKeyHeld = 0x2;
extern uint8_t g_KeyState[256];
// Whether the key is held now or was pressed since it was last asked for;
// clears the pressed bit (a key pressed and released between two questions
// is reported once).
bool QueryKey(int virtualKey);

// One window message: the message number, and the arguments it carries.
struct WindowMessage {
    uint32_t message = 0;
    int key = 0;         // virtual key (keys)
    int repeat = 1;      // repeat count (keys)
    int flags = 0;       // key flags, or mouse button flags
    int x = 0, y = 0;    // client point (mouse)
    int delta = 0;       // wheel delta, or WA_ state of WM_ACTIVATE
    char ch = 0;         // the CP1252 character a key types, 0 when none
};

class CRDXWnd : public IMessagePump {
public:
    CRDXWnd();
    virtual ~CRDXWnd();
    CRDXWnd(const CRDXWnd&) = delete;
    CRDXWnd& operator=(const CRDXWnd&) = delete;

    // Opens the window (of the client size; 0 x 0 covers the desktop). With
    // RDX_VIDEO=null no system window is made and everything else works.
    bool Create(CDisplayConfig& config, int width, int height, const std::string& title);
    void Destroy();
    bool Exists() const { return m_created; }
    SDL_Window* GetSDLWindow() const { return m_window; }

    virtual bool Setup() { return true; }
    virtual void Cleanup() {}
    virtual int Run() { return 0; }

    // Queue and dispatch.
    void PostMessage(const WindowMessage& message);
    void PostQuitMessage(int exitCode);
    int GetExitCode() const { return m_exitCode; }
    bool PumpMessages() override;
    void DropMouseMessages() override;
    // Handles one message as the window procedure does.
    void Dispatch(const WindowMessage& message);
    size_t PendingMessages() const { return m_queue.size(); }

    // The character the key being handled types (0 when none).
    int KeyToChar(int virtualKey, int scanCode) const;
    bool IsMouseCaptured() const { return m_captured; }

    // Disabling the window stands in for a modal state of the class library.
    void EnableWindow(bool enable) { m_enabled = enable; }
    bool IsWindowEnabled() const { return m_enabled; }

    // SDL key code to virtual-key code (0 when the game has none for it).
    static int VirtualKeyOf(int sdlKey);
    // Safe inside a signal handler: the next pump meets a quit message.
    static void RequestQuitFromSignal();

protected:
    void Translate(const SDL_Event& event);
    void OnMouseMove(const WindowMessage& m);

    SDL_Window* m_window = nullptr;
    bool m_created = false;
    bool m_fullScreen = false;
    bool m_captured = false;
    bool m_enabled = true;
    int m_exitCode = 0;
    CDisplayConfig* m_config = nullptr;
    std::deque<WindowMessage> m_queue;
    const WindowMessage* m_current = nullptr;
};

// The main window, when one exists (set by its constructor).
CRDXWnd* GetMainWindow();

} // namespace velmora
