/*
 * Runs a game screen: it keeps an ordered list of child drawables, passes mouse and key input on
 * to them, draws them back to front and shows one tooltip above them. Input turns on a few indices
 * into the child list (focus, hover, under, dragged, tooltip child), with -1 for none, so
 * inserting and removing children must keep them in step. Input handlers mostly set state and
 * flags; Update, once per frame, acts on tooltip requests and replays the mouse position after
 * changes. Activate and Deactivate bracket the screen's time on the screen list and hold its
 * texture list in between.
 */
#include "2DLib/Screen.h"

#include "2DLib/FrameClock.h"
#include "2DLib/KestrelButton.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/RDXFont.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/Rdx2d.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace velmora {

namespace {

// Load falls back to this script when it is given an empty file name.
constexpr const char* kDefaultScript = "./scripts/default.ini";
// One notch of a standard wheel reports 120; finer wheels send smaller amounts, which OnMouseWheel
// adds up.
constexpr int kWheelNotch = 120;

// Keeps an index on the same child after an insertion at `at`.
void ShiftUp(int& index, int at) {
    // With focus on child 2, an insertion at 1 makes it 3. An index of -1 stays -1, since the
    // insertion point is at least 0.
    if (index >= at) ++index;
}

} // namespace

CScreen::CScreen() : CScreen("CScreen") {}

CScreen::CScreen(const char* className) : CDrawable(className) { Reset(); }

CScreen::~CScreen() { Reset(); }

// Both constructors, the destructor and Load come through here. The children are forgotten, not
// deleted, so whoever created them still has to free them.
void CScreen::Reset() {
    CDrawable::Reset();
    m_children.clear();
    m_mousePos = {};
    m_scriptFile.clear();
    m_buttonDown = m_rightHeld = m_leftHeld = false;
    m_focus = m_hover = m_under = m_toolTipChild = m_dragged = -1;
    m_toolTipText.clear();
    m_toolTipPos = {};
    m_toolTipPlace = {};
    m_toolTipWidth = m_toolTipHeight = 0;
    m_toolTipMargin = 0;
    m_toolTipLayout = kToolTipBackground | kToolTipBorder | kToolTipAtMouse;
    m_toolTipFont = 0;
    m_toolTipBgColor = 0xC8FFFFFF;
    m_toolTipColor = 0xFF000000;
    m_toolTipDelay = 250;
    m_toolTipCountdown = -1;
    m_toolTipShown = false;
    m_toolTipHide = false;
    m_toolTipsEnabled = true;
    m_dragActive = false;
    m_grabOffset = {};
    m_mouseRefresh = false;
    m_wheelTargets.clear();
    m_wheelRemainder = 0;
}

bool CScreen::Load(std::string file, int section) {
    // Reset would lose the attached backdrop, so the pointer is saved first and attached again
    // afterwards. The children get no such treatment: a screen that is loaded again has to be
    // filled again.
    CDrawable* backdrop = GetAttachedChild();
    Reset();
    AttachChild(backdrop);
    if (section < 0) section = 0;
    if (file.empty()) file = kDefaultScript;
    char name[32];
    std::snprintf(name, sizeof name, "SCREEN%d", section);
    CScriptCache& ini = g_ScriptCache;
    int backdropSection = ini.GetInt(name, "Backdrop", 0, file);
    if (backdrop) backdrop->Load(file, backdropSection);

    int width = 1, height = 1;
    std::string size = ini.GetString(name, "Size", "800 600", file);
    // With two numbers both are taken. With one, it becomes the width and the height is 1; with
    // none, both are 1.
    if (std::sscanf(size.c_str(), "%i %i", &width, &height) < 2) {
        if (std::sscanf(size.c_str(), "%i", &width) < 1) width = 1;
        height = 1;
    }
    SetSize(width, height, 1);
    // Centred on the display; a screen as wide as the display starts at 0.
    int x = width == g_ScreenWidth ? 0 : (g_ScreenWidth - width) / 2;
    // A 800 by 600 screen on a 1024 by 768 display lands at x = (1024 - 800) / 2 = 112 and y =
    // (768 - 600) / 2 = 84.
    int y = height == g_ScreenHeight ? 0 : (g_ScreenHeight - height) / 2;
    SetPos3({x, y, 800});

    m_scriptFile = file;
    m_bgThemes = ini.GetString(name, "BGThemes", "A", file);
    int tx = 0, ty = 0;
    std::string ttPos = ini.GetString(name, "TTPos", "0 0", file);
    // A position that does not parse, or lies beyond the right or bottom edge, leaves the 0, 0
    // that Reset put there.
    if (std::sscanf(ttPos.c_str(), "%i %i", &tx, &ty) == 2 && tx <= width && ty <= height) m_toolTipPos = {tx, ty, 0};
    m_toolTipLayout = ini.GetInt(name, "TTLayout", 0x1011, file);
    m_toolTipBgColor = uint32_t(ini.GetInt(name, "TTBGCol", int(0xC8FFFFFF), file));
    m_toolTipColor = uint32_t(ini.GetInt(name, "TTCol", int(0xFF000000), file));
    m_toolTipBorderColor = uint32_t(ini.GetInt(name, "TTBorderCol", int(0xFF000000), file));
    // A font number from a script must name one of the six fonts.
    m_toolTipFont = std::clamp(ini.GetInt(name, "TTFont", 0, file), 0, kGlobalFontCount - 1);
    m_toolTipDelay = ini.GetInt(name, "TTDelay", 250, file);
    SetVisible(true);
    // The tag is more than a label: Activate and Deactivate use it as the number of the texture
    // list to load and release.
    SetTag(section);
    ClampMouseToScreen();
    return true;
}

