#include "platform/rdxcore/Raster.h"

#include "platform/rdxcore/PixelRows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora::rdx {

void Surface::Allocate(int w, int h, int bpp) {
    Touch();
    width = std::max(0, w);
    height = std::max(0, h);
    bitsPerPixel = bpp == 8 ? 8 : 32;
    size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (bitsPerPixel == 8) {
        indexed.assign(n, 0);
        argb.clear();
        for (int i = 0; i < 256; ++i) palette[i] = 0xFF000000u | (uint32_t(i) * 0x010101u);
    } else {
        argb.assign(n, 0xFF000000u);
        indexed.clear();
    }
}

RdxRect Intersect(const RdxRect& a, const RdxRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

namespace {

// Appends the parts of `r` outside `cut` (at most four).
void AppendDifference(const RdxRect& r, const RdxRect& cut, std::vector<RdxRect>& out) {
    RdxRect in = Intersect(r, cut);
    if (IsEmpty(in)) {
        out.push_back(r);
        return;
    }
    if (r.top < in.top) out.push_back({r.left, r.top, r.right, in.top});
    if (in.bottom < r.bottom) out.push_back({r.left, in.bottom, r.right, r.bottom});
    if (r.left < in.left) out.push_back({r.left, in.top, in.left, in.bottom});
    if (in.right < r.right) out.push_back({in.right, in.top, r.right, in.bottom});
}

} // namespace

uint32_t BlendPixel(uint32_t d, uint32_t s, int blend) {
    uint32_t a = s >> 24;
    if (a == 0) return d;
    uint32_t da = d >> 24;
    uint32_t outA = a + Mul8(da, 255 - a);
    switch (blend) {
    case kRdxBlendMultiply: {
        uint32_t m = (Mul8((d >> 16) & 0xFF, (s >> 16) & 0xFF) << 16) | (Mul8((d >> 8) & 0xFF, (s >> 8) & 0xFF) << 8) |
                     Mul8(d & 0xFF, s & 0xFF);
        return (da << 24) | Lerp(d, m, a);
    }
    case kRdxBlendAdd: {
        uint32_t r = std::min<uint32_t>(255, ((d >> 16) & 0xFF) + Mul8((s >> 16) & 0xFF, a));
        uint32_t g = std::min<uint32_t>(255, ((d >> 8) & 0xFF) + Mul8((s >> 8) & 0xFF, a));
        uint32_t b = std::min<uint32_t>(255, (d & 0xFF) + Mul8(s & 0xFF, a));
        return (da << 24) | (r << 16) | (g << 8) | b;
    }
    case kRdxBlendAverage: {
        uint32_t avg = (((d & 0xFEFEFE) >> 1) + ((s & 0xFEFEFE) >> 1));
        return (outA << 24) | Lerp(d, avg, a);
    }
    default:
        if (a == 255) return s;
        return (outA << 24) | Lerp(d, s, a);
    }
}

void Region::Add(const RdxRect& r) {
    if (IsEmpty(r)) return;
    std::vector<RdxRect> pieces{r};
    std::vector<RdxRect> next;
    for (const RdxRect& e : m_rects) {
        if (pieces.empty()) return;  // wholly covered already
        next.clear();
        for (const RdxRect& p : pieces) AppendDifference(p, e, next);
        pieces.swap(next);
    }
    if (m_rects.size() + pieces.size() > kMaxRects) {
        RdxRect box = r;
        for (const RdxRect& e : m_rects) {
            box.left = std::min(box.left, e.left);
            box.top = std::min(box.top, e.top);
            box.right = std::max(box.right, e.right);
            box.bottom = std::max(box.bottom, e.bottom);
        }
        m_rects.assign(1, box);
        return;
    }
    m_rects.insert(m_rects.end(), pieces.begin(), pieces.end());
}

void Region::Subtract(const RdxRect& r) {
    if (IsEmpty(r)) return;
    std::vector<RdxRect> out;
    out.reserve(m_rects.size() + 4);
    for (const RdxRect& e : m_rects) AppendDifference(e, r, out);
    m_rects.swap(out);
}

bool Region::Intersects(const RdxRect& r) const {
    for (const RdxRect& e : m_rects)
        if (rdx::Intersects(e, r)) return true;
    return false;
}

namespace {

// Rows are drawn through a buffer of this many pixels on the stack.
constexpr int kRowChunk = 256;

// A draw's source rules, worked out once for all its rows.
struct RowRules {
    int blend = kRdxBlendNormal;
    SourceRules rules;
    SourceRules afterMask;  // the tint alone, for pixels already keyed and masked
};

RowRules RowRulesFor(const PixelOp& op) {
    RowRules r;
    r.blend = op.blend;
    r.rules.keyed = op.keyed;
    r.rules.key = op.key;
    r.rules.force = op.useAlpha ? 0 : 0xFF000000u;
    r.rules.tinted = op.tint != 0xFFFFFFFF;
    r.rules.tint = op.tint;
    r.afterMask.tinted = r.rules.tinted;
    r.afterMask.tint = op.tint;
    return r;
}

// Each pixel's alpha scaled by the mask's value under it: n pixels of the
// mask's row y from x on, all inside the mask.
void ScaleAlphaByMask(uint32_t* p, int n, const Surface& m, int x, int y) {
    const size_t at = size_t(y) * size_t(m.width) + size_t(x);
    auto scale = [p](int i, uint32_t v) { p[i] = (p[i] & 0xFFFFFF) | (Mul8(p[i] >> 24, v) << 24); };
    if (m.bitsPerPixel == 8) {
        const uint8_t* v = &m.indexed[at];
        for (int i = 0; i < n; ++i) scale(i, v[i]);
    } else if (m.flags & kRdxFlagAlpha) {
        const uint32_t* v = &m.argb[at];
        for (int i = 0; i < n; ++i) scale(i, v[i] >> 24);
    } else {
        const uint32_t* v = &m.argb[at];
        for (int i = 0; i < n; ++i) scale(i, (v[i] >> 8) & 0xFF);
    }
}

// n pixels of an 8-bit picture through a mask in one pass, where the
// processor allows it: `pal` holds the colours with the key and alpha rules
// done, the mask is read from (maskX, maskY) on. False when nothing could be
// drawn so.
bool DrawMaskedRun(uint32_t* d, const uint8_t* s, int n, const uint32_t* pal, const Surface& mask, int maskX,
                   int maskY, const RowRules& r) {
    // Outside the mask its value is 0: those pixels leave d alone.
    if (maskY < 0 || maskY >= mask.height) return true;
    const int begin = std::clamp(-maskX, 0, n), end = std::clamp(mask.width - maskX, begin, n);
    if (begin == end) return true;
    const size_t at = size_t(maskY) * size_t(mask.width) + size_t(maskX + begin);
    MaskRow values;
    if (mask.bitsPerPixel == 8) {
        values.values8 = &mask.indexed[at];
    } else {
        values.values32 = &mask.argb[at];
        values.byAlpha = (mask.flags & kRdxFlagAlpha) != 0;
    }
    return DrawMaskedIndexedRow(d + begin, s + begin, end - begin, pal, values, r.blend,
                                r.afterMask.tinted ? r.afterMask.tint : 0xFFFFFFFFu);
}

// Composes n source pixels onto d. `fetch(at, count, buf)` gives the source
// pixels at..at+count as stored, in `buf` or in place; then come the key and
// alpha rules, the mask (read at maskX + i, maskY) and the tint, in that order.
template <typename Fetch>
void DrawSourceRow(uint32_t* d, int n, const RowRules& r, Fetch fetch, const Surface* mask = nullptr, int maskX = 0,
                   int maskY = 0) {
    uint32_t buf[kRowChunk];
    int begin = 0, end = n;
    if (mask) {
        // Outside the mask its value is 0: those pixels leave d alone.
        if (maskY < 0 || maskY >= mask->height) return;
        begin = std::clamp(-maskX, 0, n);
        end = std::clamp(mask->width - maskX, begin, n);
    }
    for (int at = begin; at < end; at += kRowChunk) {
        const int count = std::min(kRowChunk, end - at);
        const uint32_t* s = fetch(at, count, buf);
        if (!mask) {
            ComposeRow(d + at, s, count, r.blend, r.rules);
            continue;
        }
        if (s != buf || r.rules.keyed || r.rules.force) KeyAndAlphaRow(buf, s, count, r.rules.keyed, r.rules.key, r.rules.force);
        ScaleAlphaByMask(buf, count, *mask, maskX + at, maskY);
        ComposeRow(d + at, buf, count, r.blend, r.afterMask);
    }
}

// Past this many pixels a picture is not kept a second time in colours.
constexpr size_t kMaxRunsPixels = size_t(1) << 20;

bool RunsFit(const Surface& src, const PixelOp& op) {
    return src.runs && src.runs->colours.size() == size_t(src.width) * size_t(src.height) &&
           src.runs->key == (op.key & 0xFFFFFF);
}

// n pixels copied; the short runs of a small picture's rows go by whole
// registers, the last one overlapping the one before.
[[gnu::always_inline]] inline void CopyPixels(uint32_t* d, const uint32_t* s, int n) {
#if defined(__SSE2__)
    if (n >= 4 && n <= 64) {
        for (int i = 0; i + 4 < n; i += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 4),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - 4)));
        return;
    }
