/*
 * Runs a vertical scrollbar made of a bar, two arrow buttons and a draggable thumb, and turns
 * clicks, drags and wheel steps into a pixel position within the content. Load reads the parts,
 * then SetRange places them along a track and hands them to a screen; both must come before
 * scrolling. The position is the master value: PlaceThumb derives the thumb from it, and only
 * during a drag does Update go the other way. Users poll GetPosition to learn of changes.
 */
#include "2DLib/VQScrollbar.h"

#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/Rdx2d.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace velmora {

namespace {
// A button counts as loaded when its load left it visible: the button's
// load never fails, it hides the button when its motion cannot be read.
bool LoadButton(CKestrelButton& button, const std::string& file, int section) {
    return button.Load(file, section) && button.IsVisible();
}
} // namespace

CVQScrollbar::CVQScrollbar() : CDrawable("CVQScrollbar") { Reset(); }

CVQScrollbar::~CVQScrollbar() { Reset(); }

void CVQScrollbar::Reset() {
    CDrawable::Reset();
    m_up.Reset();
    m_down.Reset();
    m_thumb.Reset();
    m_backgroundId = 0;
    m_loaded = false;
    m_needed = false;
    m_content = m_trackLength = m_position = m_visible = m_rowStep = m_reported = m_visibleRows = 0;
    m_track = {};
    m_owner = nullptr;
}

bool CVQScrollbar::Load(std::string file, int section) {
    Reset();
    // A name of fewer than five characters is taken as no file name, and the default script is
    // used.
    if (file.size() < 5) file = kDefaultScriptFile;
    char name[32];
    std::snprintf(name, sizeof name, "VQSCROLLBAR%u", static_cast<unsigned>(section));
    const int upId = g_ScriptCache.GetInt(name, "UpButtonID", 0, file);
    const int downId = g_ScriptCache.GetInt(name, "DownButtonID", 0, file);
    const int thumbId = g_ScriptCache.GetInt(name, "ScrollButtonID", 0, file);
    const std::string files = g_ScriptCache.GetString(name, "Files", kDefaultScriptFile, file);
    // Loading stops at the first button that fails, so the later ones stay as Reset left them.
    bool loaded = !files.empty() && LoadButton(m_down, files, downId) && LoadButton(m_up, files, upId) &&
                  LoadButton(m_thumb, files, thumbId);
    if (loaded) {
        m_backgroundId = g_ScriptCache.GetInt(name, "BackgroundTexID", 0, file);
        // Only the id is kept; Draw looks the texture up again each time.
        loaded = g_ResourceTable.FindByID(m_backgroundId) != nullptr;
    }
    m_loaded = loaded;
    SetTag(section);
    if (!loaded) {
        // Hidden with its buttons: nothing of a half-loaded bar is drawn.
        CDrawable::SetVisible(false);
        for (CKestrelButton* b : {&m_up, &m_down, static_cast<CKestrelButton*>(&m_thumb)}) b->SetVisible(false);
        return false;
    }
    LoadSounds(file, name);
    LoadToolTips(file, name);
    for (CKestrelButton* b : {&m_up, &m_down, static_cast<CKestrelButton*>(&m_thumb)}) b->SetVisible(IsVisible());
    return true;
}

// --- Position ------------------------------------------------------------------

int CVQScrollbar::ThumbTravel() const { return std::max(0, m_trackLength - m_thumb.GetHeight()); }

// The furthest scroll position: content of 1000 seen through 200 ends at 800, and content that
// fits gives 0.
int CVQScrollbar::MaxPosition() const { return std::max(0, m_content - m_visible); }

void CVQScrollbar::PlaceThumb() {
    // In single precision, as the drag reads it back, so that a thumb put
    // somewhere and left there gives the same position.
    float r = 0.0f;
    if (m_position != 0 && m_content - m_visible > 0)
        r = static_cast<float>(m_position) / static_cast<float>(m_content - m_visible);
    // At position 400 of 800 the share is 0.5, so with a travel of 180 the thumb sits 90 below the
    // up button.
    const int offset = static_cast<int>(static_cast<float>(ThumbTravel()) * r);
    m_thumb.SetPos(m_thumb.GetX(), GetY() + m_up.GetHeight() + offset);
}

// Does no range check of its own; the callers pass a position already limited to 0 and
// MaxPosition.
void CVQScrollbar::MoveTo(int position) {
    m_position = position;
    PlaceThumb();
    Invalidate();
}