// --- Children -------------------------------------------------------------

int CScreen::AddChild(CDrawable* drawable) { return InsertChildAt(GetChildCount(), drawable); }

// Takes the position from the caller, whereas AddChild and InsertChildAt ask the drawable for its
// own offset.
int CScreen::AddChildAt(CDrawable* drawable, Point3 pos) { return InsertChild(GetChildCount(), drawable, pos); }

int CScreen::AddChildEntry(const ChildEntry& entry) { return InsertChild(GetChildCount(), entry.drawable, entry.pos); }

int CScreen::InsertChildAt(int index, CDrawable* drawable) {
    Point3 offset{};
    if (drawable) drawable->GetOffset3(offset);
    return InsertChild(index, drawable, offset);
}

// The index is clamped, so too large a value appends and a negative one inserts in front. A null
// drawable still gets an entry, which is why the loops over the children test for null. The result
// is the new number of children, not the index of the new one.
int CScreen::InsertChild(int index, CDrawable* drawable, Point3 pos) {
    index = std::clamp(index, 0, GetChildCount());
    m_children.insert(m_children.begin() + index, ChildEntry{drawable, pos});
    if (drawable) {
        // The child may come from another screen with old marks on it, so it starts neutral and
        // with the pointer off it.
        drawable->ResetClipCount();
        drawable->SetState(kStateNeutral);
        drawable->OnMouseLeave(false);
    }
    for (int* i : {&m_focus, &m_hover, &m_under, &m_toolTipChild, &m_dragged}) ShiftUp(*i, index);
    // The new child may lie under a pointer that is not moving; the next Update replays the mouse
    // position so that it can be hovered without a real move.
    m_mouseRefresh = true;
    return GetChildCount();
}

// Takes the child out and repairs the indices: one that names this child becomes -1, one above it
// drops by 1. The drawable must still be alive, because it is called several times on the way.
void CScreen::RemoveChild(CDrawable* drawable) {
    int index = IndexOfChild(drawable);
    if (!drawable || index < 0) return;
    // The tooltip goes first, while its child index still means this child.
    if (index == m_toolTipChild && m_toolTipShown) UpdateToolTip(false);
    drawable->ResetClipCount();
    drawable->SetState(kStateNeutral);
    drawable->OnMouseLeave(false);
    if (drawable->IsVisible()) {
        drawable->Invalidate();
        // The place it covered has to be repainted. ChildOrigin reads the entry, so this must come
        // before the erase.
        g_ScreenList.AddDrawableClip(ChildOrigin(index), drawable);
    }
    if (index == m_focus) {
        drawable->ClearKeyFocus();
        m_focus = -1;
    } else if (m_focus > index) {
        --m_focus;
    }
    // BeginDrag finds the child to release through m_dragged, so the drag ends before that index
    // is touched. Afterwards it is -1 and the next test does nothing.
    if (index == m_dragged) BeginDrag(-1, {});
    if (m_dragged > index) --m_dragged;
    if (index == m_toolTipChild) {
        if (m_toolTipShown) UpdateToolTip(false);
        m_toolTipChild = -1;
    } else if (m_toolTipChild > index) {
        --m_toolTipChild;
    }
    if (index == m_hover) SetHoverChild(-1, false);
    // With the pointer on child 4 and child 2 removed, the hover becomes 3 and still names the
    // same drawable.
    if (m_hover > index) --m_hover;
    if (index == m_under) {
        m_under = -1;
        // Something else may now lie under the pointer; the next Update looks again.
        m_mouseRefresh = true;
    } else if (m_under > index) {
        --m_under;
    }
    // The steps above look children up by their old indices, so the entry goes after them.
    m_children.erase(m_children.begin() + index);
    // A child that also takes the wheel leaves that list too; otherwise OnMouseWheel would go on
    // calling it after it has left the screen.
    if (auto* target = dynamic_cast<IWheelTarget*>(drawable))
        m_wheelTargets.erase(std::remove(m_wheelTargets.begin(), m_wheelTargets.end(), target), m_wheelTargets.end());
}

int CScreen::IndexOfChild(const CDrawable* drawable) const {
    // Most lookups ask for the child asked for last.
    static int s_lastFound = -1;
    if (!drawable) return -1;
    // The remembered index is static and so shared by all screens. It counts only if it fits this
    // screen's list and the entry there really is the drawable asked for; otherwise the search
    // runs.
    if (s_lastFound >= 0 && s_lastFound < GetChildCount() && m_children[size_t(s_lastFound)].drawable == drawable)
        return s_lastFound;
    for (int i = 0; i < GetChildCount(); ++i)
        if (m_children[size_t(i)].drawable == drawable) return s_lastFound = i;
    return -1;
}