#endif
    if (n > 8) {
        std::memcpy(d, s, size_t(n) * sizeof(uint32_t));
        return;
    }
    for (int i = 0; i < n; ++i) d[i] = s[i];
}

// Hands `put` the row's colours from srcX on, n of them, as (offset into
// the destination, source colours, count): the whole stretch when unkeyed,
// else only its runs, for a key pixel leaves the destination as it is.
template <typename Put>
[[gnu::always_inline]] inline void ForEachRunOfRowInline(const IndexedRuns& runs, int width, int srcX, int srcY, int n,
                                                         bool keyed, Put put) {
    const uint32_t* row = runs.colours.data() + size_t(srcY) * size_t(width);
    if (!keyed) {
        put(0, row + srcX, n);
        return;
    }
    const int end = srcX + n;
    const uint16_t* k =
        runs.runs.data() + runs.blockStart[size_t(srcY) * size_t(runs.blocksPerRow) + size_t(srcX / IndexedRuns::kBlock)];
    const uint16_t* last = runs.runs.data() + runs.rowStart[size_t(srcY) + 1];
    for (; k != last; k += 2) {
        int b = k[0], e = k[1];
        if (e <= srcX) continue;
        if (b >= end) break;
        b = std::max(b, srcX);
        e = std::min(e, end);
        put(b - srcX, row + b, e - b);
    }
}

