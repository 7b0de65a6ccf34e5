#pragma once
// The software renderer's pictures, clip regions and pixel operations.

#include "platform/rdxcore/RdxApi.h"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmora::rdx {

// An 8-bit picture's pixels as they are copied opaque (palette colour, alpha
// forced to 255) and, row by row, the runs of pixels that are not the colour
// key: a picture drawn many times a frame is then copied run by run.
struct IndexedRuns {
    uint32_t key = 0;                 // low 24 bits: the key the runs leave out
    std::vector<uint32_t> colours;    // width * height
    std::vector<uint32_t> rowStart;   // height + 1 offsets into `runs`
    std::vector<uint16_t> runs;       // begin, end pairs, left to right
    // Per row and block of kBlock columns, the offset of the first run
    // ending inside or after the block: a piece of a wide picture finds its
    // runs without walking those of the pieces beside it.
    static constexpr int kBlock = 32;
    int blocksPerRow = 0;
    std::vector<uint32_t> blockStart;
    // A piece of the picture drawn whole, frame after frame (a ground tile,
    // a strip of a house), as the stretches its rows copy: where each starts
    // in `colours`, its row and column in the piece, its length. Worked out
    // on the piece's first draw, by the piece's place and size.
    struct Stretch {
        uint32_t at;
        uint16_t row, x;
        uint32_t count;
    };
    mutable std::unordered_map<uint64_t, std::vector<Stretch>> pieces;
    // The pieces found last, by their place's hash: a picture's few pieces
    // drawn a thousand times a frame skip the map's hashing and probing.
    static constexpr int kRecentBits = 6;
    struct Recent {
        uint64_t place = 0;
        const std::vector<Stretch>* stretches = nullptr;
    };
    mutable std::array<Recent, size_t(1) << kRecentBits> recent{};
};

// A 32-bit picture's pixels through one draw's key, alpha and tint rules,
// worked out over the parts drawn: the fog's banks, dozens a frame under a
// tint that changes only every few frames, are then composed without rules.
struct RuledPixels {
    bool keyed = false;
    uint32_t key = 0, force = 0, tint = 0;
    // The same rules on two draws running: only then is the copy made, so
    // that a picture drawn under ever other tints costs nothing more.
    bool settled = false;
    std::vector<uint32_t> argb;                  // width * height
    std::vector<std::pair<int, int>> worked;     // per row, the columns worked out
};

// A picture: 32-bit ARGB pixels, or 8-bit indices into a palette.
struct Surface {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;
    uint32_t flags = 0;
    uint32_t colorKey = 0;
    bool locked = false;
    std::vector<uint32_t> argb;
    std::vector<uint8_t> indexed;
    std::array<uint32_t, 256> palette{};
    // Worked out from the indices and palette on demand (PrepareRuns);
    // whoever changes either drops it (Touch).
    std::shared_ptr<const IndexedRuns> runs;
    // Worked out by the draws from the picture (Blit); whoever changes its
    // pixels drops it (Touch).
    mutable std::shared_ptr<RuledPixels> ruled;

    void Allocate(int w, int h, int bpp);
    void Touch() {
        runs.reset();
        ruled.reset();
    }
    bool Empty() const { return width <= 0 || height <= 0; }
    int Pitch() const { return bitsPerPixel == 8 ? width : width * 4; }
    void* Pixels() { return bitsPerPixel == 8 ? static_cast<void*>(indexed.data()) : static_cast<void*>(argb.data()); }
    int BlendMode() const { return static_cast<int>((flags & kRdxBlendBits) >> kRdxBlendShift); }
};

inline bool IsEmpty(const RdxRect& r) { return r.right <= r.left || r.bottom <= r.top; }
inline bool SameRect(const RdxRect& a, const RdxRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
RdxRect Intersect(const RdxRect& a, const RdxRect& b);
inline bool Intersects(const RdxRect& a, const RdxRect& b) { return !IsEmpty(Intersect(a, b)); }

// A set of disjoint rectangles: the redraw region of a clipper.
class Region {
public:
    // Past this many rectangles an added rectangle is merged into the
    // bounding box: the region then covers a little more than was asked,
    // which only costs redraw, while the frame stays cheap to clip.
    static constexpr size_t kMaxRects = 256;

    void Clear() { m_rects.clear(); }
    void Add(const RdxRect& r);
    void Subtract(const RdxRect& r);
    bool Intersects(const RdxRect& r) const;
    const std::vector<RdxRect>& Rects() const { return m_rects; }

private:
    std::vector<RdxRect> m_rects;
};

// How source pixels are combined with the destination.
struct PixelOp {
    uint32_t tint = 0xFFFFFFFF;
    int blend = kRdxBlendNormal;  // resolved: never kRdxBlendTexture
    bool keyed = false;
    uint32_t key = 0;
    bool useAlpha = false;
};

// Works out `src.runs` for an opaque or multiplied copy of an 8-bit picture by `op`
// (kept while the picture and the key stay the same). Pictures that are
// locked, or too large to keep twice, are drawn without.
void PrepareRuns(Surface& src, const PixelOp& op);
// The stretches first..last of a piece copied from `colours` to d (the
// piece's top left, rows `pitch` pixels apart), where the processor has
// registers wider than every x86-64's; false (nothing copied) otherwise.
bool CopyStretchesWide(uint32_t* d, size_t pitch, const uint32_t* colours, const IndexedRuns::Stretch* first,
                       const IndexedRuns::Stretch* last);

// Rectangle copy with key, alpha, tint and blend, limited to each clip
// rectangle in turn. `mask` (optional) scales the alpha by its value at the
// same source position.
void Blit(Surface& dst, const Surface& src, int sx, int sy, int dx, int dy, int w, int h, const PixelOp& op,
          const std::vector<RdxRect>& clips, const Surface* mask = nullptr);
// Nearest-neighbour scaled copy of (sx, sy, sw, sh) to (dx, dy, dw, dh).
void StretchBlit(Surface& dst, const Surface& src, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh,
                 const PixelOp& op, const std::vector<RdxRect>& clips);
// Plain copy (no key, no blend), overlapping areas of one surface allowed.
bool CopyRect(Surface& dst, const Surface& src, const RdxRect& source, int dx, int dy,
              const std::vector<RdxRect>& clips);
void Fill(Surface& dst, const RdxRect& r, uint32_t argb, int blend, const std::vector<RdxRect>& clips);
void Line(Surface& dst, int x1, int y1, int x2, int y2, uint32_t argb, int blend, const std::vector<RdxRect>& clips);
// Draws an 8-bit coverage bitmap (a glyph) at (dx, dy) in the colour.
void Coverage(Surface& dst, const uint8_t* cov, int pitch, int w, int h, int dx, int dy, uint32_t argb, int blend,
              const std::vector<RdxRect>& clips);

// One pixel through the op, for tests and slow paths.
uint32_t BlendPixel(uint32_t dst, uint32_t src, int blend);

} // namespace velmora::rdx
