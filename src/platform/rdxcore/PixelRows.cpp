#include "platform/rdxcore/PixelRows.h"

#include "platform/rdxcore/Raster.h"

#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace velmora::rdx {

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

inline bool IsKey(uint32_t s, uint32_t key) { return ((s ^ key) & 0xFFFFFF) == 0; }

} // namespace

#if defined(__SSE2__)
// Four pixels to a register: every x86-64 has these.
namespace sse2 {
namespace {
using V = __m128i;
constexpr int kWidth = 4;
constexpr int kAllLanes = 0xFFFF;
inline V Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
inline void Store(uint32_t* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
inline V Splat(uint32_t v) { return _mm_set1_epi32(int(v)); }
inline V Splat16(int v) { return _mm_set1_epi16(short(v)); }
inline V Or(V a, V b) { return _mm_or_si128(a, b); }
inline V And(V a, V b) { return _mm_and_si128(a, b); }
inline V AndNot(V a, V b) { return _mm_andnot_si128(a, b); }
inline V Xor(V a, V b) { return _mm_xor_si128(a, b); }
inline V CmpEq32(V a, V b) { return _mm_cmpeq_epi32(a, b); }
inline int MoveMask(V a) { return _mm_movemask_epi8(a); }
inline V Srl32(V a, int n) { return _mm_srli_epi32(a, n); }
inline V Sll32(V a, int n) { return _mm_slli_epi32(a, n); }
inline V Add32(V a, V b) { return _mm_add_epi32(a, b); }
inline V Lo8(V a) { return _mm_unpacklo_epi8(a, _mm_setzero_si128()); }
inline V Hi8(V a) { return _mm_unpackhi_epi8(a, _mm_setzero_si128()); }
inline V Pack16(V lo, V hi) { return _mm_packus_epi16(lo, hi); }
inline V Add16(V a, V b) { return _mm_add_epi16(a, b); }
inline V Mul16(V a, V b) { return _mm_mullo_epi16(a, b); }
inline V MulHi16(V a, V b) { return _mm_mulhi_epu16(a, b); }
inline V Srl16(V a, int n) { return _mm_srli_epi16(a, n); }
inline V AlphaLanes(V w) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(w, 0xFF), 0xFF); }
inline V AlphaLo8(V a) { return AlphaLanes(Lo8(a)); }
inline V AlphaHi8(V a) { return AlphaLanes(Hi8(a)); }
inline V AddSat8(V a, V b) { return _mm_adds_epu8(a, b); }
#include "platform/rdxcore/PixelKernels.h"
} // namespace
} // namespace sse2
#endif

