#pragma once
// The hulls of the battle's ships as outlines: five points per class in the
// ship's own frame (x to starboard, y astern), turned to the heading and put
// at the ship's place, and the exact integer tests of where two segments
// cross. Collisions, cannon-ball hits and the reef contacts share them.

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmora {

struct HullPoint {
    int32_t x = 0, y = 0;
    bool operator==(const HullPoint&) const = default;
};

inline constexpr int kHullPoints = 5;
using HullShape = std::array<HullPoint, kHullPoints>;

// Per class: the outline, bow first on the port side; edge e runs from point
// e - 1 to point e (edge 0 from the last point to the first).
inline constexpr HullPoint kHullOutline[4][kHullPoints] = {
    {{-19, -31}, {0, -55}, {19, -31}, {19, 47}, {-19, 47}},
    {{-21, -36}, {0, -66}, {21, -36}, {19, 55}, {-19, 55}},
    {{-25, -14}, {0, -54}, {25, -14}, {19, 67}, {-19, 67}},
    {{-22, -25}, {0, -67}, {22, -25}, {19, 81}, {-19, 81}},
};
// Per class and edge, the direction (relative to the heading) a ship struck
// on that edge is pushed.
inline constexpr int16_t kHullEdgePush[4][kHullPoints] = {
    {103, -103, -64, 0, 64},
    {105, -105, -63, 0, 63},
    {107, -107, -61, 0, 61},
    {110, -110, -63, 0, 63},
};
// Per class, the hull's length and width.
inline constexpr int32_t kHullLength[4] = {102, 121, 121, 148};
inline constexpr int32_t kHullWidth[4] = {38, 42, 50, 44};

// The class's outline turned to the direction byte and put at (x, y).
HullShape PlaceHull(uint8_t shipClass, uint8_t direction, int32_t x, int32_t y);
// An offset of the world turned back into the ship's own frame.
HullPoint ToShipFrame(HullPoint offset, uint8_t direction);
// Edge e of a placed outline runs from `EdgeStart(e)` to `EdgeEnd(e)`.
inline HullPoint EdgeStart(const HullShape& s, int e) { return s[static_cast<std::size_t>((e + kHullPoints - 1) % kHullPoints)]; }
inline HullPoint EdgeEnd(const HullShape& s, int e) { return s[static_cast<std::size_t>(e % kHullPoints)]; }

// The turn, in 8.8 heading steps, of a ship struck on `edge` where the
// push meets it at an angle whose sine is `sine` (16.16): up to 4 steps, 16
// in an unattended battle. A ship struck on its port side never turns to
// port, nor one struck on its port bow to starboard.
int32_t CollisionTurn(int edge, int32_t sine, bool unattended);

// Where segment ab crosses segment cd, as the fraction along ab
// (`num` / `den`, den > 0); false when they do not cross (touching ends and
// parallel segments do not cross).
bool SegmentsCross(HullPoint a, HullPoint b, HullPoint c, HullPoint d, int64_t* num = nullptr,
                   int64_t* den = nullptr);
// The point at the fraction num / den along ab.
HullPoint PointAlong(HullPoint a, HullPoint b, int64_t num, int64_t den);
// Whether the point lies strictly inside the convex outline.
bool InsideHull(const HullShape& s, HullPoint p);

} // namespace velmora
