#include "townview/WaterRipple.h"

#include "2DLib/rdx2d/Rdx2d.h"
#include "platform/rdxcore/RdxApi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace velmora {

namespace {

constexpr int kTableReach = 255; // offset tables and the clamp table start at -255

std::array<uint8_t, 767> MakeClampTable() {
    std::array<uint8_t, 767> t{};
    for (int i = -kTableReach; i <= 511; ++i) t[size_t(i + kTableReach)] = uint8_t(std::clamp(i, 0, 255));
    return t;
}

int FloorMod8(int v) { return ((v % 8) + 8) % 8; }

Rect RippleClip(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

void AddClipped(const Rect& r, const Rect& clip) {
    const Rect c = RippleClip(r, clip);
    if (!c.IsEmpty()) rdx_AddClipRect_4i(c.left, c.top, c.right, c.bottom);
}

} // namespace

std::array<uint8_t, 767> CWaterRipple::s_Clamp = MakeClampTable();

CWaterRipple::CWaterRipple() { s_Clamp = MakeClampTable(); }

CWaterRipple::~CWaterRipple() = default;

void CWaterRipple::Resize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == m_Width && height == m_Height) return;
    m_Width = width;
    m_Height = height;
    m_Ring.clear();
    m_Bitmap.clear();
    m_ColumnOffsets.clear();
    m_RowOffsets.clear();
    m_ActiveCount = m_RetiredCount = 0;
    m_Pitch = 0;
    m_FineX = m_FineY = 0;
    m_RowBytes = m_RowBits = 0;
    m_Current = m_Previous = m_Spare = m_Shown = 0;
    if (width == 0 || height == 0) {
        m_Width = m_Height = 0;
        return;
    }
    const size_t p = PlaneSize();
    m_Ring.assign(3 * p, 0);
    m_Current = 0;
    m_Previous = p;
    m_Spare = 2 * p;
    m_Shown = m_Previous;
    m_RowBytes = (width / kBlock + 9) / 8;
    m_RowBits = m_RowBytes * 8;
    m_Bitmap.assign(size_t(m_RowBytes) * size_t(height / kBlock + 2), 0);
    m_ColumnOffsets.assign(size_t(width + 2 * kTableReach), 0);
    m_RowOffsets.assign(size_t(height + 2 * kTableReach), 0);
}

void CWaterRipple::ZeroPlane(size_t plane) {
    if (!m_Ring.empty()) std::memset(Plane(plane), 0, PlaneSize());
}

void CWaterRipple::Clear() {
    m_ActiveCount = m_RetiredCount = 0;
    ZeroPlane(m_Current);
    ZeroPlane(m_Previous);
}

void CWaterRipple::AppendActive(int bx, int by) {
    if (m_ActiveCount >= kMaxActive) return;
    m_Active[size_t(m_ActiveCount++)] = {int16_t(bx), int16_t(by), BitOf(bx, by)};
}

void CWaterRipple::Poke(int x, int y, uint8_t value) {
    if (m_Ring.empty()) return;
    x = std::clamp(x + m_FineX, 0, m_Width - 1);
    y = std::clamp(y + m_FineY, 0, m_Height - 1);
    m_Ring[Cell(m_Current, x, y)] = value;
    AppendActive(x / kBlock, y / kBlock);
}

void CWaterRipple::WakeNeighbour(int bx, int by) {
    if (bx < 0 || by < 0 || bx >= m_Width / kBlock || by >= m_Height / kBlock) return;
    const int bit = BitOf(bx, by);
    if (BitSet(bit)) return;
    // A wake beyond the full list is dropped, but its bit stays set so no
    // other block of this step tries again.
    AppendActive(bx, by);
    SetBit(bit);
}

namespace {

// The sum of a block's new heights and those of its four edges: an edge
// with waves wakes the neighbour beyond it.
struct BlockSums {
    int sum = 0, top = 0, bottom = 0, left = 0, right = 0;
};

// One block's rows of the step: each cell takes a quarter of its eight
// neighbours' heights in `cur` less its own in `out`, damped by 1/128 and
// clamped to a byte. Row by row along the plane's memory; with the width
// known as 8 the compiler does a row at once.
template <int kWidth>
BlockSums StepRows(const uint8_t* __restrict cur, uint8_t* __restrict out, ptrdiff_t stride, int rows, int width) {
    const int w = kWidth > 0 ? kWidth : width;
    BlockSums b;
    for (int r = 0; r < rows; ++r) {
        const uint8_t* above = cur + ptrdiff_t(r) * stride;
        const uint8_t* row = above + stride;
        const uint8_t* below = row + stride;
        uint8_t* o = out + ptrdiff_t(r) * stride;
        int rowSum = 0;
        for (int i = 0; i < w; ++i) {
            const int s = above[i] + above[i + 1] + above[i + 2] + row[i] + row[i + 2] + below[i] + below[i + 1] +
                          below[i + 2];
            int g = (s >> 2) - int(o[i]);
            g -= g >> 7;
            const int h = std::clamp(g, 0, 255);
            o[i] = uint8_t(h);
            rowSum += h;
        }
        b.left += o[0];
        b.right += o[w - 1];
        if (r == 0) b.top = rowSum;
        if (r == rows - 1) b.bottom = rowSum;
        b.sum += rowSum;
    }
    return b;
}

} // namespace