CDrawable* CScreen::GetChild(int index) const {
    return index >= 0 && index < GetChildCount() ? m_children[size_t(index)].drawable : nullptr;
}

Point3 CScreen::GetChildPos(int index) const {
    return index >= 0 && index < GetChildCount() ? m_children[size_t(index)].pos : Point3{};
}

// Display position of the child's entry. The position the drawable keeps for itself is not
// included. An index without a child gives the screen's own position.
Point3 CScreen::ChildOrigin(int index) const {
    Point3 pos;
    GetPos3(pos);
    return pos + GetChildPos(index);
}

// For a screen at (112, 84) and an entry at (20, 30), the display point (150, 130) becomes (18,
// 16). The z passes through unchanged.
Point3 CScreen::ToChild(int index, Point3 point) const {
    Point3 o = ChildOrigin(index);
    return {point.x - o.x, point.y - o.y, point.z};
}

// Gives the keyboard to a child and returns the one that had it. A null pointer or a drawable that
// is not on this screen leaves the focus empty.
CDrawable* CScreen::SetFocusChild(CDrawable* drawable) {
    CDrawable* old = GetFocusChild();
    int index = IndexOfChild(drawable);
    if (old && old != drawable) old->ClearKeyFocus();
    m_focus = index;
    if (drawable && index >= 0) drawable->SetKeyFocus();
    return old;
}

// Moves the hover, telling the old child and then the new one. For the child already hovered,
// `keep` decides: true tells it that the pointer left but leaves it as the hover, as OnMouseMove
// needs while a button is held; false lets it hear an enter again if it had heard a leave.
void CScreen::SetHoverChild(int index, bool keep) {
    if (index != m_hover || index < 0) {
        if (CDrawable* old = GetChild(m_hover); old && old->IsMouseOver()) old->OnMouseLeave(keep);
        CDrawable* next = GetChild(index);
        // A null or disabled child cannot be hovered, so the hover ends up empty instead.
        if (next && next->IsEnabled()) {
            // A child still marked as under the pointer is hovered all the
            // same (it only hears no second enter): kept off the hover, it
            // would never have a mouse event again, and the one that just
            // left would go on taking them.
            if (!next->IsMouseOver()) next->OnMouseEnter(0);
            m_hover = index;
        } else {
            m_hover = -1;
        }
        return;
    }
    CDrawable* current = GetChild(m_hover);
    if (!current) return;
    if (keep)
        current->OnMouseLeave(keep);
    else if (!current->IsMouseOver())
        current->OnMouseEnter(0);
}

// Searches from the last child to the first, the reverse of the drawing order, so the topmost hit
// wins. Disabled children are passed over and the pointer reaches what lies beneath them.
int CScreen::ChildAt(Point3 point) const {
    Point3 pos;
    GetPos3(pos);
    for (int i = GetChildCount() - 1; i >= 0; --i) {
        const ChildEntry& e = m_children[size_t(i)];
        if (!e.drawable || !e.drawable->IsEnabled()) continue;
        Point3 local{point.x - pos.x - e.pos.x, point.y - pos.y - e.pos.y, 0};
        if (e.drawable->HitTest(local)) return i;
    }
    return -1;
}

// Starts dragging a child, or ends the current drag when the index names none; callers pass -1 for
// that. A child that is not draggable changes nothing. Returns the index now being dragged, or -1.
int CScreen::BeginDrag(int index, Point3 press) {
    CDrawable* child = GetChild(index);
    if (child) {
        if (!child->IsDraggable()) return m_dragged;
        child->Invalidate();
        // Records the child where it stands now, before the drag moves it, so that its old place
        // gets repainted.
        g_ScreenList.AddDrawableClip(ChildOrigin(index), child);
        Point3 own;
        child->GetPos3(own);
        Point3 entry = GetChildPos(index);
        // Keeps the press point relative to the child, so it does not jump to the pointer. Press
        // at (130, 60) on an entry at (100, 50) with own position (0, 0) gives (30, 10). With the
        // mouse at (200, 90), OnMouseMove sets the own position to (70, 30), exactly the distance
        // moved.
        m_grabOffset = {press.x - entry.x - own.x, press.y - entry.y - own.y, press.z - entry.z - own.z};
        // The old child is released before the new one is marked, so restarting a drag on the same
        // child still leaves it marked.
        if (CDrawable* before = GetChild(m_dragged)) before->SetDragging(false);
        // The focus has to follow, because OnMouseMove reaches its dragging branch only when there
        // is a focus child.
        m_dragged = m_focus = index;
        m_dragActive = true;
        child->SetDragging(true);
        child->Invalidate();
        return index;
    }
    if (CDrawable* before = GetChild(m_dragged)) {
        before->Invalidate();
        g_ScreenList.AddDrawableClip(ChildOrigin(m_dragged), before);
        before->SetDragging(false);
    }
    m_dragged = -1;
    m_dragActive = false;
    return -1;
}

