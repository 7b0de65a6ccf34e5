/*
 * Puts a class's outline into world coordinates and works out how such outlines meet. PlaceHull
 * turns and shifts the five points, and ToShipFrame applies the opposite turn to an offset.
 * SegmentsCross gives a crossing as a fraction, which PointAlong makes into a point. Products are
 * formed in 64 bits and divided last, so precision is lost only in the final truncation toward
 * zero.
 */
#include "battles/HullOutline.h"

#include "battles/Direction.h"

namespace velmora {

namespace {

int64_t Cross(int64_t ax, int64_t ay, int64_t bx, int64_t by) { return ax * by - ay * bx; }

int Sign(int64_t v) { return (v > 0) - (v < 0); }

} // namespace

HullShape PlaceHull(uint8_t shipClass, uint8_t direction, int32_t x, int32_t y) {
    const int64_t c = CosineOf(direction), s = SineOf(direction);
    HullShape out{};
    for (int i = 0; i < kHullPoints; ++i) {
        const HullPoint p = kHullOutline[shipClass & 3][i];
        out[static_cast<size_t>(i)] = {static_cast<int32_t>(x + (c * p.x - s * p.y) / 65536),
                                       static_cast<int32_t>(y + (c * p.y + s * p.x) / 65536)};
    }
    return out;
}

int32_t CollisionTurn(int edge, int32_t sine, bool unattended) {
    // A full sine of 65536 gives 65536 * 4 / 256 = 1024, which is 4 steps in 8.8; unattended it
    // gives 4096, or 16 steps.
    const int32_t turn = static_cast<int32_t>(int64_t{sine} * (unattended ? 16 : 4) / 256);
    if ((edge == 0 && turn < 0) || (edge == 1 && turn > 0)) return 0;
    return turn;
}

HullPoint ToShipFrame(HullPoint offset, uint8_t direction) {
    const int64_t c = CosineOf(direction), s = SineOf(direction);
    return {static_cast<int32_t>((c * offset.x + s * offset.y) / 65536),
            static_cast<int32_t>((c * offset.y - s * offset.x) / 65536)};
}

bool SegmentsCross(HullPoint a, HullPoint b, HullPoint c, HullPoint d, int64_t* num, int64_t* den) {
    const int64_t rx = int64_t{b.x} - a.x, ry = int64_t{b.y} - a.y;
    const int64_t sx = int64_t{d.x} - c.x, sy = int64_t{d.y} - c.y;
    const int d1 = Sign(Cross(sx, sy, int64_t{a.x} - c.x, int64_t{a.y} - c.y));
    const int d2 = Sign(Cross(sx, sy, int64_t{b.x} - c.x, int64_t{b.y} - c.y));
    const int d3 = Sign(Cross(rx, ry, int64_t{c.x} - a.x, int64_t{c.y} - a.y));
    const int d4 = Sign(Cross(rx, ry, int64_t{d.x} - a.x, int64_t{d.y} - a.y));
    // A zero product means an end lies on the other line, a positive one that both ends lie on one
    // side. Past this test q cannot be 0.
    if (d1 * d2 >= 0 || d3 * d4 >= 0) return false;
    // For (0,0)-(4,0) against (1,-1)-(1,1), n is 2 and q is 8: a quarter of the way along ab.
    int64_t n = Cross(int64_t{c.x} - a.x, int64_t{c.y} - a.y, sx, sy);
    int64_t q = Cross(rx, ry, sx, sy);
    if (q < 0) {
        n = -n;
        q = -q;
    }
    if (num) *num = n;
    if (den) *den = q;
    return true;
}

HullPoint PointAlong(HullPoint a, HullPoint b, int64_t num, int64_t den) {
    if (den == 0) return a;
    return {static_cast<int32_t>(a.x + (int64_t{b.x} - a.x) * num / den),
            static_cast<int32_t>(a.y + (int64_t{b.y} - a.y) * num / den)};
}

bool InsideHull(const HullShape& s, HullPoint p) {
    int side = 0;
    for (int e = 0; e < kHullPoints; ++e) {
        const HullPoint a = EdgeStart(s, e), b = EdgeEnd(s, e);
        const int c = Sign(Cross(int64_t{b.x} - a.x, int64_t{b.y} - a.y, int64_t{p.x} - a.x, int64_t{p.y} - a.y));
        if (c == 0) return false;
        // The first edge sets the sign the others must match, so either winding works.
        if (side == 0) side = c;
        else if (c != side) return false;
    }
    return true;
}

} // namespace velmora