template <typename Put>
void ForEachRunOfRow(const IndexedRuns& runs, int width, int srcX, int srcY, int n, bool keyed, Put put) {
    ForEachRunOfRowInline(runs, width, srcX, srcY, n, keyed, put);
}

// The ground's tiles and the houses: a row is a run or two of a few dozen
// pixels, so the row's look-up goes into the draw's own loop.
[[gnu::always_inline]] inline void CopyRunsRow(uint32_t* d, const IndexedRuns& runs, int width, int srcX, int srcY,
                                               int n, bool keyed) {
    ForEachRunOfRowInline(runs, width, srcX, srcY, n, keyed,
                          [d](int at, const uint32_t* src, int count) { CopyPixels(d + at, src, count); });
}

// Past this many pieces a picture's record of them starts again: a picture
// cut into ever new pieces would otherwise grow it without end.
constexpr size_t kMaxPieces = 4096;

// The stretches of the piece w x h at (sx, sy) of a keyed picture, worked
// out once; none for a piece too far out to be told by its place.
const std::vector<IndexedRuns::Stretch>* PieceStretches(const IndexedRuns& runs, int width, int sx, int sy, int w,
                                                        int h) {
    if ((sx | sy | w | h) < 0 || sx > 0xFFFF || sy > 0xFFFF || w > 0xFFFF || h > 0xFFFF) return nullptr;
    const uint64_t place = uint64_t(sx) | uint64_t(sy) << 16 | uint64_t(w) << 32 | uint64_t(h) << 48;
    IndexedRuns::Recent& recent =
        runs.recent[size_t((place * 0x9E3779B97F4A7C15ull) >> (64 - IndexedRuns::kRecentBits))];
    if (recent.stretches && recent.place == place) return recent.stretches;
    auto found = runs.pieces.find(place);
    if (found != runs.pieces.end()) {
        recent = {place, &found->second};
        return &found->second;
    }
    if (runs.pieces.size() >= kMaxPieces) {
        runs.pieces.clear();
        runs.recent.fill({});
    }
    std::vector<IndexedRuns::Stretch>& out = runs.pieces[place];
    for (int y = 0; y < h; ++y) {
        const uint32_t rowAt = uint32_t((sy + y) * width + sx);
        ForEachRunOfRow(runs, width, sx, sy + y, w, true, [&](int at, const uint32_t*, int count) {
            out.push_back({rowAt + uint32_t(at), uint16_t(y), uint16_t(at), uint32_t(count)});
        });
    }
    recent = {place, &out};
    return &out;
}

// Shadows are drawn solid: the multiply takes each colour at full alpha.
void MultiplyRunsRow(uint32_t* d, const IndexedRuns& runs, int width, int srcX, int srcY, int n, bool keyed) {
    ForEachRunOfRow(runs, width, srcX, srcY, n, keyed,
                    [d](int at, const uint32_t* src, int count) { MultiplySolidRow(d + at, src, count); });
}

// Whether the mask's values over n pixels of its row y from x on are all
// full (255): there a masked pixel is the unmasked one.
[[gnu::always_inline]] inline bool MaskFullOver(const Surface& m, int x, int y, int n) {
    if (y < 0 || y >= m.height || x < 0 || n > m.width - x) return false;
    const size_t at = size_t(y) * size_t(m.width) + size_t(x);
    if (m.bitsPerPixel == 8) {
        const uint8_t* v = &m.indexed[at];
        int i = 0;
        for (uint64_t w = 0; i + 8 <= n; i += 8) {
            std::memcpy(&w, v + i, sizeof w);
            if (w != ~uint64_t{0}) return false;
        }
        for (; i < n; ++i)
            if (v[i] != 0xFF) return false;
        return true;
    }
    const uint32_t* v = &m.argb[at];
    const int shift = (m.flags & kRdxFlagAlpha) ? 24 : 8;
    for (int i = 0; i < n; ++i)
        if (((v[i] >> shift) & 0xFF) != 0xFF) return false;
    return true;
}

