#pragma once
// Rows of 32-bit ARGB pixels, composed several pixels at a time.
//
// The one-pixel rules below are the renderer's arithmetic; every row function
// gives, on every pixel, exactly what these rules give one pixel at a time, so
// that a picture never changes by a bit with the path that drew it.

#include <cstdint>

namespace velmora::rdx {

inline uint32_t Mul8(uint32_t a, uint32_t b) {  // a * b / 255, rounded
    uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// Every channel, alpha included, scaled by the tint's.
inline uint32_t TintPixel(uint32_t s, uint32_t t) {
    return (Mul8(s >> 24, t >> 24) << 24) | (Mul8((s >> 16) & 0xFF, (t >> 16) & 0xFF) << 16) |
           (Mul8((s >> 8) & 0xFF, (t >> 8) & 0xFF) << 8) | Mul8(s & 0xFF, t & 0xFF);
}

inline uint32_t Lerp(uint32_t d, uint32_t s, uint32_t a) {  // per channel, rgb only; alpha of d kept
    uint32_t rb = ((s & 0xFF00FF) * a + (d & 0xFF00FF) * (255 - a) + 0x800080);
    rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
    uint32_t g = ((s & 0xFF00) * a + (d & 0xFF00) * (255 - a) + 0x8000);
    g = ((g + ((g >> 8) & 0xFF00)) >> 8) & 0xFF00;
    return rb | g;
}

// How a row's stored source pixels become the pixels blended: a pixel of the
// key colour turns clear (0), the others take `force` into their alpha (all
// ones for a picture without alpha), then the tint scales every channel.
struct SourceRules {
    bool keyed = false;
    uint32_t key = 0;
    uint32_t force = 0;
    bool tinted = false;
    uint32_t tint = 0xFFFFFFFF;
};

// One stored source pixel through the rules.
inline uint32_t SourcePixel(uint32_t s, const SourceRules& r) {
    if (r.keyed && ((s ^ r.key) & 0xFFFFFF) == 0) return 0;
    s |= r.force;
    return r.tinted ? TintPixel(s, r.tint) : s;
}

// out[i] = SourcePixel(s[i], rules); `out` may be `s`. A row worked out so
// is composed with plain rules (SourceRules{}) to the same pixels.
void SourceRow(uint32_t* out, const uint32_t* s, int n, const SourceRules& rules);
// out[i] = pal[s[i]].
void PaletteRow(uint32_t* out, const uint8_t* s, int n, const uint32_t* pal);

// A row of a mask's values: 8-bit, or a 32-bit picture's alpha (byAlpha)
// or green.
struct MaskRow {
    const uint8_t* values8 = nullptr;
    const uint32_t* values32 = nullptr;
    bool byAlpha = false;
};
// Where the processor allows it, in one pass: d[i] = BlendPixel(d[i], p), p
// being pal[s[i]] (key and alpha rules done) with its alpha scaled by the
// mask's value (Mul8), then tinted. False when it cannot (nothing drawn).
bool DrawMaskedIndexedRow(uint32_t* d, const uint8_t* s, int n, const uint32_t* pal, const MaskRow& mask, int blend,
                          uint32_t tint);

// d[i] = s[i], made opaque.
void CopyRowOpaque(uint32_t* d, const uint32_t* s, int n);
// As CopyRowOpaque, but the pixels whose colour (not alpha) is the key's
// leave the destination as it is.
void CopyRowKeyed(uint32_t* d, const uint32_t* s, int n, uint32_t key);
// 8-bit rows drawn as opaque pictures: each index's palette colour made
// opaque; with a key, the indices whose colour is the key's leave the
// destination as it is. What the composed rules give for such a draw.
void CopyIndexedRow(uint32_t* d, const uint8_t* s, int n, const uint32_t* pal);
void CopyIndexedRowKeyed(uint32_t* d, const uint8_t* s, int n, const uint32_t* pal, uint32_t key);
// The key and alpha rules alone (no tint). `out` may be `s`.
void KeyAndAlphaRow(uint32_t* out, const uint32_t* s, int n, bool keyed, uint32_t key, uint32_t force);
// d[i] = BlendPixel(d[i], s[i] after the rules, blend) (Raster.h); the rows
// must not overlap.
void ComposeRow(uint32_t* d, const uint32_t* s, int n, int blend, const SourceRules& rules);
// A row of source pixels (rules done) laid by the normal blend over many
// destination rows, as a picture spread taller does: PrepareNormalRow sets
// out the source's half of each pixel's sum once (kPreparedPerRegister
// values for every eight pixels in `out`) and returns how many pixels it set
// out, whole registers from the row's start, none where the processor lacks
// the width. LayPreparedRow composes that many onto a destination row, the
// same pixels as ComposeRow by kRdxBlendNormal gives; the rest of the row
// goes by ComposeRow.
constexpr int kPreparedPerRegister = 64;
int PrepareNormalRow(uint16_t* out, const uint32_t* s, int n);
void LayPreparedRow(uint32_t* d, const uint16_t* prepared, int count);
// ComposeRow by kRdxBlendNormal of solid pixels (alpha 255, no key) under
// the tint: the fog's strips over the houses while it comes in.
void LaySolidRowUnderTint(uint32_t* d, const uint32_t* s, int n, uint32_t tint);
// ComposeRow by kRdxBlendMultiply of solid pixels (alpha 255 forced, no
// key, no tint): the houses' shadows.
void MultiplySolidRow(uint32_t* d, const uint32_t* s, int n);
// d[i] = BlendPixel(d[i], argb, blend).
void FillRow(uint32_t* d, int n, uint32_t argb, int blend);

} // namespace velmora::rdx
