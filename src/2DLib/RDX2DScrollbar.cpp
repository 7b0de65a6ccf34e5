/*
 * Keeps an integer position in 0..m_max and turns mouse, key and timer input into changes of it.
 * The input handlers work out a wanted position and pass it to MoveTo, which clamps it, has Layout
 * place the thumb again and then tells the listener if the value changed. HandleMouseEvent starts
 * and ends the repeat of a held arrow, and Update, called once a frame, makes the further steps.
 * Draw chooses between textures and plain lines and puts the renderer's state back afterwards.
 */
#include "2DLib/RDX2DScrollbar.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/rdx2d/Rdx2d.h"

#include <algorithm>
#include <utility>

namespace velmora {

namespace {
constexpr uint32_t kLight = 0xFFAAAAAA;
constexpr uint32_t kDark = 0xFF000000;

// The right and bottom edges are excluded, so an arrow whose size is 0 by 0 contains no point and
// cannot be pressed.
bool Inside(int x, int y, Point3 corner, Point3 size) {
    return x >= corner.x && x < corner.x + size.x && y >= corner.y && y < corner.y + size.y;
}

void Line(uint32_t color, int x1, int y1, int x2, int y2) {
    rdx_SetConstantColor(color);
    DrawScreenLine(x1, y1, x2, y2);
}
} // namespace

CRDX2DScrollbar::CRDX2DScrollbar() : CDrawable("CRDX2DScrollbar") { Reset(); }

CRDX2DScrollbar::CRDX2DScrollbar(const char* className) : CDrawable(className) { Reset(); }

// Leaves m_listener connected and stores position 0 directly, so the listener is not told. Layout
// comes last because it reads the sizes set above.
void CRDX2DScrollbar::Reset() {
    CDrawable::Reset();
    m_max = 0;
    m_position = 0;
    m_page = 1;
    m_scrollLimit = 0;
    m_minThumb = 1;
    m_up = m_track = m_down = m_thumb = TextureFrame{};
    m_thumbSize = {20, 20, 0};
    m_arrowSize = {};
    m_upPos = m_downPos = m_trackPos = m_thumbPos = {};
    m_arrowDir = 0;
    m_repeatRate = kRepeatRate;
    m_repeating = 0;
    m_repeatCountdown = kRepeatDelay;
    m_thumbDragging = false;
    m_dragAnchor = {};
    m_thumbColor = 0xFF808080;
    m_focusColor = 0xFFFFFFFF;
    m_edgeCodes = 0x1212;
    Layout();
}

bool CRDX2DScrollbar::SetSize(int width, int height, int depth) {
    CDrawable::SetSize(width, height, depth);
    Layout();
    return true;
}

// --- Values ------------------------------------------------------------------

bool CRDX2DScrollbar::SetMax(int max) {
    if (max < 0) return false;
    m_max = max;
    // The limit is the last position that still leaves a whole page: max 100 with page 10 gives
    // 90, max 5 with page 10 gives 0, and page 0 gives max itself.
    m_scrollLimit = m_page <= 0 ? max : (max - m_page < 1 ? 0 : max - m_page);
    // A position beyond the range would put the thumb below the track.
    MoveTo(m_position, m_position);
    return true;
}

bool CRDX2DScrollbar::SetPosition(int position) {
    if (position < 0 || position > m_max) return false;
    MoveTo(position, m_position);
    return true;
}

bool CRDX2DScrollbar::SetPageSize(int page) {
    if (page < 0) return false;
    m_page = page;
    return true;
}

int CRDX2DScrollbar::GetPageStart() const {
    // Without a page every position starts its own.
    return m_page > 0 ? m_position - m_position % m_page : m_position;
}

int CRDX2DScrollbar::GetPageEnd() const {
    return static_cast<int>(std::min<int64_t>(m_max, int64_t{GetPageStart()} + m_page));
}

int CRDX2DScrollbar::SetScrollLimit(int limit) {
    const int room = m_max - m_page;
    m_scrollLimit = room <= 0 || limit < 0 ? 0 : std::min(limit, room);
    Layout();
    return m_scrollLimit;
}

bool CRDX2DScrollbar::SetMinThumb(int value) {
    if (value > GetWidth()) return false;
    m_minThumb = value;
    return true;
}

uint32_t CRDX2DScrollbar::SetThumbColor(uint32_t argb) { return std::exchange(m_thumbColor, argb); }
uint32_t CRDX2DScrollbar::SetFocusColor(uint32_t argb) { return std::exchange(m_focusColor, argb); }
uint16_t CRDX2DScrollbar::SetEdgeCodes(uint16_t codes) { return std::exchange(m_edgeCodes, codes); }

void CRDX2DScrollbar::SetThumbSize(int width, int height, int depth) {
    m_thumbSize = {width, height, depth};
    Layout();
}

void CRDX2DScrollbar::SetArrowSize(int width, int height, int depth) {
    m_arrowSize = {width, height, depth};
    Layout();
}

// --- Textures ------------------------------------------------------------------

bool CRDX2DScrollbar::Resolve(const TextureFrame& t, int& texture, FrameRect& rect) {
    // Cleared first and tested again after the lookup, so a frame that is found but yields no
    // texture counts as missing.
    texture = 0;
    return t.id != -1 && g_ResourceTable.GetFrame(t.id, t.frame, &texture, rect) && texture != 0;
}

bool CRDX2DScrollbar::SetThumbTexture(int id, int frame) {
    m_thumb = {id, frame};
    int texture = 0;
    FrameRect r;
    const bool valid = Resolve(m_thumb, texture, r);
    if (valid) {
        m_thumbSize = {r.width, r.height, 0};
        if (GetWidth() < r.width) SetWidth(r.width);
    } else {
        m_thumb = {};
        m_thumbSize = {GetWidth(), 20, 0};
    }
    Layout();
    return valid;
}

bool CRDX2DScrollbar::SetArrowTextures(int upId, int upFrame, int trackId, int trackFrame, int downId, int downFrame) {
    m_up = {upId, upFrame};
    m_track = {trackId, trackFrame};
    m_down = {downId, downFrame};
    int texture = 0;
    FrameRect up, other;
    // The track and down frames are resolved only to prove that they exist; the up frame alone
    // sets m_arrowSize, by which Layout places both arrows.
    const bool valid = Resolve(m_up, texture, up) && Resolve(m_track, texture, other) && Resolve(m_down, texture, other);
    if (valid) {
        m_arrowSize = {up.width, up.height, 0};
        if (GetWidth() < up.width) SetWidth(up.width);
    } else {
        m_up = m_track = m_down = TextureFrame{};
        m_arrowSize = {};
    }
    Layout();
    return valid;
}

bool CRDX2DScrollbar::IsTextured() const {
    int texture = 0;
    FrameRect r;
    return Resolve(m_thumb, texture, r) && Resolve(m_up, texture, r) && Resolve(m_track, texture, r) &&
           Resolve(m_down, texture, r);
}

// --- Layout ------------------------------------------------------------------

int CRDX2DScrollbar::Travel() const { return std::max(0, GetHeight() - 2 * m_arrowSize.y - m_thumbSize.y); }

// Positions are relative to the bar's own corner. The thumb top runs over Travel(), the height
// less both arrows and the thumb: height 120 with arrows and thumb 20 high gives 60, so position
// 25 of 100 puts it at 20 + 25 * 60 / 100 = 35. With m_max 0 it rests at the top of the track.
void CRDX2DScrollbar::Layout() {
    const int width = GetWidth(), height = GetHeight();
    const int arrowX = (width - m_arrowSize.x) / 2;
    m_upPos = {arrowX, 0, 0};
    m_downPos = {arrowX, height - m_arrowSize.y, 0};
    m_trackPos = {arrowX, m_arrowSize.y, 0};
    m_thumbPos.x = (width - m_thumbSize.x) / 2;
    m_thumbPos.y = m_arrowSize.y;
    if (m_max >= 1) m_thumbPos.y += static_cast<int>(int64_t{m_position} * Travel() / m_max);
    Invalidate();
}

void CRDX2DScrollbar::MoveTo(int64_t position, int before) {
    // The input is 64 bits wide so that callers can add or subtract a whole page without checking;
    // the clamp needs m_max at 0 or above, which SetMax ensures.
    m_position = static_cast<int>(std::clamp<int64_t>(position, 0, m_max));
    Layout();
    // Told last, when position and thumb already agree, so the listener reads a consistent bar
    // from its callback.
    if (m_position != before && m_listener) m_listener->OnScrollBarChanged(*this);
}

// --- Input ---------------------------------------------------------------------

int CRDX2DScrollbar::HitPart(int x, int y) { return HitPart(Point3{x, y, 0}); }

// Only the thumb's columns count, and the arrows in them answer as above or below the thumb.
// HandleMouseEvent therefore checks m_repeating before it pages, or a click on an arrow would step
// and page as well.
int CRDX2DScrollbar::HitPart(Point3 point) {
    if (!HitTest(point)) return kPartNone;
    Point3 pos;
    GetPos3(pos);
    const int x = point.x - pos.x, y = point.y - pos.y;
    if (x < m_thumbPos.x || x > m_thumbPos.x + m_thumbSize.x) return kPartNone;
    if (y < m_thumbPos.y) return kPartAbove;
    if (y > m_thumbPos.y + m_thumbSize.y) return kPartBelow;
    return kPartThumb;
}

void CRDX2DScrollbar::HandleMouseEvent(Point3 point, int event) {
    CDrawable::HandleMouseEvent(point, event);
    const int before = m_position;
    Point3 pos;
    GetPos3(pos);
    const int x = point.x - pos.x, y = point.y - pos.y;
    // Worked out on every event, so the repeat in Update pauses once the pointer is reported off
    // the arrow and goes on when it returns.
    m_arrowDir = Inside(x, y, m_upPos, m_arrowSize) ? -1 : Inside(x, y, m_downPos, m_arrowSize) ? 1 : 0;
    int64_t next = m_position;
    if (event == kMouseLeftDown) {
        if (!m_thumbDragging && HitPart(point) == kPartThumb) {
            m_thumbDragging = true;
            // Keeps where inside the thumb it was grabbed, so that later kMouseLeftDown events
            // move the thumb along with the pointer instead of making its top jump there.
            m_dragAnchor = {x - m_thumbPos.x, y - m_thumbPos.y, 0};
        }
        if (m_thumbDragging) {
            // The position whose thumb top lies under the grab point; a thumb
            // not moved keeps its position (the layout rounds down), and a bar
            // without travel has no range to drag in.
            const int top = y - m_dragAnchor.y;
            const int travel = Travel();
            // This reverses Layout: with travel 60, max 100 and arrows 20 high, a top of 35 gives
            // (35 - 20) * 100 / 60 = 25. The test for an unmoved top matters because of rounding:
            // position 33 is drawn at 39, and 39 would turn back into 31.
            if (top != m_thumbPos.y && travel > 0) next = (int64_t{top} - m_arrowSize.y) * m_max / travel;
        }
        if (m_arrowDir != 0 && !m_repeating) {
            m_repeating = 1;
            next += m_arrowDir;
            m_repeatCountdown = kRepeatDelay;
        }
    } else if (event == kMouseLeftUp) {
        // Paging waits for the release and happens only if the press began neither a drag nor an
        // arrow step. Position 25 with page 10 becomes 15 or 35 before MoveTo clamps it.
        if (!m_thumbDragging && !m_repeating) {
            const int part = HitPart(point);
            if (part == kPartAbove) next -= m_page;
            else if (part == kPartBelow) next += m_page;
        }
        m_thumbDragging = false;
        m_repeating = 0;
        m_repeatCountdown = kRepeatDelay;
    }
    MoveTo(next, before);
}

void CRDX2DScrollbar::Update() {
    if (!m_repeating || m_arrowDir == 0) return;
    m_repeatCountdown -= static_cast<int>(std::min<uint32_t>(g_FrameClock.frameDelta, 0x7FFF));
    if (m_repeatCountdown > 0) return;
    // The period counts from when the step was due, so a held arrow steps
    // at its rate whatever the frame length.
    const int period = 1000 / std::max(1, m_repeatRate);
    // At rate 10 the period is 100: four frames of 30 bring the countdown from 100 to -20, and
    // adding the period leaves 80. After a frame of 250 the sum is still negative, so a full
    // period starts anew and the missed steps are dropped.
    m_repeatCountdown += period;
    if (m_repeatCountdown <= 0) m_repeatCountdown = period;
    const int next = m_position + m_arrowDir;
    if (next >= 0 && next <= m_max) MoveTo(next, m_position);
}

int CRDX2DScrollbar::OnKeyDown(int, int, int) {
    int step = 0;
    // The arguments are not used; the shared key table is read instead, and clearing the pressed
    // bit makes one press count once. Down wins when both are pressed, and up then keeps its bit
    // for a later call.
    if (g_KeyState[kVkDown] & kKeyPressed) {
        g_KeyState[kVkDown] &= uint8_t(~kKeyPressed);
        step = 1;
    } else if (g_KeyState[kVkUp] & kKeyPressed) {
        g_KeyState[kVkUp] &= uint8_t(~kKeyPressed);
        step = -1;
    }
    const int next = m_position + step;
    if (step != 0 && next >= 0 && next <= m_max) MoveTo(next, m_position);
    return 0;
}

// --- Drawing -------------------------------------------------------------------

void CRDX2DScrollbar::Draw(RenderTarget frame, Point3 origin) {
    if (!IsVisible()) return;
    Point3 pos;
    GetPos3(pos);
    const int oldDest = rdx_SetRenderDest(frame);
    const uint32_t oldColor = rdx_GetConstantColor();
    const int oldBlend = rdx_SetBlendMode(kRdxBlendNormal);
    if (IsTextured()) DrawTextured(origin.x + pos.x, origin.y + pos.y);
    else DrawLines(origin.x + pos.x, origin.y + pos.y);
    rdx_SetBlendMode(oldBlend);
    rdx_SetConstantColor(oldColor);
    rdx_SetRenderDest(oldDest);
}

void CRDX2DScrollbar::DrawTextured(int x0, int y0) {
    rdx_SetConstantColor(0xFFFFFFFF);
    const int oldSource = rdx_SetRenderSource(0);
    auto copy = [](const TextureFrame& t, int x, int y) {
        int texture = 0;
        FrameRect r;
        if (!Resolve(t, texture, r)) return;
        rdx_SetRenderSource(texture);
        rdx_DrawBitmapRect(r.x, r.y, x, y, r.width, r.height);
    };
    copy(m_up, x0 + m_upPos.x, y0 + m_upPos.y);
    int texture = 0;
    FrameRect track;
    if (Resolve(m_track, texture, track)) {
        // The track reaches from the up arrow to the down arrow.
        const int length = GetHeight() - 2 * m_arrowSize.y + 1;
        rdx_SetRenderSource(texture);
        const int x = x0 + m_trackPos.x, y = y0 + m_trackPos.y;
        if (track.height == length) rdx_DrawBitmapRect(track.x, track.y, x, y, track.width, track.height);
        else rdx_StretchBitmapRect(track.x, track.y, x, y, track.width, track.height, track.width, length);
    }
    // Drawn after the track, which is one row longer than the gap and so reaches under this arrow;
    // the thumb follows last to lie on top.
    copy(m_down, x0 + m_downPos.x, y0 + m_downPos.y);
    copy(m_thumb, x0 + m_thumbPos.x, y0 + m_thumbPos.y);
    rdx_SetRenderSource(oldSource);
}

void CRDX2DScrollbar::DrawLines(int x0, int y0) {
    const int width = GetWidth(), height = GetHeight();
    const int left = x0 + 1, right = x0 + width - 1, apex = left + (right - left) / 2;
    Line(kLight, x0, y0, x0, y0 + height);
    Line(kLight, x0, y0 + height, x0 + width, y0 + height);
    Line(kLight, x0 + width, y0 + height, x0 + width, y0);
    Line(kLight, x0, y0, x0 + width, y0);
    if (m_arrowSize.x > 0 && m_arrowSize.y > 0) {
        const int upBase = y0 + 1 + m_arrowSize.y;
        Line(kLight, left, upBase, right, upBase);
        Line(kLight, left, upBase, apex, y0 + 1);
        Line(kDark, right, upBase, apex, y0 + 1);
        const int downBase = y0 + height - 1 - m_arrowSize.y;
        Line(kLight, left, downBase, right, downBase);
        Line(kDark, left, downBase, apex, y0 + height - 1);
        Line(kDark, right, downBase, apex, y0 + height - 1);
    }
    int cx = left + m_thumbPos.x, cy = y0 + 1 + m_thumbPos.y;
    rdx_SetConstantColor(HasKeyFocus() ? m_focusColor : m_thumbColor);
    rdx_FillSolidRect(cx, cy, m_thumbSize.x - 1, m_thumbSize.y);
    int ex = cx + m_thumbSize.x - 1, ey = cy + m_thumbSize.y;
    // A thumb over 4 pixels both ways gets its bevel one pixel inside the fill; a smaller one
    // keeps it on the outline, where the edges stay further apart.
    if (ex - cx > 4 && ey - cy > 4) {
        ++cx, ++cy, --ex, --ey;
    }
    Line(kLight, cx, cy, cx, ey);
    Line(kLight, cx, cy, ex, cy);
    Line(kDark, cx, ey, ex, ey);
    Line(kDark, ex, cy, ex, ey);
}

} // namespace velmora