void CVQScrollbar::SetRange(const Rect& track, int content, int step, CScreen* owner) {
    m_position = 0;
    m_reported = 0;
    m_rowStep = step;
    m_visible = track.bottom - track.top;
    // A row step of 0 is the caller's error; it gives no rows, not a fault.
    m_visibleRows = step > 0 ? m_visible / step : 0;
    m_content = content;
    // The run between the two arrow buttons, so their heights must be known, and the buttons
    // loaded, before this call.
    m_trackLength = track.Height() - m_up.GetHeight() - m_down.GetHeight();
    m_needed = content > m_visible;

    if (!owner) owner = g_ScreenList.GetTopScreen();
    // Must come before m_owner is replaced, because RemoveFromScreen takes the parts from the
    // screen stored there.
    if (m_owner && m_owner != owner) RemoveFromScreen();
    m_owner = owner;
    if (owner) {
        for (CDrawable* d : {static_cast<CDrawable*>(this), static_cast<CDrawable*>(&m_up),
                             static_cast<CDrawable*>(&m_down), static_cast<CDrawable*>(&m_thumb)}) {
            // Removing first keeps a repeated SetRange from adding a part twice, and puts the bar
            // ahead of its buttons again.
            owner->RemoveChild(d);
            owner->AddChild(d);
        }
        owner->AddWheelTarget(this);
    }

    const int w = m_thumb.GetWidth();
    m_thumb.SetPos(track.right - w, track.top + m_up.GetHeight(), 0);
    m_thumb.SetDraggable(true);
    m_thumb.SetDragThreshold(1);
    // Centres the arrow on the thumb's column. With a right edge of 300, an arrow of 20 and a
    // thumb of 16, the arrow starts at 282 and the thumb at 284, both centred on 292.
    m_up.SetPos(track.right - m_up.GetWidth() + (m_up.GetWidth() - w) / 2, track.top, 0);
    m_down.SetPos(track.right - m_down.GetWidth() + (m_down.GetWidth() - w) / 2, track.bottom - m_down.GetHeight(), 0);
    SetPos(track.right - w, track.top, 0);
    SetSize(w, track.Height(), 0);
    // SetTrack takes the thumb's current position as the top of its run, so the thumb has to be at
    // the top by now.
    m_thumb.SetTrack(ThumbTravel());

    m_track = track;
    SetVisible(true);
    // Measures from the bar's own y, so it has to follow SetPos.
    PlaceThumb();
}

void CVQScrollbar::SetContentLength(int length) {
    m_content = length;
    m_needed = length > m_visible;
    // If the content shrinks under the view, the position moves back to the new end: at 800 with
    // 200 visible, a length of 600 gives 400. The sum is taken in 64 bits so that it cannot
    // overflow.
    if (int64_t{m_position} + m_visible > length) m_position = std::max(0, length - m_visible);
    PlaceThumb();
    Invalidate();
}

void CVQScrollbar::SetPosition(int position) {
    // The upper limit is negative when the content is shorter than the view, so the lower limit of
    // 0 has to be applied last.
    position = std::max(std::min(position, m_content - m_visible), 0);
    if (position != m_position) MoveTo(position);
}

bool CVQScrollbar::GetPosition(int& position) {
    position = m_position;
    const bool changed = m_position != m_reported;
    // Reading also acknowledges: a change is reported to one caller, and the next call returns
    // false until the position moves again.
    m_reported = m_position;
    return changed;
}

void CVQScrollbar::ScrollBack(int pixels) {
    if (!m_needed || m_position == 0) return;
    MoveTo(static_cast<int>(std::max<int64_t>(0, int64_t{m_position} - pixels)));
}

void CVQScrollbar::ScrollForward(int pixels) {
    const int end = MaxPosition();
    if (!m_needed || m_position == end) return;
    MoveTo(static_cast<int>(std::min<int64_t>(end, int64_t{m_position} + pixels)));
}

bool CVQScrollbar::WheelAreaContains(int x, int y) const {
    // The track is in the owner's coordinates, the mouse in the display's.
    Point3 origin{};
    if (m_owner) m_owner->GetPos3(origin);
    x -= origin.x;
    y -= origin.y;
    // The right and bottom edges lie outside, so areas that touch share no pixel.
    return x >= m_track.left && x < m_track.right && y >= m_track.top && y < m_track.bottom;
}

void CVQScrollbar::ScrollWheelSteps(int steps) {
    // A turn away from the player scrolls back towards the top.
    if (steps > 0) ScrollBack(steps * m_rowStep);
    else if (steps < 0) ScrollForward(-steps * m_rowStep);
}

// --- Input ---------------------------------------------------------------------

void CVQScrollbar::Update() {
    if (m_down.WasClicked()) {
        ScrollForward(m_rowStep);
        PlaceThumb();
    } else if (m_up.WasClicked()) {
        ScrollBack(m_rowStep);
        PlaceThumb();
    }
    if (m_thumb.IsDragging()) {
        // A track no longer than the thumb leaves nothing to drag along.
        const int travel = ThumbTravel();
        if (travel > 0) {
            // The reverse of PlaceThumb: an offset of 90 in a travel of 180 is half, which for 800
            // hidden pixels gives 400.
            const int offset = m_thumb.GetY() - GetY() - m_up.GetHeight();
            const float share = static_cast<float>(offset) / static_cast<float>(travel);
            const int position = static_cast<int>(static_cast<float>(m_content - m_visible) * share);
            // Set directly and not through MoveTo, which would also reposition the thumb the
            // player is holding.
            m_position = std::clamp(position, 0, MaxPosition());
        }
        Invalidate();
    }
}

