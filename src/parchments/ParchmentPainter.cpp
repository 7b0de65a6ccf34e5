/*
 * Sends picture and text requests to the rdx library through one shared painter pointer, which
 * callers may swap. Both drawing calls put the constant colour back, and pictures also the render
 * source, so that later drawing keeps that state; font and text mode stay as the last text set
 * them.
 */
#include "parchments/ParchmentPainter.h"

#include "2DLib/rdx2d/Rdx2d.h"

#include <string>

namespace velmora {

namespace {

class CLibraryPainter final : public IParchmentPainter {
public:
    void Picture(int texture, int sx, int sy, int dx, int dy, int w, int h, uint32_t colour) override {
        if (!texture || w <= 0 || h <= 0) return;
        const int source = rdx_SetRenderSource(texture);
        const uint32_t previous = rdx_SetConstantColor(colour);
        rdx_DrawBitmapRect(sx, sy, dx, dy, w, h);
        rdx_SetConstantColor(previous);
        rdx_SetRenderSource(source);
    }
    void Text(int font, int mode, int x, int y, std::string_view text, uint32_t colour) override {
        if (text.empty()) return;
        // A string_view need not end in a zero, so a copy supplies it.
        const std::string z(text);
        rdx_SetFont(GetGlobalFontFace(font));
        rdx_SetTextMode(mode);
        const uint32_t previous = rdx_SetConstantColor(colour);
        rdx_DrawText(x, y, z.c_str());
        rdx_SetConstantColor(previous);
    }
    bool IsInClip(const Rect& rect) override {
        const RdxRect r{rect.left, rect.top, rect.right, rect.bottom};
        return rdx_IsRectInClippingRegion(&r) != 0;
    }
};

CLibraryPainter s_libraryPainter;
IParchmentPainter* s_painter = &s_libraryPainter;

} // namespace

IParchmentPainter& ParchmentPainter() { return *s_painter; }

IParchmentPainter* SetParchmentPainter(IParchmentPainter* painter) {
    IParchmentPainter* previous = s_painter;
    // The pointer is borrowed: an installed painter must outlive its use.
    s_painter = painter ? painter : &s_libraryPainter;
    return previous;
}

} // namespace velmora