#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// Eight pixels to a register, where the processor has AVX2.
#define VELMORA_RDX_AVX2 1
#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2 {
namespace {
using V = __m256i;
constexpr int kWidth = 8;
constexpr int kAllLanes = -1;
inline V Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
inline void Store(uint32_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
inline V Splat(uint32_t v) { return _mm256_set1_epi32(int(v)); }
inline V Splat16(int v) { return _mm256_set1_epi16(short(v)); }
inline V Or(V a, V b) { return _mm256_or_si256(a, b); }
inline V And(V a, V b) { return _mm256_and_si256(a, b); }
inline V AndNot(V a, V b) { return _mm256_andnot_si256(a, b); }
inline V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
inline V CmpEq32(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
inline int MoveMask(V a) { return _mm256_movemask_epi8(a); }
inline V Srl32(V a, int n) { return _mm256_srli_epi32(a, n); }
inline V Sll32(V a, int n) { return _mm256_slli_epi32(a, n); }
inline V Add32(V a, V b) { return _mm256_add_epi32(a, b); }
// Widening and narrowing stay inside each 128-bit half, which is all the
// per-pixel arithmetic needs.
inline V Lo8(V a) { return _mm256_unpacklo_epi8(a, _mm256_setzero_si256()); }
inline V Hi8(V a) { return _mm256_unpackhi_epi8(a, _mm256_setzero_si256()); }
inline V Pack16(V lo, V hi) { return _mm256_packus_epi16(lo, hi); }
inline V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
inline V Mul16(V a, V b) { return _mm256_mullo_epi16(a, b); }
inline V MulHi16(V a, V b) { return _mm256_mulhi_epu16(a, b); }
inline V Srl16(V a, int n) { return _mm256_srli_epi16(a, n); }
// The alpha byte of each pixel straight into the four 16-bit lanes Lo8 (or
// Hi8) gives that pixel, in one byte shuffle.
inline V AlphaLo8(V a) {
    const char z = char(0x80);
    return _mm256_shuffle_epi8(a, _mm256_setr_epi8(3, z, 3, z, 3, z, 3, z, 7, z, 7, z, 7, z, 7, z, 3, z, 3, z, 3, z, 3, z,
                                                   7, z, 7, z, 7, z, 7, z));
}
inline V AlphaHi8(V a) {
    const char z = char(0x80);
    return _mm256_shuffle_epi8(a, _mm256_setr_epi8(11, z, 11, z, 11, z, 11, z, 15, z, 15, z, 15, z, 15, z, 11, z, 11, z,
                                                   11, z, 11, z, 15, z, 15, z, 15, z, 15, z));
}
inline V AddSat8(V a, V b) { return _mm256_adds_epu8(a, b); }
#include "platform/rdxcore/PixelKernels.h"

// The last `rest` lanes of a register (0 < rest < kWidth), as all-ones lanes.
inline V LastLanes(int rest) {
    return _mm256_cmpgt_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), Splat(uint32_t(kWidth - 1 - rest)));
}
// The first `count` lanes (0 < count < kWidth).
inline V FirstLanes(int count) {
    return _mm256_cmpgt_epi32(Splat(uint32_t(count)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// The pixels from i to the row's end (fewer than a register) composed by
// one register: a row of a register or more takes its last register, whose
// lanes before i are done and keep what they hold; a shorter row reads and
// writes only its own lanes. BlendPixels gives what ComposeRegister's
// shortcuts give. Returns n.
template <int Blend, bool Keyed, bool Tinted>
int ComposeRowTail(uint32_t* d, const uint32_t* s, int n, int i, const SourceRules& rules) {
    if (i >= n) return n;
    const bool back = n >= kWidth;
    const int at = back ? n - kWidth : i;
    const V lanes = back ? LastLanes(n - i) : FirstLanes(n - i);
    const int* from = reinterpret_cast<const int*>(s + at);
    int* to = reinterpret_cast<int*>(d + at);
    V sv = Or(back ? Load(s + at) : _mm256_maskload_epi32(from, lanes), Splat(rules.force));
    if constexpr (Keyed) sv = AndNot(KeyLanes(sv, Splat(rules.key)), sv);
    if constexpr (Tinted) sv = MulPixels(sv, Splat(rules.tint));
    const V dv = back ? Load(d + at) : _mm256_maskload_epi32(to, lanes);
    const V out = BlendPixels<Blend>(dv, sv);
    if (back)
        Store(d + at, _mm256_blendv_epi8(dv, out, lanes));
    else
        _mm256_maskstore_epi32(to, lanes, out);
    return n;
}

// Eight palette colours in one register. Eight plain loads put together
// beat the processor's gather, which on some processors (those of the
// machines measured) takes about twice as long.
inline V Gather8(const uint8_t* s, const uint32_t* pal) {
    return _mm256_setr_epi32(int(pal[s[0]]), int(pal[s[1]]), int(pal[s[2]]), int(pal[s[3]]), int(pal[s[4]]),
                             int(pal[s[5]]), int(pal[s[6]]), int(pal[s[7]]));
}

int Palette(uint32_t* d, const uint8_t* s, int n, const uint32_t* pal) {
    int i = 0;
    for (; i + kWidth <= n; i += kWidth) Store(d + i, Gather8(s + i, pal));
    return i;
}

// The mask's values of eight pixels as 32-bit lanes.
inline V MaskLanes(const MaskRow& m, int i) {
    if (m.values8) return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m.values8 + i)));
    const V v = Load(m.values32 + i);
    return m.byAlpha ? Srl32(v, 24) : And(Srl32(v, 8), Splat(0xFF));
}

template <int Blend, bool Tinted>
void MaskedIndexed(uint32_t* d, const uint8_t* s, int n, const uint32_t* pal, const MaskRow& mask, uint32_t tint) {
    const V t = Splat(tint);
    auto eight = [&](uint32_t* to, const uint8_t* from, V values) {
        V sv = ScaleAlpha(Gather8(from, pal), values);
        if constexpr (Tinted) sv = MulPixels(sv, t);
        ComposeRegister<Blend>(to, sv);
    };
    int i = 0;
    for (; i + kWidth <= n; i += kWidth) eight(d + i, s + i, MaskLanes(mask, i));
    if (i == n) return;
    if (n >= kWidth) {
        // The last few as the row's last register, whose first lanes are
        // done already: they keep what they hold.
        const int at = n - kWidth;
        V sv = ScaleAlpha(Gather8(s + at, pal), MaskLanes(mask, at));
        if constexpr (Tinted) sv = MulPixels(sv, t);
        const V dv = Load(d + at);
        Store(d + at, _mm256_blendv_epi8(dv, BlendPixels<Blend>(dv, sv), LastLanes(n - i)));
        return;
    }
    // A short run through one register: the lanes past the row have a
    // mask value of 0, clear pixels, and are not written back.
    const int rest = n - i;
    uint8_t from[kWidth] = {};
    uint32_t to[kWidth] = {}, values[kWidth] = {};
    for (int k = 0; k < rest; ++k) {
        from[k] = s[i + k];
        to[k] = d[i + k];
        values[k] = mask.values8 ? mask.values8[i + k]
                    : mask.byAlpha ? mask.values32[i + k] >> 24
                                   : (mask.values32[i + k] >> 8) & 0xFF;
    }
    eight(to, from, Load(values));
    std::memcpy(d + i, to, size_t(rest) * sizeof(uint32_t));
}

int CopyIndexed(uint32_t* d, const uint8_t* s, int n, const uint32_t* pal) {
    const V opaque = Splat(kOpaque);
    int i = 0;
    for (; i + kWidth <= n; i += kWidth) Store(d + i, Or(Gather8(s + i, pal), opaque));
    return i;
}

// True when the 32 indices at s all equal b.
inline bool Uniform32(const uint8_t* s, uint8_t b) {
    const V bytes = _mm256_loadu_si256(reinterpret_cast<const V*>(s));
    return _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(char(b)))) == -1;
}