int CWaterRipple::UpdateBlock(int bx, int by) {
    // A block on the field's ragged right or bottom edge (a screen size that
    // is no multiple of 8) is stepped only over the cells the field has.
    const int x0 = bx * kBlock, y0 = by * kBlock;
    const int x1 = std::min(x0 + kBlock, m_Width), y1 = std::min(y0 + kBlock, m_Height);
    if (x0 < 0 || y0 < 0 || x0 >= x1 || y0 >= y1) return 0;
    const ptrdiff_t stride = Stride();
    // `cur` starts at the cell above and left of the block's first, `out` at its first.
    const uint8_t* cur = m_Ring.data() + m_Current + ptrdiff_t(y0) * stride + x0;
    uint8_t* out = m_Ring.data() + m_Previous + ptrdiff_t(y0 + 1) * stride + (x0 + 1);
    const BlockSums b = x1 - x0 == kBlock ? StepRows<kBlock>(cur, out, stride, y1 - y0, kBlock)
                                          : StepRows<0>(cur, out, stride, y1 - y0, x1 - x0);
    if (b.sum != 0) {
        if (b.top > 0) WakeNeighbour(bx, by - 1);
        if (b.bottom > 0) WakeNeighbour(bx, by + 1);
        if (b.left > 0) WakeNeighbour(bx - 1, by);
        if (b.right > 0) WakeNeighbour(bx + 1, by);
    }
    return b.sum;
}

void CWaterRipple::Step() {
    m_RetiredCount = 0;
    if (m_ActiveCount == 0 || m_Ring.empty()) {
        // The blocks that came to rest were marked once more in the last
        // step; still water marks nothing, or it would be redrawn for ever.
        m_ActiveCount = 0;
        std::fill(m_Bitmap.begin(), m_Bitmap.end(), uint8_t(0));
        m_Shown = m_Previous;
        return;
    }
    std::fill(m_Bitmap.begin(), m_Bitmap.end(), uint8_t(0));
    for (int i = 0; i < m_ActiveCount;) {
        const int bit = m_Active[size_t(i)].bit;
        if (BitSet(bit)) {
            m_Active[size_t(i)] = m_Active[size_t(--m_ActiveCount)];
            continue;
        }
        SetBit(bit);
        ++i;
    }
    // Blocks woken during the walk are appended and stepped in this walk.
    for (int i = 0; i < m_ActiveCount;) {
        const ActiveBlock b = m_Active[size_t(i)];
        if (UpdateBlock(b.bx, b.by) != 0) {
            ++i;
            continue;
        }
        const int x0 = b.bx * kBlock, y0 = b.by * kBlock;
        const int x1 = std::min(x0 + kBlock, m_Width), y1 = std::min(y0 + kBlock, m_Height);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) m_Ring[Cell(m_Current, x, y)] = 0;
        if (m_RetiredCount < kMaxActive) m_Retired[size_t(m_RetiredCount++)] = {b.bx, b.by};
        m_Active[size_t(i)] = m_Active[size_t(--m_ActiveCount)];
    }
    std::swap(m_Current, m_Previous);
    m_Shown = m_Previous;
}

void CWaterRipple::AddDirtyRects(int clipper, int offsetX, int offsetY, const Rect& clip) const {
    if (m_Bitmap.empty() || !clipper) return;
    const int before = rdx_SetActiveClipper(clipper);
    const int rows = m_Height / kBlock + 2;
    for (int r = 0; r < rows; ++r) {
        const int top = kBlock * (r - 1) - m_FineY - offsetY;
        const uint8_t* row = m_Bitmap.data() + size_t(r) * size_t(m_RowBytes);
        for (int b = 0; b < m_RowBytes; ++b) {
            const unsigned bits = row[b];
            if (!bits) continue;
            const int base = 64 * b - kBlock - m_FineX - offsetX;
            if (bits == 0xFF) {
                AddClipped({base, top, base + 64, top + kBlock}, clip);
                continue;
            }
            for (int j = 0; j < 8;) {
                if (!(bits & (0x80u >> j))) {
                    ++j;
                    continue;
                }
                int k = j;
                while (k < 8 && (bits & (0x80u >> k))) ++k;
                AddClipped({base + kBlock * j, top, base + kBlock * k, top + kBlock}, clip);
                j = k;
            }
        }
    }
    for (int i = 0; i < m_RetiredCount; ++i) {
        const int left = kBlock * m_Retired[size_t(i)].bx - m_FineX - offsetX;
        const int top = kBlock * m_Retired[size_t(i)].by - m_FineY - offsetY;
        AddClipped({left, top, left + kBlock, top + kBlock}, clip);
    }
    rdx_SetActiveClipper(before);
}