// --- Input ---------------------------------------------------------------

void CScreen::RestartToolTipCountdown() { m_toolTipCountdown = m_toolTipDelay; }

// Just a request: DrawToolTip stops drawing at once, while the next Update does the real hiding
// and clears the flag.
void CScreen::HideToolTipRequest() {
    if (m_toolTipShown) m_toolTipHide = true;
}

// With both buttons held, the left one is reported.
int CScreen::ButtonCode() const {
    return m_leftHeld ? kMouseLeftDown : m_rightHeld ? kMouseRightDown : kMouseMove;
}

// Updates the child under the pointer and the hover, then passes the move to the hovered child, to
// the focused or dragged one, and last to the screen itself. Update also calls it without a real
// move.
int CScreen::OnMouseMove(int flags, int x, int y) {
    const Point3 point{x, y, 0};
    // A replayed move at the same position must not disturb the tooltip or its countdown.
    if (x != m_mousePos.x || y != m_mousePos.y) {
        RestartToolTipCountdown();
        HideToolTipRequest();
        m_mousePos = point;
    }
    m_under = ChildAt(point);
    // A held button ties the hover to the child it began on: when the pointer leaves, that child
    // hears a leave but stays hovered, and when it comes back it hears an enter. Other children
    // wait for the release.
    if (m_buttonDown || m_under == m_hover) {
        if (m_under != m_hover) {
            SetHoverChild(m_hover, true);
        } else if (m_buttonDown) {
            if (CDrawable* h = GetChild(m_hover); h && !h->IsMouseOver()) h->OnMouseEnter(0);
        }
    } else {
        SetHoverChild(m_under, false);
    }
    if (CDrawable* h = GetChild(m_hover)) h->HandleMouseEvent(ToChild(m_hover, point), ButtonCode());
    if (CDrawable* f = GetChild(m_focus)) {
        if (!m_dragActive) {
            if (m_leftHeld) {
                const int threshold = f->GetDragThreshold();
                // Either axis is enough, but it must exceed the threshold: with 4 and a press at x
                // = 100, a move to 104 is still a click and 105 starts the drag.
                if (std::abs(m_pressPos.x - x) > threshold || std::abs(m_pressPos.y - y) > threshold)
                    StartDrag(m_focus, m_pressPos);
            }
            // The drag may have changed the focus child.
            if (CDrawable* f2 = GetChild(m_focus)) f2->HandleMouseEvent(ToChild(m_focus, point), ButtonCode());
        } else if (CDrawable* d = GetChild(m_dragged)) {
            d->Invalidate();
            Point3 entry = GetChildPos(m_dragged);
            Point3 own;
            d->GetPos3(own);
            // Written to the drawable's own position, with the entry left as it is, so its place
            // in the list and its z do not change.
            d->SetPos3({g_MouseX - entry.x - m_grabOffset.x, g_MouseY - entry.y - m_grabOffset.y, own.z});
            if (m_leftHeld) {
                d->HandleMouseEvent(ToChild(m_dragged, point), kMouseLeftDown);
            } else if (m_rightHeld) {
                d->HandleMouseEvent(ToChild(m_dragged, point), kMouseRightDown);
                HandleMouseEvent(point, flags);
            } else {
                d->HandleMouseEvent(ToChild(m_dragged, point), kMouseMove);
            }
        }
    }
    HandleMouseEvent(point, flags);
    return 0;
}

// The focus moves to the hovered child before that child hears of the press, and a press on
// nothing enabled takes the focus away. The screen's own handler comes last.
int CScreen::OnLButtonDown(int /*flags*/, int x, int y) {
    const Point3 point{x, y, 0};
    // A negative countdown stands still, so no tooltip comes up while the button is down.
    m_toolTipCountdown = -1;
    HideToolTipRequest();
    // OnMouseMove measures the drag threshold from here and hands this point to StartDrag.
    m_pressPos = point;
    m_leftHeld = m_buttonDown = true;
    if (m_dragged >= 0) EndDrag(m_dragged, point);
    CDrawable* hover = GetChild(m_hover);
    if (hover && hover->IsEnabled()) {
        SetFocusChild(hover);
        hover->OnMouseButtonDown(kMouseButtonLeft);
        hover->HandleMouseEvent(ToChild(m_hover, point), kMouseLeftDown);
    } else if (CDrawable* f = GetChild(m_focus)) {
        f->ClearKeyFocus();
        m_focus = -1;
    }
    HandleMouseEvent(point, kMouseLeftDown);
    return 0;
}

