// The renderer's blits, stretched blits, fills and glyphs on random pictures, pixel
// for pixel against a plain one-pixel-at-a-time reference: the arithmetic the
// pictures of the game were drawn with, which faster paths must reproduce
// exactly (every channel, every alpha, every blend mode, key and tint).
#include "kit/GraphicsLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace velmora;

namespace {

// ---- The reference: one pixel at a time. ----

struct Picture {
    // The reference's own copy of a texture. With 32 bits the pixels are in argb, with 8 in
    // indexed and palette; both pixel arrays are packed row after row without padding.
    int width = 0;
    int height = 0;
    int bpp = 32;
    unsigned flags = 0;
    // Compared on its low 24 bits, so the alpha stored here has no effect.
    uint32_t key = 0;
    std::vector<uint32_t> argb;
    std::vector<uint8_t> indexed;
    // Always 256 entries long, so that no byte in indexed can reach past it.
    std::vector<uint32_t> palette = std::vector<uint32_t>(256, 0);
};

// How a source pixel meets the target. The defaults draw it opaque: no tint, no key, and the
// picture's own alpha ignored.
struct Op {
    uint32_t tint = 0xFFFFFFFF;
    int blend = kRdxBlendNormal;
    bool keyed = false;
    uint32_t key = 0;
    bool useAlpha = false;
};

// Gives a * b / 255 rounded to the nearest, without a division. For 128 * 128, t is 16384 + 128 =
// 16512, t >> 8 is 64, and (16512 + 64) >> 8 is 64, as 64.25 rounds. 255 * 255 gives exactly 255,
// so multiplying by full value changes nothing.
uint32_t Mul8(uint32_t a, uint32_t b) {
    uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// Multiplies all four channels, alpha included, so a tint with half alpha fades the pixel as well
// as colouring it. White leaves the pixel as it was.
uint32_t Tint(uint32_t s, uint32_t t) {
    return (Mul8(s >> 24, t >> 24) << 24) | (Mul8((s >> 16) & 0xFF, (t >> 16) & 0xFF) << 16) |
           (Mul8((s >> 8) & 0xFF, (t >> 8) & 0xFF) << 8) | Mul8(s & 0xFF, t & 0xFF);
}

// Gives (s * a + d * (255 - a)) / 255 per channel, rounded as in Mul8. Alpha comes back as zero,
// so callers put it in themselves.
uint32_t Lerp(uint32_t d, uint32_t s, uint32_t a) {
    // Red and blue are worked out together, 16 bits apart. Each sum is at most 255 * 255 + 128 =
    // 65153, and the correction adds at most 254, so blue cannot carry into red and red stays
    // within 32 bits.
    uint32_t rb = ((s & 0xFF00FF) * a + (d & 0xFF00FF) * (255 - a) + 0x800080);
    rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
    // Green sits 8 bits up, so its rounding constant is 128 moved up by 8, which is 0x8000.
    uint32_t g = ((s & 0xFF00) * a + (d & 0xFF00) * (255 - a) + 0x8000);
    g = ((g + ((g >> 8) & 0xFF00)) >> 8) & 0xFF00;
    return rb | g;
}

// Blends one source pixel, already keyed and tinted, over d. Multiply and add keep the target's
// alpha, while average and normal combine both alphas.
uint32_t BlendPixel(uint32_t d, uint32_t s, int blend) {
    uint32_t a = s >> 24;
    // A clear source must leave the target bit for bit, its alpha too, in every mode.
    if (a == 0) return d;
    uint32_t da = d >> 24;
    // Source over target: the target's alpha counts for the part the source leaves open. An opaque
    // target stays opaque, since a + (255 - a) is 255.
    uint32_t outA = a + Mul8(da, 255 - a);
    switch (blend) {
    case kRdxBlendMultiply: {
        // The full product is taken first and then mixed in by the source's alpha, so a half-clear
        // pixel darkens half as much. A white source changes nothing.
        uint32_t m = (Mul8((d >> 16) & 0xFF, (s >> 16) & 0xFF) << 16) | (Mul8((d >> 8) & 0xFF, (s >> 8) & 0xFF) << 8) |
                     Mul8(d & 0xFF, s & 0xFF);
        return (da << 24) | Lerp(d, m, a);
    }
    case kRdxBlendAdd: {
        // The source is scaled by its alpha before the sum, and the sum stops at 255: 200 plus 100
        // gives 255 and does not spill into the next channel.
        uint32_t r = std::min<uint32_t>(255, ((d >> 16) & 0xFF) + Mul8((s >> 16) & 0xFF, a));
        uint32_t g = std::min<uint32_t>(255, ((d >> 8) & 0xFF) + Mul8((s >> 8) & 0xFF, a));
        uint32_t b = std::min<uint32_t>(255, (d & 0xFF) + Mul8(s & 0xFF, a));
        return (da << 24) | (r << 16) | (g << 8) | b;
    }
    case kRdxBlendAverage: {
        // Dropping each channel's lowest bit before the shift keeps it from falling into the
        // channel below. Both halves are rounded down, so 255 with 255 averages to 127 + 127 =
        // 254, not 255.
        uint32_t avg = (((d & 0xFEFEFE) >> 1) + ((s & 0xFEFEFE) >> 1));
        return (outA << 24) | Lerp(d, avg, a);
    }
    default:
        if (a == 255) return s;
        return (outA << 24) | Lerp(d, s, a);
    }
}

// A key-coloured pixel becomes 0, whose alpha of 0 makes Compose leave the target alone. The key
// is compared without alpha. When alpha is not in use the pixel is made opaque, whatever its
// stored alpha says.
uint32_t Fetch32(uint32_t s, const Op& op) {
    if (op.keyed && ((s ^ op.key) & 0xFFFFFF) == 0) return 0;
    return op.useAlpha ? s : (s | 0xFF000000u);
}

// The tint comes before the alpha test, so a tint with alpha 0 draws nothing even from a solid
// source. The blend then works with the tinted alpha.
void Compose(uint32_t& d, uint32_t s, const Op& op) {
    if (op.tint != 0xFFFFFFFF) s = Tint(s, op.tint);
    const uint32_t a = s >> 24;
    if (a == 0) return;
    if (op.blend == kRdxBlendNormal && a < 255)
        d = ((a + Mul8(d >> 24, 255 - a)) << 24) | Lerp(d, s, a);
    else
        d = BlendPixel(d, s, op.blend);
}

// For 8 bits the index is turned into its palette colour first, so key and alpha are judged on the
// palette entry and several indices can be see-through at once.
uint32_t SourceAt(const Picture& p, int x, int y, const Op& op) {
    size_t at = size_t(y) * size_t(p.width) + size_t(x);
    return Fetch32(p.bpp == 8 ? p.palette[p.indexed[at]] : p.argb[at], op);
}

// Cover runs from 0 to 255, and outside the mask it is 0, so nothing is drawn there. An 8-bit mask
// gives its raw index, not a palette colour. A 32-bit one gives its alpha if flagged so, else its
// green.
uint8_t MaskAt(const Picture& m, int x, int y) {
    if (x < 0 || y < 0 || x >= m.width || y >= m.height) return 0;
    size_t at = size_t(y) * size_t(m.width) + size_t(x);
    if (m.bpp == 8) return m.indexed[at];
    return (m.flags & kRdxFlagAlpha) ? uint8_t(m.argb[at] >> 24) : uint8_t(m.argb[at] >> 8);
}

// Right and bottom are exclusive. Rectangles that do not meet give a left at or beyond the right,
// or a top at or beyond the bottom, and the drawing loops then run zero times.
RdxRect Cut(const RdxRect& a, const RdxRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// A drawing target: argb is used for 32 bits, indexed for 8. It needs no palette, since indices
// are stored as they are.
struct Screen {
    int width = 0;
    int height = 0;
    int bpp = 32;
    std::vector<uint32_t> argb;
    std::vector<uint8_t> indexed;
};

// Trims the rectangle to the source first and then to the clip. The clip must already lie inside
// dst, because the target index is not checked again.
void RefBlit(Screen& dst, const Picture& src, int sx, int sy, int dx, int dy, int w, int h, const Op& op,
             const RdxRect& clip, const Picture* mask) {
    // The part left of the picture is taken off both the position and the width: sx -4, dx 10, w
    // 20 becomes sx 0, dx 14, w 16. sx must be zeroed last, as the other two steps use it.
    if (sx < 0) { dx -= sx; w += sx; sx = 0; }
    if (sy < 0) { dy -= sy; h += sy; sy = 0; }
    w = std::min(w, src.width - sx);
    h = std::min(h, src.height - sy);
    if (w <= 0 || h <= 0) return;
    const RdxRect r = Cut({dx, dy, dx + w, dy + h}, clip);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            // Counted from dx and not from the clipped edge, so the clip hides pixels without
            // shifting those that remain.
            const int srcX = sx + x - dx, srcY = sy + y - dy;
            const size_t at = size_t(y) * size_t(dst.width) + size_t(x);
            // On an 8-bit target the index itself is copied, so the source must have 8 bits too.
            // The key is checked through the source's palette, while tint, blend and mask play no
            // part.
            if (dst.bpp == 8) {
                uint8_t s = src.indexed[size_t(srcY) * size_t(src.width) + size_t(srcX)];
                if (!op.keyed || ((src.palette[s] ^ op.key) & 0xFFFFFF) != 0) dst.indexed[at] = s;
                continue;
            }
            uint32_t p = SourceAt(src, srcX, srcY, op);
            // The mask is read at source coordinates and scales the alpha that Fetch32 left. A
            // keyed pixel has alpha 0 already and stays clear under full cover.
            if (mask) p = (p & 0xFFFFFF) | (Mul8(p >> 24, MaskAt(*mask, srcX, srcY)) << 24);
            Compose(dst.argb[at], p, op);
        }
}

// Picks the nearest source pixel for each target pixel, without smoothing. dw and dh must be above
// zero, as they are divisors.
void RefStretch(Screen& dst, const Picture& src, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh,
                const Op& op, const RdxRect& clip) {
    // A source rectangle that reaches outside the picture is cut, and the target shrinks in
    // proportion. With sx -2, sw 10, dw 50 and a picture 8 wide, the target starts 2 * 50 / 10 =
    // 10 further right and is 8 * 50 / 10 = 40 wide. The divisions truncate, and that is part of
    // the arithmetic to be matched.
    if (sx < 0 || sy < 0 || sx + sw > src.width || sy + sh > src.height) {
        int nx = std::max(sx, 0), ny = std::max(sy, 0);
        int nr = std::min(sx + sw, src.width), nb = std::min(sy + sh, src.height);
        if (nr <= nx || nb <= ny) return;
        int ndx = dx + int(int64_t(nx - sx) * dw / sw), ndy = dy + int(int64_t(ny - sy) * dh / sh);
        int ndw = int(int64_t(nr - nx) * dw / sw), ndh = int(int64_t(nb - ny) * dh / sh);
        // The new values are worked out in full before any old one is replaced, since each formula
        // needs the original sizes.
        sx = nx, sy = ny, sw = nr - nx, sh = nb - ny, dx = ndx, dy = ndy, dw = ndw, dh = ndh;
        // Truncation can leave nothing, as 1 * 5 / 10 does, and the steps below would then divide
        // by zero.
        if (dw <= 0 || dh <= 0) return;
    }
    // Source pixels per target pixel with 16 fraction bits: 10 pixels onto 4 gives 2.5, stored as
    // 163840.
    const int64_t stepX = (int64_t(sw) << 16) / dw;
    const int64_t stepY = (int64_t(sh) << 16) / dh;
    const RdxRect r = Cut({dx, dy, dx + dw, dy + dh}, clip);
    for (int y = r.top; y < r.bottom; ++y) {
        // The half step samples at the middle of each target row. With a step of 2.5 the four rows
        // read source rows 1, 3, 6 and 8, from 1.25, 3.75, 6.25 and 8.75. The minimum keeps the
        // result on the last source row at most.
        int srcY = std::min(sy + int(((int64_t(y - dy) * stepY) + (stepY >> 1)) >> 16), sy + sh - 1);
        // Starts from the distance between the clipped edge and the unclipped dx, so a clipped
        // picture samples the same columns as a whole one.
        const int64_t x0 = int64_t(r.left - dx) * stepX + (stepX >> 1);
        for (int i = 0; i < r.right - r.left; ++i) {
            int srcX = std::min(sx + int((x0 + i * stepX) >> 16), sx + sw - 1);
            Compose(dst.argb[size_t(y) * size_t(dst.width) + size_t(r.left + i)], SourceAt(src, srcX, srcY, op),
                    op);
        }
    }
}

// The colour is used as given, without key or tint. The mode must be a real blend, so the caller
// turns the texture mode into normal first.
void RefFill(Screen& dst, const RdxRect& rect, uint32_t argb, int blend, const RdxRect& clip) {
    if ((argb >> 24) == 0) return;
    const RdxRect r = Cut(rect, clip);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            uint32_t& d = dst.argb[size_t(y) * size_t(dst.width) + size_t(x)];
            const uint32_t a = argb >> 24;
            if (a == 255 && blend == kRdxBlendNormal)
                d = argb;
            else if (blend == kRdxBlendNormal)
                d = ((a + Mul8(d >> 24, 255 - a)) << 24) | Lerp(d, argb, a);
            else
                d = BlendPixel(d, argb, blend);
        }
}

// ---- Random pictures through the library. ----

constexpr int kW = 331, kH = 97;
// The first entry leaves the blend to the picture's own flags, which OpFor reads; the others
// override them.
constexpr int kModes[] = {kRdxBlendTexture, kRdxBlendNormal, kRdxBlendMultiply, kRdxBlendAdd, kRdxBlendAverage};

// Keeps a reference copy of the library's back buffer. A test makes the same draw in both and
// ExpectScreen compares them, so whatever changes one must change the other before the next
// comparison.
class CompositeReference : public ::testing::Test {
protected:
    void SetUp() override {
        // If the screen does not open, the failed assertion in the set-up keeps the test body from
        // running.
        ASSERT_TRUE(velmora::test::OpenTestScreen(kW, kH));
        rdx_SetRenderDest(kRdxBackBuffer);
        rdx_Set2dClippingMode(kRdxClipRect);
        m_screen.width = kW;
        m_screen.height = kH;
    }
    void TearDown() override { rdx_CleanUp(); }