// Whether a blit of an 8-bit picture by `op` can go by its runs: untinted,
// alpha ignored, copied or multiplied (the shadows of the town's houses).
bool RunsServe(const PixelOp& op) {
    return op.tint == 0xFFFFFFFF && !op.useAlpha && (op.blend == kRdxBlendNormal || op.blend == kRdxBlendMultiply);
}

// The 32-bit picture's pixels through the rules, worked out over the
// piece w x h at (sx, sy), all inside the picture; none the first time the
// picture is drawn under these rules.
const RuledPixels* RuledFor(const Surface& src, const SourceRules& r, int sx, int sy, int w, int h) {
    if (src.locked || size_t(src.width) * size_t(src.height) > kMaxRunsPixels ||
        src.argb.size() < size_t(src.width) * size_t(src.height))
        return nullptr;
    if (!src.ruled) src.ruled = std::make_shared<RuledPixels>();
    RuledPixels& p = *src.ruled;
    if (p.keyed != r.keyed || p.key != r.key || p.force != r.force || p.tint != r.tint) {
        p.keyed = r.keyed, p.key = r.key, p.force = r.force, p.tint = r.tint;
        p.settled = false;
        return nullptr;
    }
    if (!p.settled) {
        p.settled = true;
        p.argb.resize(size_t(src.width) * size_t(src.height));
        p.worked.assign(size_t(src.height), {0, 0});
    }
    for (int y = sy; y < sy + h; ++y) {
        auto& [begin, end] = p.worked[size_t(y)];
        if (begin <= sx && sx + w <= end) continue;
        const int from = begin < end ? std::min(begin, sx) : sx, to = begin < end ? std::max(end, sx + w) : sx + w;
        const size_t at = size_t(y) * size_t(src.width) + size_t(from);
        SourceRow(&p.argb[at], &src.argb[at], to - from, r);
        begin = from, end = to;
    }
    return &p;
}

} // namespace

void PrepareRuns(Surface& src, const PixelOp& op) {
    if (src.bitsPerPixel != 8 || src.locked || src.Empty() || RunsFit(src, op)) return;
    const size_t n = size_t(src.width) * size_t(src.height);
    if (n > kMaxRunsPixels || src.indexed.size() < n) return;
    if (!RunsServe(op)) return;
    auto r = std::make_shared<IndexedRuns>();
    r->key = op.key & 0xFFFFFF;
    std::array<bool, 256> isKey{};
    for (size_t i = 0; i < 256; ++i) isKey[i] = (src.palette[i] & 0xFFFFFF) == r->key;
    r->colours.resize(n);
    for (size_t i = 0; i < n; ++i) r->colours[i] = src.palette[src.indexed[i]] | 0xFF000000u;
    r->rowStart.reserve(size_t(src.height) + 1);
    r->blocksPerRow = (src.width + IndexedRuns::kBlock - 1) / IndexedRuns::kBlock;
    r->blockStart.reserve(size_t(src.height) * size_t(r->blocksPerRow));
    for (int y = 0; y < src.height; ++y) {
        const size_t first = r->runs.size();
        r->rowStart.push_back(uint32_t(first));
        const uint8_t* s = src.indexed.data() + size_t(y) * size_t(src.width);
        for (int x = 0; x < src.width;) {
            while (x < src.width && isKey[s[x]]) ++x;
            const int begin = x;
            while (x < src.width && !isKey[s[x]]) ++x;
            if (begin < x) {
                r->runs.push_back(uint16_t(begin));
                r->runs.push_back(uint16_t(x));
            }
        }
        size_t at = first;
        for (int b = 0; b < r->blocksPerRow; ++b) {
            while (at < r->runs.size() && r->runs[at + 1] <= b * IndexedRuns::kBlock) at += 2;
            r->blockStart.push_back(uint32_t(at));
        }
    }
    r->rowStart.push_back(uint32_t(r->runs.size()));
    src.runs = std::move(r);
}

