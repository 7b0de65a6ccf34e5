#pragma once
// How the parchments put their pictures and letters on the render target:
// a sub-rectangle of a texture, tinted by a constant colour, and a line of
// game text in one of the six global fonts. The default paints through the
// graphics library; tests install a recorder to see where each piece went.

#include "2DLib/Geometry.h"

#include <cstdint>
#include <string_view>

namespace velmora {

inline constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;

class IParchmentPainter {
public:
    virtual ~IParchmentPainter() = default;
    // Copies the w x h pixels at (sx, sy) of the texture to (dx, dy) of the
    // current render target, tinted by `colour`.
    virtual void Picture(int texture, int sx, int sy, int dx, int dy, int w, int h, uint32_t colour) = 0;
    // 8-bit text in global font `font`; mode 1 left, 2 right, 3 centred at x;
    // y is the top of the line.
    virtual void Text(int font, int mode, int x, int y, std::string_view text, uint32_t colour) = 0;
    // Whether any of the rectangle lies in the frame's clip region.
    virtual bool IsInClip(const Rect& rect) = 0;
};

// The installed painter; never null (the graphics library's until another
// is installed).
IParchmentPainter& ParchmentPainter();
// Installs a painter (null restores the graphics library's); returns the
// previous one.
IParchmentPainter* SetParchmentPainter(IParchmentPainter* painter);

} // namespace velmora
