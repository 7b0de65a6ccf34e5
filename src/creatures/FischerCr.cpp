/*
 * Sails a fishing boat out along one of the view's fisher routes, lets it stop and cast, and
 * brings it home. Spawn picks a route and aims at point 1; Update then advances the animation,
 * turns the boat by quarters until it faces m_heading, and moves it towards the target.
 * Player::ChooseNext runs inside that animation step and answers through the boat's fields:
 * m_turnMade, m_returning, m_wait and the target. On a route of four points the targets run 1, 2,
 * 3, then 2, 1, 0 and 1 again, unless an early stop turns the boat back.
 */
#include "creatures/FischerCr.h"

#include "creatures/CreatureClasses.h"
#include "townview/CreatureArray.h"
#include "townview/LightningView.h"

#include <algorithm>

namespace velmora {

namespace {

// The boat's speed in x and y per unit of its class's speed, 16.16 pixels
// per millisecond: the tile's diagonal.
constexpr int32_t kSpeedX = 2896, kSpeedXDivisor = 625, kSpeedY = 31856, kSpeedYDivisor = 10625;
constexpr uint32_t kStopChance = 16;
constexpr uint32_t kCastSpread = 16;

// Null without a view or for a path past the list; the callers take that as having no route.
const std::vector<TownPoint>* RouteOf(const CLightningView* view, uint8_t path) {
    if (!view) return nullptr;
    const auto& routes = view->GetPaths()[kPathFisherRoutes];
    return path < routes.size() ? &routes[path] : nullptr;
}

} // namespace

CCreatureVarsList& CFischerCr::Variants() {
    static CCreatureVarsList list;
    return list;
}

const CCreatureVars* CFischerCr::GetClassData() const { return Variants().At(m_variant); }

bool CFischerCr::Load(const std::string& path) {
    const size_t before = Variants().Count();
    const bool ok = CCreature::Load(path);
    return KeepVariantWithFrames(Variants(), before, path) && ok;
}

bool CFischerCr::OnPoint(uint8_t point) const {
    const std::vector<TownPoint>* route = RouteOf(GetView(), m_path);
    return route && point < route->size() && (*route)[point].col == WholeX() && (*route)[point].row == WholeY();
}

size_t CFischerCr::RoutePoints() const {
    const std::vector<TownPoint>* route = m_hasRoute ? RouteOf(GetView(), m_path) : nullptr;
    return route ? route->size() : 0;
}

// Call it with the boat where the leg begins, since AimAtTarget compares the target with the
// present position. A point outside the route leaves the old target standing.
void CFischerCr::SetTarget(uint8_t point) {
    const std::vector<TownPoint>* route = RouteOf(GetView(), m_path);
    if (!route || point >= route->size()) return;
    m_pointIndex = point;
    // Whole pixels in 16 bits; Update shifts them up by 16, so they must stay within 0 to 32767.
    m_targetX = uint16_t((*route)[point].col);
    m_targetY = uint16_t((*route)[point].row);
    AimAtTarget();
}

void CFischerCr::AimAtTarget() {
    const CCreatureVars* vars = GetClassData();
    const int32_t s = vars ? int32_t(vars->speed) : 0;
    const bool left = int32_t(m_targetX) < WholeX(), up = int32_t(m_targetY) < WholeY();
    // Headings count 256 to the full circle, clockwise from up, and lie a quarter apart. Spawn
    // brings the direction onto the same four values, 200 becoming 224, so quarter turns can meet
    // the heading exactly.
    m_heading = up ? (left ? 224 : 32) : (left ? 160 : 96);
    // The division comes last to keep precision: a speed of 10 gives 28960 / 625 = 46 in x and
    // 318560 / 10625 = 29 in y.
    m_stepX = (left ? -1 : 1) * s * kSpeedX / kSpeedXDivisor;
    m_stepY = (up ? -1 : 1) * s * kSpeedY / kSpeedYDivisor;
}

void CFischerCr::Player::Start(const CCreatureVars& vars, uint8_t sequence, uint8_t& frame) {
    const uint8_t start = SetSequence(vars, sequence);
    if (start != kNoSequence) frame = start;
}

void CFischerCr::Player::ChooseNext(const CCreatureVars&) {
    CFischerCr& b = m_boat;
    switch (GetSequence()) {
    case kTurnRight:
    case kTurnLeft:
        // The turn is just noted here; Update applies it to the direction after the animation
        // step.
        b.m_turnMade = GetSequence() == kTurnRight ? 1 : -1;
        SetNext(kSail);
        break;
    case kSail:
        // Out at sea, past the harbour's mouth, the boat may stop to fish;
        // not while it still lies on the point it has just reached.
        if (!b.m_returning && b.m_pointIndex > 1 && !b.OnPoint(uint8_t(b.m_pointIndex - 1)) &&
            CreatureRandBelow(kStopChance) == 0)
            SetNext(kStop);
        break;
    case kStop:
        b.m_wait = uint8_t(kLeastCasts + CreatureRandBelow(kCastSpread));
        SetNext(kFish);
        break;
    case kFish:
        // A wait of 3 plays the sequence three times, then the last cast follows.
        if (b.m_wait > 0) --b.m_wait;
        SetNext(b.m_wait == 0 ? kLastCast : kFish);
        break;
    case kLastCast: SetNext(kHaul); break;
    case kHaul:
        // Home again, by the way it came.
        SetNext(CreatureRandBelow(2) ? kTurnRight : kTurnLeft);
        // The quarter chosen above settles the side of the about-turn: from 32 towards 160, a
        // right turn gives 96 and Update goes on right, a left turn gives 224 and it goes on left.
        b.m_returning = 1;
        if (b.m_pointIndex > 0) b.SetTarget(uint8_t(b.m_pointIndex - 1));
        break;
    default: break;
    }
}

bool CFischerCr::Spawn(int32_t px, int32_t py, uint32_t dir, uint16_t slot, uint32_t variant) {
    index = slot;
    x = px;
    y = py;
    // A boat turns by quarters between the diagonals it sails.
    direction = uint8_t((dir & 0xC0) | 32);
    CLightningView* view = GetView();
    const size_t count = std::min<size_t>(Variants().Count(), 255);
    if (!view || count == 0) return false;
    m_variant = uint8_t(CreatureRandBelow(uint32_t(count)));
    // A variant number that no loaded file carries leaves the random choice in place.
    if (variant != 0)
        for (size_t i = 0; i < count; ++i)
            if (Variants().At(i)->variant == variant) {
                m_variant = uint8_t(i);
                break;
            }
    const auto& routes = view->GetPaths()[kPathFisherRoutes];
    const std::vector<uint8_t>& free = view->GetPathFree();
    // The free route that starts nearest the boat; the first when none is.
    int64_t best = -1;
    m_path = 0;
    for (size_t i = 0; i < routes.size() && i < 255; ++i) {
        if (i >= free.size() || !free[i] || routes[i].empty()) continue;
        const int64_t dx = routes[i][0].col - WholeX(), dy = routes[i][0].row - WholeY();
        if (best < 0 || dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            m_path = uint8_t(i);
        }
    }
    // Without a route of two points there is nowhere to sail.
    if (m_path >= routes.size() || routes[m_path].size() < 2) return false;
    m_hasRoute = true;
    // Read before SetPathFree below marks the route as taken.
    m_ownsRoute = m_path < free.size() && free[m_path];
    const CCreatureVars* vars = GetClassData();
    m_anim.Start(*vars, kSail, frame);
    x = routes[m_path][0].col << 16;
    y = routes[m_path][0].row << 16;
    m_returning = 0;
    SetTarget(1);
    AllocateLinks(vars->largestPartCount);
    AnchorAndInvalidate(vars, nullptr);
    view->SetPathFree(m_path, false);
    return true;
}

bool CFischerCr::Update() {
    const CCreatureVars* vars = GetClassData();
    CCreatureArray* table = GetTable();
    const size_t points = RoutePoints();
    if (!vars || !table || points < 2) return true;
    const uint32_t t = table->GetElapsed();
    const int32_t oldX = x, oldY = y;
    const uint8_t oldFrame = frame, oldDirection = direction;

    uint8_t next = m_anim.Update(*vars, *this, nullptr);
    uint8_t newDirection = direction;
    if (m_turnMade) {
        newDirection = uint8_t(newDirection + 64 * m_turnMade);
        m_turnMade = 0;
    }
    int32_t nx = x, ny = y;
    if (m_anim.GetSequence() == kSail) {
        if (m_heading != newDirection) {
            // The byte difference picks the shorter side: from 32 to 224 it is 192, so left; from
            // 32 to 96 it is 64, so right.
            const uint8_t turn = uint8_t(m_heading - newDirection) < 128 ? kTurnRight : kTurnLeft;
            m_anim.Start(*vars, turn, next);
        } else {
            nx += m_stepX * int32_t(t);
            ny += m_stepY * int32_t(t);
            const int32_t tx = int32_t(m_targetX) << 16, ty = int32_t(m_targetY) << 16;
            // Reaching the target on one axis is enough, as the fixed slope need not meet the
            // point exactly. The boat is then set on the point, so no error builds up from leg to
            // leg.
            const bool reached = (m_stepX > 0 ? nx >= tx : nx <= tx) || (m_stepY > 0 ? ny >= ty : ny <= ty);
            if (reached) {
                nx = tx;
                ny = ty;
                // Aimed from the target point itself.
                x = nx;
                y = ny;
                if (!m_returning) {
                    if (m_pointIndex + 1u < points) {
                        SetTarget(uint8_t(m_pointIndex + 1));
                    } else if (m_pointIndex > 1) {
                        m_anim.Start(*vars, kStop, next);
                    } else {
                        // A route too short to fish on: straight back.
                        m_returning = 1;
                        SetTarget(uint8_t(m_pointIndex - 1));
                    }
                } else if (m_pointIndex == 0) {
                    m_returning = 0;
                    SetTarget(1);
                } else {
                    SetTarget(uint8_t(m_pointIndex - 1));
                }
                // The old place goes back in so that the unanchoring below runs with the place the
                // boat was anchored at.
                x = oldX;
                y = oldY;
            }
        }
    }
    if (nx == oldX && ny == oldY && next == oldFrame && newDirection == oldDirection) return false;
    Rect old;
    UnanchorAndInvalidate(vars, &old);
    x = nx;
    y = ny;
    frame = next;
    direction = newDirection;
    AnchorAndInvalidate(vars, &old);
    return false;
}

void CFischerCr::OnRemove() {
    CLightningView* view = GetView();
    // A boat that found no free route sails route 0 without owning it, and must not release it
    // while another boat may hold it.
    if (view && m_ownsRoute) view->SetPathFree(m_path, true);
    CCreature::OnRemove();
}

} // namespace velmora