void Blit(Surface& dst, const Surface& src, int sx, int sy, int dx, int dy, int w, int h, const PixelOp& op,
          const std::vector<RdxRect>& clips, const Surface* mask) {
    if (w <= 0 || h <= 0 || src.Empty() || dst.Empty()) return;
    // Keep the source rectangle inside the source picture.
    if (sx < 0) { dx -= sx; w += sx; sx = 0; }
    if (sy < 0) { dy -= sy; h += sy; sy = 0; }
    w = std::min(w, src.width - sx);
    h = std::min(h, src.height - sy);
    if (w <= 0 || h <= 0) return;
    const RdxRect target{dx, dy, dx + w, dy + h};
    const bool tinted = op.tint != 0xFFFFFFFF;
    dst.Touch();
    if (dst.bitsPerPixel == 8) {
        // Only palette indices can go into an 8-bit picture: copied as they
        // are, key respected.
        if (src.bitsPerPixel != 8) return;
        for (const RdxRect& c : clips) {
            RdxRect r = Intersect(target, c);
            if (IsEmpty(r)) continue;
            for (int y = r.top; y < r.bottom; ++y) {
                const uint8_t* s = &src.indexed[size_t(sy + y - dy) * src.width + size_t(sx + r.left - dx)];
                uint8_t* d = &dst.indexed[size_t(y) * dst.width + size_t(r.left)];
                if (!op.keyed) {
                    std::memcpy(d, s, size_t(r.right - r.left));
                    continue;
                }
                for (int i = 0; i < r.right - r.left; ++i)
                    if (((src.palette[s[i]] ^ op.key) & 0xFFFFFF) != 0) d[i] = s[i];
            }
        }
        return;
    }
    // Opaque pictures, keyed or not, are row copies.
    const bool opaque = !tinted && !op.useAlpha && op.blend == kRdxBlendNormal && !mask && src.bitsPerPixel == 32;
    const bool opaqueIndexed = !tinted && !op.useAlpha && op.blend == kRdxBlendNormal && !mask && src.bitsPerPixel == 8;
    const RowRules rules = RowRulesFor(op);
    const bool multiplied = !mask && src.bitsPerPixel == 8 && RunsServe(op) && op.blend == kRdxBlendMultiply;
    const IndexedRuns* runs = (opaqueIndexed || multiplied) && RunsFit(src, op) ? src.runs.get() : nullptr;
    if (runs) {
        // The town's ground and houses, thousands of small draws a frame, and
        // the houses' shadows multiplied onto them: their rows go run by run
        // with nothing else to decide, and a piece drawn whole by the
        // stretches worked out for it.
        const auto* stretches = op.keyed ? PieceStretches(*runs, src.width, sx, sy, w, h) : nullptr;
        const size_t pitch = size_t(dst.width);
        for (const RdxRect& c : clips) {
            const RdxRect r = Intersect(target, c);
            if (IsEmpty(r)) continue;
            uint32_t* d = &dst.argb[size_t(r.top) * pitch + size_t(r.left)];
            if (stretches && SameRect(r, target)) {
                const uint32_t* colours = runs->colours.data();
                if (multiplied) {
                    for (const IndexedRuns::Stretch& t : *stretches)
                        MultiplySolidRow(d + size_t(t.row) * pitch + t.x, colours + t.at, int(t.count));
                } else if (!CopyStretchesWide(d, pitch, colours, stretches->data(),
                                              stretches->data() + stretches->size())) {
                    for (const IndexedRuns::Stretch& t : *stretches)
                        CopyPixels(d + size_t(t.row) * pitch + t.x, colours + t.at, int(t.count));
                }
                continue;
            }
            const int n = r.right - r.left, srcX = sx + r.left - dx;
            for (int y = r.top; y < r.bottom; ++y, d += dst.width) {
                if (multiplied)
                    MultiplyRunsRow(d, *runs, src.width, srcX, sy + y - dy, n, op.keyed);
                else
                    CopyRunsRow(d, *runs, src.width, srcX, sy + y - dy, n, op.keyed);
            }
        }
        return;
    }
    // The other draws of an 8-bit picture (tinted, masked: the fog over the
    // town's houses) take the key and alpha rules, and without a mask the
    // tint too, from a palette worked out once; their rows then skip the
    // see-through runs, which leave the destination as it is.
    // A small figure is not worth the palette.
    RowRules indexedRules = rules;
    // A picture drawn solid through a mask is, wherever the mask is full,
    // the picture itself laid under the tint: the fog over the houses lets
    // the houses show through where their masks cover them, which is all of
    // each run, untinted once the fog is in and at the strips' colour while
    // it comes in. Those runs are copied, or composed under the tint, from
    // the worked-out colours: no palette, no mask to read.
    const bool fullMaskRuns = mask && !op.useAlpha && op.blend == kRdxBlendNormal;
    auto layFullRun = [&](uint32_t* d, const uint32_t* runColours, int count) {
        if (tinted)
            LaySolidRowUnderTint(d, runColours, count, op.tint);
        else
            CopyPixels(d, runColours, count);
    };
    std::array<uint32_t, 256> palette;  // written before it is read
    const uint32_t* colours = src.palette.data();
    const IndexedRuns* spans = nullptr;
    if (src.bitsPerPixel == 8 && !runs && !opaqueIndexed) {
        if (w * h >= int(palette.size()) * 2) {
            SourceRules applied = rules.rules;
            if (mask) applied.tinted = false;
            SourceRow(palette.data(), src.palette.data(), int(palette.size()), applied);
            indexedRules.rules = SourceRules{};
            colours = palette.data();
        }
        if (op.keyed && RunsFit(src, op)) spans = src.runs.get();
    }
    // n pixels of the 8-bit picture from s on, their mask read from (maskX, maskY) on.
    auto drawPixels = [&](uint32_t* d, const uint8_t* s, int count, int maskX, int maskY) {
        if (mask && colours == palette.data() && DrawMaskedRun(d, s, count, colours, *mask, maskX, maskY, rules))
            return;
        DrawSourceRow(d, count, indexedRules, [&](int a, int c, uint32_t* buf) {
            PaletteRow(buf, s + a, c, colours);
            return static_cast<const uint32_t*>(buf);
        }, mask, maskX, maskY);
    };
    // A house's strip under fog is drawn whole: by the stretches of its piece.
    const auto* stretches = fullMaskRuns && spans ? PieceStretches(*spans, src.width, sx, sy, w, h) : nullptr;
    // A tinted 32-bit picture drawn again under the same tint: its pixels
    // with the rules done.
    const RuledPixels* ruled =
        src.bitsPerPixel == 32 && tinted && !mask ? RuledFor(src, rules.rules, sx, sy, w, h) : nullptr;
    for (const RdxRect& c : clips) {
        RdxRect r = Intersect(target, c);
        if (IsEmpty(r)) continue;
        if (stretches && SameRect(r, target)) {
            for (const IndexedRuns::Stretch& t : *stretches) {
                const int srcX = sx + t.x, srcY = sy + t.row, count = int(t.count);
                uint32_t* d = &dst.argb[size_t(dy + t.row) * size_t(dst.width) + size_t(dx + t.x)];
                if (MaskFullOver(*mask, srcX, srcY, count))
                    layFullRun(d, spans->colours.data() + t.at, count);
                else
                    drawPixels(d, &src.indexed[size_t(srcY) * size_t(src.width) + size_t(srcX)], count, srcX, srcY);
            }
            continue;
        }
        const int n = r.right - r.left;
        for (int y = r.top; y < r.bottom; ++y) {
            const int srcY = sy + y - dy;
            const int srcX = sx + r.left - dx;
            uint32_t* d = &dst.argb[size_t(y) * dst.width + size_t(r.left)];
            if (src.bitsPerPixel == 8) {
                const uint8_t* s = &src.indexed[size_t(srcY) * src.width + size_t(srcX)];
                const auto& pal = src.palette;
                if (opaqueIndexed) {
                    // The town's pictures: palette colours copied, the key left out.
                    if (op.keyed)
                        CopyIndexedRowKeyed(d, s, n, pal.data(), op.key);
                    else
                        CopyIndexedRow(d, s, n, pal.data());
                    continue;
                }
                auto drawRun = [&](int at, int count) { drawPixels(d + at, s + at, count, srcX + at, srcY); };
                if (spans)
                    ForEachRunOfRow(*spans, src.width, srcX, srcY, n, true,
                                    [&](int at, const uint32_t* colour, int count) {
                                        if (fullMaskRuns && MaskFullOver(*mask, srcX + at, srcY, count))
                                            layFullRun(d + at, colour, count);
                                        else
                                            drawRun(at, count);
                                    });
                else
                    drawRun(0, n);
                continue;
            }
            if (ruled) {
                ComposeRow(d, &ruled->argb[size_t(srcY) * src.width + size_t(srcX)], n, rules.blend, SourceRules{});
                continue;
            }
            const uint32_t* s = &src.argb[size_t(srcY) * src.width + size_t(srcX)];
            if (opaque && op.keyed)
                CopyRowKeyed(d, s, n, op.key);
            else if (opaque)
                CopyRowOpaque(d, s, n);
            else
                DrawSourceRow(d, n, rules, [&](int at, int, uint32_t*) { return s + at; }, mask, srcX, srcY);
        }
    }
}

