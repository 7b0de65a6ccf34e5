#include "platform/rdxcore/PixelRows.h"

#include "platform/rdxcore/Raster.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora::rdx {

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

inline bool IsKey(uint32_t s, uint32_t key) { return ((s ^ key) & 0xFFFFFF) == 0; }

#if defined(__SSE2__)

// Four pixels to a register. The blends work on 16-bit lanes, two pixels to
// a register: a product of two channels plus a rounding term stays below
// 65536, so the one-pixel formulas hold lane by lane.

inline __m128i Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// (v + 128) / 255 rounded as Mul8 does: (t + (t >> 8)) >> 8.
inline __m128i Div255(__m128i v) {
    const __m128i t = _mm_add_epi16(v, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// The alpha lane of each of two widened pixels, in all four of its lanes.
inline __m128i AlphaLanes(__m128i wide) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(wide, 0xFF), 0xFF);
}

// Per lane (s * a + d * (255 - a)) / 255, rounded.
inline __m128i Lerp16(__m128i d, __m128i s, __m128i a) {
    const __m128i ia = _mm_xor_si128(a, _mm_set1_epi16(0xFF));
    return Div255(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, ia)));
}

// Each channel of `d`, alpha included, toward `target` by the alpha of the
// same pixel of `alphaOf`. With the target's alpha at 255 the alpha lane
// gives a + da * (255 - a) / 255, the alpha of a pixel laid over another.
inline __m128i Lerp4(__m128i d, __m128i target, __m128i alphaOf) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = Lerp16(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(target, zero),
                              AlphaLanes(_mm_unpacklo_epi8(alphaOf, zero)));
    const __m128i hi = Lerp16(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(target, zero),
                              AlphaLanes(_mm_unpackhi_epi8(alphaOf, zero)));
    return _mm_packus_epi16(lo, hi);
}

// Mul8 on every channel.
inline __m128i Mul4(__m128i x, __m128i y) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero)));
    const __m128i hi = Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero)));
    return _mm_packus_epi16(lo, hi);
}

// Each pixel's colour scaled by its own alpha (the alpha channel becomes 0).
inline __m128i Premultiplied(__m128i s) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i rgb = _mm_and_si128(s, _mm_set1_epi32(0xFFFFFF));
    const __m128i lo = Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(rgb, zero), AlphaLanes(_mm_unpacklo_epi8(s, zero))));
    const __m128i hi = Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(rgb, zero), AlphaLanes(_mm_unpackhi_epi8(s, zero))));
    return _mm_packus_epi16(lo, hi);
}

// BlendPixel on four pixels. Its shortcuts (nothing for a clear pixel, the
// source for a solid one) are what these formulas give at alpha 0 and 255.
template <int Blend>
inline __m128i Blend4(__m128i d, __m128i s) {
    const __m128i opaque = _mm_set1_epi32(int(kOpaque));
    if constexpr (Blend == kRdxBlendAdd) {
        return _mm_adds_epu8(d, Premultiplied(s));
    } else if constexpr (Blend == kRdxBlendMultiply) {
        // The product keeps the destination's alpha (da * 255 / 255).
        return Lerp4(d, Mul4(d, _mm_or_si128(s, opaque)), s);
    } else if constexpr (Blend == kRdxBlendAverage) {
        const __m128i even = _mm_set1_epi32(0xFEFEFE);
        const __m128i avg = _mm_add_epi32(_mm_srli_epi32(_mm_and_si128(d, even), 1),
                                          _mm_srli_epi32(_mm_and_si128(s, even), 1));
        return Lerp4(d, _mm_or_si128(avg, opaque), s);
    } else {
        return Lerp4(d, _mm_or_si128(s, opaque), s);
    }
}

// Lanes of pixels whose alpha is 0, and of those whose alpha is 255, as
// _mm_movemask_epi8 bits (0xFFFF: all four).
inline int ClearMask(__m128i s) {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, _mm_set1_epi32(int(kOpaque))), _mm_setzero_si128()));
}
inline int SolidMask(__m128i s) {
    const __m128i opaque = _mm_set1_epi32(int(kOpaque));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, opaque), opaque));
}

inline __m128i KeyLanes(__m128i s, __m128i key) {
    return _mm_cmpeq_epi32(_mm_and_si128(_mm_xor_si128(s, key), _mm_set1_epi32(0xFFFFFF)), _mm_setzero_si128());
}

template <int Blend>
void ComposeRowFor(uint32_t* d, const uint32_t* s, int n) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = Load(s + i);
        if (ClearMask(sv) == 0xFFFF) continue;
        if (Blend == kRdxBlendNormal && SolidMask(sv) == 0xFFFF) {
            Store(d + i, sv);
            continue;
        }
        Store(d + i, Blend4<Blend>(Load(d + i), sv));
    }
    for (; i < n; ++i) d[i] = BlendPixel(d[i], s[i], Blend);
}