    uint32_t Next() { return uint32_t(m_rand()); }
    // Both ends are included: Between(-5, 5) picks from 11 values. hi must not be below lo; at lo
    // - 1 the remainder would be by zero.
    int Between(int lo, int hi) { return lo + int(Next() % uint32_t(hi - lo + 1)); }

    // Pixels as the game's pictures have them: runs of clear, solid,
    // soft-edged and key-coloured pixels (the key with any alpha), so that
    // whole groups of pixels take every path.
    void RandomArgb(std::vector<uint32_t>& px, size_t n, uint32_t key) {
        px.resize(n);
        int run = 0;
        uint32_t kind = 0;
        for (auto& p : px) {
            // The pixel that sets the run belongs to it, so a value of n gives n + 1 pixels, here
            // 1 to 13.
            if (run-- <= 0) {
                run = Between(0, 12);
                // Kind 0 is clear and 1 is solid; 2 and 3 have random alpha and colour; 4 has the
                // key colour with random alpha.
                kind = Next() % 5;
            }
            const uint32_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : Next() & 0xFF;
            p = (alpha << 24) | ((kind == 4 ? key : Next()) & 0xFFFFFF);
        }
    }

    // A texture of random pixels; the reference keeps a copy.
    int MakePicture(Picture& p, int w, int h, int bpp, unsigned flags) {
        p.width = w;
        p.height = h;
        p.bpp = bpp;
        p.flags = flags;
        p.key = (Next() % 2) ? Next() : 0xFFFF00FF;
        // The key is current only while the texture is created and goes back to 0 before any
        // drawing. The picture is expected to keep the one it was created with, which the
        // reference holds in p.key.
        rdx_SetColorKey(p.key);
        int tex = rdx_CreateMemoryTexture(w, h, bpp == 8 ? kRdxFormatIndexed8 : kRdxFormatArgb32);
        rdx_SetColorKey(0);
        RdxLockInfo info{};
        auto* base = static_cast<uint8_t*>(rdx_LockTexture(tex, &info, kRdxLockWrite));
        if (bpp == 8) {
            // Runs in the palette make it likely that several indices share the key colour, with
            // different alphas.
            RandomArgb(p.palette, 256, p.key);
            p.indexed.resize(size_t(w) * size_t(h));
            for (auto& i : p.indexed) i = uint8_t(Next());
            // Rows are copied one by one, since the library's rows lie info.pitch bytes apart and
            // the reference's are packed.
            for (int y = 0; y < h; ++y) std::memcpy(base + y * info.pitch, &p.indexed[size_t(y) * w], size_t(w));
            rdx_UnlockTexture(tex);
            rdx_ChangePalette(tex, p.palette.data());
        } else {
            RandomArgb(p.argb, size_t(w) * size_t(h), p.key);
            for (int y = 0; y < h; ++y) std::memcpy(base + y * info.pitch, &p.argb[size_t(y) * w], size_t(w) * 4);
            rdx_UnlockTexture(tex);
        }
        rdx_ChangeTextureFlags(tex, flags);
        return tex;
    }