void StretchBlit(Surface& dst, const Surface& src, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh,
                 const PixelOp& op, const std::vector<RdxRect>& clips) {
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || src.Empty() || dst.Empty() || dst.bitsPerPixel != 32) return;
    dst.Touch();
    if (sx < 0 || sy < 0 || sx + sw > src.width || sy + sh > src.height) {
        // A source rectangle reaching out of the picture is cut to it,
        // shrinking the destination in proportion.
        int nx = std::max(sx, 0), ny = std::max(sy, 0);
        int nr = std::min(sx + sw, src.width), nb = std::min(sy + sh, src.height);
        if (nr <= nx || nb <= ny) return;
        int ndx = dx + int(int64_t(nx - sx) * dw / sw), ndy = dy + int(int64_t(ny - sy) * dh / sh);
        int ndw = int(int64_t(nr - nx) * dw / sw), ndh = int(int64_t(nb - ny) * dh / sh);
        sx = nx, sy = ny, sw = nr - nx, sh = nb - ny, dx = ndx, dy = ndy, dw = ndw, dh = ndh;
        if (dw <= 0 || dh <= 0) return;
    }
    const int64_t stepX = (int64_t(sw) << 16) / dw;
    const int64_t stepY = (int64_t(sh) << 16) / dh;
    const RdxRect target{dx, dy, dx + dw, dy + dh};
    const RowRules rules = RowRulesFor(op);
    // Each source pixel goes through the key, alpha and tint rules once, not
    // once for every screen pixel it covers; screen rows showing the same
    // source row compose the one widened row again. The rules are then done:
    // the rows are composed with plain ones.
    const SourceRules plain;
    std::array<uint32_t, 256> palette;  // written before it is read
    if (src.bitsPerPixel == 8) SourceRow(palette.data(), src.palette.data(), int(palette.size()), rules.rules);
    std::vector<int> columns;
    std::vector<uint32_t> line, wide;
    // Screen columns showing one source column, side by side: (first screen
    // column, how many). A picture spread wider (the fog, the ground's
    // shading) widens its rows span by span.
    std::vector<std::pair<int, int>> spans;
    constexpr int kSpanStore = 8;
    // Spread taller, a widened row is laid over two screen rows or more: the
    // normal blend then works out the source's half of each pixel once.
    const bool byPrepared = rules.blend == kRdxBlendNormal && stepY <= (int64_t(1) << 15);
    std::vector<uint16_t> prepared;
    int preparedCount = 0;
    for (const RdxRect& c : clips) {
        RdxRect r = Intersect(target, c);
        if (IsEmpty(r)) continue;
        const int n = r.right - r.left;
        const int64_t x0 = int64_t(r.left - dx) * stepX + (stepX >> 1);
        columns.resize(size_t(n));
        for (int i = 0; i < n; ++i) columns[size_t(i)] = std::min(sx + int((x0 + i * stepX) >> 16), sx + sw - 1);
        // The columns never go left: the first and the last bound the row.
        const int first = columns.front(), count = columns.back() - first + 1;
        // Spread at least twice, a source column fills two screen columns
        // or more: only then are the spans worth working out.
        const bool bySpans = stepX <= (int64_t(1) << 15);
        spans.clear();
        for (int i = 0; bySpans && i < n;) {
            int j = i + 1;
            while (j < n && columns[size_t(j)] == columns[size_t(i)]) ++j;
            spans.emplace_back(i, j - i);
            i = j;
        }
        line.resize(size_t(count));
        // A short span is stored as a whole register's worth: the spans
        // after it, or the slack at the end, take the rest.
        wide.resize(size_t(n) + kSpanStore);
        int widened = -1;
        for (int y = r.top; y < r.bottom; ++y) {
            int srcY = sy + int(((int64_t(y - dy) * stepY) + (stepY >> 1)) >> 16);
            srcY = std::min(srcY, sy + sh - 1);
            if (srcY != widened) {
                const size_t at = size_t(srcY) * size_t(src.width) + size_t(first);
                if (src.bitsPerPixel == 8) {
                    PaletteRow(line.data(), &src.indexed[at], count, palette.data());
                } else {
                    SourceRow(line.data(), &src.argb[at], count, rules.rules);
                }
                if (bySpans) {
                    for (const auto& [at, length] : spans) {
                        const uint32_t v = line[size_t(columns[size_t(at)] - first)];
                        uint32_t* to = wide.data() + at;
                        if (length <= kSpanStore) {
                            for (int k = 0; k < kSpanStore; ++k) to[k] = v;
                        } else {
                            std::fill_n(to, length, v);
                        }
                    }
                } else {
                    for (int i = 0; i < n; ++i) wide[size_t(i)] = line[size_t(columns[size_t(i)] - first)];
                }
                widened = srcY;
                if (byPrepared) {
                    prepared.resize(size_t(n / 8 + 1) * kPreparedPerRegister);
                    preparedCount = PrepareNormalRow(prepared.data(), wide.data(), n);
                }
            }
            uint32_t* d = &dst.argb[size_t(y) * dst.width + size_t(r.left)];
            if (preparedCount) {
                LayPreparedRow(d, prepared.data(), preparedCount);
                if (preparedCount < n)
                    ComposeRow(d + preparedCount, wide.data() + preparedCount, n - preparedCount, rules.blend, plain);
                continue;
            }
            ComposeRow(d, wide.data(), n, rules.blend, plain);
        }
    }
}

