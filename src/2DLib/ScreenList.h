#pragma once
// The one stack of active screens and the frame function every modal loop
// runs: pump the window messages, pace the frame, update the top screen,
// collect the redraw region, draw every screen bottom to top with the
// pointer on top, present, and take a screen grab on Ctrl+S.

#include "2DLib/2DAnimation.h"
#include "2DLib/Drawable.h"
#include "2DLib/NamedObject.h"
#include "platform/rdxcore/RdxApi.h"

#include <functional>
#include <string_view>
#include <vector>

namespace velmora {

class CScreen;

// Where the frame function gets its window messages (the main window; tests
// post messages to it directly).
class IMessagePump {
public:
    virtual ~IMessagePump() = default;
    // Dispatches every waiting message; false when a quit message was met
    // (the messages after it stay queued).
    virtual bool PumpMessages() = 0;
    // Drops waiting mouse moves and button messages (not the wheel).
    virtual void DropMouseMessages() = 0;
};
IMessagePump* GetMessagePump();
IMessagePump* SetMessagePump(IMessagePump* pump);

class CScreenList : public CNamedObject, public IDrawableHost {
public:
    static constexpr int kPointerBase = 15000;

    CScreenList();
    ~CScreenList() override;
    CScreenList(const CScreenList&) = delete;
    CScreenList& operator=(const CScreenList&) = delete;

    std::string GetClassName() const override { return "CScreenList"; }

    void Clear();
    bool LoadCursors(std::string_view file, int resource);
    void ReleaseCursors();
    CScreen* AddScreen(CScreen* screen);
    CScreen* RemoveScreen(CScreen* screen);
    CScreen* GetTopScreen() const { return m_screens.empty() ? nullptr : m_screens.back(); }
    int GetScreenCount() const { return static_cast<int>(m_screens.size()); }
    bool Contains(const CScreen* screen) const;

    void InvalidateRect(const Rect& rect);
    void ValidateRect(const Rect& rect);
    void AddDrawableClip(Point3 origin, CDrawable* drawable);

    int RunFrame();
    void PresentFrame();

    // Pointers (index 0 or 1).
    bool SelectCursor(int index);
    CDrawable* GetActiveCursor() const;
    CDrawable* GetCursorAnimation(int index) const;
    CDrawable* SetCursorAnimation(int index, CDrawable* animation);
    CDrawable* RestoreCursorAnimation(int index);
    bool SetCursorHotspot(int index, Point3 hotspot);
    bool GetCursorHotspot(int index, Point3& hotspot) const;
    void GetCursorPos(Point3* pos) const;
    bool Set3DMode(bool on);

    // The main window's input, forwarded to the top screen.
    int OnKeyDown(int key, int repeat, int flags);
    void OnKeyUp(int key, int repeat, int flags);
    void OnLButtonDown(int flags, int x, int y);
    void OnLButtonUp(int flags, int x, int y);
    void OnRButtonDown(int flags, int x, int y);
    int OnRButtonUp(int flags, int x, int y);
    void OnMouseMove(int flags, int x, int y);
    void OnMouseWheel(int flags, int delta);
    CScreen* RefreshMouse();

    // IDrawableHost
    void RequestMouseRefresh() override { RefreshMouse(); }
    void AddClipRect(const Rect& rect) override;

    // The game screen, which also updates in the frame a dialog above it
    // closes (set by the game screen when it is made).
    void SetGameScreen(CScreen* screen) { m_gameScreen = screen; }
    // Called once a frame after the screens' own frame (the session's pass
    // among them) and before they draw; the program's debug window looks at
    // the game there.
    void SetAfterFrame(std::function<void()> afterFrame) { m_afterFrame = std::move(afterFrame); }
    CScreen* GetGameScreen() const { return m_gameScreen; }

    static bool QuitSeen();
    // Marks the quit message as met (the pump does it; tests and the outer
    // loop's quit may too).
    static void SetQuitSeen(bool seen);

private:
    static bool ValidIndex(int index) { return index == 0 || index == 1; }
    static bool ForceRedraw();
    void ForEachClipper(void (*op)(const RdxRect*), const Rect& rect);

    std::vector<CScreen*> m_screens;
    C2DAnimation m_ownCursors[2];
    Point3 m_defaultHotspots[2]{};
    CDrawable* m_activeCursors[2] = {&m_ownCursors[0], &m_ownCursors[1]};
    Point3 m_hotspots[2]{};
    Point3 m_lastPointer{-1, -1, -1};
    int m_selected = 0;
    bool m_3dMode = true;
    CScreen* m_gameScreen = nullptr;
    std::function<void()> m_afterFrame;
};

extern CScreenList g_ScreenList;

} // namespace velmora
