// A sea battle's contacts as its own geometry: where two hulls cross, where
// a line enters a hull, whether a ship touches a reef's or rock's solid part,
// which hull edges a ball's track crosses, how two colliding hulls push each
// other apart, and the courses marked around a halo. Everything here is
// integer arithmetic on the battle's own tables, alike on every machine.

#include "battles/SeaBattle.h"

#include "battles/Direction.h"
#include "battles/HullOutline.h"
#include "battles/ShipActor.h"
#include "ships/ShipManager.h"
#include "sim/GameView.h"

#include <algorithm>
#include <cstdlib>

namespace velmora {

namespace {

// Sound of a collision.
constexpr uint32_t kCollisionSound = 60060;
// Ships closer than this are simply moved apart, to one unit beyond it.
constexpr int64_t kPartDistance = 10;
// Inset of a reef's or rock's solid corners from its box.
constexpr int32_t kObstacleInset = 8;
// Outward directions of a solid part's edges: left-top, top-right,
// right-bottom, bottom-left.
constexpr uint8_t kObstacleEdgeFacing[4] = {224, 32, 96, 160};
// Avoidance: the strengths of the marks when none is given, and the widest
// arc marked.
constexpr int32_t kReefHaloStrength = 64, kRockHaloStrength = 32, kVicinityStrength = 128;
constexpr int32_t kWidestAvoidance = 128, kAvoidanceWidening = 64;

uint8_t HullClassOf(const CShipManager& ships, const CShipActor& actor) {
    const CShip* s = actor.motion.ship < ships.ShipCount() ? ships.GetShip(static_cast<uint16_t>(actor.motion.ship)) : nullptr;
    return s ? static_cast<uint8_t>(s->shipClass & 3) : 0;
}

HullShape HullOutlineOf(const CShipManager& ships, const CShipActor& actor) {
    return PlaceHull(HullClassOf(ships, actor), actor.motion.Direction(), actor.motion.WorldX(), actor.motion.WorldY());
}

HullPoint HullCentreOf(const CShipActor& actor) { return {actor.motion.WorldX(), actor.motion.WorldY()}; }

// Moves a 16.16 position by a 16.16 amount along a direction byte.
void PushHullAlong(CShipMotion& m, uint8_t direction, int64_t amount) {
    m.x = static_cast<int32_t>(static_cast<uint32_t>(m.x) + static_cast<uint32_t>(int64_t{SineOf(direction)} * amount / 65536));
    m.y = static_cast<int32_t>(static_cast<uint32_t>(m.y) - static_cast<uint32_t>(int64_t{CosineOf(direction)} * amount / 65536));
}

} // namespace

bool CSeaBattle::InsideHalo(const BoxBounds& box, const CShipActor& actor) {
    const int64_t cx = (int64_t{box.left} + box.right) / 2, cy = (int64_t{box.top} + box.bottom) / 2;
    const int64_t radius = (int64_t{box.right} - box.left) / 2;
    const int64_t dx = actor.motion.WorldX() - cx, dy = actor.motion.WorldY() - cy;
    return dx * dx + dy * dy < radius * radius;
}

void CSeaBattle::MarkAvoidance(const BoxBounds& box, uint8_t kind, CShipActor& actor, int32_t margin, int32_t reach,
                               int32_t strength) {
    const int64_t cx = (int64_t{box.left} + box.right) / 2, cy = (int64_t{box.top} + box.bottom) / 2;
    const int64_t dx = cx - actor.motion.WorldX(), dy = cy - actor.motion.WorldY();
    const int64_t s = DistanceRoot(dx * dx + dy * dy);
    if (s == 0) return;
    const uint8_t f = DirectionFromVector(static_cast<int32_t>(dx), static_cast<int32_t>(dy));
    const int64_t r = margin + (int64_t{box.right} - box.left) / 2 - reach;
    if (strength != 0 && 2 * r < s && kind == kBoxVicinity) return;
    // The half-width of the blocked arc: the angle under which the circle of
    // radius r is seen from s away, from the direction table (no libm: its
    // arctangent may differ between machines).
    int64_t t;
    if (r < s) t = r > 0 ? DirectionFromVector(static_cast<int32_t>(r), static_cast<int32_t>(-DistanceRoot(s * s - r * r))) : 0;
    else t = std::min<int64_t>(r - s + kAvoidanceWidening, kWidestAvoidance);
    // An arc of no width marks nothing (the strength falls away at once);
    // counting down by it would never end.
    if (t <= 0) return;
    if (strength == 0) strength = kind == kBoxReefHalo ? kReefHaloStrength : kind == kBoxRockHalo ? kRockHaloStrength : kVicinityStrength;
    int64_t v = strength, sum = 0;
    auto& blocked = actor.motion.blockedCourses;
    for (int64_t k = 0; k <= t; ++k) {
        sum += strength;
        while (sum > t) {
            sum -= t;
            if (v > 0) --v;
        }
        const uint8_t value = static_cast<uint8_t>(std::min<int64_t>(v, 255));
        for (uint8_t course : {static_cast<uint8_t>(f + k), static_cast<uint8_t>(f - k)})
            blocked[course] = std::max(blocked[course], value);
    }
}

bool CSeaBattle::HullsIntersect(const CShipManager& ships, uint16_t a, uint16_t b, HullPoint* contact) const {
    const CShipActor* A = Actor(a);
    const CShipActor* B = Actor(b);
    if (!A || !B) return false;
    const HullShape sa = HullOutlineOf(ships, *A), sb = HullOutlineOf(ships, *B);
    int64_t sumX = 0, sumY = 0, n = 0;
    for (int i = 0; i < kHullPoints; ++i)
        for (int j = 0; j < kHullPoints; ++j) {
            int64_t num = 0, den = 0;
            if (!SegmentsCross(EdgeStart(sa, i), EdgeEnd(sa, i), EdgeStart(sb, j), EdgeEnd(sb, j), &num, &den)) continue;
            const HullPoint p = PointAlong(EdgeStart(sa, i), EdgeEnd(sa, i), num, den);
            sumX += p.x;
            sumY += p.y;
            ++n;
        }
    if (n == 0) return false;
    if (contact) *contact = {static_cast<int32_t>(sumX / n), static_cast<int32_t>(sumY / n)};
    return true;
}

HullPoint CSeaBattle::HullEntryPoint(const CShipManager& ships, uint16_t actor, HullPoint from, HullPoint to,
                                     int* edge) const {
    if (edge) *edge = -1;
    const CShipActor* A = Actor(actor);
    if (!A) return to;
    const HullShape s = HullOutlineOf(ships, *A);
    int64_t best = 257;
    int found = -1;
    for (int e = 0; e < kHullPoints; ++e) {
        int64_t num = 0, den = 0;
        if (!SegmentsCross(from, to, EdgeStart(s, e), EdgeEnd(s, e), &num, &den)) continue;
        const int64_t fraction = num * 256 / den;
        if (fraction < best) {
            best = fraction;
            found = e;
        }
    }
    if (found < 0) return to;
    if (edge) *edge = found;
    return PointAlong(from, to, best, 256);
}

bool CSeaBattle::HitsObstacle(const CShipManager& ships, uint16_t box, uint16_t actor, uint8_t* direction) const {
    const CShipActor* A = Actor(actor);
    const uint8_t kind = BoxKind(box);
    const uint16_t index = BoxOwner(box);
    if (!A || !IsBoxUsed(box) || (kind != kBoxReef && kind != kBoxRock) || index >= kObstacles) return false;
    const BattleObstacle& o = (kind == kBoxReef ? reefs : rocks)[index];
    const int64_t p = o.width, q = o.height;
    if (o.column == -1 || p + q == 0) return false;
    const BoxBounds b = Bounds(box);
    const int64_t x1 = b.left, y1 = b.top, x2 = b.right, y2 = b.bottom;
    const HullPoint left{static_cast<int32_t>(x1 + kObstacleInset), static_cast<int32_t>(y1 + (y2 - y1) * q / (p + q))};
    const HullPoint top{static_cast<int32_t>(x1 + (x2 - x1) * q / (p + q)), static_cast<int32_t>(y1 + kObstacleInset)};
    const HullPoint right{static_cast<int32_t>(x2 - kObstacleInset), static_cast<int32_t>(y1 + (y2 - y1) * p / (p + q))};
    const HullPoint bottom{static_cast<int32_t>(x1 + (x2 - x1) * p / (p + q)), static_cast<int32_t>(y2 - kObstacleInset)};

    // The centre within the diagonal band through the left and right
    // corners: the band tells no edge, so the ship is pushed straight away
    // from the obstacle's centre.
    const int64_t x = A->motion.WorldX(), y = A->motion.WorldY();
    if (x - y >= int64_t{left.x} - left.y && x + y >= int64_t{left.x} + left.y && x + y <= int64_t{right.x} + right.y &&
        x - y <= int64_t{right.x} - right.y) {
        if (direction)
            *direction = DirectionFromVector(static_cast<int32_t>(x - (x1 + x2) / 2), static_cast<int32_t>(y - (y1 + y2) / 2));
        return true;
    }

    // Else an outline point inside the solid part, pushed out across the
    // edge it lies nearest behind.
    const HullPoint corners[4] = {left, top, right, bottom};
    const HullPoint centre{static_cast<int32_t>((int64_t{left.x} + right.x) / 2),
                           static_cast<int32_t>((int64_t{top.y} + bottom.y) / 2)};
    auto cross = [](HullPoint a, HullPoint c, HullPoint pt) {
        return (int64_t{c.x} - a.x) * (int64_t{pt.y} - a.y) - (int64_t{c.y} - a.y) * (int64_t{pt.x} - a.x);
    };
    for (const HullPoint& pt : HullOutlineOf(ships, *A)) {
        bool inside = true;
        int nearest = -1;
        int64_t nearestDepth = 0, nearestLength = 1;
        for (int e = 0; e < 4 && inside; ++e) {
            const HullPoint a = corners[e], c = corners[(e + 1) % 4];
            const int64_t inward = cross(a, c, centre);
            const int64_t depth = cross(a, c, pt);
            if (inward == 0 || (depth > 0) != (inward > 0) || depth == 0) {
                inside = false;
                break;
            }
            const int64_t dx = int64_t{c.x} - a.x, dy = int64_t{c.y} - a.y;
            const int64_t length = std::max<int64_t>(DistanceRoot(dx * dx + dy * dy), 1);
            const int64_t d = std::abs(depth);
            if (nearest < 0 || d * nearestLength < nearestDepth * length) {
                nearest = e;
                nearestDepth = d;
                nearestLength = length;
            }
        }
        if (inside && nearest >= 0) {
            if (direction) *direction = kObstacleEdgeFacing[nearest];
            return true;
        }
    }
    return false;
}

int CSeaBattle::BallHitsHull(const CShipManager& ships, uint16_t ball, uint16_t actor) const {
    const CShipActor* A = Actor(actor);
    if (!A || ball >= shots.size() || !ShotInFlight(ball)) return 0;
    const CBattleShot& shot = shots[ball];
    // This step's track, its whole part stretched by a unit each way so that
    // the ball cannot slip between two steps' tests.
    auto reach = [this](int32_t velocity) {
        const int64_t whole = velocity / 65536 + (velocity > 0) - (velocity < 0);
        return unattended ? whole * CShipMotion::kUnattendedScale : whole;
    };
    const HullPoint from{shot.WorldX(), shot.WorldY()};
    const HullPoint to{static_cast<int32_t>(from.x + reach(shot.velocityX)),
                       static_cast<int32_t>(from.y + reach(shot.velocityY))};
    const HullShape s = HullOutlineOf(ships, *A);
    int bits = 0;
    for (int e = 0; e < kHullPoints; ++e) {
        if (!SegmentsCross(from, to, EdgeStart(s, e), EdgeEnd(s, e))) continue;
        bits |= e == 0 || e == 4 ? 1 : e == 3 ? 3 : 2;
    }
    return bits;
}

bool CSeaBattle::CollideHulls(const CShipManager& ships, uint16_t a, uint16_t b) {
    if (a >= b) return false;
    CShipActor* A = Actor(a);
    CShipActor* B = Actor(b);
    if (!A || !B) return false;
    const bool idle = unattended != 0;
    const int64_t dx = int64_t{A->motion.WorldX()} - B->motion.WorldX();
    const int64_t dy = int64_t{A->motion.WorldY()} - B->motion.WorldY();
    const int64_t d = DistanceRoot(dx * dx + dy * dy);
    if (d > 0 && d < kPartDistance) {
        // Too close for the outlines to tell a side: each moves straight off.
        const int64_t move = kPartDistance + 1 - d;
        const int64_t mx = dx * move / d, my = dy * move / d;
        A->motion.x = static_cast<int32_t>(static_cast<uint32_t>(A->motion.x) + static_cast<uint32_t>(mx * 65536));
        A->motion.y = static_cast<int32_t>(static_cast<uint32_t>(A->motion.y) + static_cast<uint32_t>(my * 65536));
        B->motion.x = static_cast<int32_t>(static_cast<uint32_t>(B->motion.x) - static_cast<uint32_t>(mx * 65536));
        B->motion.y = static_cast<int32_t>(static_cast<uint32_t>(B->motion.y) - static_cast<uint32_t>(my * 65536));
        return true;
    }
    HullPoint c;
    if (!HullsIntersect(ships, a, b, &c)) return false;
    if (IsShown()) GameView().PlayBattleSound(kCollisionSound, c.x, c.y * kBattleViewYNum / kBattleViewYDen);

    // Each ship is struck where the line from the other's centre to the
    // contact enters its outline; the entry points are found before either
    // ship moves.
    struct Strike {
        CShipActor* ship;
        HullPoint entry;
        int edge;
    } strikes[2];
    for (int i = 0; i < 2; ++i) {
        CShipActor* self = i == 0 ? A : B;
        const CShipActor* other = i == 0 ? B : A;
        int edge = -1;
        const HullPoint entry = HullEntryPoint(ships, self->slot, HullCentreOf(*other), c, &edge);
        strikes[i] = {self, entry, edge};
    }
    for (const Strike& strike : strikes) {
        if (strike.edge < 0) continue;
        CShipActor& x = *strike.ship;
        const uint8_t shipClass = HullClassOf(ships, x);
        const uint8_t heading = x.motion.Direction();
        const uint8_t n = static_cast<uint8_t>(kHullEdgePush[shipClass][strike.edge]);
        const HullPoint offset{strike.entry.x - x.motion.WorldX(), strike.entry.y - x.motion.WorldY()};
        const uint8_t t = static_cast<uint8_t>(DirectionFromVector(offset.x, offset.y) - heading);
        const uint8_t angle = static_cast<uint8_t>(t - n);
        const int64_t cosine = CosineOf(angle), sine = SineOf(angle);
        if (cosine > 0) PushHullAlong(x.motion, static_cast<uint8_t>(heading + n), cosine * (idle ? 8 : 2));
        x.motion.heading = static_cast<uint16_t>(x.motion.heading + CollisionTurn(strike.edge, static_cast<int32_t>(sine), idle));
        // Struck ahead of its middle, the ship loses way and this step's
        // move is taken back.
        const HullPoint local = ToShipFrame(offset, heading);
        const int64_t ahead = -int64_t{local.y}, toPort = -int64_t{local.x};
        if (ahead > 0) {
            const int64_t width = kHullWidth[shipClass], length = kHullLength[shipClass];
            const int64_t loss = ahead * (toPort + width) * x.motion.speed / (width * length * (idle ? 2 : 8));
            x.motion.speed = static_cast<int32_t>(x.motion.speed - std::clamp<int64_t>(loss, 0, x.motion.speed));
            x.motion.x = static_cast<int32_t>(static_cast<uint32_t>(x.motion.x) - static_cast<uint32_t>(x.motion.velocityX));
            x.motion.y = static_cast<int32_t>(static_cast<uint32_t>(x.motion.y) - static_cast<uint32_t>(x.motion.velocityY));
        }
    }
    return true;
}

} // namespace velmora
