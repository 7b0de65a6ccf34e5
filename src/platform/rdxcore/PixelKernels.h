// The row kernels of PixelRows.cpp, written once over a register of kWidth
// pixels. PixelRows.cpp includes this file once per instruction set, inside a
// namespace that first defines the register type V and its operations (Load,
// Store, Splat, Or, And, AndNot, Xor, CmpEq32, MoveMask, Srl32, Sll32, Add32, the
// 8/16-bit widening and narrowing Lo8, Hi8, Pack16, Add16, Mul16, MulHi16,
// Srl16, Splat16, AlphaLo8 and AlphaHi8 (the alpha of the pixels Lo8 and Hi8
// widen, in all four lanes of each) and AddSat8), kWidth and kAllLanes.
//
// The blends work on 16-bit lanes: a product of two channels plus a rounding
// term stays below 65536, so the one-pixel formulas hold lane by lane. Every
// kernel handles whole registers only and returns how many pixels it did;
// the caller finishes the row.

// (v + 128) / 255 rounded as Mul8 does: (t + (t >> 8)) >> 8, which for every
// t below 65536 is (t * 257) >> 16, the high half of one product.
inline V Div255(V v) { return MulHi16(Add16(v, Splat16(128)), Splat16(257)); }

// Per lane (s * a + d * (255 - a)) / 255, rounded.
inline V Lerp16(V d, V s, V a) {
    const V ia = Xor(a, Splat16(0xFF));
    return Div255(Add16(Mul16(s, a), Mul16(d, ia)));
}

// Each channel of d, alpha included, toward `target` by the alpha of the same
// pixel of `alphaOf`. With the target's alpha at 255 the alpha lane gives
// a + da * (255 - a) / 255, the alpha of a pixel laid over another.
inline V LerpPixels(V d, V target, V alphaOf) {
    return Pack16(Lerp16(Lo8(d), Lo8(target), AlphaLo8(alphaOf)), Lerp16(Hi8(d), Hi8(target), AlphaHi8(alphaOf)));
}

// Mul8 on every channel.
inline V MulPixels(V x, V y) {
    return Pack16(Div255(Mul16(Lo8(x), Lo8(y))), Div255(Mul16(Hi8(x), Hi8(y))));
}

// Each pixel's colour scaled by its own alpha; the alpha channel becomes 0.
inline V Premultiplied(V s) {
    const V rgb = And(s, Splat(0xFFFFFF));
    return Pack16(Div255(Mul16(Lo8(rgb), AlphaLo8(s))), Div255(Mul16(Hi8(rgb), AlphaHi8(s))));
}

// BlendPixel on a register. Its shortcuts (nothing for a clear pixel, the
// source for a solid one) are what these formulas give at alpha 0 and 255.
template <int Blend>
inline V BlendPixels(V d, V s) {
    const V opaque = Splat(kOpaque);
    if constexpr (Blend == kRdxBlendAdd) {
        return AddSat8(d, Premultiplied(s));
    } else if constexpr (Blend == kRdxBlendMultiply) {
        // The product keeps the destination's alpha (da * 255 / 255).
        return LerpPixels(d, MulPixels(d, Or(s, opaque)), s);
    } else if constexpr (Blend == kRdxBlendAverage) {
        const V even = Splat(0xFEFEFE);
        const V avg = Add32(Srl32(And(d, even), 1), Srl32(And(s, even), 1));
        return LerpPixels(d, Or(avg, opaque), s);
    } else {
        return LerpPixels(d, Or(s, opaque), s);
    }
}

// Lanes whose alpha is 0, and those whose alpha is 255, as MoveMask bits.
inline int ClearLanes(V s) { return MoveMask(CmpEq32(And(s, Splat(kOpaque)), Splat(0))); }
inline int SolidLanes(V s) { return MoveMask(CmpEq32(And(s, Splat(kOpaque)), Splat(kOpaque))); }

inline V KeyLanes(V s, V key) { return CmpEq32(And(Xor(s, key), Splat(0xFFFFFF)), Splat(0)); }

// One register of source pixels, rules done, composed onto d.
template <int Blend>
inline void ComposeRegister(uint32_t* d, V sv) {
    if (ClearLanes(sv) == kAllLanes) return;
    if (Blend == kRdxBlendNormal && SolidLanes(sv) == kAllLanes) {
        Store(d, sv);
        return;
    }
    // Solid shadows (all of them but soft edges) are the product alone:
    // the step toward it at alpha 255 lands on it exactly.
    if (Blend == kRdxBlendMultiply && SolidLanes(sv) == kAllLanes) {
        Store(d, MulPixels(Load(d), sv));
        return;
    }
    Store(d, BlendPixels<Blend>(Load(d), sv));
}

template <int Blend, bool Keyed, bool Tinted>
int ComposeRowFor(uint32_t* d, const uint32_t* s, int n, const SourceRules& rules) {
    const V force = Splat(rules.force), key = Splat(rules.key), tint = Splat(rules.tint);
    int i = 0;
    for (; i + kWidth <= n; i += kWidth) {
        V sv = Or(Load(s + i), force);
        if constexpr (Keyed) sv = AndNot(KeyLanes(sv, key), sv);
        if constexpr (Tinted) {
            // A clear pixel stays clear under any tint: the soft pictures'
            // empty parts (the fog's banks) skip the multiply.
            if (ClearLanes(sv) == kAllLanes) continue;
            sv = MulPixels(sv, tint);
        }
        ComposeRegister<Blend>(d + i, sv);
    }
    return i;
}