    // Random contents for the back buffer, in the library and the reference.
    void RandomScreen() {
        // The back buffer gets varied alpha as well, so the target's alpha is tested and not just
        // its colours. The key passed here is merely one more random colour.
        RandomArgb(m_screen.argb, size_t(kW) * kH, Next());
        RdxLockInfo info{};
        auto* base = static_cast<uint8_t*>(rdx_LockTexture(kRdxBackBufferTexture, &info, kRdxLockWrite));
        for (int y = 0; y < kH; ++y) std::memcpy(base + y * info.pitch, &m_screen.argb[size_t(y) * kW], kW * 4);
        rdx_UnlockTexture(kRdxBackBufferTexture);
    }

    // A random clip rectangle, often the whole screen.
    RdxRect RandomClip() {
        RdxRect clip{0, 0, kW, kH};
        // About one round in three. Left is at most kW / 2 and right at least that, and likewise
        // for the heights, so the rectangle is never inside out, though it can be empty.
        if (Next() % 3 == 0) clip = {Between(-5, kW / 2), Between(-5, kH / 2), Between(kW / 2, kW + 5), Between(kH / 2, kH + 5)};
        // The library gets the rectangle as it is, up to 5 pixels off the screen, while the
        // reference gets it cut. The library therefore has to do that cut itself.
        rdx_SetClipRect_r(&clip);
        return Cut(clip, {0, 0, kW, kH});
    }

    Op OpFor(const Picture& p, int mode, uint32_t tint) const {
        Op op;
        op.tint = tint;
        op.blend = mode == kRdxBlendTexture ? int((p.flags & kRdxBlendBits) >> kRdxBlendShift) : mode;
        // FlagsOfKind can put any value from 0 to 5 in the blend bits, so values outside the known
        // blends count as normal.
        if (op.blend < kRdxBlendNormal || op.blend > kRdxBlendAverage) op.blend = kRdxBlendNormal;
        op.keyed = (p.flags & kRdxFlagColorKey) != 0;
        op.key = p.key;
        op.useAlpha = (p.flags & kRdxFlagAlpha) != 0;
        return op;
    }