void CScreen::OnLButtonUp(int /*flags*/, int x, int y) {
    const Point3 point{x, y, 0};
    RestartToolTipCountdown();
    m_toolTipHide = true;
    m_leftHeld = m_buttonDown = false;
    HandleMouseEvent(point, kMouseLeftUp);
    // While the button was down the hover was held back; now it catches up with the child found by
    // the last move.
    if (m_under != m_hover) SetHoverChild(m_under, false);
    // Has every bit set except the left button's, so the right one can stay pressed.
    // ClearInputState passes 0 to let go of both.
    const int keepMask = ~kMouseButtonLeft;
    // The release belongs to the child that took the press and with it the focus, even if the
    // pointer has since left it. The hovered child gets it only when nothing has the focus.
    if (CDrawable* f = GetChild(m_focus)) {
        f->OnMouseButtonUp(keepMask);
        f->HandleMouseEvent(ToChild(m_focus, point), kMouseLeftUp);
    } else if (CDrawable* h = GetChild(m_hover); h && h->IsEnabled()) {
        h->OnMouseButtonUp(keepMask);
        h->HandleMouseEvent(ToChild(m_hover, point), kMouseLeftUp);
    }
    // Looked up at this point because the handlers above may already have ended the drag.
    if (CDrawable* d = GetChild(m_dragged)) {
        d->OnMouseButtonUp(keepMask);
        d->HandleMouseEvent(ToChild(m_dragged, point), kMouseLeftUp);
        EndDrag(m_dragged, point);
    }
}

int CScreen::OnRButtonDown(int /*flags*/, int x, int y) {
    const Point3 point{x, y, 0};
    m_toolTipCountdown = -1;
    HideToolTipRequest();
    m_rightHeld = m_buttonDown = true;
    if (m_dragged >= 0) EndDrag(m_dragged, point);
    CDrawable* hover = GetChild(m_hover);
    if (hover && hover->IsEnabled()) {
        SetFocusChild(hover);
        hover->OnMouseButtonDown(kMouseButtonRight);
        hover->HandleMouseEvent(ToChild(m_hover, point), kMouseRightDown);
    } else if (CDrawable* f = GetChild(m_focus)) {
        f->ClearKeyFocus();
        m_focus = -1;
    }
    HandleMouseEvent(point, kMouseRightDown);
    return 0;
}

int CScreen::OnRButtonUp(int /*flags*/, int x, int y) {
    const Point3 point{x, y, 0};
    RestartToolTipCountdown();
    HideToolTipRequest();
    m_rightHeld = m_buttonDown = false;
    const int keepMask = ~kMouseButtonRight;
    // A dragged child takes the release alone. Otherwise it goes to the hovered child and, failing
    // that, to the focused one, the opposite preference to the left button.
    if (CDrawable* d = GetChild(m_dragged)) {
        d->HandleMouseEvent(ToChild(m_dragged, point), kMouseRightUp);
        d->OnMouseButtonUp(keepMask);
        EndDrag(m_dragged, point);
    } else {
        if (m_under != m_hover) SetHoverChild(m_under, false);
        int target = GetChild(m_hover) ? m_hover : m_focus;
        if (CDrawable* t = GetChild(target)) {
            t->OnMouseButtonUp(keepMask);
            t->HandleMouseEvent(ToChild(target, point), kMouseRightUp);
        }
    }
    HandleMouseEvent(point, kMouseRightUp);
    // Ends a drag that the handlers may have left running; without one it just writes the idle
    // values again.
    BeginDrag(-1, {});
    return 0;
}

void CScreen::OnMouseWheel(int /*flags*/, int delta) {
    // The cast keeps the low 16 bits as a signed number, so a delta of 65416 counts as -120.
    m_wheelRemainder += static_cast<int16_t>(delta);
    // Three turns of 50 add up to 100 after the second, which gives no step, and to 150 after the
    // third, which gives one. The division rounds towards zero, so both directions behave alike.
    const int steps = m_wheelRemainder / kWheelNotch;
    if (steps == 0) return;
    // What exceeds whole notches is dropped: of those 150, the odd 30 do not count towards the
    // next step.
    m_wheelRemainder = 0;
    RestartToolTipCountdown();
    HideToolTipRequest();
    // The target registered last is asked first, and the first visible one under the pointer takes
    // all the steps.
    for (auto it = m_wheelTargets.rbegin(); it != m_wheelTargets.rend(); ++it) {
        IWheelTarget* t = *it;
        if (t->IsWheelVisible() && t->WheelAreaContains(m_mousePos.x, m_mousePos.y)) {
            t->ScrollWheelSteps(steps);
            break;
        }
    }
}

namespace {

// A modifier alone, or S with Control held (the screen grab), leaves the
// tooltip standing: the grab keeps the picture the player sees.
bool KeepsToolTip(int key) {
    if (key == kVkShift || key == kVkControl || key == kVkMenu) return true;
    // Either bit will do, so Control counts in the frame it goes down as well as while it is held.
    return key == int{'S'} && (g_KeyState[kVkControl] & (kKeyPressed | kKeyHeld)) != 0;
}

} // namespace

