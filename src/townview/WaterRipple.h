#pragma once
// The ripples on the town view's water: a height field in screen space, one
// cell per pixel, stepped only in the 8 x 8 blocks that carry waves. After
// the scene is drawn the blocks with waves displace and shade the pixels of
// the locked back buffer under them, so the water looks stirred where ships
// and boats pass. Still water costs nothing.

#include "2DLib/Geometry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

class CWaterRipple {
public:
    static constexpr int kBlock = 8;
    static constexpr int kMaxActive = 4000;

    struct ActiveBlock {
        int16_t bx, by;
        int32_t bit;
    };
    struct RetiredBlock {
        int16_t bx, by;
    };

    CWaterRipple();
    virtual ~CWaterRipple();
    CWaterRipple(const CWaterRipple&) = delete;
    CWaterRipple& operator=(const CWaterRipple&) = delete;

    // The field takes the screen's size; 0 x 0 turns the water off.
    void Resize(int width, int height);
    // Still water: both lists emptied, the two working planes zeroed.
    void Clear();
    // Sets the height at a view pixel (replacing what was there); points
    // outside the field land on its nearest edge cell.
    void Poke(int x, int y, uint8_t value);
    void Step();
    // One block's step from `current` into `previous`; returns the sum of its
    // new heights.
    int UpdateBlock(int bx, int by);
    // Marks the screen areas of the blocks stirred in the last step, and of
    // those that came to rest in it, on the clipper given.
    void AddDirtyRects(int clipper, int offsetX, int offsetY, const Rect& clip) const;
    // When the clipper's region touches an active block, adds the screen
    // areas of all of them to it and says so. A frame that redraws part of
    // the stirred water then redraws all of it before the refraction, which
    // works in place on the back buffer: water left as it was would be
    // refracted over its own refraction, and the redrawn pixels fetch their
    // picture from it.
    bool AddActiveRectsIfTouched(int clipper, int offsetX, int offsetY, const Rect& clip) const;
    // Refracts the locked 32-bit surface under the active blocks.
    void Render(uint8_t* surface, int offsetX, int offsetY, const Rect& clip, int pitch);
    void Scroll(int dx, int dy);
    void SetPitch(int pitch);

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    int FineX() const { return m_FineX; }
    int FineY() const { return m_FineY; }
    int ActiveCount() const { return m_ActiveCount; }
    int RetiredCount() const { return m_RetiredCount; }
    const ActiveBlock& Active(int i) const { return m_Active[size_t(i)]; }
    const RetiredBlock& Retired(int i) const { return m_Retired[size_t(i)]; }
    int Pitch() const { return m_Pitch; }
    // Heights of the planes at cell (x, y), x in -1 .. width, y in -1 .. height.
    uint8_t CurrentAt(int x, int y) const { return m_Ring[Cell(m_Current, x, y)]; }
    uint8_t PreviousAt(int x, int y) const { return m_Ring[Cell(m_Previous, x, y)]; }
    uint8_t ShownAt(int x, int y) const { return m_Ring[Cell(m_Shown, x, y)]; }
    // Writes a height into the input plane of the next step (test set-ups).
    void SetCurrent(int x, int y, uint8_t value) { m_Ring[Cell(m_Current, x, y)] = value; }
    void SetPrevious(int x, int y, uint8_t value) { m_Ring[Cell(m_Previous, x, y)] = value; }
    bool BitSet(int bit) const { return (m_Bitmap[size_t(bit) >> 3] & (0x80u >> (bit & 7))) != 0; }
    int BitOf(int bx, int by) const { return (by + 1) * m_RowBits + bx + 1; }

    // 0 below 0, the index from 0 to 255, 255 above: damping and shading
    // clamp through it without branches.
    static uint8_t Clamp(int i) { return s_Clamp[size_t(i + 255)]; }

private:
    int Stride() const { return m_Width + 2; }
    size_t PlaneSize() const { return size_t(m_Width + 2) * size_t(m_Height + 2); }
    // A plane is kept by the ring offset of its top-left border cell.
    size_t Cell(size_t plane, int x, int y) const {
        return plane + size_t(y + 1) * size_t(Stride()) + size_t(x + 1);
    }
    uint8_t* Plane(size_t plane) { return m_Ring.data() + plane; }
    void ZeroPlane(size_t plane);
    void AppendActive(int bx, int by);
    void WakeNeighbour(int bx, int by);
    void SetBit(int bit) { m_Bitmap[size_t(bit) >> 3] |= uint8_t(0x80u >> (bit & 7)); }
    void BuildOffsetTables(int pitch);
    void ZeroEntered(size_t plane, int sx, int sy);

    static std::array<uint8_t, 767> s_Clamp;

    int m_Width = 0, m_Height = 0;
    // Three planes in one ring; scrolling moves their offsets rather than
    // their heights, and copies a plane once when it would wrap.
    std::vector<uint8_t> m_Ring;
    size_t m_Current = 0, m_Previous = 0, m_Spare = 0, m_Shown = 0;
    std::vector<uint8_t> m_Bitmap;
    int m_RowBytes = 0, m_RowBits = 0;
    int m_ActiveCount = 0, m_RetiredCount = 0;
    std::array<ActiveBlock, kMaxActive> m_Active{};
    std::array<RetiredBlock, kMaxActive> m_Retired{};
    // Clamped byte offsets of columns and rows, indexed from -255.
    std::vector<int32_t> m_ColumnOffsets, m_RowOffsets;
    int m_Pitch = 0;
    int m_FineX = 0, m_FineY = 0;
};

} // namespace velmora