bool CWaterRipple::AddActiveRectsIfTouched(int clipper, int offsetX, int offsetY, const Rect& clip) const {
    if (!clipper || m_ActiveCount == 0) return false;
    const int before = rdx_SetActiveClipper(clipper);
    auto area = [&](const ActiveBlock& b) {
        const int left = kBlock * b.bx - m_FineX - offsetX, top = kBlock * b.by - m_FineY - offsetY;
        return RippleClip(Rect{left, top, left + kBlock, top + kBlock}, clip);
    };
    auto inRegion = [](const Rect& r) {
        const RdxRect q{r.left, r.top, r.right, r.bottom};
        return !r.IsEmpty() && rdx_IsRectInClippingRegion(&q) != 0;
    };
    // Most frames redraw nothing near the water: one look at the box
    // around all the blocks tells them.
    Rect box = area(m_Active[0]);
    for (int i = 1; i < m_ActiveCount; ++i) {
        const Rect r = area(m_Active[size_t(i)]);
        if (r.IsEmpty()) continue;
        if (box.IsEmpty()) {
            box = r;
            continue;
        }
        box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
               std::max(box.bottom, r.bottom)};
    }
    bool touched = false;
    if (inRegion(box))
        for (int i = 0; i < m_ActiveCount && !touched; ++i) touched = inRegion(area(m_Active[size_t(i)]));
    if (touched)
        for (int i = 0; i < m_ActiveCount; ++i) {
            const Rect r = area(m_Active[size_t(i)]);
            if (!r.IsEmpty()) rdx_AddClipRect_4i(r.left, r.top, r.right, r.bottom);
        }
    rdx_SetActiveClipper(before);
    return touched;
}

void CWaterRipple::BuildOffsetTables(int pitch) {
    m_Pitch = pitch;
    for (size_t i = 0; i < m_ColumnOffsets.size(); ++i)
        m_ColumnOffsets[i] = std::clamp(int(i) - kTableReach, 0, m_Width - 1) * 4;
    for (size_t i = 0; i < m_RowOffsets.size(); ++i)
        m_RowOffsets[i] = std::clamp(int(i) - kTableReach, 0, m_Height - 1) * pitch;
}

void CWaterRipple::SetPitch(int pitch) {
    if (pitch != m_Pitch && !m_ColumnOffsets.empty()) BuildOffsetTables(pitch);
}

void CWaterRipple::Render(uint8_t* surface, int offsetX, int offsetY, const Rect& clip, int pitch) {
    if (!surface || m_Ring.empty() || m_ActiveCount == 0 || pitch < m_Width * 4) return;
    SetPitch(pitch);
    // Only pixels of the field are touched: the tables clamp the sources to
    // it, and the destinations are kept inside it here.
    const Rect area = RippleClip(clip, Rect{0, 0, m_Width, m_Height});
    if (area.IsEmpty()) return;
    const uint8_t* shown = m_Ring.data() + m_Shown;
    const ptrdiff_t stride = Stride();
    const int32_t* columns = m_ColumnOffsets.data() + kTableReach;
    const int32_t* rows = m_RowOffsets.data() + kTableReach;
    const uint8_t* clamp = s_Clamp.data() + kTableReach;
    const int shiftX = m_FineX + offsetX, shiftY = m_FineY + offsetY;
    // The cells whose pixels lie in the area.
    const int cellLeft = area.left + shiftX, cellRight = area.right + shiftX;
    const int cellTop = area.top + shiftY, cellBottom = area.bottom + shiftY;
    for (int i = 0; i < m_ActiveCount; ++i) {
        const ActiveBlock& b = m_Active[size_t(i)];
        const int gx0 = b.bx * kBlock, gy0 = b.by * kBlock;
        // The block's cells that the field has and whose pixels lie in the area.
        const int gxBegin = std::max({gx0, cellLeft, 0});
        const int gxEnd = std::min({gx0 + kBlock, cellRight, m_Width});
        const int gyBegin = std::max({gy0, cellTop, 0});
        const int gyEnd = std::min({gy0 + kBlock, cellBottom, m_Height});
        for (int gy = gyBegin; gy < gyEnd; ++gy) {
            const int py = gy - shiftY;
            // Inside the field: the row's offset is its plain one.
            uint8_t* line = surface + ptrdiff_t(py) * pitch;
            const uint8_t* cell = shown + ptrdiff_t(gy + 1) * stride + 1;
            const uint8_t* below = cell + stride;
            for (int gx = gxBegin; gx < gxEnd; ++gx) {
                const int h = cell[gx];
                const int dy = int(below[gx]) - h;
                const int dx = (int(cell[gx + 1]) - h) / 4;
                // Level water neither moves nor shades its pixel.
                if ((dx | dy) == 0) continue;
                const int px = gx - shiftX;
                const uint8_t* src = surface + ptrdiff_t(rows[py + dy / 2]) + columns[px + 2 * dx];
                uint8_t* dst = line + ptrdiff_t(px) * 4;
                // The clamp table read from -dy: the source less dy, clamped.
                const uint8_t* shade = clamp - dy;
                dst[0] = shade[src[0]];
                dst[1] = shade[src[1]];
                dst[2] = shade[src[2]];
            }
        }
    }
}