    // Tint kinds: none (white), an opaque colour, a fade, anything.
    static constexpr int kTintKinds = 4;
    uint32_t TintOfKind(int kind) {
        // Kind 2 keeps the colour channels at 255 and varies only the alpha, so the picture fades
        // without changing colour.
        switch (kind) {
        case 0: return 0xFFFFFFFF;
        case 1: return 0xFF000000 | Next();
        case 2: return 0x00FFFFFF | (Next() << 24);
        default: return Next();
        }
    }

    // Flag kinds: none, alpha, key, both; sometimes with the picture's own
    // blend mode (any of the bits' values).
    static constexpr int kFlagKinds = 4;
    unsigned FlagsOfKind(int kind) {
        // The kind's lowest bit stands for alpha and the next for the key, so 0 to 3 cover the
        // four combinations.
        unsigned flags = (kind & 1 ? kRdxFlagAlpha : 0) | (kind & 2 ? kRdxFlagColorKey : 0);
        // These bits matter only when drawing in the texture mode; under any other mode they must
        // be ignored.
        if (Next() % 3 == 0) flags |= (Next() % 6) << kRdxBlendShift;
        return flags;
    }

    // The back buffer against the reference; the first difference in words.
    void ExpectScreen(const std::string& what) {
        RdxLockInfo info{};
        auto* base = static_cast<uint8_t*>(rdx_LockTexture(kRdxBackBufferTexture, &info, kRdxLockRead));
        ASSERT_NE(base, nullptr);
        for (int y = 0; y < kH; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(base + size_t(y) * info.pitch);
            for (int x = 0; x < kW; ++x) {
                const uint32_t want = m_screen.argb[size_t(y) * kW + x];
                if (row[x] != want) {
                    // One difference is enough: the test loops stop at the first failure, so a
                    // wrong draw does not fill the log. The buffer must be unlocked on this way
                    // out too.
                    ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << std::hex << row[x]
                                  << ", the reference " << want;
                    rdx_UnlockTexture(kRdxBackBufferTexture);
                    return;
                }
            }
        }
        rdx_UnlockTexture(kRdxBackBufferTexture);
    }

    static std::string Describe(const char* kind, const Picture& p, int mode, uint32_t tint, int w) {
        char text[160];
        std::snprintf(text, sizeof text, "%s of %d bits, flags %x, mode %d, tint %08x, width %d", kind, p.bpp,
                      p.flags, mode, tint, w);
        return text;
    }

    // New indices for an 8-bit picture as the town's pictures have them:
    // long runs of a key-coloured index around and inside solid parts.
    void SeeThroughRuns(Picture& pic, int tex) {
        // Indices are looked up by colour, because the palette is random and may hold the key
        // anywhere or nowhere.
        std::vector<uint8_t> keyed;
        for (int i = 0; i < 256; ++i)
            if (((pic.palette[size_t(i)] ^ pic.key) & 0xFFFFFF) == 0) keyed.push_back(uint8_t(i));
        if (keyed.empty()) {
            // With no key colour in the palette, entry 7 takes it and keeps its alpha. Texture and
            // reference must both get the new palette, or they would disagree on which pixels are
            // see-through.
            pic.palette[7] = (pic.palette[7] & 0xFF000000) | (pic.key & 0xFFFFFF);
            rdx_ChangePalette(tex, pic.palette.data());
            keyed.push_back(7);
        }
        int run = 0;
        uint8_t index = 0;
        bool clear = false;
        // The pixels are walked as one long array, so runs of 1 to 71 carry on over row ends and
        // rows can begin in the middle of one.
        for (auto& i : pic.indexed) {
            if (run-- <= 0) {
                run = Between(0, 70);
                clear = Next() % 2;
                index = clear ? keyed[Next() % keyed.size()] : uint8_t(Next());
            }
            // Solid runs have a speck of another colour now and then.
            i = !clear && run % 9 == 8 ? uint8_t(Next()) : index;
        }
        RdxLockInfo info{};
        auto* base = static_cast<uint8_t*>(rdx_LockTexture(tex, &info, kRdxLockWrite));
        for (int y = 0; y < pic.height; ++y)
            std::memcpy(base + y * info.pitch, &pic.indexed[size_t(y) * pic.width], size_t(pic.width));
        rdx_UnlockTexture(tex);
    }

    // A mask over the picture's first w x h pixels as the houses' fog masks
    // are: full where the picture is not the key, nothing where it is, and
    // now and then (`specks`) a value between. 8 bits, or 32 by alpha or
    // by green as `flags` say.
    int CoverMask(Picture& m, const Picture& pic, int w, int h, int bpp, unsigned flags, bool specks) {
        m.width = w;
        m.height = h;
        m.bpp = bpp;
        m.flags = flags;
        int tex = rdx_CreateMemoryTexture(w, h, bpp == 8 ? kRdxFormatIndexed8 : kRdxFormatArgb32);
        RdxLockInfo info{};
        auto* base = static_cast<uint8_t*>(rdx_LockTexture(tex, &info, kRdxLockWrite));
        // Both arrays are filled whatever the depth, and MaskAt reads the one that bpp names.
        m.indexed.assign(size_t(w) * size_t(h), 0);
        m.argb.assign(size_t(w) * size_t(h), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Not checked against the picture's size, so w and h must not exceed it.
                const uint8_t index = pic.indexed[size_t(y) * size_t(pic.width) + size_t(x)];
                uint8_t v = ((pic.palette[index] ^ pic.key) & 0xFFFFFF) ? 0xFF : 0;
                if (specks && Next() % 23 == 0) v = uint8_t(Next());
                const size_t at = size_t(y) * size_t(w) + size_t(x);
                m.indexed[at] = v;
                // The unused channels get noise, or zero for red in the green kind, so a cover
                // read from the wrong channel shows up as a difference.
                m.argb[at] = (flags & kRdxFlagAlpha) ? uint32_t(v) << 24 | (Next() & 0xFFFFFF)
                                                     : (Next() & 0xFF0000FF) | uint32_t(v) << 8;
                if (bpp == 8)
                    base[size_t(y) * size_t(info.pitch) + size_t(x)] = v;
                else
                    std::memcpy(base + size_t(y) * size_t(info.pitch) + size_t(x) * 4, &m.argb[at], 4);
            }
        rdx_UnlockTexture(tex);
        rdx_ChangeTextureFlags(tex, flags);
        return tex;
    }

