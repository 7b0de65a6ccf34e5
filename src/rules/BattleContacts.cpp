// Contacts of a sea battle: hulls that collide or lash together, balls that
// strike a hull, reefs that hole a ship and push it off, rocks that slow it,
// and the courses a captain steers clear of near reefs, rocks and ships.
// Everything here is integer arithmetic on the battle's own tables, alike on
// every machine.

#include "rules/BattleContacts.h"

#include "battles/BattleList.h"
#include "battles/Direction.h"
#include "battles/HullOutline.h"
#include "rules/ShipBattleRules.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <vector>

namespace velmora {

namespace {

// Sounds of a collision, a reef and a rock.
constexpr uint32_t kCollisionSound = 60060;
constexpr uint32_t kReefSound = 60070;
constexpr uint32_t kRockSound = 60080;
// Ships closer than this are simply moved apart, to one unit beyond it.
constexpr int64_t kPartDistance = 10;
// Inset of a reef's or rock's solid corners from its box.
constexpr int32_t kObstacleInset = 8;
// Outward directions of a solid part's edges: left-top, top-right,
// right-bottom, bottom-left.
constexpr uint8_t kObstacleEdgeFacing[4] = {224, 32, 96, 160};
// Avoidance: the margins and reaches of halos and of friends' and enemies'
// vicinities, and the strengths of the marks when none is given.
constexpr int32_t kHaloMargin = 40, kHaloReach = 200;
constexpr int32_t kFriendMargin = 40, kEnemyMargin = 180, kVicinityReachOf = 360, kFriendStrength = 32;
constexpr int32_t kReefHaloStrength = 64, kRockHaloStrength = 32, kVicinityStrength = 128;
constexpr int32_t kWidestAvoidance = 128, kAvoidanceWidening = 64;

const CShip* ContactShip(const CGameState& state, const CShipActor& actor) {
    return actor.motion.ship < state.ships.ShipCount() ? state.ships.GetShip(static_cast<uint16_t>(actor.motion.ship))
                                                       : nullptr;
}

uint8_t ContactClassOf(const CGameState& state, const CShipActor& actor) {
    const CShip* s = ContactShip(state, actor);
    return s ? static_cast<uint8_t>(s->shipClass & 3) : 0;
}

HullShape ContactOutlineOf(const CGameState& state, const CShipActor& actor) {
    return PlaceHull(ContactClassOf(state, actor), actor.motion.Direction(), actor.motion.WorldX(), actor.motion.WorldY());
}

HullPoint ContactCentreOf(const CShipActor& actor) { return {actor.motion.WorldX(), actor.motion.WorldY()}; }

int16_t ContactBound(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// A box around a ship's centre, as its hull or vicinity box lies when it
// has just been refreshed.
CShipScene::BoxBounds BoxAround(const CShipActor& actor, int64_t half) {
    const int64_t x = actor.motion.WorldX(), y = actor.motion.WorldY();
    return {ContactBound(x - half), ContactBound(y - half), ContactBound(x + half), ContactBound(y + half)};
}

bool BoxesOverlap(const CShipScene::BoxBounds& a, const CShipScene::BoxBounds& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Moves a 16.16 position by a 16.16 amount along a direction byte.
void PushShipAlong(CShipMotion& m, uint8_t direction, int64_t amount) {
    m.x = static_cast<int32_t>(static_cast<uint32_t>(m.x) + static_cast<uint32_t>(int64_t{SineOf(direction)} * amount / 65536));
    m.y = static_cast<int32_t>(static_cast<uint32_t>(m.y) - static_cast<uint32_t>(int64_t{CosineOf(direction)} * amount / 65536));
}

bool IsAutomaticActor(const CSeaBattle& battle, const CShipActor& actor) {
    return actor.participant < CSeaBattle::kParticipants && battle.automatic[actor.participant] != 0;
}

// A ship steered by a person, without a target and not fleeing, steers
// where he tells it while the fight lasts: nothing is marked for it.
bool MarksCourses(const CSeaBattle& battle, const CShipActor& actor) {
    return actor.target >= 0 || IsAutomaticActor(battle, actor) || battle.finished || (actor.flags & kActorFleeing);
}

} // namespace

// ---------------------------------------------------------------------------
// Geometry.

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

bool CSeaBattle::HullsIntersect(const CGameState& state, uint16_t a, uint16_t b, HullPoint* contact) const {
    const CShipActor* A = Actor(a);
    const CShipActor* B = Actor(b);
    if (!A || !B) return false;
    const HullShape sa = ContactOutlineOf(state, *A), sb = ContactOutlineOf(state, *B);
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

HullPoint CSeaBattle::HullEntryPoint(const CGameState& state, uint16_t actor, HullPoint from, HullPoint to,
                                     int* edge) const {
    if (edge) *edge = -1;
    const CShipActor* A = Actor(actor);
    if (!A) return to;
    const HullShape s = ContactOutlineOf(state, *A);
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

bool CSeaBattle::HitsObstacle(const CGameState& state, uint16_t box, uint16_t actor, uint8_t* direction) const {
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
    for (const HullPoint& pt : ContactOutlineOf(state, *A)) {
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

int CSeaBattle::BallHitsHull(const CGameState& state, uint16_t ball, uint16_t actor) const {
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
    const HullShape s = ContactOutlineOf(state, *A);
    int bits = 0;
    for (int e = 0; e < kHullPoints; ++e) {
        if (!SegmentsCross(from, to, EdgeStart(s, e), EdgeEnd(s, e))) continue;
        bits |= e == 0 || e == 4 ? 1 : e == 3 ? 3 : 2;
    }
    return bits;
}

// ---------------------------------------------------------------------------
// Collisions.

bool CSeaBattle::CollideHulls(CGameState& state, uint16_t a, uint16_t b) {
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
    if (!HullsIntersect(state, a, b, &c)) return false;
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
        const HullPoint entry = HullEntryPoint(state, self->slot, ContactCentreOf(*other), c, &edge);
        strikes[i] = {self, entry, edge};
    }
    for (const Strike& strike : strikes) {
        if (strike.edge < 0) continue;
        CShipActor& x = *strike.ship;
        const uint8_t shipClass = ContactClassOf(state, x);
        const uint8_t heading = x.motion.Direction();
        const uint8_t n = static_cast<uint8_t>(kHullEdgePush[shipClass][strike.edge]);
        const HullPoint offset{strike.entry.x - x.motion.WorldX(), strike.entry.y - x.motion.WorldY()};
        const uint8_t t = static_cast<uint8_t>(DirectionFromVector(offset.x, offset.y) - heading);
        const uint8_t angle = static_cast<uint8_t>(t - n);
        const int64_t cosine = CosineOf(angle), sine = SineOf(angle);
        if (cosine > 0) PushShipAlong(x.motion, static_cast<uint8_t>(heading + n), cosine * (idle ? 8 : 2));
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

// ---------------------------------------------------------------------------
// The contact report.

void CSeaBattle::OnContact(CGameState& state, uint16_t a, uint16_t b) {
    if (BoxKind(a) != kBoxHull || !IsBoxUsed(a) || !IsBoxUsed(b)) return;
    CShipActor* A = Actor(BoxOwner(a));
    // A ship out of the fight has no boxes in play; a loaded battle gives it
    // back its boxes for a step, which must touch nothing.
    if (!A || (A->flags & kActorOutOfFight)) return;
    const bool idle = unattended != 0;
    switch (BoxKind(b)) {
    case kBoxHull: {
        CShipActor* B = Actor(BoxOwner(b));
        if (!B || B == A || (B->flags & kActorOutOfFight)) return;
        if (SideOfActor(*this, *A) == SideOfActor(*this, *B)) {
            CollideHulls(state, A->slot, B->slot);
        } else if (A->slot < B->slot) {
            if ((A->flags | B->flags) & kActorGrappled) CollideHulls(state, A->slot, B->slot);
            else Grapple(state, A->slot, B->slot);
        }
        return;
    }
    case kBoxShot: {
        const uint16_t ball = BoxOwner(b);
        if (ball >= shots.size() || !ShotInFlight(ball) || shots[ball].box != b) return;
        if (const int edges = BallHitsHull(state, ball, A->slot)) shots[ball].HitShip(state, A->slot, edges);
        return;
    }
    case kBoxReef: {
        uint8_t n = 0;
        if (!HitsObstacle(state, b, A->slot, &n)) return;
        CShipMotion& m = A->motion;
        const int32_t speed = m.speed;
        if (A->TakeDamage(state, speed / 1024, 0, 0) == CShipActor::kHitSunk) return;
        const int64_t push = int64_t{speed / 16} * 65536 / (idle ? 1024 : 4096);
        PushShipAlong(m, n, push);
        const int u = (m.Direction() - n + 128) & 255;
        const int turn = (idle ? 8 : 2) * 256;
        if (u >= 1 && u <= 63) m.heading = static_cast<uint16_t>(m.heading + turn);
        else if (u > 192) m.heading = static_cast<uint16_t>(m.heading - turn);
        m.speed -= m.speed / (idle ? 16 : 64);
        if (IsShown()) GameView().PlayBattleSound(kReefSound, m.WorldX(), m.WorldY() * kBattleViewYNum / kBattleViewYDen);
        return;
    }
    case kBoxRock: {
        if (!HitsObstacle(state, b, A->slot, nullptr)) return;
        CShipMotion& m = A->motion;
        m.speed -= m.speed / (idle ? 16 : 64);
        if (IsShown()) GameView().PlayBattleSound(kRockSound, m.WorldX(), m.WorldY() * kBattleViewYNum / kBattleViewYDen);
        return;
    }
    default:
        return;
    }
}

void UpdateBattleContacts(CGameState& state, CSeaBattle& battle) {
    struct Pair {
        uint16_t actor;
        uint8_t kind;
        uint16_t owner;
        uint16_t a, b;
    };
    std::vector<Pair> pairs;
    battle.UpdateContacts([&](uint16_t a, uint16_t b) {
        const uint8_t kind = battle.BoxKind(b);
        if (battle.BoxKind(a) != kBoxHull || kind > kBoxRock) return;
        pairs.push_back({battle.BoxOwner(a), kind, battle.BoxOwner(b), a, b});
    });
    std::sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) {
        return std::tie(x.actor, x.kind, x.owner) < std::tie(y.actor, y.kind, y.owner);
    });
    for (const Pair& p : pairs) battle.OnContact(state, p.a, p.b);
}

void MarkCoursesToAvoid(CGameState& state, CSeaBattle& battle) {
    const uint16_t boxes = battle.UsedBoxCount();
    for (uint16_t slot = 0; slot < battle.actors.size(); ++slot) {
        CShipActor* a = battle.Actor(slot);
        if (!a || (a->flags & kActorOutOfFight) || !MarksCourses(battle, *a)) continue;
        const CShipScene::BoxBounds hull = BoxAround(*a, CSeaBattle::kHullHalfSize[ContactClassOf(state, *a)]);
        const uint8_t side = SideOfActor(battle, *a);
        for (uint16_t box = 0; box < boxes; ++box) {
            if (!battle.IsBoxUsed(box)) continue;
            const uint8_t kind = battle.BoxKind(box);
            if (kind == kBoxReefHalo || kind == kBoxRockHalo) {
                const CShipScene::BoxBounds halo = battle.Bounds(box);
                if (BoxesOverlap(hull, halo) && CSeaBattle::InsideHalo(halo, *a))
                    CSeaBattle::MarkAvoidance(halo, kind, *a, kHaloMargin, kHaloReach, 0);
            } else if (kind == kBoxVicinity) {
                // The other ship's vicinity where it lies now, as a loaded
                // battle sees it too.
                const CShipActor* other = battle.Actor(battle.BoxOwner(box));
                if (!other || other == a || (other->flags & kActorOutOfFight)) continue;
                const CShipScene::BoxBounds near =
                    BoxAround(*other, CSeaBattle::kHullHalfSize[ContactClassOf(state, *other)] + CSeaBattle::kVicinity);
                if (!BoxesOverlap(hull, near)) continue;
                const bool enemy = SideOfActor(battle, *other) != side;
                // A ship closing in to board does not shy away.
                if (enemy && a->WantsToBoard(state, *other, false)) continue;
                if (!CSeaBattle::InsideHalo(near, *a)) continue;
                if (enemy) CSeaBattle::MarkAvoidance(near, kind, *a, kEnemyMargin, kVicinityReachOf, 0);
                else CSeaBattle::MarkAvoidance(near, kind, *a, kFriendMargin, kVicinityReachOf, kFriendStrength);
            }
        }
    }
}

} // namespace velmora
