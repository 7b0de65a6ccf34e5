#include "2DLib/FilledRect.h"

#include "2DLib/ResourceTable.h"
#include "2DLib/rdx2d/Rdx2d.h"

namespace velmora {

namespace {
// Frame word nibbles: left, right, top, bottom edge.
constexpr uint16_t kLeftEdge = 0x000F;
constexpr uint16_t kRightEdge = 0x00F0;
constexpr uint16_t kTopEdge = 0x0F00;
constexpr uint16_t kBottomEdge = 0xF000;
} // namespace

CFilledRect::CFilledRect() : CDrawable("CFilledRect") { Reset(); }

void CFilledRect::Reset() {
    CDrawable::Reset();
    // Raised bevel outside (grey top-left, black bottom-right), white and
    // black lines inside.
    m_frameWords[0] = 0x2121;
    m_frameWords[1] = 0x3333;
    m_frameWords[2] = 0x2222;
    m_thickness = 1;
    m_fillColor = kFillTexture0;
    m_fillMode = 0;
}

bool CFilledRect::SetFrameWordAt(int index, uint16_t word) {
    if (index < 0 || index > 2) return false;
    m_frameWords[index] = word;
    return true;
}

uint16_t CFilledRect::GetFrameWordAt(int index) const { return index < 0 || index > 2 ? 0 : m_frameWords[index]; }

bool CFilledRect::SetFrameThickness(int lines) {
    if (lines < 0 || lines > 2) return false;
    m_thickness = lines;
    return true;
}

void CFilledRect::SetFillColor(uint32_t color) {
    m_fillColor = color;
    m_fillMode = color == kFillTexture0 ? 0 : color == kFillTexture1 ? 1 : -1;
}

void CFilledRect::Draw(RenderTarget frame, Point3 origin) {
    int width = GetWidth(), height = GetHeight();
    if (!IsVisible() || width <= 0 || height <= 0) return;
    int oldDest = rdx_SetRenderDest(frame);
    Point3 pos;
    GetPos3(pos);
    int left = origin.x + pos.x, top = origin.y + pos.y;
    int right = left + width, bottom = top + height;

    // The standard textures are looked up when drawing: a handle kept from
    // construction would outlive the texture once its list is released.
    int texture = 0;
    if (m_fillMode >= 0) {
        const CPackedTexture* t = g_ResourceTable.FindByID(m_fillMode == 0 ? kTextureId0 : kTextureId1);
        if (t && t->IsLoaded()) texture = t->GetTexture();
    }
    uint32_t oldColor;
    if (texture) {
        // Blits are tinted by the constant colour, so an opaque black one
        // would paint the texture black: opaque white draws it as it is.
        oldColor = rdx_SetConstantColor(0xFFFFFFFF);
        RdxTextureInfo info{};
        rdx_GetTextureInfo(texture, &info);
        int oldSource = rdx_SetRenderSource(texture);
        rdx_StretchBitmapRect(0, 0, left, top, info.width, info.height, width + 1, height + 1);
        rdx_SetRenderSource(oldSource);
    } else {
        oldColor = rdx_SetConstantColor(m_fillColor);
        int oldBlend = rdx_SetBlendMode(1);
        rdx_FillSolidRect(left, top, width + 1, height + 1);
        rdx_SetBlendMode(oldBlend);
    }
    for (int k = 0; k < m_thickness; ++k) {
        uint16_t word = k <= 2 ? m_frameWords[k] : 0;
        auto edge = [&](uint16_t mask, int x1, int y1, int x2, int y2) {
            uint32_t color = GetNibbleColor(mask, word);
            if ((color >> 24) == 0) return;
            rdx_SetConstantColor(color);
            DrawScreenLine(x1, y1, x2, y2);
        };
        edge(kLeftEdge, left + k, top + k, left + k, bottom - k);
        edge(kRightEdge, right - k, top + k, right - k, bottom - k);
        edge(kTopEdge, left + k, top + k, right - k - 1, top + k);
        edge(kBottomEdge, left + k, bottom - k, right - k, bottom - k);
    }
    rdx_SetConstantColor(oldColor);
    rdx_SetRenderDest(oldDest);
}

} // namespace velmora
