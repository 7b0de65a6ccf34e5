/*
 * Paints the dialog's filled panel and its frame lines, then lets the screen base draw the
 * children over them. Draw reads the colours and the frame word afresh on each call, so a setter
 * or Reset takes effect at the next frame. The renderer's target, constant colour and blend mode
 * are global, so Draw saves them first and puts them back last.
 */
#include "2DLib/KestrelDialog.h"

#include "2DLib/RDXFont.h"
#include "2DLib/rdx2d/Rdx2d.h"

namespace velmora {

CKestrelDialog::CKestrelDialog() : CScreen("CKestrelDialog") {}

CKestrelDialog::CKestrelDialog(const char* className) : CScreen(className) {}

void CKestrelDialog::Reset() {
    CScreen::Reset();
    m_darkColor = 0xFF000000;
    m_lightColor = 0xFFAAAAAA;
    m_fillColor = kDefaultFill;
    m_extra1 = 2;
    m_extra2 = 1;
    m_font = 0;
    m_frameWord = kDefaultFrameWord;
}

// A refused index leaves the current font in place.
bool CKestrelDialog::SetFont(int font) {
    if (font < -1 || font >= kFontCount) return false;
    m_font = font;
    return true;
}

void CKestrelDialog::Draw(RenderTarget frame, Point3 origin) {
    const int oldDest = rdx_SetRenderDest(frame);
    const uint32_t oldColor = rdx_GetConstantColor();
    const int oldBlend = rdx_SetBlendMode(kRdxBlendNormal);
    Point3 pos;
    GetPos3(pos);
    const int width = GetWidth(), height = GetHeight();
    const int left = origin.x + pos.x, top = origin.y + pos.y;
    // Last pixel column and row inside the fill: left 10 with width 100 gives right 109.
    const int right = left + width - 1, bottom = top + height - 1;
    if (width > 0 && height > 0) {
        rdx_SetConstantColor(m_fillColor);
        rdx_FillSolidRect(left, top, width, height);
        // The default word 0x2121 has the fields 1, 2, 1 and 2 from the low end, so it draws all
        // four lines.
        auto line = [](uint32_t color, int x1, int y1, int x2, int y2) {
            rdx_SetConstantColor(color);
            DrawScreenLine(x1, y1, x2, y2);
        };
        // Light lines first: the dark ones take the corners they share.
        if (m_frameWord & 0x000F) line(m_lightColor, left, top, left, bottom);
        if (m_frameWord & 0x0F00) line(m_lightColor, left, top, right, top);
        if (m_frameWord & 0x00F0) line(m_darkColor, right, top, right, bottom);
        if (m_frameWord & 0xF000) line(m_darkColor, left, bottom, right, bottom);
    }
    // The screen places its children at its own position from the origin.
    CScreen::Draw(frame, origin);
    rdx_SetBlendMode(oldBlend);
    rdx_SetConstantColor(oldColor);
    rdx_SetRenderDest(oldDest);
}

} // namespace velmora