int CScreen::OnKeyDown(int key, int repeat, int flags) {
    if (!KeepsToolTip(key)) {
        m_toolTipCountdown = -1;
        HideToolTipRequest();
    }
    CDrawable* f = GetChild(m_focus);
    // Both sides must agree: the screen's index and the child's own mark. If the child has given
    // up the keyboard by itself, the index is dropped below and the key goes unhandled with 0.
    if (f && f->HasKeyFocus()) return f->OnKeyDown(key, repeat, flags);
    if (f) f->ClearKeyFocus();
    m_focus = -1;
    return 0;
}

void CScreen::OnKeyUp(int key, int, int) {
    if (KeepsToolTip(key)) return;
    RestartToolTipCountdown();
    HideToolTipRequest();
}

// Returns true even when BeginDrag refused the child; whether a drag runs is told by m_dragActive.
bool CScreen::StartDrag(int child, Point3 press) {
    BeginDrag(child, press);
    return true;
}

void CScreen::EndDrag(int, Point3) { BeginDrag(-1, {}); }

void CScreen::ClearInputState() {
    // The children let go before the screen forgets them: the hovered one
    // hears that the pointer left, the focused one that its buttons went up
    // (no release reaches it, so nothing is clicked) and a dragged one that
    // the drag is over. Forgotten unheard, a child stays marked as under the
    // pointer or pressed, and the next press is taken for a drag.
    if (CDrawable* h = GetChild(m_hover); h && h->IsMouseOver()) h->OnMouseLeave(false);
    if (CDrawable* f = GetChild(m_focus); f && f->GetMouseButtons() != 0) f->OnMouseButtonUp(0);
    // Must come before the indices are cleared, because BeginDrag finds the child to release
    // through m_dragged.
    if (m_dragged >= 0) BeginDrag(-1, {});
    m_buttonDown = m_rightHeld = m_leftHeld = false;
    m_dragged = m_focus = m_hover = m_under = -1;
    m_dragActive = false;
}

void CScreen::OnActivated() {
    SetHoverChild(-1, false);
    if (m_toolTipShown) UpdateToolTip(false);
    ClearInputState();
    m_mouseRefresh = true;
}

void CScreen::OnDeactivated() { OnActivated(); }

// --- Frame -----------------------------------------------------------------

void CScreen::Update() {
    // A child's update may take children off the screen (a parchment that
    // closes itself takes its buttons along): the walk goes over the
    // children as they were and skips those gone by their turn.
    std::vector<CDrawable*> children;
    children.reserve(m_children.size());
    for (const ChildEntry& e : m_children) children.push_back(e.drawable);
    // The order of the tests matters: a child that has gone may also have been destroyed, so its
    // pointer is merely compared in IndexOfChild before anything is called on it.
    for (CDrawable* d : children)
        if (d && IndexOfChild(d) >= 0 && d->IsVisible()) d->Update();
    if (m_toolTipHide) {
        // A stopped countdown stays stopped, so a press or key that hid the tooltip does not bring
        // it back.
        if (m_toolTipCountdown >= 0) RestartToolTipCountdown();
        UpdateToolTip(false);
    }
    if (m_toolTipsEnabled && m_toolTipCountdown >= 0) {
        // At 16 per frame, a delay of 250 falls below 0 on the 16th frame.
        m_toolTipCountdown -= int(g_FrameClock.frameDelta);
        if (m_toolTipCountdown < 0 && !m_toolTipShown && !m_buttonDown) {
            // Started again before the attempt: if the child there has no text, the next try comes
            // one delay later.
            RestartToolTipCountdown();
            UpdateToolTip(true);
        }
    }
    if (m_toolTipShown) {
        CDrawable* child = GetChild(m_toolTipChild);
        if (child && child->IsToolTipChanged()) {
            // Hiding first repaints the old rectangle; showing then measures the new text, which
            // may be wider or narrower.
            UpdateToolTip(false);
            UpdateToolTip(true);
            child->SetToolTipChanged(false);
        }
    }
    if (m_mouseRefresh) {
        // Cleared before the call, so a refresh requested by a handler during the move survives
        // until the next Update.
        m_mouseRefresh = false;
        OnMouseMove(ButtonCode(), g_MouseX, g_MouseY);
    }
}

// Needs a matching Deactivate, as the texture list is counted by reference. Loading another script
// or section in between would make Deactivate release a different list from the one taken here.
int CScreen::Activate() {
    if (!m_scriptFile.empty()) g_ResourceTable.LoadTexList(m_scriptFile, GetTag());
    g_ScreenList.AddScreen(this);
    for (const ChildEntry& e : m_children) {
        if (!e.drawable) continue;
        e.drawable->SetState(kStateNeutral);
        if (e.drawable->IsMouseOver()) e.drawable->OnMouseLeave(false);
    }
    ClearInputState();
    m_toolTipCountdown = -1;
    m_mouseRefresh = true;
    return kScreenContinue;
}

int CScreen::RunModal() {
    Activate();
    int result = Loop();
    Deactivate();
    return result;
}

// Runs at least one frame and goes on until a frame yields something other than kScreenContinue,
// which RunModal returns after deactivating the screen.
int CScreen::Loop() {
    int result;
    do {
        result = g_ScreenList.RunFrame();
    } while (result == kScreenContinue);
    return result;
}