inline bool Uniform8(const uint8_t* s, uint8_t b) {
    uint64_t w = 0;
    std::memcpy(&w, s, sizeof w);
    return w == b * 0x0101010101010101ull;
}

int CopyIndexedKeyed(uint32_t* d, const uint8_t* s, int n, const uint32_t* pal, uint32_t key) {
    const V opaque = Splat(kOpaque), rgb = Splat(0xFFFFFF), keyv = Splat(key & 0xFFFFFF);
    auto eight = [&](int at) {
        const V p = Gather8(s + at, pal);
        const V keyed = CmpEq32(And(p, rgb), keyv);
        Store(d + at, _mm256_blendv_epi8(Or(p, opaque), Load(d + at), keyed));
    };
    int i = 0;
    while (i + kWidth <= n) {
        // The see-through parts of a picture are long runs of one index:
        // they leave the picture below alone, with nothing to fetch.
        const uint8_t first = s[i];
        if (IsKey(pal[first], key)) {
            if (i + 32 <= n && Uniform32(s + i, first)) {
                i += 32;
                continue;
            }
            if (Uniform8(s + i, first)) {
                i += kWidth;
                continue;
            }
        }
        eight(i);
        i += kWidth;
    }
    // A keyed copy may go over a pixel twice with the same result: the last
    // few of a row are done as the row's last eight.
    if (i < n && n >= kWidth) {
        eight(n - kWidth);
        i = n;
    }
    return i;
}