// Solid pixels (alpha 255) laid by the normal blend under a white tint of
// alpha a, 0 < a < 255: what ComposeRegister gives them, every channel
// toward the pixel's by a and the alpha toward 255, with the alpha known
// for the whole row instead of read from each pixel.
inline V SolidUnderWhite(V dv, V sv, V by, V rest) {
    sv = Or(sv, Splat(kOpaque));
    return Pack16(Div255(Add16(Mul16(Lo8(sv), by), Mul16(Lo8(dv), rest))),
                  Div255(Add16(Mul16(Hi8(sv), by), Mul16(Hi8(dv), rest))));
}

inline int LaySolidUnderWhite(uint32_t* d, const uint32_t* s, int n, uint32_t a) {
    const V by = Splat16(int(a)), rest = Splat16(int(255 - a));
    int i = 0;
    for (; i + kWidth <= n; i += kWidth) Store(d + i, SolidUnderWhite(Load(d + i), Load(s + i), by, rest));
    return i;
}

// A row of n >= kWidth pixels, each d[i] = op(d[i], s[i]) alone: the
// houses' runs are a few registers long, and their last few pixels go as
// the row's last register, at n - kWidth. That register is worked out
// first, from the pixels as they were, and stored last: where it overlaps
// the registers before it, it lays the very pixels they laid. Read after
// their stores instead, it waited on them, which cost as much as the rest
// of a short run.
template <typename Op>
inline void WholeRow(uint32_t* d, const uint32_t* s, int n, Op op) {
    const int at = n - kWidth;
    const V last = op(Load(d + at), Load(s + at));
    for (int i = 0; i < at; i += kWidth) Store(d + i, op(Load(d + i), Load(s + i)));
    Store(d + at, last);
}

// As LaySolidUnderWhite, the whole of a row of n >= kWidth pixels.
inline void LaySolidUnderWhiteWhole(uint32_t* d, const uint32_t* s, int n, uint32_t a) {
    const V by = Splat16(int(a)), rest = Splat16(int(255 - a));
    WholeRow(d, s, n, [&](V dv, V sv) { return SolidUnderWhite(dv, sv, by, rest); });
}

// Solid pixels multiplied onto a row of n >= kWidth (the houses' shadows):
// what ComposeRegister gives them, the product alone, the destination's
// alpha kept (Mul8 by 255 is the value itself).
inline void MultiplySolidWhole(uint32_t* d, const uint32_t* s, int n) {
    const V opaque = Splat(kOpaque);
    WholeRow(d, s, n, [&](V dv, V sv) { return MulPixels(dv, Or(sv, opaque)); });
}

// Each pixel's alpha scaled (Mul8) by 32-bit lanes of values below 256.
inline V ScaleAlpha(V px, V value) {
    // Alpha and value both fit 16 bits: the low halves' product is the whole one.
    const V t = Add32(Mul16(Srl32(px, 24), value), Splat(128));
    const V a = Srl32(Add32(t, Srl32(t, 8)), 8);
    return Or(And(px, Splat(0xFFFFFF)), Sll32(a, 24));
}

template <int Blend>
int FillRowFor(uint32_t* d, int n, uint32_t argb) {
    const V sv = Splat(argb);
    int i = 0;
    for (; i + kWidth <= n; i += kWidth) Store(d + i, BlendPixels<Blend>(Load(d + i), sv));
    return i;
}

// Every channel of each pixel scaled by the tint's (TintPixel), in place.
inline int TintRow(uint32_t* d, int n, uint32_t tint) {
    const V t = Splat(tint);
    int i = 0;
    for (; i + kWidth <= n; i += kWidth) Store(d + i, MulPixels(Load(d + i), t));
    return i;
}

inline int CopyOpaque(uint32_t* d, const uint32_t* s, int n) {
    const V opaque = Splat(kOpaque);
    int i = 0;
    for (; i + kWidth <= n; i += kWidth) Store(d + i, Or(Load(s + i), opaque));
    return i;
}

inline int CopyKeyed(uint32_t* d, const uint32_t* s, int n, uint32_t key) {
    const V opaque = Splat(kOpaque), keyv = Splat(key);
    int i = 0;
    for (; i + kWidth <= n; i += kWidth) {
        const V sv = Load(s + i);
        const V keyed = KeyLanes(sv, keyv);
        const int bits = MoveMask(keyed);
        if (bits == kAllLanes) continue;
        V out = Or(sv, opaque);
        if (bits != 0) out = Or(And(keyed, Load(d + i)), AndNot(keyed, out));
        Store(d + i, out);
    }
    return i;
}

inline int KeyAndAlpha(uint32_t* out, const uint32_t* s, int n, bool keyed, uint32_t key, uint32_t force) {
    const V forcev = Splat(force), keyv = Splat(key);
    int i = 0;
    if (keyed) {
        for (; i + kWidth <= n; i += kWidth) {
            const V sv = Load(s + i);
            Store(out + i, AndNot(KeyLanes(sv, keyv), Or(sv, forcev)));
        }
    } else {
        for (; i + kWidth <= n; i += kWidth) Store(out + i, Or(Load(s + i), forcev));
    }
    return i;
}