    // The seed is fixed and each test gets a new fixture, so a test starts from the same sequence
    // each time and a failure can be repeated.
    std::mt19937 m_rand{20261213};
    Screen m_screen;
};

} // namespace

TEST_F(CompositeReference, BlitsOfEverySourceKindMatchPixelForPixel) {
    // Every combination of source size, flags, mode, tint and mask, twice.
    constexpr int kMaskKinds = 4;  // none, 8-bit, 32-bit by alpha, 32-bit by green
    // 2 * 4 * 5 * 4 * 4 = 640 combinations, so 1280 rounds.
    constexpr int kCombinations = 2 * kFlagKinds * 5 * kTintKinds * kMaskKinds;
    for (int round = 0; round < 2 * kCombinations && !HasFailure(); ++round) {
        // k is split like a number with mixed digits, and each division prepares the next line, so
        // the order matters. Round 123 gives 8 bits, flag kind 61 % 4 = 1, mode 15 % 5 = 0, tint
        // kind 3 and mask kind 0.
        int k = round % kCombinations;
        const int bpp = k % 2 ? 8 : 32;
        const int flagKind = (k /= 2) % kFlagKinds;
        const int mode = kModes[(k /= kFlagKinds) % 5];
        const int tintKind = (k /= 5) % kTintKinds;
        const int maskKind = (k / kTintKinds) % kMaskKinds;
        RandomScreen();
        // Widths from a single pixel to rows longer than any working buffer.
        const int w = round % 7 == 0 ? Between(260, 700) : Between(1, 70);
        const int h = Between(1, 20);
        Picture pic;
        const int tex = MakePicture(pic, w, h, bpp, FlagsOfKind(flagKind));
        const uint32_t tint = TintOfKind(tintKind);
        const RdxRect clip = RandomClip();
        // The rectangle may start before the picture and, with the sizes below, end beyond it, so
        // trimming at the source is tested together with the clip.
        const int sx = Between(-4, w / 2), sy = Between(-2, h / 2);
        const int dx = Between(-w / 2, kW - 1), dy = Between(-h / 2, kH - 1);
        const int bw = Between(1, w + 4), bh = Between(1, h + 2);
        const Op op = OpFor(pic, mode, tint);
        rdx_SetRenderSource(tex);
        rdx_SetConstantColor(tint);
        rdx_SetBlendMode(mode);

        Picture mask;
        if (maskKind == 0) {
            rdx_DrawBitmapRect(sx, sy, dx, dy, bw, bh);
            RefBlit(m_screen, pic, sx, sy, dx, dy, bw, bh, op, clip, nullptr);
        } else {
            // A mask a little smaller than the picture: outside it, nothing shows.
            const int mt = MakePicture(mask, std::max(1, w - 2), std::max(1, h - 1), maskKind == 1 ? 8 : 32,
                                       maskKind == 2 ? kRdxFlagAlpha : 0);
            rdx_DrawBitmapRectWithAlphaMask(mt, sx, sy, dx, dy, bw, bh);
            RefBlit(m_screen, pic, sx, sy, dx, dy, bw, bh, op, clip, &mask);
            // The reference has its own copy of the mask, so the texture can go before the
            // comparison.
            rdx_FreeMemoryTexture(mt);
        }
        ExpectScreen(Describe(maskKind ? "masked blit" : "blit", pic, mode, tint, bw));
        rdx_FreeMemoryTexture(tex);
    }
}

TEST_F(CompositeReference, StretchedBlitsMatchPixelForPixel) {
    constexpr int kCombinations = 2 * kFlagKinds * 5 * kTintKinds;
    for (int round = 0; round < kCombinations && !HasFailure(); ++round) {
        // Taken apart as in the blit test, without the mask.
        int k = round;
        const int bpp = k % 2 ? 8 : 32;
        const int flagKind = (k /= 2) % kFlagKinds;
        const int mode = kModes[(k /= kFlagKinds) % 5];
        const uint32_t tint = TintOfKind((k / 5) % kTintKinds);
        RandomScreen();
        const int w = Between(1, 40), h = Between(1, 12);
        Picture pic;
        const int tex = MakePicture(pic, w, h, bpp, FlagsOfKind(flagKind));
        const RdxRect clip = RandomClip();
        const int sx = Between(-3, w - 1), sy = Between(-2, h - 1);
        const int sw = Between(1, w + 3), sh = Between(1, h + 2);
        // Set against a source of at most 43 by 14, these sizes both enlarge and shrink.
        const int dw = Between(1, 400), dh = Between(1, 40);
        const int dx = Between(-dw / 2, kW - 1), dy = Between(-dh / 2, kH - 1);
        rdx_SetRenderSource(tex);
        rdx_SetConstantColor(tint);
        rdx_SetBlendMode(mode);
        // The argument order differs from the reference: here the target position comes before the
        // source size, in RefStretch after it.
        rdx_StretchBitmapRect(sx, sy, dx, dy, sw, sh, dw, dh);
        RefStretch(m_screen, pic, sx, sy, sw, sh, dx, dy, dw, dh, OpFor(pic, mode, tint), clip);
        ExpectScreen(Describe("stretched blit", pic, mode, tint, dw));
        rdx_FreeMemoryTexture(tex);
    }
}

TEST_F(CompositeReference, FillsMatchPixelForPixel) {
    for (int round = 0; round < 200 && !HasFailure(); ++round) {
        RandomScreen();
        const int mode = kModes[round % 5];
        uint32_t colour = Next();  // solid, clear or anything, in every mode
        // The mode changes each round and the kind of colour every fifth, so 15 rounds bring each
        // mode together with a solid, a clear and an arbitrary colour.
        if ((round / 5) % 3 == 0) colour |= 0xFF000000;
        if ((round / 5) % 3 == 1) colour &= 0xFFFFFF;
        const RdxRect clip = RandomClip();
        const int w = round % 5 == 0 ? Between(200, kW + 20) : Between(1, 60);
        // Right and bottom stay unused, since the library takes a size. The reference's rectangle
        // is put together from w and h below.
        const RdxRect r{Between(-20, kW - 1), Between(-5, kH - 1), 0, 0};
        const int h = Between(1, 30);
        rdx_SetConstantColor(colour);
        rdx_SetBlendMode(mode);
        rdx_FillSolidRect(r.left, r.top, w, h);
        // A fill has no picture to take a blend from, so the texture mode must act as normal.
        RefFill(m_screen, {r.left, r.top, r.left + w, r.top + h}, colour,
                mode == kRdxBlendTexture ? kRdxBlendNormal : mode, clip);
        char what[64];
        std::snprintf(what, sizeof what, "fill %08x, mode %d, width %d", colour, mode, w);
        ExpectScreen(what);
    }
}