void CScreen::Render3DScene() {
    rdx_SetZoomFactor(600.0f, 600.0f, 1.0f);
    rdx_ClearBuffer(2, 0, 1.0f);
    rdx_Begin3D();
    rdx_DrawScene(0);
    rdx_Finish3D();
}

void CScreen::Deactivate() {
    // The screen leaves the list before its textures lose their reference, since releasing the
    // last one frees them.
    g_ScreenList.RemoveScreen(this);
    if (!m_scriptFile.empty()) g_ResourceTable.ReleaseTexList(m_scriptFile, GetTag());
}

// Display position for drawing the screen, or nothing when it is hidden or its rectangle lies
// outside the clipping region.
std::optional<Point3> CScreen::DrawnAt(Point3 origin) const {
    Point3 pos, size;
    GetPos3(pos);
    GetSize3(size);
    const Point3 at = origin + pos;
    const RdxRect area{at.x, at.y, at.x + size.x, at.y + size.y};
    if (!IsVisible() || !rdx_IsRectInClippingRegion(&area)) return std::nullopt;
    return at;
}

void CScreen::Draw(RenderTarget frame, Point3 origin) {
    CDrawable::Draw(frame, origin);
    if (!IsVisible()) return;
    int previous = rdx_SetRenderDest(frame);
    Point3 pos;
    GetPos3(pos);
    for (int i = 0; i < GetChildCount(); ++i) {
        const ChildEntry& e = m_children[size_t(i)];
        // The dragged child is left out here and drawn after the loop, so it floats above its
        // siblings whatever its index.
        if (!e.drawable || i == m_dragged) continue;
        e.drawable->Draw(frame, origin + pos + e.pos);
        // Puts the clip back to the whole display, so that one child's clip does not cut off the
        // next.
        if (g_DisplayConfig.forceRedraw) rdx_SetClipRect(0, 0, g_ScreenWidth, g_ScreenHeight);
        e.drawable->ClearUpdateRect();
    }
    if (CDrawable* d = GetChild(m_dragged)) {
        d->Draw(frame, origin + pos + GetChildPos(m_dragged));
        d->ClearUpdateRect();
    }
    rdx_SetRenderDest(previous);
    ClearUpdateRect();
}

void CScreen::AddDirtyRegions() {
    g_ScreenList.AddDrawableClip({0, 0, 0}, this);
    for (int i = 0; i < GetChildCount(); ++i) {
        CDrawable* d = m_children[size_t(i)].drawable;
        // A hidden child that is still dirty counts too: the place it has just vacated needs
        // repainting.
        if (!d || !(d->IsVisible() || d->IsDirty())) continue;
        // A dragged child is marked anew on each call, so it is repainted for as long as the drag
        // lasts.
        if (i == m_dragged) d->Invalidate();
        g_ScreenList.AddDrawableClip(ChildOrigin(i), d);
    }
}

void CScreen::InvalidateRect(const Rect& rect) {
    // The drawable's own update rectangle holds one rectangle: the screen's
    // texts and its children's repaints of one frame would each put out the
    // one before, leaving old letters on the screen. On the list, each goes
    // straight into the redraw region, which the next frame paints.
    if (!g_ScreenList.Contains(this)) {
        CDrawable::InvalidateRect(rect);
        return;
    }
    Point3 pos;
    GetPos3(pos);
    // Moves the rectangle to display coordinates and its far edges one further: (10, 10, 20, 20)
    // on a screen at (112, 84) becomes (122, 94, 133, 105).
    g_ScreenList.InvalidateRect(Rect{rect.left + pos.x, rect.top + pos.y, rect.right + pos.x + 1, rect.bottom + pos.y + 1});
}

void CScreen::ClearDirty() {
    for (const ChildEntry& e : m_children)
        if (e.drawable && (e.drawable->IsVisible() || e.drawable->IsDirty())) e.drawable->ClearDirty();
}

// --- Tooltips --------------------------------------------------------------

void CScreen::EnableToolTips(bool enable) {
    m_toolTipsEnabled = enable;
    // Goes at once instead of through the hide request.
    if (!enable && m_toolTipShown) UpdateToolTip(false);
}

Rect CScreen::GetToolTipRect() const {
    Point3 pos;
    GetPos3(pos);
    int left = pos.x + m_toolTipPlace.x, top = pos.y + m_toolTipPlace.y;
    // One pixel wider and higher than the tooltip, the same margin InvalidateRect adds.
    return {left, top, left + m_toolTipWidth + 1, top + m_toolTipHeight + 1};
}

void CScreen::InvalidateToolTip() { g_ScreenList.InvalidateRect(GetToolTipRect()); }

void CScreen::AddWheelTarget(IWheelTarget* target) {
    // A second entry for the same target is refused.
    if (target && std::find(m_wheelTargets.begin(), m_wheelTargets.end(), target) == m_wheelTargets.end())
        m_wheelTargets.push_back(target);
}