void CVQScrollbar::HandleMouseEvent(Point3 point, int event) {
    // Read before the base class handles the event, since the test below needs the state in which
    // the release found the bar.
    const int before = GetState();
    CDrawable::HandleMouseEvent(point, event);
    // A release over the bar itself (not over one of its buttons) pages.
    if (event != kMouseLeftUp || before != kStateHover) return;
    const int thumbTop = m_thumb.GetY();
    const int end = MaxPosition();
    if (point.y < thumbTop) {
        // One page is the visible height, stopping at the top: from 150 with 200 visible it goes
        // to 0. A release level with the thumb matches neither branch and moves nothing.
        if (m_needed && m_position != 0) MoveTo(std::max(0, m_position - m_visible));
    } else if (point.y >= thumbTop + m_thumb.GetHeight()) {
        if (m_needed && m_position != end) MoveTo(static_cast<int>(std::min<int64_t>(end, int64_t{m_position} + m_visible)));
    }
    Invalidate();
}

bool CVQScrollbar::IsBusy() {
    return m_down.WasClicked() || m_up.WasClicked() || m_thumb.WasClicked() || m_thumb.IsDragging() ||
           GetState() == kStatePressed;
}

bool CVQScrollbar::SetVisible(bool visible) {
    if (visible && !m_loaded) visible = false;
    // Compared before the base class stores the new state; the buttons are switched only when it
    // really changes.
    if (visible != IsVisible()) {
        for (CKestrelButton* b : {&m_up, &m_down, static_cast<CKestrelButton*>(&m_thumb)}) b->SetVisible(visible);
        Invalidate();
    }
    return CDrawable::SetVisible(visible);
}

void CVQScrollbar::RemoveFromScreen() {
    // Without an owner the parts are taken from the top screen, the same fallback SetRange uses.
    CScreen* screen = m_owner ? m_owner : g_ScreenList.GetTopScreen();
    if (!screen) return;
    for (CDrawable* d : {static_cast<CDrawable*>(this), static_cast<CDrawable*>(&m_up), static_cast<CDrawable*>(&m_down),
                         static_cast<CDrawable*>(&m_thumb)})
        screen->RemoveChild(d);
    m_owner = nullptr;
}

// --- Drawing -------------------------------------------------------------------

void CVQScrollbar::Draw(RenderTarget frame, Point3 origin) {
    if (!IsVisible()) return;
    Point3 pos;
    GetPos3(pos);
    const int left = origin.x + pos.x, top = origin.y + pos.y;
    Point3 size;
    GetSize3(size);
    const RdxRect area{left, top, left + size.x, top + size.y};
    const int oldDest = rdx_SetRenderDest(frame);
    int texture = 0;
    FrameRect tile;
    const CPackedTexture* background = g_ResourceTable.FindByID(m_backgroundId);
    // The tile sizes must be above zero: with a height of 0 the loop below would never advance.
    if (rdx_IsRectInClippingRegion(&area) && background && background->GetFrame(0, &texture, tile) && texture &&
        tile.width > 0 && tile.height > 0) {
        const int oldSource = rdx_SetRenderSource(texture);
        const uint32_t oldColor = rdx_SetConstantColor(0xFFFFFFFF);
        // Whole tiles down from the top, then one cut to end at the down
        // button, which covers the rest.
        const int x = left + (size.x - tile.width) / 2;
        const int end = top + size.y - m_down.GetHeight();
        int y = top;
        // With a top of 0, an end of 100 and tiles of 32, whole tiles go to 0, 32 and 64, and the
        // last is cut to 4.
        for (; y < end - tile.height; y += tile.height) rdx_DrawBitmapRect(tile.x, tile.y, x, y, tile.width, tile.height);
        if (end - y > 0) rdx_DrawBitmapRect(tile.x, tile.y, x, y, tile.width, end - y);
        rdx_SetConstantColor(oldColor);
        rdx_SetRenderSource(oldSource);
    }
    rdx_SetRenderDest(oldDest);
}

// The bar comes first so that the buttons cover it; all parts take the same origin, as their
// positions are not relative to the bar.
void CVQScrollbar::DrawParts(RenderTarget frame, Point3 origin) {
    Draw(frame, origin);
    m_up.Draw(frame, origin);
    m_down.Draw(frame, origin);
    m_thumb.Draw(frame, origin);
}

} // namespace velmora