TEST_F(CompositeReference, KeyedPalettisedPicturesWithSeeThroughRunsMatch) {
    // The town's pictures: long runs of a key-coloured index around and
    // inside solid parts, rows of every length, cut by the clip anywhere;
    // copied, and multiplied as the houses' shadows are, keyed or not; then
    // drawn again tinted or masked.
    for (int round = 0; round < 240 && !HasFailure(); ++round) {
        const int mode = round % 2 ? kRdxBlendMultiply : kRdxBlendTexture;
        const int w = round % 5 == 0 ? Between(250, 330) : Between(1, 90);
        const int h = Between(1, 12);
        Picture pic;
        const int tex = MakePicture(pic, w, h, 8, round % 6 == 5 ? 0 : kRdxFlagColorKey);
        // Replaces the random indices, and perhaps a palette entry, in texture and reference
        // alike, so it has to come before the first draw.
        SeeThroughRuns(pic, tex);
        RandomScreen();
        const RdxRect clip = RandomClip();
        const int dx = Between(-w / 2, kW - 1), dy = Between(-h / 2, kH - 1);
        rdx_SetRenderSource(tex);
        rdx_SetConstantColor(0xFFFFFFFF);
        rdx_SetBlendMode(mode);
        rdx_DrawBitmapRect(0, 0, dx, dy, w, h);
        RefBlit(m_screen, pic, 0, 0, dx, dy, w, h, OpFor(pic, mode, 0xFFFFFFFF), clip, nullptr);
        ExpectScreen(Describe("keyed runs", pic, mode, 0xFFFFFFFF, w));
        // Drawn once, the picture keeps its runs: drawn again tinted, and on
        // every other round through a mask as the fog over the houses is,
        // from somewhere inside it, the see-through runs must still leave
        // the screen as it is and the rest match.
        const uint32_t tint = TintOfKind(round % kTintKinds);
        // The second draw goes on top of the first without a new random screen, so the reference
        // must carry both. The start lies inside the picture, and the size may reach up to 3
        // columns and 2 rows past its edge.
        const int sx = Between(0, w - 1), sy = Between(0, h - 1);
        const int bw = Between(1, w - sx + 3), bh = Between(1, h - sy + 2);
        const int fx = Between(-bw / 2, kW - 1), fy = Between(-bh / 2, kH - 1);
        rdx_SetConstantColor(tint);
        Picture mask;
        // The rounds go in fours: two drawn with just the tint, then two through a mask.
        if (round % 4 < 2) {
            rdx_DrawBitmapRect(sx, sy, fx, fy, bw, bh);
            RefBlit(m_screen, pic, sx, sy, fx, fy, bw, bh, OpFor(pic, mode, tint), clip, nullptr);
        } else {
            const int mt = MakePicture(mask, std::max(1, w - Between(0, 9)), std::max(1, h - Between(0, 2)),
                                       round % 8 < 4 ? 8 : 32, round % 3 ? kRdxFlagAlpha : 0);
            rdx_DrawBitmapRectWithAlphaMask(mt, sx, sy, fx, fy, bw, bh);
            RefBlit(m_screen, pic, sx, sy, fx, fy, bw, bh, OpFor(pic, mode, tint), clip, &mask);
            rdx_FreeMemoryTexture(mt);
        }
        ExpectScreen(Describe(round % 4 < 2 ? "tinted runs" : "masked runs", pic, mode, tint, bw));
        rdx_FreeMemoryTexture(tex);
    }
}

TEST_F(CompositeReference, PalettisedPicturesThroughTheirCoverMasksMatch) {
    // The fog over the houses: each house's picture drawn again through a
    // mask that covers just its solid parts, mostly untinted and in the
    // normal mode, where the covered runs are the picture itself, or while
    // the fog comes in at its strips' colour, white part of the way; with
    // the mask's edges cut anywhere, specks of partial cover, the picture
    // drawn plainly before or not, and other tints and modes beside.
    for (int round = 0; round < 240 && !HasFailure(); ++round) {
        const int w = round % 5 == 0 ? Between(250, 330) : Between(1, 90);
        const int h = Between(1, 12);
        Picture pic;
        const int tex = MakePicture(pic, w, h, 8, kRdxFlagColorKey | (round % 7 == 6 ? kRdxFlagAlpha : 0));
        SeeThroughRuns(pic, tex);
        RandomScreen();
        const RdxRect clip = RandomClip();
        rdx_SetRenderSource(tex);
        rdx_SetBlendMode(kRdxBlendNormal);
        rdx_SetConstantColor(0xFFFFFFFF);
        // Two rounds in three draw the picture plainly first, so the masked draw meets both a
        // picture already used and a fresh one.
        if (round % 3 != 2) {
            const int dx = Between(-w / 2, kW - 1), dy = Between(-h / 2, kH - 1);
            rdx_DrawBitmapRect(0, 0, dx, dy, w, h);
            RefBlit(m_screen, pic, 0, 0, dx, dy, w, h, OpFor(pic, kRdxBlendNormal, 0xFFFFFFFF), clip, nullptr);
        }
        const int mode = round % 4 == 3 ? kModes[size_t(Between(0, 4))] : kRdxBlendNormal;
        // One round in four takes any tint, one fades white by a random alpha, and the other two
        // leave the picture untinted.
        const uint32_t tint = round % 4 == 3   ? TintOfKind(Between(0, kTintKinds - 1))
                              : round % 4 == 1 ? 0x00FFFFFFu | uint32_t(Between(0, 255)) << 24
                                               : 0xFFFFFFFF;
        // A smaller mask ends inside the picture, and what lies beyond it must not be drawn.
        const int mw = round % 6 == 1 ? std::max(1, w - Between(0, 9)) : w;
        const int mh = round % 6 == 1 ? std::max(1, h - Between(0, 2)) : h;
        Picture mask;
        const int mt = CoverMask(mask, pic, mw, mh, round % 3 ? 8 : 32, round % 2 ? kRdxFlagAlpha : 0, round % 5 == 4);
        const int sx = Between(0, w - 1), sy = Between(0, h - 1);
        const int bw = Between(1, w - sx + 3), bh = Between(1, h - sy + 2);
        const int fx = Between(-bw / 2, kW - 1), fy = Between(-bh / 2, kH - 1);
        // Mode and tint must be set again here, as the plain draw used the normal mode and white.
        rdx_SetBlendMode(mode);
        rdx_SetConstantColor(tint);
        rdx_DrawBitmapRectWithAlphaMask(mt, sx, sy, fx, fy, bw, bh);
        RefBlit(m_screen, pic, sx, sy, fx, fy, bw, bh, OpFor(pic, mode, tint), clip, &mask);
        ExpectScreen(Describe("covered runs", pic, mode, tint, bw));
        rdx_FreeMemoryTexture(mt);
        rdx_FreeMemoryTexture(tex);
    }
}