int CScreen::ToolTipChildAt(Point3 point) const {
    // A greyed button takes no click, but its tooltip is how the player
    // learns what it is and why it is greyed: the topmost child there
    // speaks, an enabled one or a greyed button with words to say.
    Point3 pos;
    GetPos3(pos);
    for (int i = GetChildCount() - 1; i >= 0; --i) {
        const ChildEntry& e = m_children[size_t(i)];
        if (!e.drawable) continue;
        Point3 local{point.x - pos.x - e.pos.x, point.y - pos.y - e.pos.y, 0};
        if (!e.drawable->HitTest(local)) continue;
        // An enabled child ends the search even without a text, so it also silences the tooltips
        // of whatever lies beneath it.
        if (e.drawable->IsEnabled()) return i;
        if (dynamic_cast<CKestrelButton*>(e.drawable) && !e.drawable->GetToolTipText().empty()) return i;
    }
    return -1;
}

// Shows or hides the tooltip and returns whether one was up before. The child is looked up afresh
// at the last mouse position. A pending hide request overrules `show` and is used up here.
bool CScreen::UpdateToolTip(bool show) {
    const bool was = m_toolTipShown;
    const int child = ToolTipChildAt(m_mousePos);
    std::string text;
    if (CDrawable* d = GetChild(child)) text = d->GetToolTipText();
    const bool showing = show && !m_toolTipHide && child >= 0 && !text.empty();
    m_toolTipHide = false;
    if (showing) {
        m_toolTipChild = child;
        m_toolTipText = text;
        // Called while m_toolTipShown still holds the old state, so the layout can repaint the old
        // rectangle before overwriting it.
        LayoutToolTip(child);
    } else if (was) {
        InvalidateToolTip();
    }
    m_toolTipShown = showing;
    if (was != showing) InvalidateToolTip();
    return was;
}

void CScreen::LayoutToolTip(int) {
    if (m_toolTipShown) InvalidateToolTip();
    m_toolTipMargin = (m_toolTipLayout & kToolTipBorder) ? 2 : 0;
    Point3 place = m_toolTipPos;
    if (m_toolTipLayout & kToolTipAtMouse) place = {m_mousePos.x, m_mousePos.y, m_toolTipPos.z};
    CRDXFont& font = GetFont(m_toolTipFont);
    m_toolTipWidth = font.GetTextWidth(m_toolTipText) + 2 * m_toolTipMargin;
    m_toolTipHeight = font.GetHeight() + 2 * m_toolTipMargin;
    // Pushed back inside the screen: a tooltip 60 wide at x = 780 on a screen 800 wide moves to
    // 740.
    if (place.x + m_toolTipWidth > GetWidth()) place.x = GetWidth() - m_toolTipWidth;
    if (place.y + m_toolTipHeight > GetHeight()) place.y = GetHeight() - m_toolTipHeight;
    // Lifted by its own height, but not above the top. With height 16 on a screen 600 high, y =
    // 590 first becomes 584 and then 568; y = 10 becomes 0.
    if (m_toolTipLayout & kToolTipAtMouse) place.y = std::max(0, place.y - m_toolTipHeight);
    m_toolTipPlace = place;
    InvalidateToolTip();
}

bool CScreen::DrawToolTip(RenderTarget frame, Point3 origin) {
    if (!m_toolTipShown || m_toolTipHide) return false;
    // The previous colour and render target are kept and put back at the end, so drawing the
    // tooltip leaves no trace in the renderer's state.
    uint32_t previousColor = rdx_SetConstantColor(m_toolTipColor);
    int previousDest = rdx_SetRenderDest(frame);
    Point3 pos;
    GetPos3(pos);
    const int left = origin.x + pos.x + m_toolTipPlace.x, top = origin.y + pos.y + m_toolTipPlace.y;
    const int right = left + m_toolTipWidth, bottom = top + m_toolTipHeight;
    if (m_toolTipLayout & kToolTipBackground) {
        rdx_SetConstantColor(m_toolTipBgColor);
        int blend = rdx_SetBlendMode(kRdxBlendNormal);
        rdx_FillSolidRect(left, top, m_toolTipWidth, m_toolTipHeight);
        rdx_SetBlendMode(blend);
    }
    if (m_toolTipLayout & kToolTipBorder) {
        rdx_SetConstantColor(m_toolTipBorderColor);
        // The lines run on the last pixels inside the rectangle: from left = 100 with width 50,
        // the right edge is drawn at 149.
        DrawScreenLine(left, top, right - 1, top);
        DrawScreenLine(right - 1, top, right - 1, bottom - 1);
        DrawScreenLine(right - 1, bottom - 1, left, bottom - 1);
        DrawScreenLine(left, bottom - 1, left, top);
    }
    // The text takes TTCol again: left in the background colour it would
    // vanish on its own background when no border is drawn.
    rdx_SetConstantColor(m_toolTipColor);
    GetFont(m_toolTipFont).DrawText(frame, left + m_toolTipMargin, top + m_toolTipMargin, m_toolTipText, kTextLeft);
    rdx_SetRenderDest(previousDest);
    rdx_SetConstantColor(previousColor);
    return true;
}

} // namespace velmora
