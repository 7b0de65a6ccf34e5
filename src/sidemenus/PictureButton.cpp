/*
 * Draws a cut-out of one texture frame at the button's position. SetPicture and SetSource choose
 * the frame and the point in it, and Draw skips the work when hidden, without a texture or outside
 * the clip.
 */
#include "sidemenus/PictureButton.h"

#include "2DLib/PackedTexture/PackedTexture.h"
#include "parchments/ParchmentPainter.h"

#include <algorithm>

namespace velmora {

CPictureButton::CPictureButton() : CKestrelButton("CPictureButton") {}

CPictureButton::~CPictureButton() = default;

void CPictureButton::SetPicture(const CPackedTexture* texture, int frame) {
    m_texture = texture;
    m_frame = frame;
}

void CPictureButton::Draw(RenderTarget, Point3 origin) {
    if (!IsVisible() || !m_texture) return;
    int texture = 0;
    FrameRect f;
    if (!m_texture->GetFrame(m_frame, &texture, f)) return;
    Point3 p;
    GetPos3(p);
    const int x = p.x + origin.x, y = p.y + origin.y;
    // Never more than the sub-image holds.
    const int w = std::min(GetWidth(), f.width - m_source.x), h = std::min(GetHeight(), f.height - m_source.y);
    // A source point at or past the frame's edge leaves nothing to draw.
    if (w <= 0 || h <= 0) return;
    IParchmentPainter& painter = ParchmentPainter();
    if (!painter.IsInClip(Rect{x, y, x + w, y + h})) return;
    painter.Picture(texture, f.x + m_source.x, f.y + m_source.y, x, y, w, h, kOpaqueWhite);
}

} // namespace velmora