TEST_F(CompositeReference, SoftPicturesWithWideClearPartsMatchUnderAnyTint) {
    // The fog's banks: pictures with alpha, wide clear parts around soft
    // and solid ones, drawn under every kind of tint in every mode, rows of
    // every length, from anywhere in the picture; several times running
    // under one tint, as the banks are, now and then with the picture's
    // pixels or the tint changed in between.
    auto softPixels = [&](Picture& pic, int tex) {
        // Rewrites the pixels in the reference and in the texture together, so it can be called
        // again between draws without the two drifting apart.
        int run = 0;
        uint32_t alpha = 0;
        for (auto& p : pic.argb) {
            if (run-- <= 0) {
                run = Between(0, 40);
                alpha = Next() % 3 == 0 ? 255 : 0;
            }
            // Clear parts stay wholly clear; the others take soft edges.
            const uint32_t a = alpha == 0 ? 0 : run < 3 ? Next() & 0xFF : alpha;
            p = a << 24 | (Next() & 0xFFFFFF);
        }
        RdxLockInfo info{};
        auto* base = static_cast<uint8_t*>(rdx_LockTexture(tex, &info, kRdxLockWrite));
        for (int y = 0; y < pic.height; ++y)
            std::memcpy(base + y * info.pitch, &pic.argb[size_t(y) * pic.width], size_t(pic.width) * 4);
        rdx_UnlockTexture(tex);
    };
    for (int round = 0; round < 120 && !HasFailure(); ++round) {
        const int w = round % 5 == 0 ? Between(250, 330) : Between(1, 90);
        const int h = Between(1, 12);
        Picture pic;
        const int tex = MakePicture(pic, w, h, 32, kRdxFlagAlpha);
        softPixels(pic, tex);
        RandomScreen();
        const RdxRect clip = RandomClip();
        const int mode = kModes[round % 5];
        uint32_t tint = TintOfKind((round / 5) % kTintKinds);
        // The four draws pile up on one screen and are compared after each, so a failure points at
        // the draw that caused it.
        for (int draw = 0; draw < 4 && !HasFailure(); ++draw) {
            // The texture has been drawn twice under the same tint by now, so anything the library
            // kept from those draws must give way to the new pixels.
            if (draw == 2 && round % 3 == 1) softPixels(pic, tex);
            // The same for the tint: the last draw must not show a result worked out for the
            // earlier one.
            if (draw == 3 && round % 3 == 2) tint = TintOfKind(Between(0, kTintKinds - 1));
            const int sx = Between(0, w - 1), sy = Between(0, h - 1);
            const int bw = Between(1, w - sx + 3), bh = Between(1, h - sy + 2);
            const int dx = Between(-bw / 2, kW - 1), dy = Between(-bh / 2, kH - 1);
            rdx_SetRenderSource(tex);
            rdx_SetBlendMode(mode);
            rdx_SetConstantColor(tint);
            rdx_DrawBitmapRect(sx, sy, dx, dy, bw, bh);
            RefBlit(m_screen, pic, sx, sy, dx, dy, bw, bh, OpFor(pic, mode, tint), clip, nullptr);
            ExpectScreen(Describe("soft picture", pic, mode, tint, bw));
        }
        rdx_FreeMemoryTexture(tex);
    }
}

TEST_F(CompositeReference, APalettisedPictureDrawnAgainShowsEveryChangeToIt) {
    // One picture of many pieces drawn piece by piece, over and over, while
    // its palette, its indices, its key flag and its pixels as a target of
    // another picture change between the draws.
    Picture pic;
    const int w = 272, h = 66;
    const int tex = MakePicture(pic, w, h, 8, kRdxFlagColorKey);
    SeeThroughRuns(pic, tex);
    Picture piece;
    const int pieceTex = MakePicture(piece, 40, 20, 8, 0);
    for (int round = 0; round < 60 && !HasFailure(); ++round) {
        // Goes into the failure message, to tell which change was not taken up.
        const char* change = "nothing";
        switch (round % 5) {
        case 1:
            change = "the palette";
            for (int i = 0; i < 8; ++i) pic.palette[Next() % 256] = Next();
            rdx_ChangePalette(tex, pic.palette.data());
            break;
        case 2:
            change = "the indices";
            SeeThroughRuns(pic, tex);
            break;
        case 3:
            change = "the key flag";
            // Switches the key on and off in turn, so the same indices have to turn solid and
            // see-through again.
            pic.flags ^= kRdxFlagColorKey;
            rdx_ChangeTextureFlags(tex, pic.flags);
            break;
        case 4: {
            change = "a picture drawn into it";
            const int px = Between(-10, w - 10), py = Between(-5, h - 5);
            // An 8-bit target that starts with the picture's present indices. After the blit they
            // are copied back, so the reference picture changes just as the texture does.
            Screen target{w, h, 8, {}, pic.indexed};
            const RdxRect all{0, 0, w, h};
            // The clip still belongs to the screen from the round before, so it is set to the
            // whole texture, which the reference uses as well.
            rdx_SetClipRect_r(&all);
            rdx_SetRenderDest(tex);
            rdx_SetRenderSource(pieceTex);
            rdx_DrawBitmapRect(0, 0, px, py, piece.width, piece.height);
            RefBlit(target, piece, 0, 0, px, py, piece.width, piece.height, OpFor(piece, kRdxBlendTexture, 0xFFFFFFFF),
                    all, nullptr);
            pic.indexed = target.indexed;
            // The back buffer must be the target again before the pieces below are drawn.
            rdx_SetRenderDest(kRdxBackBuffer);
            break;
        }
        default:
            break;
        }
        RandomScreen();
        const RdxRect clip = RandomClip();
        // Needed in every round, because drawing into the picture leaves the small piece as the
        // source.
        rdx_SetRenderSource(tex);
        rdx_SetConstantColor(0xFFFFFFFF);
        rdx_SetBlendMode(kRdxBlendTexture);
        // The six pieces may overlap and are compared once, after the last, so they must also land
        // in the right order.
        for (int k = 0; k < 6; ++k) {
            const int sx = Between(-3, w - 1), sy = Between(-3, h - 1);
            const int bw = Between(1, 60), bh = Between(1, 40);
            const int dx = Between(-20, kW - 1), dy = Between(-10, kH - 1);
            rdx_DrawBitmapRect(sx, sy, dx, dy, bw, bh);
            RefBlit(m_screen, pic, sx, sy, dx, dy, bw, bh, OpFor(pic, kRdxBlendTexture, 0xFFFFFFFF), clip, nullptr);
        }
        ExpectScreen(std::string("pieces after a change of ") + change);
    }
    rdx_FreeMemoryTexture(pieceTex);
    rdx_FreeMemoryTexture(tex);
}

