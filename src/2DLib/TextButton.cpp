/*
 * Resets, copies and draws a button with a caption, and keeps a draggable thumb on its track. Both
 * classes build on a common button base: CTextButton draws the picture of its state and then the
 * caption, moved while pressed, and CScrollButton lets the base handle the drag and then pulls the
 * position back onto the track. The thumb must stand at the top of its run when SetTrack is
 * called, because that position becomes the start of the track.
 */
#include "2DLib/TextButton.h"

namespace velmora {

CTextButton::CTextButton() { CTextButton::Reset(); }

void CTextButton::Reset() {
    CDrawable::Reset();
    for (auto& p : m_pictures) p.reset();
    m_motion.reset();
    m_id = 0;
    m_texts[0].clear();
    m_texts[1].clear();
    m_latch = false;
    m_colors[1] = m_colors[2] = 0xFF000000;
    m_alignment = 3;
    m_font = 0;
    m_type = kNormal;
    m_textOffsetX = m_textOffsetY = 0;
    CDrawable::Enable(true);
    m_pressedShift = {1, 1, 1};
}

void CTextButton::CopyTo(CTextButton& other) const {
    CKestrelButton::CopyTo(other);
    other.m_pressedShift.x = m_pressedShift.x;
    other.m_pressedShift.y = m_pressedShift.y;
}

void CTextButton::Draw(RenderTarget frame, Point3 origin) {
    if (!IsVisible()) return;
    CDrawable::Draw(frame, origin);
    Point3 pos;
    GetPos3(pos);
    Point3 screenPos = origin + pos;
    // A disabled button without a disabled picture shows its neutral one.
    C2DAnimation* picture = m_pictures[GetDisplayState()].get();
    if (!picture) picture = m_pictures[kStateNeutral].get();
    if (picture) picture->Draw(frame, screenPos);
    // In any state but pressed the shift is zero; a pressed one uses only x and y.
    Point3 shift = GetDisplayState() == kStatePressed ? Point3{m_pressedShift.x, m_pressedShift.y, 0} : Point3{};
    DrawCaption(frame, screenPos, shift);
}

CScrollButton::CScrollButton() : CKestrelButton("CScrollButton") { CScrollButton::Reset(); }

CScrollButton::CScrollButton(const char* className) : CKestrelButton(className) { CScrollButton::Reset(); }

void CScrollButton::Reset() {
    CKestrelButton::Reset();
    m_trackLength = 0;
    m_trackStart = {};
}

void CScrollButton::SetTrack(int length) {
    m_trackLength = length;
    CDrawable::GetPos3(m_trackStart);
}

void CScrollButton::HandleMouseEvent(Point3 point, int event) {
    CKestrelButton::HandleMouseEvent(point, event);
    if (!IsDragging()) return;
    // While dragged the thumb stays on its vertical track.
    Point3 pos;
    CDrawable::GetPos3(pos);
    pos.x = m_trackStart.x;
    if (pos.y < m_trackStart.y) pos.y = m_trackStart.y;
    // Both ends belong to the track: with a start of 100 and a length of 50, a drag to 170 ends at
    // 150.
    if (pos.y > m_trackStart.y + m_trackLength) pos.y = m_trackStart.y + m_trackLength;
    SetPos(pos.x, pos.y);
}

void CScrollButton::CopyTo(CScrollButton& other) const {
    CKestrelButton::CopyTo(other);
    other.m_trackLength = m_trackLength;
}

} // namespace velmora