inline V Load16(const uint16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
inline void Store16(uint16_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }

// Per register of source pixels, as LerpPixels takes them apart: the
// colour times the alpha plus the rounding term, low and high halves, then
// the destination's share (255 - alpha), low and high halves.
int PrepareNormal(uint16_t* out, const uint32_t* s, int n) {
    const V opaque = Splat(kOpaque), round = Splat16(128), full = Splat16(0xFF);
    int i = 0;
    for (; i + kWidth <= n; i += kWidth, out += kPreparedPerRegister) {
        const V sv = Load(s + i), t = Or(sv, opaque);
        const V aLo = AlphaLo8(sv), aHi = AlphaHi8(sv);
        Store16(out, Add16(Mul16(Lo8(t), aLo), round));
        Store16(out + 16, Add16(Mul16(Hi8(t), aHi), round));
        Store16(out + 32, Xor(aLo, full));
        Store16(out + 48, Xor(aHi, full));
    }
    return i;
}

// Lerp16 with the source's half of the sum worked out before. The fog
// goes over the whole render buffer, last written long before: the
// destination ahead is asked for early, 8 KB on (about a screen row at
// the largest size: nearer, the lines still came late), or the loop waits
// on every line of it.
void LayPrepared(uint32_t* d, const uint16_t* p, int n) {
    const V div = Splat16(257);
    for (int i = 0; i < n; i += kWidth, p += kPreparedPerRegister) {
        _mm_prefetch(reinterpret_cast<const char*>(d + i + 2048), _MM_HINT_T0);
        const V dv = Load(d + i);
        const V lo = MulHi16(Add16(Mul16(Lo8(dv), Load16(p + 32)), Load16(p)), div);
        const V hi = MulHi16(Add16(Mul16(Hi8(dv), Load16(p + 48)), Load16(p + 16)), div);
        Store(d + i, Pack16(lo, hi));
    }
}

// A piece's stretches, eight pixels a store; a stretch's last store
// overlaps the one before instead of stepping down to narrower ones.
void CopyStretches(uint32_t* d, size_t pitch, const uint32_t* colours, const IndexedRuns::Stretch* t,
                   const IndexedRuns::Stretch* last) {
    for (; t != last; ++t) {
        uint32_t* to = d + size_t(t->row) * pitch + t->x;
        const uint32_t* from = colours + t->at;
        const int n = int(t->count);
        if (n >= kWidth) {
            for (int i = 0; i + kWidth < n; i += kWidth) Store(to + i, Load(from + i));
            Store(to + n - kWidth, Load(from + n - kWidth));
        } else if (n >= 4) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n - 4),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + n - 4)));
        } else {
            for (int i = 0; i < n; ++i) to[i] = from[i];
        }
    }
}
} // namespace
} // namespace avx2
#pragma GCC pop_options
#endif

#if defined(VELMORA_RDX_AVX2)
namespace {
// Asked once as the library loads: every row asks again, tens of thousands
// a frame, and a guarded local would check its guard each time.
const bool g_hasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
inline bool HasAvx2() { return g_hasAvx2; }
} // namespace
#endif

bool CopyStretchesWide(uint32_t* d, size_t pitch, const uint32_t* colours, const IndexedRuns::Stretch* first,
                       const IndexedRuns::Stretch* last) {
#if defined(VELMORA_RDX_AVX2)
    if (HasAvx2()) {
        avx2::CopyStretches(d, pitch, colours, first, last);
        return true;
    }
#endif
    (void)d, (void)pitch, (void)colours, (void)first, (void)last;
    return false;
}

void CopyRowOpaque(uint32_t* d, const uint32_t* s, int n) {
    int i = 0;
#if defined(VELMORA_RDX_AVX2)
    if (HasAvx2()) i = avx2::CopyOpaque(d, s, n);
#endif
#if defined(__SSE2__)
    i += sse2::CopyOpaque(d + i, s + i, n - i);
#endif
    for (; i < n; ++i) d[i] = s[i] | kOpaque;
}

void CopyIndexedRow(uint32_t* d, const uint8_t* s, int n, const uint32_t* pal) {
    int i = 0;
#if defined(VELMORA_RDX_AVX2)
    if (HasAvx2()) i = avx2::CopyIndexed(d, s, n, pal);
#endif
    for (; i < n; ++i) d[i] = pal[s[i]] | kOpaque;
}

void PaletteRow(uint32_t* out, const uint8_t* s, int n, const uint32_t* pal) {
    int i = 0;
#if defined(VELMORA_RDX_AVX2)
    if (HasAvx2()) i = avx2::Palette(out, s, n, pal);
#endif
    for (; i < n; ++i) out[i] = pal[s[i]];
}

