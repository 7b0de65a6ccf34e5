/*
 * Keeps the common state of a 2D control: place, size, interaction state, sounds, tooltips, one
 * attached child and the area to repaint. Mouse calls and Enable lead to SetState, which records
 * the old state, may play a sound and marks the control for repainting. InvalidateRect stores the
 * area and passes it up the parents, and AddClipRect later turns it into a rectangle for the host.
 * Drawing, hit tests and clipping read the place through GetPos3 and the size through GetSize3, so
 * classes that override these are followed.
 */
#include "2DLib/Drawable.h"

#include "2DLib/ResStrings.h"
#include "2DLib/ScriptCache.h"

#include <cstdio>

namespace velmora {

namespace {
// Only the pointers are kept, so set them to null before the objects they point to go away. Each
// use tests for null first.
IUiSoundPlayer* s_soundPlayer = nullptr;
IDrawableHost* s_host = nullptr;

bool IsState(int state) { return state >= kStateDisabled && state <= kStateHover; }
bool IsSoundNumber(int sound) { return sound >= -1 && sound < kUiSoundCount; }
} // namespace

IUiSoundPlayer* GetUiSoundPlayer() { return s_soundPlayer; }
void SetUiSoundPlayer(IUiSoundPlayer* player) { s_soundPlayer = player; }
IDrawableHost* GetDrawableHost() { return s_host; }
void SetDrawableHost(IDrawableHost* host) { s_host = host; }

CDrawable::CDrawable() : CNamedObject("CDrawable") { Reset(); }

CDrawable::CDrawable(const char* className) : CNamedObject(className) { Reset(); }

// Fields are written directly, so a reset plays no sound, marks nothing for repainting and leaves
// the parent uninformed.
void CDrawable::Reset() {
    m_state = 0;
    m_prevState = 0;
    m_dirty = false;
    m_wholeAreaCount = 0;
    m_pos = {0, 0, 10};
    m_offset = {};
    m_size = {};
    m_id = 0;
    m_dragThreshold = 10;
    m_enabled = true;
    m_keyFocus = false;
    m_mouseOver = false;
    m_mouseButtons = 0;
    m_visible = true;
    m_draggable = false;
    m_dragging = false;
    m_updateRect = {};
    m_parent = nullptr;
    m_child = nullptr;
    m_childOffset = {};
    for (int& s : m_stateSounds) s = -1;
    SetTag(-1);
    SetToolTipID(-1, -1);
    SetToolTipChanged(false);
}

// Child and parent are copied as pointers, so both drawables then refer to the same ones. The
// mouse-over flag and held buttons stay the target's own.
void CDrawable::CopyTo(CDrawable& target) const {
    target.m_draggable = m_draggable;
    target.m_dragging = m_dragging;
    target.m_enabled = m_enabled;
    target.m_keyFocus = m_keyFocus;
    target.m_visible = m_visible;
    target.m_dragThreshold = m_dragThreshold;
    target.m_updateRect = m_updateRect;
    target.m_tag = m_tag;
    target.m_state = m_state;
    target.m_prevState = m_prevState;
    target.m_wholeAreaCount = m_wholeAreaCount;
    target.m_child = m_child;
    target.m_childOffset = m_childOffset;
    target.m_parent = m_parent;
    target.m_pos = m_pos;
    target.m_offset = m_offset;
    target.m_size = m_size;
    for (int i = 0; i < 4; ++i) {
        target.m_stateSounds[i] = m_stateSounds[i];
        target.m_toolTips[i] = m_toolTips[i];
    }
    // The ID value stays with its drawable: a copy of a template must not
    // show (and write to) the template's bound value.
}

bool CDrawable::Load(std::string, int) { return false; }
bool CDrawable::LoadExtra(std::string) { return false; }

bool CDrawable::SetID(ID value) {
    if (value == 0) return false;
    m_id = value;
    return true;
}

CDrawable::ID CDrawable::GetID() const { return m_id; }

// The state follows from the flag kept by OnMouseEnter and OnMouseLeave, not from the point.
// Disabled wins over everything; off the drawable the state falls to neutral unless the key focus
// holds it; other events keep the current state.
void CDrawable::HandleMouseEvent(Point3, int event) {
    int wanted = m_state;
    if (!IsEnabled()) {
        wanted = kStateDisabled;
    } else if (m_mouseOver) {
        switch (event) {
        case kMouseLeftDown: wanted = kStatePressed; break;
        case kMouseRightDown: wanted = kStateNeutral; break;
        case kMouseMove:
        case kMouseLeftUp:
        case kMouseRightUp: wanted = kStateHover; break;
        default: break;
        }
    } else if (!m_keyFocus) {
        wanted = kStateNeutral;
    }
    if (wanted != m_state) SetState(wanted);
}

int CDrawable::OnKeyDown(int, int, int) { return 0; }

bool CDrawable::HitTest(int x, int y) { return HitTest(Point3{x, y, 0}); }

bool CDrawable::HitTest(Point3 point) {
    if (!IsVisible()) return false;
    Point3 pos, size;
    GetPos3(pos);
    GetSize3(size);
    // The right and bottom edges are outside: at x 5 with width 10, points 5 to 14 hit, so
    // touching neighbours do not both claim a point.
    int dx = point.x - pos.x, dy = point.y - pos.y;
    return dx >= 0 && dx < size.x && dy >= 0 && dy < size.y;
}

int CDrawable::GetState() const { return m_state; }

bool CDrawable::SetState(int state) {
    if (!IsState(state)) return false;
    // Setting the same state again succeeds quietly, without sound or repaint, and leaves
    // m_prevState alone.
    if (state == m_state) return true;
    m_prevState = m_state;
    m_state = state;
    // Releasing a press into hover stays quiet: the press made its sound.
    if (m_prevState != kStatePressed) PlayCurrentStateSound();
    Rect local;
    GetLocalRect(local);
    InvalidateRect(local);
    return true;
}

int CDrawable::GetPrevState() const { return m_prevState; }

bool CDrawable::Enable(bool enable) {
    bool previous = m_enabled;
    m_enabled = enable;
    // Only the disabled state is undone here, so enabling a drawable that is already hovered does
    // not disturb it.
    if (enable && m_state == kStateDisabled) SetState(kStateNeutral);
    if (!enable && m_state != kStateDisabled) SetState(kStateDisabled);
    if (previous != enable) {
        if (s_host) s_host->RequestMouseRefresh();
        Invalidate();
    }
    return previous;
}

bool CDrawable::IsEnabled() const { return m_enabled; }

void CDrawable::GetLocalRect(Rect& rect) const { rect = {0, 0, m_size.x, m_size.y}; }
void CDrawable::GetSize3(Point3& size) const { size = m_size; }

int CDrawable::GetWidth() const {
    Point3 size;
    GetSize3(size);
    return size.x;
}

int CDrawable::GetHeight() const {
    Point3 size;
    GetSize3(size);
    return size.y;
}

bool CDrawable::SetSize(int width, int height, int depth) {
    m_size = {width, height, depth};
    return true;
}

// Right and bottom are taken as width and height, so the rectangle must start at 0, 0.
bool CDrawable::SetSize(const Rect& rect) { return SetSize(rect.right, rect.bottom, 0); }
bool CDrawable::SetSize3(Point3 size) { return SetSize(size.x, size.y, size.z); }

void CDrawable::SetWidth(int width) {
    Point3 size;
    GetSize3(size);
    size.x = width;
    SetSize3(size);
}

void CDrawable::SetHeight(int height) {
    Point3 size;
    GetSize3(size);
    size.y = height;
    SetSize3(size);
}

void CDrawable::GetPos3(Point3& pos) const { pos = m_pos; }

// The third argument is ignored and z keeps its value, 10 after Reset; SetPos3 sets all three.
bool CDrawable::SetPos(int x, int y, int) {
    m_pos.x = x;
    m_pos.y = y;
    return true;
}

bool CDrawable::SetPos3(Point3 pos) {
    m_pos = pos;
    return true;
}

int CDrawable::GetX() const {
    Point3 p;
    GetPos3(p);
    return p.x;
}

int CDrawable::GetY() const {
    Point3 p;
    GetPos3(p);
    return p.y;
}

int CDrawable::GetZ() const {
    Point3 p;
    GetPos3(p);
    return p.z;
}

void CDrawable::SetOffset(int x, int y) { SetOffset3(Point3{x, y, 0}); }

// The offset is stored apart: hit tests, drawing and clipping here use the position alone.
bool CDrawable::SetOffset3(Point3 offset) {
    m_offset = offset;
    return true;
}

void CDrawable::GetOffset(int& x, int& y) const {
    x = m_offset.x;
    y = m_offset.y;
}

void CDrawable::GetOffset3(Point3& offset) const { offset = m_offset; }
int CDrawable::GetOffsetX() const { return m_offset.x; }
int CDrawable::GetOffsetY() const { return m_offset.y; }
int CDrawable::GetTag() const { return m_tag; }

bool CDrawable::SetTag(int tag) {
    if (tag < -1) return false;
    m_tag = tag;
    return true;
}

void CDrawable::Draw(RenderTarget frame) { Draw(frame, Point3{}); }

void CDrawable::Draw(RenderTarget frame, Point3 origin) {
    if (!IsVisible() || !m_child) return;
    Point3 pos;
    GetPos3(pos);
    m_child->Draw(frame, origin + pos + m_childOffset);
}

void CDrawable::AddClipRect(Point3 origin) {
    Point3 pos, size;
    GetPos3(pos);
    GetSize3(size);
    int left = origin.x + pos.x, top = origin.y + pos.y;
    // The first kClipperCount calls report the whole area whatever the update rectangle holds;
    // after that an empty update rectangle reports nothing.
    if (m_wholeAreaCount < kClipperCount) {
        if (s_host) s_host->AddClipRect(Rect{left, top, left + size.x, top + size.y});
        ++m_wholeAreaCount;
        return;
    }
    // The update rectangle's right and bottom are inclusive.
    if (IsUpdateRectEmpty()) return;
    // With left at 100 and an update rectangle from 0 to 9, the host gets 100 to 110, its right
    // edge being exclusive.
    if (s_host)
        s_host->AddClipRect(Rect{left + m_updateRect.left, top + m_updateRect.top, left + m_updateRect.right + 1,
                                 top + m_updateRect.bottom + 1});
}

void CDrawable::AddWholeAreaClipRect(Point3 origin) {
    // The class is named so that an override of AddClipRect is passed over. Once the count is used
    // up this does nothing, even with an update rectangle waiting.
    if (m_wholeAreaCount < kClipperCount) CDrawable::AddClipRect(origin);
}

bool CDrawable::OnMouseEnter(uint32_t) {
    if (!m_mouseOver && IsEnabled() && m_stateSounds[kStateHover] != -1 && s_soundPlayer)
        s_soundPlayer->PlayUiSound(m_stateSounds[kStateHover]);
    m_mouseOver = true;
    SetState(kStateHover);
    return true;
}

bool CDrawable::OnMouseLeave(bool keepHover) {
    bool was = m_mouseOver;
    m_mouseOver = false;
    // Hover outlives the pointer only when the caller asks for it and the key focus is here.
    SetState(m_keyFocus && keepHover ? kStateHover : kStateNeutral);
    return was;
}

bool CDrawable::IsMouseOver() const { return m_mouseOver; }

bool CDrawable::OnMouseButtonDown(int mask) {
    // Both tests need the buttons held before this press, so the mask is added last.
    if ((m_mouseButtons & mask) == 0) SetState(kStatePressed);
    if (mask == kMouseButtonLeft && !(m_mouseButtons & kMouseButtonLeft) && IsEnabled() &&
        m_stateSounds[kStatePressed] != -1 && s_soundPlayer)
        s_soundPlayer->PlayUiSound(m_stateSounds[kStatePressed]);
    m_mouseButtons |= mask;
    return true;
}

bool CDrawable::OnMouseButtonUp(int keepMask) {
    // The argument names the buttons that stay held, not the one released: held 3 with keep 2
    // leaves 2, and 0 releases them all.
    m_mouseButtons &= keepMask;
    SetState(m_mouseOver ? kStateHover : kStateNeutral);
    return true;
}

int CDrawable::GetMouseButtons() const { return m_mouseButtons; }

bool CDrawable::SetKeyFocus() {
    m_keyFocus = true;
    return true;
}

bool CDrawable::ClearKeyFocus() {
    m_keyFocus = false;
    return true;
}

bool CDrawable::HasKeyFocus() const { return m_keyFocus; }
bool CDrawable::IsVisible() const { return m_visible; }

bool CDrawable::SetVisible(bool visible) {
    bool previous = m_visible;
    m_visible = visible;
    if (previous != visible) {
        Invalidate();
        m_dirty = true;
        if (s_host) s_host->RequestMouseRefresh();
        if (!visible) {
            // Hiding drops hover, held buttons and key focus, so the drawable does not come back
            // still pressed or focused.
            OnMouseLeave(false);
            OnMouseButtonUp(0);
            ClearKeyFocus();
        }
    }
    return previous;
}

bool CDrawable::IsUpdateRectEmpty() const { return m_updateRect.IsEmpty(); }

void CDrawable::Invalidate() { InvalidateRect(Rect{0, 0, GetWidth(), GetHeight()}); }

void CDrawable::InvalidateRect(const Rect& rect) {
    // The new rectangle replaces the stored one and is not merged with it: two areas changed in
    // one frame need one call with a rectangle around both.
    m_updateRect = rect;
    if (m_parent) m_parent->InvalidateRect(rect);
}

void CDrawable::ClearUpdateRect() { SetUpdateRect(nullptr); }

void CDrawable::SetUpdateRect(const Rect* margins) {
    if (!margins) {
        m_updateRect = {};
        return;
    }
    // Margins shrink the stored rectangle: {0, 0, 50, 20} with 5 on each side becomes {5, 5, 45,
    // 15}. Should a side turn negative, the whole rectangle is emptied.
    Rect r = m_updateRect;
    r.left += margins->left;
    r.top += margins->top;
    r.right -= margins->right;
    r.bottom -= margins->bottom;
    if (r.left < 0 || r.top < 0 || r.right < 0 || r.bottom < 0) r = {};
    m_updateRect = r;
}

void CDrawable::GetUpdateRect(Rect& rect) const { rect = m_updateRect; }
bool CDrawable::IsDraggable() const { return m_draggable; }

bool CDrawable::SetDraggable(bool draggable) {
    bool previous = m_draggable;
    m_draggable = draggable;
    return previous;
}

bool CDrawable::SetDragging(bool dragging) {
    bool previous = m_dragging;
    m_dragging = dragging;
    return previous;
}

void CDrawable::Update() {}
void CDrawable::ClearDirty() { m_dirty = false; }

std::string CDrawable::GetToolTipText(int state) {
    if (!IsState(state) || m_toolTips[state] == -1) return {};
    return LoadResString(m_toolTips[state]);
}

std::string CDrawable::GetToolTipText() { return GetToolTipText(m_state); }

bool CDrawable::SetToolTipID(int state, int number) {
    if (state >= 4) return false;
    // A negative state sets the number for all four states at once, as Reset does with -1.
    if (state < 0) {
        for (int& t : m_toolTips) t = number;
    } else {
        m_toolTips[state] = number;
    }
    return true;
}

int CDrawable::GetToolTipID(int state) const { return IsState(state) ? m_toolTips[state] : -1; }
int CDrawable::GetToolTipID() const { return GetToolTipID(m_state); }
bool CDrawable::IsToolTipChanged() const { return m_toolTipChanged; }
void CDrawable::SetToolTipChanged(bool changed) { m_toolTipChanged = changed; }

bool CDrawable::AttachChild(CDrawable* child) {
    // Only the pointer is kept, so detach with null before the child is destroyed.
    m_child = child;
    RecenterAttachedChild();
    return true;
}

void CDrawable::RecenterAttachedChild() {
    // Works from the sizes at this moment, so call it again after either size changes. A child 40
    // wide in a parent 100 wide gets 30; one as wide or wider stays at 0.
    m_childOffset = {};
    if (!m_child) return;
    int w = GetWidth(), h = GetHeight();
    int cw = m_child->GetWidth(), ch = m_child->GetHeight();
    if (cw < w) m_childOffset.x = (w - cw) / 2;
    if (ch < h) m_childOffset.y = (h - ch) / 2;
}

bool CDrawable::SetStateSound(int state, int sound) {
    if (!IsState(state) || !IsSoundNumber(sound)) return false;
    m_stateSounds[state] = sound;
    return true;
}

int CDrawable::GetStateSound(int state) const { return IsState(state) ? m_stateSounds[state] : -1; }

void CDrawable::PlayStateSound(int state) {
    if (!IsState(state) || m_stateSounds[state] == -1 || !s_soundPlayer) return;
    s_soundPlayer->PlayUiSound(m_stateSounds[state]);
}

void CDrawable::LoadSounds(std::string_view file, std::string_view section) {
    int hover = g_ScriptCache.GetInt(section, "HSoundID", -1, file);
    int press = g_ScriptCache.GetInt(section, "PSoundID", -1, file);
    // A missing key reads as -1, which is valid and silences the state; a number out of range
    // leaves the sound as it was.
    if (IsSoundNumber(hover)) m_stateSounds[kStateHover] = hover;
    if (IsSoundNumber(press)) m_stateSounds[kStatePressed] = press;
}

void CDrawable::LoadToolTips(std::string_view file, std::string_view section) {
    bool haveFallback = false;
    int fallback = 0;
    // Each state's own number is read first. The first one found becomes the fallback and a hover
    // number replaces it: with 500 read first and 700 for hover, states without a number get 700.
    for (int i = 0; i < 4; ++i) {
        char key[20]; // room for any int: -O1 cannot see that i stays below 4
        std::snprintf(key, sizeof key, "ToolTip%d", i);
        int number = g_ScriptCache.GetInt(section, key, -1, file);
        if (number == -1) {
            m_toolTips[i] = kNoToolTip;
            continue;
        }
        m_toolTips[i] = number;
        // The hover tooltip is the one the player sees most: it wins.
        if (!haveFallback || i == kStateHover) {
            fallback = number;
            haveFallback = true;
        }
    }
    // The common key counts only when no state has a number of its own; with neither, all four
    // keep kNoToolTip.
    int common = g_ScriptCache.GetInt(section, "ToolTip", kNoToolTip, file);
    if (!haveFallback && common == kNoToolTip) return;
    for (int& t : m_toolTips)
        if (t == -1 || t == kNoToolTip) t = haveFallback ? fallback : common;
}

} // namespace velmora