TEST_F(CompositeReference, PalettisedTargetsTakeIndicesAsTheyAre) {
    Screen target;
    target.width = 150;
    target.height = 40;
    target.bpp = 8;
    target.indexed.resize(size_t(target.width) * target.height);
    const int dst = rdx_CreateMemoryTexture(target.width, target.height, kRdxFormatIndexed8);
    for (int round = 0; round < 60 && !HasFailure(); ++round) {
        RdxLockInfo info{};
        auto* base = static_cast<uint8_t*>(rdx_LockTexture(dst, &info, kRdxLockWrite));
        // The target is reused from round to round but filled anew, so an earlier difference
        // cannot carry over.
        for (auto& i : target.indexed) i = uint8_t(Next());
        std::memcpy(base, target.indexed.data(), target.indexed.size());
        rdx_UnlockTexture(dst);
        Picture pic;
        const int w = Between(1, 90), h = Between(1, 20);
        const int tex = MakePicture(pic, w, h, 8, Next() % 2 ? kRdxFlagColorKey : 0);
        const RdxRect clip{0, 0, target.width, target.height};
        rdx_SetClipRect_r(&clip);
        const int dx = Between(-w / 2, target.width - 1), dy = Between(-h / 2, target.height - 1);
        rdx_SetRenderDest(dst);
        rdx_SetRenderSource(tex);
        rdx_DrawBitmapRect(0, 0, dx, dy, w, h);
        RefBlit(target, pic, 0, 0, dx, dy, w, h, OpFor(pic, kRdxBlendTexture, 0xFFFFFFFF), clip, nullptr);
        base = static_cast<uint8_t*>(rdx_LockTexture(dst, &info, kRdxLockRead));
        // Compares indices, not colours: a pixel with the right colour but another index would
        // count as wrong.
        EXPECT_EQ(std::memcmp(base, target.indexed.data(), target.indexed.size()), 0)
            << "flags " << pic.flags << ", at " << dx << ", " << dy;
        rdx_UnlockTexture(dst);
        rdx_FreeMemoryTexture(tex);
    }
}

TEST_F(CompositeReference, GlyphsMatchPixelForPixel) {
    constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const int font = rdx_CreateTrueTypeFont(kFontFile, 0);
    // The font file belongs to the system, so its absence skips the test and does not fail it.
    if (font == 0) GTEST_SKIP() << "no DejaVu font installed";
    const int face = rdx_CreateTrueTypeFontFace(font, 24, 24, 0x202);
    ASSERT_NE(face, 0);
    // One glyph per draw, far apart, so that no two glyphs cover one pixel.
    const std::u16string glyphs = u"W@g&%Qjy";
    auto drawGlyphs = [&] {
        for (size_t i = 0; i < glyphs.size(); ++i) {
            // A string of one character and its closing zero. The eight glyphs start 40 pixels
            // apart, the last at 8 + 7 * 40 = 288, within the 331 columns.
            const char16_t one[2] = {glyphs[i], 0};
            rdx_DrawTrueTypeTextUnicode(face, 8 + int(i) * 40, 40, one, nullptr, kRdxTextDraw);
        }
    };
    // White on opaque black leaves each pixel's coverage in its channels.
    const RdxRect all{0, 0, kW, kH};
    rdx_SetClipRect_r(&all);
    rdx_SetConstantColor(0xFF000000);
    rdx_FillSolidRect(0, 0, kW, kH);
    rdx_SetConstantColor(0xFFFFFFFF);
    drawGlyphs();
    std::vector<uint8_t> coverage(size_t(kW) * kH);
    int covered = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint32_t p = velmora::test::PixelAt(x, y);
            // White with alpha c over black leaves c in every colour channel, so the low byte is
            // the glyph's cover at that pixel.
            coverage[size_t(y) * kW + x] = uint8_t(p);
            covered += (p & 0xFF) != 0;
        }
    // Without glyphs the cover would be zero everywhere and the rounds below would match without
    // testing anything.
    ASSERT_GT(covered, 200) << "the glyphs were not drawn";

    for (int round = 0; round < 40 && !HasFailure(); ++round) {
        RandomScreen();
        const int mode = kModes[round % 5];
        // Every third colour is solid. The others have at least alpha 1, so no round draws with a
        // wholly clear colour.
        const uint32_t colour = round % 3 == 0 ? (Next() | 0xFF000000) : Next() | 0x01000000;
        const RdxRect clip = RandomClip();
        rdx_SetConstantColor(colour);
        rdx_SetBlendMode(mode);
        drawGlyphs();
        const int blend = mode == kRdxBlendTexture ? kRdxBlendNormal : mode;
        for (int y = clip.top; y < clip.bottom; ++y)
            for (int x = clip.left; x < clip.right; ++x) {
                uint32_t& d = m_screen.argb[size_t(y) * kW + x];
                // The glyph acts as a picture of one colour whose alpha is cover times the
                // colour's alpha. Where the cover is 0, BlendPixel returns the screen unchanged.
                d = BlendPixel(d, (Mul8(coverage[size_t(y) * kW + x], colour >> 24) << 24) | (colour & 0xFFFFFF),
                               blend);
            }
        char what[64];
        std::snprintf(what, sizeof what, "glyphs in %08x, mode %d", colour, mode);
        ExpectScreen(what);
    }
}