bool CopyRect(Surface& dst, const Surface& src, const RdxRect& source, int dx, int dy,
              const std::vector<RdxRect>& clips) {
    if (dst.bitsPerPixel != src.bitsPerPixel) return false;
    RdxRect s = Intersect(source, {0, 0, src.width, src.height});
    if (IsEmpty(s)) return false;
    dst.Touch();
    dx += s.left - source.left;
    dy += s.top - source.top;
    const RdxRect target{dx, dy, dx + (s.right - s.left), dy + (s.bottom - s.top)};
    const size_t bytes = dst.bitsPerPixel == 8 ? 1 : 4;
    auto rowPtr = [bytes](Surface& sf, int x, int y) {
        size_t at = size_t(y) * size_t(sf.width) + size_t(x);
        return bytes == 1 ? static_cast<uint8_t*>(sf.indexed.data()) + at
                          : reinterpret_cast<uint8_t*>(sf.argb.data() + at);
    };
    Surface& srcMut = const_cast<Surface&>(src);
    for (const RdxRect& c : clips) {
        RdxRect r = Intersect(target, c);
        if (IsEmpty(r)) continue;
        const size_t n = size_t(r.right - r.left) * bytes;
        // Walk rows away from the overlap so a move within one picture
        // never reads a row it already wrote.
        const bool upward = &dst == &src && dy > s.top;
        for (int k = 0; k < r.bottom - r.top; ++k) {
            int y = upward ? r.bottom - 1 - k : r.top + k;
            std::memmove(rowPtr(dst, r.left, y), rowPtr(srcMut, r.left - dx + s.left, y - dy + s.top), n);
        }
    }
    return true;
}

