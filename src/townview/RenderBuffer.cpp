/*
 * Two ways to put a drawn view on screen. The plain buffer keeps nothing and passes draws straight
 * to the current target; the scrolling one keeps the view in a texture used as a torus, so a
 * scroll moves the origin (m_wrapX, m_wrapY), not the pixels. Scroll and the invalidating calls
 * gather stale areas, in texture coordinates, in a clipper and set m_dirty. Draws between
 * BeginRender and EndRender are clipped to those areas, and ClearDirty must follow, since
 * EndRender leaves them noted. BeginBlit, Blit and EndBlit copy the view to a target.
 */
#include "townview/RenderBuffer.h"

#include "2DLib/rdx2d/Rdx2d.h"

#include <algorithm>
#include <cstdlib>

namespace velmora {

namespace {

// v reduced into 0..n - 1 (n > 0).
int Wrap(int v, int n) {
    // The remainder keeps the sign of v: -10 in a width of 100 leaves -10, which the next line
    // lifts to 90.
    const int r = v % n;
    return r < 0 ? r + n : r;
}

} // namespace

// --- The plain buffer: nothing kept, everything drawn straight ----------------

void CRenderBuffer::Scroll(int, int) {}
void CRenderBuffer::InvalidateRect(const Rect&) {}

void CRenderBuffer::Init(int, int, int x, int y) {
    m_x = x;
    m_y = y;
}

// Rendering may always start, since no pixels survive from before; with BeginBlit refusing and
// IsClean false, a caller that heeds them draws everything anew and copies nothing.
bool CRenderBuffer::BeginRender() { return true; }

void CRenderBuffer::DrawStretched(int texture, int dstX, int dstY, int srcX, int srcY, int dstWidth, int dstHeight,
                                  int srcWidth, int srcHeight) {
    const int previous = rdx_SetRenderSource(texture);
    rdx_StretchBitmapRect(srcX, srcY, dstX, dstY, srcWidth, srcHeight, dstWidth, dstHeight);
    rdx_SetRenderSource(previous);
}

// The target position goes through as it is, without m_x and m_y taken off as the scrolling buffer
// does. The rdx call wants the source position first, the reverse of the order here.
void CRenderBuffer::Draw(int texture, int dstX, int dstY, int srcX, int srcY, int width, int height) {
    const int previous = rdx_SetRenderSource(texture);
    rdx_DrawBitmapRect(srcX, srcY, dstX, dstY, width, height);
    rdx_SetRenderSource(previous);
}

void CRenderBuffer::EndRender() {}
bool CRenderBuffer::BeginBlit(int) { return false; }
void CRenderBuffer::Blit(int, int, int, int, int, int) {}
void CRenderBuffer::EndBlit() {}
void CRenderBuffer::Clear() {}
void CRenderBuffer::ClearDirty() {}
void CRenderBuffer::InvalidateAll() {}
bool CRenderBuffer::IsClean() const { return false; }

// --- The scrolling buffer -----------------------------------------------------

CScrollRenderBuffer::~CScrollRenderBuffer() {
    if (m_texture) rdx_FreeMemoryTexture(m_texture);
    if (m_clipper) rdx_FreeClipper(m_clipper);
}

// Adds a texture rectangle to the active clipper, cut where it runs over the edge. The caller
// activates the clipper and passes x and y already wrapped. In a width of 100, x 90 and w 20 give
// columns 0 to 10 and 90 to 100.
void CScrollRenderBuffer::AddWrapped(int x, int y, int w, int h) {
    // A rectangle larger than the torus covers all of it once.
    w = std::min(w, m_width);
    h = std::min(h, m_height);
    if (x + w >= m_width) {
        AddWrapped(0, y, x + w - m_width, h);
        w = m_width - x;
    }
    // The piece split off above took the full height along and cuts itself here, so a rectangle
    // over the corner ends up as four.
    if (y + h >= m_height) {
        AddWrapped(x, 0, w, y + h - m_height);
        h = m_height - y;
    }
    if (w >= 0 && h >= 0) rdx_AddClipRect_4i(x, y, x + w, y + h);
}

// The same split for copying out, with the target moved along: in a width of 100, tx 90 and w 30
// copy 10 columns to dx and the 20 from column 0 to dx + 10.
void CScrollRenderBuffer::CopyWrapped(int tx, int ty, int w, int h, int dx, int dy) {
    w = std::min(w, m_width);
    h = std::min(h, m_height);
    if (tx + w > m_width) {
        CopyWrapped(0, ty, tx + w - m_width, h, dx + m_width - tx, dy);
        w = m_width - tx;
    }
    if (ty + h > m_height) {
        CopyWrapped(tx, 0, w, ty + h - m_height, dx, dy + m_height - ty);
        h = m_height - ty;
    }
    if (w > 0 && h > 0) rdx_DrawBitmapRect(tx, ty, dx, dy, w, h);
}

void CScrollRenderBuffer::Scroll(int dx, int dy) {
    if (!m_texture || !m_clipper || (dx == 0 && dy == 0)) return;
    // Beyond two thirds of either side too little would be kept, so the whole view is drawn anew;
    // at a width of 300 that starts at 201.
    if (std::abs(dx) > 2 * m_width / 3 || std::abs(dy) > 2 * m_height / 3) {
        InvalidateAll();
        return;
    }
    const int previous = rdx_SetActiveClipper(m_clipper);
    m_wrapX = Wrap(m_wrapX + dx, m_width);
    m_wrapY = Wrap(m_wrapY + dy, m_height);
    // The view moved right, so its last dx columns are new. They lie just before the new origin:
    // from 90 in a width of 100, dx 20 puts the origin at 10 and the strip at 90, running round to
    // 10.
    if (dx > 0) AddWrapped(Wrap(m_wrapX - dx, m_width), m_wrapY, dx, m_height);
    // Moving left, the new columns are the view's first and start at the new origin itself.
    if (dx < 0) AddWrapped(m_wrapX, m_wrapY, -dx, m_height);
    if (dy > 0) AddWrapped(m_wrapX, Wrap(m_wrapY - dy, m_height), m_width, dy);
    if (dy < 0) AddWrapped(m_wrapX, m_wrapY, m_width, -dy);
    rdx_SetActiveClipper(previous);
    m_dirty = 1;
}

void CScrollRenderBuffer::InvalidateRect(const Rect& rect) {
    if (!m_texture || !m_clipper || rect.right <= rect.left || rect.bottom <= rect.top) return;
    const int previous = rdx_SetActiveClipper(m_clipper);
    // The rectangle counts from the view's top left corner, so m_x and m_y play no part here;
    // adding the origin turns it into texture coordinates.
    AddWrapped(Wrap(rect.left + m_wrapX, m_width), Wrap(rect.top + m_wrapY, m_height), rect.right - rect.left,
               rect.bottom - rect.top);
    rdx_SetActiveClipper(previous);
    m_dirty = 1;
}

void CScrollRenderBuffer::Init(int width, int height, int x, int y) {
    m_x = x;
    m_y = y;
    // At an unchanged size only the position moves and the kept pixels stay where they are;
    // shifting them is left to Scroll.
    if (width == m_width && height == m_height) return;
    m_width = width;
    m_height = height;
    if (m_texture) rdx_FreeMemoryTexture(m_texture);
    m_texture = width > 0 && height > 0 ? rdx_CreateMemoryTexture(width, height, kRdxFormatArgb32) : 0;
    if (!m_clipper) {
        // Made while no clipper is active, so that it starts empty and the
        // one in force stays in force.
        const int previous = rdx_SetActiveClipper(0);
        m_clipper = rdx_CreateClipper();
        rdx_SetActiveClipper(previous);
    }
    // Needs the clipper made above, as InvalidateAll does nothing without one.
    Clear();
}

bool CScrollRenderBuffer::BeginRender() {
    // Refused while a render or blit is open, because both save the old source and target in the
    // same members.
    if (!m_texture || m_mode != 0 || !m_dirty) return false;
    m_savedSource = rdx_SetRenderSource(0);
    m_savedDest = rdx_SetRenderDest(m_texture);
    m_savedClipMode = rdx_Set2dClippingMode(kRdxClipRect | kRdxClipRegion);
    m_savedClipper = rdx_SetActiveClipper(m_clipper);
    rdx_GetClipRect_r(&m_savedClip);
    m_mode |= kModeRender;
    return true;
}

void CScrollRenderBuffer::EndRender() {
    if (!(m_mode & kModeRender)) return;
    m_mode &= uint8_t(~kModeRender);
    rdx_SetRenderSource(m_savedSource);
    rdx_SetRenderDest(m_savedDest);
    rdx_Set2dClippingMode(m_savedClipMode);
    rdx_SetActiveClipper(m_savedClipper);
    rdx_SetClipRect_r(&m_savedClip);
}

template <class DrawFn>
void CScrollRenderBuffer::DrawQuarters(int texture, int dstX, int dstY, DrawFn draw) {
    // Draws the bitmap once per quarter of the torus, each time clipped to that quarter and
    // shifted to fit it. With a width of 100 and m_wrapX 30, view column 80 lands at 10 in the
    // left part, while the unshifted draw would put it at 110, outside. Source and clip rectangle
    // stay changed until EndRender.
    if (m_mode != kModeRender) return;
    rdx_SetRenderSource(texture);
    const int vx = dstX - m_x, vy = dstY - m_y;
    if (m_wrapY > 0) {
        rdx_SetClipRect_4i(0, 0, m_wrapX, m_wrapY);
        draw(vx + m_wrapX - m_width, vy + m_wrapY - m_height);
        rdx_SetClipRect_4i(m_wrapX, 0, m_width, m_wrapY);
        draw(vx + m_wrapX, vy + m_wrapY - m_height);
    }
    if (m_wrapX > 0) {
        rdx_SetClipRect_4i(0, m_wrapY, m_wrapX, m_height);
        draw(vx + m_wrapX - m_width, vy + m_wrapY);
    }
    // This quarter holds the view's top left corner and is there at any origin; with both wraps at
    // 0 it is the whole texture.
    rdx_SetClipRect_4i(m_wrapX, m_wrapY, m_width, m_height);
    draw(vx + m_wrapX, vy + m_wrapY);
}

void CScrollRenderBuffer::Draw(int texture, int dstX, int dstY, int srcX, int srcY, int width, int height) {
    DrawQuarters(texture, dstX, dstY,
                 [&](int x, int y) { rdx_DrawBitmapRect(srcX, srcY, x, y, width, height); });
}

void CScrollRenderBuffer::DrawStretched(int texture, int dstX, int dstY, int srcX, int srcY, int dstWidth,
                                        int dstHeight, int srcWidth, int srcHeight) {
    DrawQuarters(texture, dstX, dstY, [&](int x, int y) {
        rdx_StretchBitmapRect(srcX, srcY, x, y, srcWidth, srcHeight, dstWidth, dstHeight);
    });
}

bool CScrollRenderBuffer::BeginBlit(int target) {
    if (!m_texture || m_mode != 0) return false;
    m_savedSource = rdx_SetRenderSource(m_texture);
    m_savedDest = rdx_SetRenderDest(target);
    m_mode |= kModeBlit;
    return true;
}

void CScrollRenderBuffer::Blit(int dstX, int dstY, int srcX, int srcY, int width, int height) {
    if (!(m_mode & kModeBlit) || width <= 0 || height <= 0) return;
    // srcX and srcY count from the view's top left corner, as in InvalidateRect, while dstX and
    // dstY are passed on as target coordinates.
    CopyWrapped(Wrap(srcX + m_wrapX, m_width), Wrap(srcY + m_wrapY, m_height), width, height, dstX, dstY);
}

void CScrollRenderBuffer::EndBlit() {
    if (!(m_mode & kModeBlit)) return;
    m_mode &= uint8_t(~kModeBlit);
    rdx_SetRenderSource(m_savedSource);
    rdx_SetRenderDest(m_savedDest);
}

void CScrollRenderBuffer::Clear() {
    // Comes first so that the view is due for redrawing even if there is no texture to fill or the
    // lock fails.
    InvalidateAll();
    if (!m_texture) return;
    RdxLockInfo lock{};
    auto* base = static_cast<uint8_t*>(rdx_LockTexture(m_texture, &lock, kRdxLockRead | kRdxLockWrite));
    if (!base) return;
    if (lock.bitsPerPixel == 32) {
        // Rows step by the pitch rounded down to whole pixels.
        const int rowPixels = lock.pitch / 4;
        const int width = std::min(lock.width, rowPixels);
        auto* row = reinterpret_cast<uint32_t*>(base);
        // Fills with opaque black, alpha at its highest.
        for (int y = 0; y < lock.height; ++y, row += rowPixels) std::fill(row, row + width, 0xFF000000u);
    }
    rdx_UnlockTexture(m_texture);
}

void CScrollRenderBuffer::ClearDirty() {
    if (m_clipper) {
        const int previous = rdx_SetActiveClipper(m_clipper);
        rdx_ResetClipper();
        rdx_SetActiveClipper(previous);
    }
    m_dirty = 0;
}

void CScrollRenderBuffer::InvalidateAll() {
    if (!m_clipper) return;
    // The whole buffer as one rectangle: the strips already noted lie inside
    // it, and added to them it would be cut into the pieces around them,
    // each clipped against by every strip of the ground drawn anew.
    const int previous = rdx_SetActiveClipper(m_clipper);
    rdx_ResetClipper();
    rdx_AddClipRect_4i(0, 0, m_width, m_height);
    rdx_SetActiveClipper(previous);
    // With nothing kept worth preserving, the origin can go back to the corner, which also spares
    // DrawQuarters its other three quarters until the next scroll.
    m_wrapX = m_wrapY = 0;
    m_dirty = 1;
}

bool CScrollRenderBuffer::IsClean() const { return m_dirty == 0; }

} // namespace velmora