void SourceRow(uint32_t* out, const uint32_t* s, int n, const SourceRules& rules) {
    KeyAndAlphaRow(out, s, n, rules.keyed, rules.key, rules.force);
    if (!rules.tinted) return;
    int i = 0;
#if defined(VELMORA_RDX_AVX2)
    if (HasAvx2()) i = avx2::TintRow(out, n, rules.tint);
#endif
#if defined(__SSE2__)
    i += sse2::TintRow(out + i, n - i, rules.tint);
#endif
    for (; i < n; ++i) out[i] = TintPixel(out[i], rules.tint);
}

bool DrawMaskedIndexedRow(uint32_t* d, const uint8_t* s, int n, const uint32_t* pal, const MaskRow& mask, int blend,
                          uint32_t tint) {
#if defined(VELMORA_RDX_AVX2)
    if (!HasAvx2()) return false;
    const bool tinted = tint != 0xFFFFFFFF;
    auto with = [&](auto draw, auto drawTinted) { (tinted ? drawTinted : draw)(d, s, n, pal, mask, tint); };
    switch (blend) {
    case kRdxBlendMultiply:
        with(avx2::MaskedIndexed<kRdxBlendMultiply, false>, avx2::MaskedIndexed<kRdxBlendMultiply, true>);
        break;
    case kRdxBlendAdd: with(avx2::MaskedIndexed<kRdxBlendAdd, false>, avx2::MaskedIndexed<kRdxBlendAdd, true>); break;
    case kRdxBlendAverage:
        with(avx2::MaskedIndexed<kRdxBlendAverage, false>, avx2::MaskedIndexed<kRdxBlendAverage, true>);
        break;
    default: with(avx2::MaskedIndexed<kRdxBlendNormal, false>, avx2::MaskedIndexed<kRdxBlendNormal, true>); break;
    }
    return true;
#else
    (void)d, (void)s, (void)n, (void)pal, (void)mask, (void)blend, (void)tint;
    return false;
#endif
}

int PrepareNormalRow(uint16_t* out, const uint32_t* s, int n) {
#if defined(VELMORA_RDX_AVX2)
    if (HasAvx2()) return avx2::PrepareNormal(out, s, n);
#endif
    (void)out, (void)s, (void)n;
    return 0;
}

void LayPreparedRow(uint32_t* d, const uint16_t* prepared, int count) {
#if defined(VELMORA_RDX_AVX2)
    if (HasAvx2()) avx2::LayPrepared(d, prepared, count);
#endif
    (void)d, (void)prepared, (void)count;
}

void CopyIndexedRowKeyed(uint32_t* d, const uint8_t* s, int n, const uint32_t* pal, uint32_t key) {
    int i = 0;
#if defined(VELMORA_RDX_AVX2)
    if (HasAvx2()) i = avx2::CopyIndexedKeyed(d, s, n, pal, key);
#endif
    for (; i < n; ++i) {
        const uint32_t p = pal[s[i]];
        if (!IsKey(p, key)) d[i] = p | kOpaque;
    }
}

void CopyRowKeyed(uint32_t* d, const uint32_t* s, int n, uint32_t key) {
    int i = 0;
#if defined(VELMORA_RDX_AVX2)
    if (HasAvx2()) i = avx2::CopyKeyed(d, s, n, key);
#endif
#if defined(__SSE2__)
    i += sse2::CopyKeyed(d + i, s + i, n - i, key);
#endif
    for (; i < n; ++i)
        if (!IsKey(s[i], key)) d[i] = s[i] | kOpaque;
}

void KeyAndAlphaRow(uint32_t* out, const uint32_t* s, int n, bool keyed, uint32_t key, uint32_t force) {
    int i = 0;
#if defined(VELMORA_RDX_AVX2)
    if (HasAvx2()) i = avx2::KeyAndAlpha(out, s, n, keyed, key, force);
#endif
#if defined(__SSE2__)
    i += sse2::KeyAndAlpha(out + i, s + i, n - i, keyed, key, force);
#endif
    for (; i < n; ++i) out[i] = keyed && IsKey(s[i], key) ? 0 : s[i] | force;
}