template <int Blend>
void FillRowFor(uint32_t* d, int n, uint32_t argb) {
    const __m128i sv = _mm_set1_epi32(int(argb));
    int i = 0;
    for (; i + 4 <= n; i += 4) Store(d + i, Blend4<Blend>(Load(d + i), sv));
    for (; i < n; ++i) d[i] = BlendPixel(d[i], argb, Blend);
}

#else

template <int Blend>
void ComposeRowFor(uint32_t* d, const uint32_t* s, int n) {
    for (int i = 0; i < n; ++i) d[i] = BlendPixel(d[i], s[i], Blend);
}

template <int Blend>
void FillRowFor(uint32_t* d, int n, uint32_t argb) {
    for (int i = 0; i < n; ++i) d[i] = BlendPixel(d[i], argb, Blend);
}

#endif

} // namespace

void CopyRowOpaque(uint32_t* d, const uint32_t* s, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i opaque = _mm_set1_epi32(int(kOpaque));
    for (; i + 8 <= n; i += 8) {
        const __m128i a = Load(s + i), b = Load(s + i + 4);
        Store(d + i, _mm_or_si128(a, opaque));
        Store(d + i + 4, _mm_or_si128(b, opaque));
    }
#endif
    for (; i < n; ++i) d[i] = s[i] | kOpaque;
}

void CopyRowKeyed(uint32_t* d, const uint32_t* s, int n, uint32_t key) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i opaque = _mm_set1_epi32(int(kOpaque));
    const __m128i keyv = _mm_set1_epi32(int(key));
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = Load(s + i);
        const __m128i keyed = KeyLanes(sv, keyv);
        const int bits = _mm_movemask_epi8(keyed);
        if (bits == 0xFFFF) continue;
        __m128i out = _mm_or_si128(sv, opaque);
        if (bits != 0) out = _mm_or_si128(_mm_and_si128(keyed, Load(d + i)), _mm_andnot_si128(keyed, out));
        Store(d + i, out);
    }
#endif
    for (; i < n; ++i)
        if (!IsKey(s[i], key)) d[i] = s[i] | kOpaque;
}

void KeyAndAlphaRow(uint32_t* out, const uint32_t* s, int n, bool keyed, uint32_t key, bool useAlpha) {
    const uint32_t force = useAlpha ? 0 : kOpaque;
    int i = 0;
#if defined(__SSE2__)
    const __m128i forcev = _mm_set1_epi32(int(force));
    const __m128i keyv = _mm_set1_epi32(int(key));
    if (keyed) {
        for (; i + 4 <= n; i += 4) {
            const __m128i sv = Load(s + i);
            Store(out + i, _mm_andnot_si128(KeyLanes(sv, keyv), _mm_or_si128(sv, forcev)));
        }
    } else {
        for (; i + 4 <= n; i += 4) Store(out + i, _mm_or_si128(Load(s + i), forcev));
    }
#endif
    for (; i < n; ++i) out[i] = keyed && IsKey(s[i], key) ? 0 : s[i] | force;
}

void TintRow(uint32_t* out, const uint32_t* s, int n, uint32_t tint) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i tv = _mm_set1_epi32(int(tint));
    for (; i + 4 <= n; i += 4) Store(out + i, Mul4(Load(s + i), tv));
#endif
    for (; i < n; ++i) out[i] = TintPixel(s[i], tint);
}

void ComposeRow(uint32_t* d, const uint32_t* s, int n, int blend) {
    switch (blend) {
    case kRdxBlendMultiply: return ComposeRowFor<kRdxBlendMultiply>(d, s, n);
    case kRdxBlendAdd: return ComposeRowFor<kRdxBlendAdd>(d, s, n);
    case kRdxBlendAverage: return ComposeRowFor<kRdxBlendAverage>(d, s, n);
    default: return ComposeRowFor<kRdxBlendNormal>(d, s, n);
    }
}

void FillRow(uint32_t* d, int n, uint32_t argb, int blend) {
    if ((argb >> 24) == 0) return;
    switch (blend) {
    case kRdxBlendMultiply: return FillRowFor<kRdxBlendMultiply>(d, n, argb);
    case kRdxBlendAdd: return FillRowFor<kRdxBlendAdd>(d, n, argb);
    case kRdxBlendAverage: return FillRowFor<kRdxBlendAverage>(d, n, argb);
    default: return FillRowFor<kRdxBlendNormal>(d, n, argb);
    }
}

} // namespace velmora::rdx