void CWaterRipple::ZeroEntered(size_t plane, int sx, int sy) {
    uint8_t* p = Plane(plane);
    const size_t stride = size_t(Stride());
    auto zeroRow = [&](int y) { std::memset(p + size_t(y + 1) * stride, 0, stride); };
    auto zeroColumn = [&](int x) {
        for (int y = -1; y <= m_Height; ++y) p[size_t(y + 1) * stride + size_t(x + 1)] = 0;
    };
    if (sy < 0)
        for (int y = 0; y < -sy; ++y) zeroRow(y);
    else
        for (int y = m_Height - sy; y < m_Height; ++y) zeroRow(y);
    if (sx < 0)
        for (int x = 0; x < -sx; ++x) zeroColumn(x);
    else
        for (int x = m_Width - sx; x < m_Width; ++x) zeroColumn(x);
    zeroRow(-1);
    zeroRow(m_Height);
    zeroColumn(-1);
    zeroColumn(m_Width);
}

void CWaterRipple::Scroll(int dx, int dy) {
    const int tx = m_FineX + dx, ty = m_FineY + dy;
    m_FineX = FloorMod8(tx);
    m_FineY = FloorMod8(ty);
    const int sx = tx - m_FineX, sy = ty - m_FineY;
    if (sx == 0 && sy == 0) return;
    const int bdx = sx / kBlock, bdy = sy / kBlock;
    for (int i = 0; i < m_ActiveCount;) {
        ActiveBlock& b = m_Active[size_t(i)];
        const int bx = b.bx - bdx, by = b.by - bdy;
        if (bx < 0 || by < 0 || bx >= m_Width / kBlock || by >= m_Height / kBlock) {
            b = m_Active[size_t(--m_ActiveCount)];
            continue;
        }
        b = {int16_t(bx), int16_t(by), b.bit - (bdx + bdy * m_RowBits)};
        ++i;
    }
    m_RetiredCount = 0;
    if (m_Ring.empty()) return;
    if (std::abs(sx) >= m_Width || std::abs(sy) >= m_Height) {
        ZeroPlane(m_Current);
        ZeroPlane(m_Previous);
        return;
    }
    // The heights move by moving the planes' offsets around the ring; the
    // three planes stay a plane apart, so at most one of them wraps past the
    // ring's end, and that one is copied whole into the spare plane.
    const ptrdiff_t ring = ptrdiff_t(m_Ring.size()), p = ptrdiff_t(PlaneSize());
    const ptrdiff_t shift = ptrdiff_t(sx) + ptrdiff_t(sy) * Stride();
    auto advance = [&](size_t& plane) { plane = size_t(((ptrdiff_t(plane) + shift) % ring + ring) % ring); };
    advance(m_Current);
    advance(m_Previous);
    advance(m_Spare);
    auto unwrap = [&](size_t& plane) {
        if (ptrdiff_t(plane) + p <= ring) return;
        const ptrdiff_t head = ring - ptrdiff_t(plane);
        std::memcpy(Plane(m_Spare), Plane(plane), size_t(head));
        std::memcpy(Plane(m_Spare) + head, m_Ring.data(), size_t(p - head));
        std::swap(plane, m_Spare);
    };
    unwrap(m_Current);
    unwrap(m_Previous);
    ZeroEntered(m_Current, sx, sy);
    ZeroEntered(m_Previous, sx, sy);
    m_Shown = m_Previous;
}

} // namespace velmora