namespace {

template <int Blend, bool Keyed, bool Tinted>
void ComposeRowWith(uint32_t* d, const uint32_t* s, int n, const SourceRules& rules) {
    int i = 0;
#if defined(VELMORA_RDX_AVX2)
    if (HasAvx2()) {
        i = avx2::ComposeRowFor<Blend, Keyed, Tinted>(d, s, n, rules);
        avx2::ComposeRowTail<Blend, Keyed, Tinted>(d, s, n, i, rules);
        return;
    }
#endif
#if defined(__SSE2__)
    i += sse2::ComposeRowFor<Blend, Keyed, Tinted>(d + i, s + i, n - i, rules);
#endif
    for (; i < n; ++i) d[i] = BlendPixel(d[i], SourcePixel(s[i], rules), Blend);
}

template <int Blend>
void ComposeRowBy(uint32_t* d, const uint32_t* s, int n, const SourceRules& rules) {
    if (rules.keyed)
        rules.tinted ? ComposeRowWith<Blend, true, true>(d, s, n, rules)
                     : ComposeRowWith<Blend, true, false>(d, s, n, rules);
    else
        rules.tinted ? ComposeRowWith<Blend, false, true>(d, s, n, rules)
                     : ComposeRowWith<Blend, false, false>(d, s, n, rules);
}

template <int Blend>
void FillRowWith(uint32_t* d, int n, uint32_t argb) {
    int i = 0;
#if defined(VELMORA_RDX_AVX2)
    if (HasAvx2()) i = avx2::FillRowFor<Blend>(d, n, argb);
#endif
#if defined(__SSE2__)
    i += sse2::FillRowFor<Blend>(d + i, n - i, argb);
#endif
    for (; i < n; ++i) d[i] = BlendPixel(d[i], argb, Blend);
}

} // namespace

void ComposeRow(uint32_t* d, const uint32_t* s, int n, int blend, const SourceRules& rules) {
    switch (blend) {
    case kRdxBlendMultiply: return ComposeRowBy<kRdxBlendMultiply>(d, s, n, rules);
    case kRdxBlendAdd: return ComposeRowBy<kRdxBlendAdd>(d, s, n, rules);
    case kRdxBlendAverage: return ComposeRowBy<kRdxBlendAverage>(d, s, n, rules);
    default: return ComposeRowBy<kRdxBlendNormal>(d, s, n, rules);
    }
}

void LaySolidRowUnderTint(uint32_t* d, const uint32_t* s, int n, uint32_t tint) {
    SourceRules rules;
    rules.tinted = true;
    rules.tint = tint;
    const uint32_t a = tint >> 24;
    if ((tint & 0xFFFFFF) == 0xFFFFFF && a > 0 && a < 255) {
        // The runs' last few pixels go by the row's last register, or one
        // by one in a run too short for any: no masked loads and stores.
#if defined(VELMORA_RDX_AVX2)
        if (HasAvx2() && n >= 8) return avx2::LaySolidUnderWhiteWhole(d, s, n, a);
#endif
#if defined(__SSE2__)
        if (n >= 4) return sse2::LaySolidUnderWhiteWhole(d, s, n, a);
#endif
        for (int i = 0; i < n; ++i) d[i] = BlendPixel(d[i], TintPixel(s[i] | kOpaque, tint), kRdxBlendNormal);
        return;
    }
    ComposeRow(d, s, n, kRdxBlendNormal, rules);
}

void MultiplySolidRow(uint32_t* d, const uint32_t* s, int n) {
    // As the strips under the fog: whole registers, the row's last one for
    // the last few pixels, one by one in a run too short for any.
#if defined(VELMORA_RDX_AVX2)
    if (HasAvx2() && n >= 8) return avx2::MultiplySolidWhole(d, s, n);
#endif
#if defined(__SSE2__)
    if (n >= 4) return sse2::MultiplySolidWhole(d, s, n);
#endif
    for (int i = 0; i < n; ++i) d[i] = BlendPixel(d[i], s[i] | kOpaque, kRdxBlendMultiply);
}

void FillRow(uint32_t* d, int n, uint32_t argb, int blend) {
    if ((argb >> 24) == 0) return;
    switch (blend) {
    case kRdxBlendMultiply: return FillRowWith<kRdxBlendMultiply>(d, n, argb);
    case kRdxBlendAdd: return FillRowWith<kRdxBlendAdd>(d, n, argb);
    case kRdxBlendAverage: return FillRowWith<kRdxBlendAverage>(d, n, argb);
    default: return FillRowWith<kRdxBlendNormal>(d, n, argb);
    }
}

} // namespace velmora::rdx
