/*
 * Keeps the screens in a vector whose last entry gets the input and the frame calls, while all of
 * them are drawn from the first up. Between frames, changed areas gather in one redraw region
 * through the host calls, and RunFrame adds those of the pointer and the screens before anything
 * is drawn. With forced redraw that region is bypassed and the whole screen is painted. Screens,
 * foreign pointer animations and the message pump are held as plain pointers and never deleted
 * here, so whoever adds one must keep it alive until it is taken out.
 */
#include "2DLib/ScreenList.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/Screen.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/GraphicsStartup.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "platform/base/FilePath.h"
#include "platform/base/System.h"

#include <algorithm>

namespace velmora {

CScreenList g_ScreenList;

namespace {

IMessagePump* s_pump = nullptr;
// Stays set once a quit is met: later frames neither pump nor update screens and return
// kScreenBack until SetQuitSeen(false).
bool s_quitSeen = false;

RdxRect ToRdx(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

} // namespace

IMessagePump* GetMessagePump() { return s_pump; }

// Hands back the former pump so the caller can restore it; null is allowed and makes RunFrame skip
// the pumping.
IMessagePump* SetMessagePump(IMessagePump* pump) {
    IMessagePump* old = s_pump;
    s_pump = pump;
    return old;
}

bool CScreenList::QuitSeen() { return s_quitSeen; }
void CScreenList::SetQuitSeen(bool seen) { s_quitSeen = seen; }

bool CScreenList::ForceRedraw() { return g_DisplayConfig.forceRedraw != 0; }

CScreenList::CScreenList() : CNamedObject("CScreenList") {
    Clear();
    SetDrawableHost(this);
}

CScreenList::~CScreenList() {
    Clear();
    // Another list may have registered itself since, and its registration must survive this one's
    // end.
    if (GetDrawableHost() == this) SetDrawableHost(nullptr);
}

void CScreenList::Clear() {
    m_screens.clear();
    // No real mouse position matches -1, so the next region-based frame treats the pointer as
    // moved and stores its place.
    m_lastPointer = {-1, -1, -1};
    m_3dMode = true;
}

void CScreenList::ReleaseCursors() {
    for (int i = 0; i < 2; ++i) {
        m_ownCursors[i].Clear();
        // Drops any animation lent by SetCursorAnimation, leaving the slot on the list's own, now
        // cleared one.
        m_activeCursors[i] = &m_ownCursors[i];
    }
    g_ResourceTable.ReleaseTexList("./scripts/default.ini", kPointerBase);
}

bool CScreenList::LoadCursors(std::string_view file, int resource) {
    if (!g_ResourceTable.LoadTexList(file, resource)) {
        m_3dMode = true;
        return false;
    }
    bool ok = true;
    // Stops at the first pointer that fails to load, leaving later slots and the selection as they
    // were.
    for (int i = 0; i < 2 && ok; ++i) {
        ok = m_ownCursors[i].Load(std::string(file), kPointerBase + i);
        m_hotspots[i] = m_defaultHotspots[i] = {};
        m_activeCursors[i] = &m_ownCursors[i];
        m_ownCursors[i].Invalidate();
    }
    m_3dMode = true;
    if (ok) m_selected = 0;
    return ok;
}

CScreen* CScreenList::AddScreen(CScreen* screen) {
    if (!screen) return nullptr;
    screen->Invalidate();
    screen->SetDirty(true);
    // Runs before the push, so during this call GetTopScreen still gives the screen below.
    screen->OnActivated();
    m_screens.push_back(screen);
    // No click meant for the screen below may reach the new one.
    if (s_pump) s_pump->DropMouseMessages();
    return screen;
}

CScreen* CScreenList::RemoveScreen(CScreen* screen) {
    auto it = std::find(m_screens.rbegin(), m_screens.rend(), screen);
    if (!screen || it == m_screens.rend()) return nullptr;
    // A reverse iterator's base() lies one element further on, hence the std::next. With A, B, A
    // on the list, removing A finds index 2 and erases just that one, the topmost.
    m_screens.erase(std::next(it).base());
    if (!ForceRedraw()) {
        screen->Invalidate();
        screen->OnDeactivated();
        screen->AddClipRect({0, 0, 0});
    }
    // The pointer may now rest over a different child without having moved.
    if (CScreen* top = GetTopScreen()) top->SetMouseRefresh();
    return screen;
}

bool CScreenList::Contains(const CScreen* screen) const {
    return std::find(m_screens.begin(), m_screens.end(), screen) != m_screens.end();
}

void CScreenList::ForEachClipper(void (*op)(const RdxRect*), const Rect& rect) {
    // The table of redraw clippers has one entry: the start-up's screen clipper.
    const RdxRect r = ToRdx(rect);
    const int clipper = GetScreenClipper();
    // A zero clipper means there is no region to change, so the request is dropped.
    if (!clipper) return;
    rdx_SetActiveClipper(clipper);
    op(&r);
}

void CScreenList::InvalidateRect(const Rect& rect) {
    // A rect with left 10 and right 10 covers nothing and is turned away before it reaches the
    // clipper.
    if (ForceRedraw() || rect.right == rect.left || rect.bottom == rect.top) return;
    ForEachClipper([](const RdxRect* r) { rdx_AddClipRect_r(r); }, rect);
}

void CScreenList::ValidateRect(const Rect& rect) {
    if (ForceRedraw() || rect.right == rect.left || rect.bottom == rect.top) return;
    ForEachClipper([](const RdxRect* r) { rdx_SubClipRect_r(r); }, rect);
}

void CScreenList::AddClipRect(const Rect& rect) {
    if (ForceRedraw() || rect.IsEmpty()) return;
    ForEachClipper([](const RdxRect* r) { rdx_AddClipRect_r(r); }, rect);
}

void CScreenList::AddDrawableClip(Point3 origin, CDrawable* drawable) {
    if (ForceRedraw() || !drawable) return;
    drawable->AddClipRect(origin);
}

// Returns the top screen's OnFrame result, or kScreenBack on quit or an empty list; even then the
// frame is drawn and presented. When the game screen runs after a closing dialog, its own result
// is dropped and the dialog's is returned.
int CScreenList::RunFrame() {
    int result = kScreenContinue;
    const bool force = ForceRedraw();
    if (!s_quitSeen) {
        rdx_SetActiveClipper(GetScreenClipper());
        rdx_Set2dClippingMode(force ? kRdxClipRect : kRdxClipRegion);
        if (s_pump && !s_pump->PumpMessages()) s_quitSeen = true;
        FrameEnd();
    }
    if (s_quitSeen) result = kScreenBack;

    CScreen* top = GetTopScreen();
    if (!top || s_quitSeen) {
        result = kScreenBack;
    } else {
        top->Update();
        result = top->OnFrame();
        // A dialog that closed itself above the game screen: the game still
        // gets its frame, so the simulation never skips one.
        if (top != m_gameScreen && m_gameScreen && GetTopScreen() == m_gameScreen) {
            m_gameScreen->Update();
            m_gameScreen->OnFrame();
        }
    }
    if (m_afterFrame) m_afterFrame();

    // Read after the screens' frame, which may have chosen another pointer or hotspot.
    CDrawable* pointer = GetActiveCursor();
    const Point3 hotspot = ValidIndex(m_selected) ? m_hotspots[m_selected] : Point3{};
    if (force) {
        rdx_SetClipRect(0, 0, g_ScreenWidth, g_ScreenHeight);
    } else {
        if (g_MouseX != m_lastPointer.x || g_MouseY != m_lastPointer.y) {
            if (pointer) {
                pointer->Invalidate();
                // The place the pointer left must be repainted too, or its old image would remain.
                // Near the edge the origin is held at 0: last x 3 with hotspot 8 gives -5, hence
                // 0.
                Point3 at{std::max(0, m_lastPointer.x - hotspot.x), std::max(0, m_lastPointer.y - hotspot.y), 0};
                pointer->AddClipRect(at);
            }
            m_lastPointer.x = g_MouseX;
            m_lastPointer.y = g_MouseY;
        }
        if (pointer) {
            // Starts one pixel up and left of the drawing position: mouse x 100 with hotspot 8
            // gives 91 here, while the pointer is drawn at 92.
            Point3 at{std::max(0, g_MouseX - 1 - hotspot.x), std::max(0, g_MouseY - 1 - hotspot.y), 0};
            pointer->AddClipRect(at);
        }
        // The region must be complete before the first Draw, since a change in an upper screen
        // also needs the lower ones repainted beneath it.
        for (CScreen* s : m_screens) s->AddDirtyRegions();
    }
    if (m_3dMode) {
        rdx_SetZoomFactor(400.0f, 400.0f, 1.0f);
        rdx_ClearBuffer(2, 0, 1.0f);
        rdx_Begin3D();
    }
    for (CScreen* s : m_screens) {
        s->Draw(kRdxBackBuffer);
        if (m_3dMode) s->Draw3D(kRdxBackBuffer);
        // Cleared only once drawn, so changes made from here on count for the next frame.
        s->ClearDirty();
    }
    // Comes after all screens so none covers it, and asks for the top anew because OnFrame may
    // have changed the list.
    if (CScreen* t = GetTopScreen()) t->DrawToolTip(kRdxBackBuffer);
    if (m_3dMode) rdx_Finish3D();
    if (pointer) {
        pointer->Draw(kRdxBackBuffer, {g_MouseX - hotspot.x, g_MouseY - hotspot.y, 0});
        pointer->ClearUpdateRect();
    }
    PresentFrame();
    return result;
}

void CScreenList::PresentFrame() {
    // The former source and destination are kept and put back after the copy, so callers' render
    // targets survive presenting.
    int src = rdx_SetRenderSource(kRdxBackBuffer);
    int dst = rdx_SetRenderDest(kRdxScreen);
    rdx_Blt_RC(0);
    rdx_SetRenderSource(src);
    rdx_SetRenderDest(dst);
    rdx_SwapBuffer(2);

    // Ctrl+S takes one grab; both keys must go down anew for the next.
    uint8_t& ctrl = g_KeyState[kVkControl];
    // Judged by the value before the pressed bit is cleared, so a short tap still counts for one
    // frame. S is only looked at, and its pressed bit only used up, when Ctrl was nonzero.
    const uint8_t ctrlWas = ctrl;
    ctrl &= uint8_t(~kKeyPressed);
    if (ctrlWas) {
        uint8_t& s = g_KeyState[int{'S'}];
        const uint8_t sWas = s;
        s &= uint8_t(~kKeyPressed);
        if (sWas) {
            ctrl = 0;
            s = 0;
            MakeDirectories("grabs");
            const uint32_t start = FrameTimerNow();
            rdx_GrabScreen(2, nullptr);
            // Moves the time the grab took into the pause offset: a start of 5000 and an end of
            // 5120 add 120.
            g_FrameClock.pauseOffset += FrameTimerNow() - start;
        }
    }

    // With one clipper in the table the next one is the same.
    rdx_ResetClipper();
}

// --- Pointers ----------------------------------------------------------------

bool CScreenList::SelectCursor(int index) {
    if (!ValidIndex(index)) return false;
    m_selected = index;
    return true;
}

CDrawable* CScreenList::GetActiveCursor() const { return ValidIndex(m_selected) ? m_activeCursors[m_selected] : nullptr; }

CDrawable* CScreenList::GetCursorAnimation(int index) const { return ValidIndex(index) ? m_activeCursors[index] : nullptr; }

// Lends a slot an animation the caller keeps owning, and returns the previous one so it can be put
// back. Null is refused, so a slot always points at something; the hotspot stays unchanged.
CDrawable* CScreenList::SetCursorAnimation(int index, CDrawable* animation) {
    if (!ValidIndex(index) || !animation) return nullptr;
    CDrawable* old = m_activeCursors[index];
    m_activeCursors[index] = animation;
    animation->Invalidate();
    return old;
}

// Also resets the hotspot, which SetCursorAnimation leaves alone. The returned animation still
// belongs to whoever lent it.
CDrawable* CScreenList::RestoreCursorAnimation(int index) {
    if (!ValidIndex(index)) return nullptr;
    CDrawable* old = m_activeCursors[index];
    m_activeCursors[index] = &m_ownCursors[index];
    m_hotspots[index] = m_defaultHotspots[index];
    m_activeCursors[index]->Invalidate();
    return old;
}

bool CScreenList::SetCursorHotspot(int index, Point3 hotspot) {
    if (!ValidIndex(index)) return false;
    m_hotspots[index] = hotspot;
    return true;
}

bool CScreenList::GetCursorHotspot(int index, Point3& hotspot) const {
    if (!ValidIndex(index)) return false;
    hotspot = m_hotspots[index];
    return true;
}

// Gives the position RunFrame last stored, which can lag behind g_MouseX and g_MouseY.
void CScreenList::GetCursorPos(Point3* pos) const {
    if (pos) *pos = m_lastPointer;
}

// Returns the old mode for restoring later. Don't switch it while screens draw: RunFrame reads the
// flag separately for rdx_Begin3D and rdx_Finish3D, which must stay paired.
bool CScreenList::Set3DMode(bool on) {
    bool old = m_3dMode;
    m_3dMode = on;
    return old;
}

// --- Input forwarders --------------------------------------------------------

int CScreenList::OnKeyDown(int key, int repeat, int flags) {
    // Each forwarder looks up the top screen per message, as an earlier message in the same pump
    // may have opened or closed one. Without a screen, input is dropped and 0 returned.
    CScreen* top = GetTopScreen();
    return top ? top->OnKeyDown(key, repeat, flags) : 0;
}

void CScreenList::OnKeyUp(int key, int repeat, int flags) {
    if (CScreen* top = GetTopScreen()) top->OnKeyUp(key, repeat, flags);
}

void CScreenList::OnLButtonDown(int flags, int x, int y) {
    if (CScreen* top = GetTopScreen()) top->OnLButtonDown(flags, x, y);
}

void CScreenList::OnLButtonUp(int flags, int x, int y) {
    if (CScreen* top = GetTopScreen()) top->OnLButtonUp(flags, x, y);
}

void CScreenList::OnRButtonDown(int flags, int x, int y) {
    if (CScreen* top = GetTopScreen()) top->OnRButtonDown(flags, x, y);
}

int CScreenList::OnRButtonUp(int flags, int x, int y) {
    CScreen* top = GetTopScreen();
    return top ? top->OnRButtonUp(flags, x, y) : 0;
}

void CScreenList::OnMouseMove(int flags, int x, int y) {
    if (CScreen* top = GetTopScreen()) top->OnMouseMove(flags, x, y);
}

void CScreenList::OnMouseWheel(int flags, int delta) {
    if (CScreen* top = GetTopScreen()) top->OnMouseWheel(flags, delta);
}

// Only raises a flag on the top screen; returns that screen, or null when the list is empty.
CScreen* CScreenList::RefreshMouse() {
    CScreen* top = GetTopScreen();
    if (top) top->SetMouseRefresh();
    return top;
}

} // namespace velmora