void Fill(Surface& dst, const RdxRect& rect, uint32_t argb, int blend, const std::vector<RdxRect>& clips) {
    if (dst.bitsPerPixel != 32 || (argb >> 24) == 0) return;
    dst.Touch();
    const bool opaque = (argb >> 24) == 255 && blend == kRdxBlendNormal;
    for (const RdxRect& c : clips) {
        RdxRect r = Intersect(rect, c);
        if (IsEmpty(r)) continue;
        const int n = r.right - r.left;
        const uint32_t* first = &dst.argb[size_t(r.top) * dst.width + size_t(r.left)];
        for (int y = r.top; y < r.bottom; ++y) {
            uint32_t* d = &dst.argb[size_t(y) * dst.width + size_t(r.left)];
            if (!opaque)
                FillRow(d, n, argb, blend);
            else if (y == r.top)
                std::fill(d, d + n, argb);
            else
                std::memcpy(d, first, size_t(n) * sizeof(uint32_t));
        }
    }
}

void Line(Surface& dst, int x1, int y1, int x2, int y2, uint32_t argb, int blend,
          const std::vector<RdxRect>& clips) {
    if (dst.bitsPerPixel != 32 || (argb >> 24) == 0 || clips.empty()) return;
    dst.Touch();
    RdxRect box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1};
    bool any = false;
    for (const RdxRect& c : clips) any = any || Intersects(box, c);
    if (!any) return;
    const int ddx = std::abs(x2 - x1), ddy = -std::abs(y2 - y1);
    const int stepX = x1 < x2 ? 1 : -1, stepY = y1 < y2 ? 1 : -1;
    int err = ddx + ddy;
    for (;;) {
        for (const RdxRect& c : clips)
            if (x1 >= c.left && x1 < c.right && y1 >= c.top && y1 < c.bottom) {
                uint32_t& d = dst.argb[size_t(y1) * dst.width + size_t(x1)];
                d = BlendPixel(d, argb, blend);
                break;
            }
        if (x1 == x2 && y1 == y2) break;
        int e2 = 2 * err;
        if (e2 >= ddy) { err += ddy; x1 += stepX; }
        if (e2 <= ddx) { err += ddx; y1 += stepY; }
    }
}

void Coverage(Surface& dst, const uint8_t* cov, int pitch, int w, int h, int dx, int dy, uint32_t argb, int blend,
              const std::vector<RdxRect>& clips) {
    if (dst.bitsPerPixel != 32 || (argb >> 24) == 0) return;
    dst.Touch();
    const RdxRect target{dx, dy, dx + w, dy + h};
    const uint32_t alpha = argb >> 24, rgb = argb & 0xFFFFFF;
    PixelOp op;
    op.blend = blend;
    op.useAlpha = true;
    const RowRules rules = RowRulesFor(op);
    for (const RdxRect& c : clips) {
        RdxRect r = Intersect(target, c);
        if (IsEmpty(r)) continue;
        for (int y = r.top; y < r.bottom; ++y) {
            const uint8_t* s = cov + size_t(y - dy) * size_t(pitch) + size_t(r.left - dx);
            uint32_t* d = &dst.argb[size_t(y) * dst.width + size_t(r.left)];
            // The colour with the coverage as its alpha; where there is none
            // the pixel is clear and leaves the destination alone.
            DrawSourceRow(d, r.right - r.left, rules, [&](int at, int count, uint32_t* buf) {
                for (int i = 0; i < count; ++i) buf[i] = (Mul8(s[at + i], alpha) << 24) | rgb;
                return static_cast<const uint32_t*>(buf);
            });
        }
    }
}

} // namespace velmora::rdx
