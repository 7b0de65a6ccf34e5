/*
 * Carries a citizen through his stay in the town view: Init places him, EnterPath puts him on a
 * road, and each Update takes one WalkStep, which turns him, moves him, shifts him aside for
 * carriages and switches targets as points are reached. The path state and the index of the next
 * point drive all this; on a path the stored position includes the side offset, which is taken off
 * before the next step is worked out. A step that returns false makes Update report that the
 * figure goes. The view reaches in through the calls installed at the end.
 */
#include "creatures/Buerger.h"

#include "creatures/Kutsche.h"
#include "townview/CreatureArray.h"
#include "townview/LightningView.h"
#include "townview/SiegeView.h"
#include "world/TownMapFile.h"

#include <algorithm>
#include <cstdlib>

namespace velmora {

namespace {

// The view's path kinds the citizens walk: in from the edges, and out.
constexpr int kEntrySet = 1, kExitSet = 2;
// Values of the upper 16 bits of Init's mode; the low byte is the path number, so 0x10002 walks in
// along entry path 2.
constexpr uint32_t kModeStand = 0, kModeEnter = 1, kModeJoin = 2;
// A point of an exit path is taken only this near (x, y) and this many
// free steps away.
constexpr int32_t kJoinReachX = 170, kJoinReachY = 110;
// The reach above is ten times 17 by 11 pixels, the proportion JoinExitPath demands of a diagonal,
// so box and step limit agree.
constexpr int kJoinSteps = 10;
constexpr uint8_t kChildType = 3;

int32_t Sign(int32_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

} // namespace

// Directions run clockwise in steps of 32 from 0, up the screen, and y grows downwards: a figure
// heading right (64) is shifted down. A direction between the eight gives no offset.
void CBuerger::SideOffset(uint8_t dir, int32_t o, int32_t& sx, int32_t& sy) {
    // Flattened to the ground's slope in whole pixels: an offset of 8 gives 88 / 17 = 5, an offset
    // of 1 gives 0.
    const int32_t oy = 11 * o / 17;
    switch (dir) {
    case 0: sx = o, sy = 0; break;
    case 32: sx = o, sy = oy; break;
    case 64: sx = 0, sy = oy; break;
    case 96: sx = -o, sy = oy; break;
    case 128: sx = -o, sy = 0; break;
    case 160: sx = -o, sy = -oy; break;
    case 192: sx = 0, sy = -oy; break;
    case 224: sx = o, sy = -oy; break;
    default: sx = sy = 0; break;
    }
}

// Null while wandering, without a view or for a number beyond the set. WalkStep takes null as a
// reason to let the figure go.
const std::vector<TownPoint>* CBuerger::PathOf(uint8_t state, uint8_t n) const {
    const CLightningView* view = GetView();
    if (!view || (state != kEntering && state != kLeaving)) return nullptr;
    const auto& set = view->GetPaths()[state == kEntering ? kEntrySet : kExitSet];
    return n < set.size() ? &set[n] : nullptr;
}

bool CBuerger::Spawn(int32_t px, int32_t py, uint32_t first, uint16_t slot, uint32_t second) {
    const CCreatureVars* vars = GetClassData();
    if (!vars) return false;
    return Init(*vars, px, py, uint8_t(first), slot, second);
}

// The state is reset first because EnterPath then sets path state, target and velocity on top of
// it.
bool CBuerger::Init(const CCreatureVars& vars, int32_t px, int32_t py, uint8_t param, uint16_t slot, uint32_t mode) {
    x = px;
    y = py;
    direction = param;
    m_target = param;
    index = slot;
    m_pathState = kWandering;
    m_cornerState = kCornerUnknown;
    m_stopped = m_hurrying = m_turnBack = 0;
    m_sideX = m_sideY = 0;
    m_checker.Setup(0, true, false, false);
    const auto n = uint8_t(mode & 0xFF);
    switch (mode >> 16) {
    case kModeStand: break;
    // The result is not looked at: when there is no such path the figure stays where it was put,
    // wandering, and Init still succeeds.
    case kModeEnter: EnterPath(vars, n, true); break;
    case kModeJoin:
        // The asked path comes first, then the other two in turn: for 2 the order is 2, 0, 1. If
        // none can be joined, the stopped and leaving pair makes the next WalkStep return false.
        if (!EnterPath(vars, n, false) && !EnterPath(vars, uint8_t((n + 1) % 3), false) &&
            !EnterPath(vars, uint8_t((n + 2) % 3), false)) {
            m_stopped = 1;
            m_pathState = kLeaving;
        }
        break;
    default:
        // Not placed: it leaves at its first step.
        m_stopped = 1;
        m_pathState = kLeaving;
        return false;
    }
    // EnterPath has already chosen velocity and target, so both are held across PlaySequence and
    // Place and written back. The target may differ from the direction he faces; he then turns
    // before he moves.
    const int32_t vx = m_vx, vy = m_vy;
    const uint8_t target = m_target;
    PlaySequence(vars, kWalk);
    Place(x, y, direction, vars, slot);
    m_vx = vx;
    m_vy = vy;
    m_target = target;
    return true;
}

// Needs both path sets filled, though it uses just one. A false return leaves the figure as it
// was, which lets Init try one path after another.
bool CBuerger::EnterPath(const CCreatureVars& vars, uint8_t n, bool fromStart) {
    const CLightningView* view = GetView();
    if (!view || view->GetPaths()[kEntrySet].empty() || view->GetPaths()[kExitSet].empty()) return false;
    if (fromStart) {
        const std::vector<TownPoint>* path = PathOf(kEntering, n);
        if (!path || path->empty()) return false;
        const TownPoint& p0 = (*path)[0];
        // The points' col and row are pixels, not tiles; the shift makes them 16.16 positions.
        x = p0.col << 16;
        y = p0.row << 16;
        // A path of one point leads nowhere: the figure wanders from it.
        if (path->size() > 1) direction = DirectionFromDelta((*path)[1].col - p0.col, (*path)[1].row - p0.row);
        m_target = direction;
        m_next = 1;
        m_pathState = kEntering;
        m_path = n;
    } else if (!JoinExitPath(vars, n)) {
        return false;
    }
    // The velocity follows the target, not the facing, since WalkStep moves him only once the two
    // agree.
    SetVelocity(vars, m_target);
    m_cornerState = kCornerUnknown;
    m_checker.SetPathMode(true);
    return true;
}

// Finds the point at which to start along an exit path and leaves the velocity to EnterPath. A
// figure without a position is set down on the path itself; one already in town keeps its place
// and heads for a point it can reach.
bool CBuerger::JoinExitPath(const CCreatureVars& vars, uint8_t n) {
    CLightningView* view = GetView();
    const std::vector<TownPoint>* path = PathOf(kLeaving, n);
    if (!view || !path || path->empty()) return false;
    const std::vector<TownPoint>& p = *path;
    if (WholeX() == kNoPosition) {
        // Out of the town's grid, and never in sight.
        size_t i = p.size() == 1 ? 0 : p.size();
        // Looks for the first point after the start that is off the streets. When every point lies
        // on a street, i stays at the size and the join fails.
        for (size_t k = 1; k < p.size(); ++k) {
            IsoTile tile;
            view->PixelToTile(p[k].col, p[k].row, &tile);
            if (!view->IsStreetTile(tile)) {
                i = k;
                break;
            }
        }
        if (i >= p.size() || !view->IsOutOfSight(p[i].col, p[i].row)) return false;
        x = p[i].col << 16;
        y = p[i].row << 16;
        if (i > 0) direction = DirectionFromDelta(p[i - 1].col - p[i].col, p[i - 1].row - p[i].row);
        // With no point left after this one the target stays the facing, and the next WalkStep
        // finds the path at its end and lets him go.
        m_next = uint8_t(std::min<size_t>(i + 1, 255));
        m_target = m_next < p.size() ? DirectionFromDelta(p[m_next].col - p[i].col, p[m_next].row - p[i].row)
                                     : direction;
        m_pathState = kLeaving;
        m_path = n;
        return true;
    }
    // A point on a diagonal from where the figure stands, a few free steps off.
    IsoTile here;
    // Both ends are snapped to their tiles' pixel positions, so that the exact proportion test
    // below can hold.
    view->PixelToTile(WholeX(), WholeY(), &here);
    int32_t hx = 0, hy = 0;
    view->TileToPixel(&here, &hx, &hy);
    for (size_t i = 0; i < p.size() && i < 255; ++i) {
        IsoTile goal;
        view->PixelToTile(p[i].col, p[i].row, &goal);
        int32_t gx = 0, gy = 0;
        view->TileToPixel(&goal, &gx, &gy);
        const int32_t dx = gx - hx, dy = gy - hy;
        if (std::abs(dx) > kJoinReachX || std::abs(dy) > kJoinReachY) continue;
        // Passes true tile diagonals only: 51 by 33 gives 561 on both sides, while 34 by 0 gives
        // 374 against 0. A distance of 0 by 0 also passes and is treated next.
        if (11 * std::abs(dx) != 17 * std::abs(dy)) continue;
        size_t point = i;
        uint8_t dir = DirectionFromDelta(dx, dy);
        // Already on the point's tile, he makes for the following point from his exact position;
        // the path's last point offers none and is skipped.
        if (dx == 0 && dy == 0) {
            if (i + 1 >= p.size()) continue;
            point = i + 1;
            dir = DirectionFromDelta(p[point].col - WholeX(), p[point].row - WholeY());
        } else {
            // Walks the diagonal tile by tile: each tile entered, the goal included, must be
            // passable, and the goal must come up within the step limit.
            IsoTile step = here;
            bool reached = false;
            for (int s = 0; s < kJoinSteps && !reached; ++s) {
                if (!view->StepTile(step, dir) || !view->IsTilePassable(step, GetClassFlags(), GetSlot())) break;
                reached = step == goal;
            }
            if (!reached) continue;
        }
        m_next = uint8_t(point);
        m_target = dir;
        m_pathState = kLeaving;
        m_path = n;
        m_stopped = 0;
        (void)vars;
        return true;
    }
    return false;
}

// Takes whole pixels, and a velocity ready made. The old rectangle is collected before the
// position changes and merged with the new one, so both places are redrawn.
void CBuerger::PlaceOnRoad(int32_t px, int32_t py, uint8_t dir, int32_t vx, int32_t vy, uint8_t path,
                           uint32_t pointsDone) {
    const CCreatureVars* vars = GetClassData();
    if (!vars) return;
    Rect merged;
    UnanchorAndInvalidate(vars, &merged);
    x = px << 16;
    y = py << 16;
    direction = m_target = dir;
    AnchorAndInvalidate(vars, &merged);
    m_vx = vx;
    m_vy = vy;
    m_path = path;
    // The count of points done is also the index of the next one: after points 0, 1 and 2 he heads
    // for point 3.
    m_next = uint8_t(std::min<uint32_t>(pointsDone, 255));
    if (m_pathState == kWandering) m_pathState = kEntering;
    m_stopped = 0;
    m_cornerState = kCornerUnknown;
    m_sideX = m_sideY = 0;
    m_checker.SetPathMode(true);
}

// The target is set to the facing so that no turn left over from the path carries on, and the
// given spot becomes his home.
void CBuerger::StartWandering(int32_t px, int32_t py) {
    m_pathState = kWandering;
    m_checker.SetPathMode(false);
    m_target = direction;
    m_walked = m_leg = 0;
    m_homeX = px;
    m_homeY = py;
    m_sideX = m_sideY = 0;
}

// False means the figure is to be removed. On a path, one update either turns him on the spot or
// moves him, never both.
bool CBuerger::WalkStep(const CCreatureVars& vars) {
    if (!CanWalk()) return false;
    if (m_pathState == kWandering) return FreeWalk(vars);
    if (m_pathState == kLeaving && m_stopped) return false;
    CLightningView* view = GetView();
    CCreatureArray* table = GetTable();
    const std::vector<TownPoint>* path = PathOf(m_pathState, m_path);
    if (!view || !table || !path) return false;
    const std::vector<TownPoint>& p = *path;
    // The end of the path (or a path of one point): in town he wanders,
    // on the way out he is gone.
    if (m_next >= p.size()) {
        if (m_pathState == kLeaving) return false;
        StartWandering(WholeX(), WholeY());
        return true;
    }

    // Worked out once for each next point; passing a point sets the state back to unknown. The
    // path's last point has no leg after it and stays straight.
    if (m_cornerState == kCornerUnknown) {
        m_cornerState = kStraight;
        if (size_t(m_next) + 1 < p.size()) {
            const TownPoint& a = p[m_next];
            const TownPoint& b = p[m_next + 1];
            // The sum wraps in a byte: heading 0 with the next leg at 192 gives 256, that is 0,
            // and counts as a left turn.
            if (m_target == uint8_t(DirectionFromDelta(b.col - a.col, b.row - a.row) + 64)) {
                // The path turns left here: cut the corner a tile before it.
                IsoTile at;
                view->PixelToTile(a.col, a.row, &at);
                IsoTile back = at, on = at;
                // Heading 64 with the next leg at 0, the first corner point lies a tile back (192)
                // and the second a tile along the new leg (0); he crosses between them at 32.
                view->StepTile(back, uint8_t(m_target - 128));
                view->StepTile(on, uint8_t(m_target - 64));
                view->TileToPixel(&back, &m_corner1X, &m_corner1Y);
                view->TileToPixel(&on, &m_corner2X, &m_corner2Y);
                m_cornerState = kCorner1;
                m_turnBack = 0;
            }
        }
    }

    const bool siege = SiegeActive();
    if (m_hurrying && !siege) m_hurrying = 0;
    // The animation runs three times as fast when hurrying, to match the tripled distance below.
    const bool frameChanged = Animate(vars, m_hurrying ? 3 : 1);
    const uint32_t t = table->GetElapsed();

    if (direction != m_target) {
        // He turns at frame changes only and stands still meanwhile, so the pace of a turn follows
        // the animation.
        if (!frameChanged) return true;
        const uint8_t ndir = TurnToward(direction, m_target, vars.directionCount);
        // Taking off the side offset gives the place on the path itself. Without this the offset
        // would be added anew at each update and he would drift off the road.
        const int32_t bx = x - (m_sideX << 16), by = y - (m_sideY << 16);
        m_sideX = m_sideY = 0;
        uint8_t nframe = frame;
        if (GetSequence() != kWalk) {
            const uint8_t start = m_anim.SetSequence(vars, kWalk);
            if (start != CCreatureAnim::kNoSequence) nframe = start;
        }
        Redraw(vars, bx, by, nframe, ndir);
        return true;
    }

    int32_t bx = x - (m_sideX << 16), by = y - (m_sideY << 16);
    const IsoTile before = CurrentTile();
    // Any other sequence, such as the gesture of a blocked walker, holds him in place.
    if (GetSequence() == kWalk) {
        const int64_t mult = m_hurrying ? 3 : 1;
        // The product is formed in 64 bits. An elapsed time of 40 at velocity 1000 gives 40000 /
        // 65536, about 0.61 pixels, or 1.83 when hurrying.
        bx += int32_t(int64_t(t) * m_vx * mult);
        by += int32_t(int64_t(t) * m_vy * mult);
    }
    // Measured from the path position, so stepping aside does not alter the distance it depends
    // on. A carriage 32 away gives (68 - 32) / 6 = 6; heading 64, that is 3 pixels down.
    const uint16_t carriage = CKutsche::NearestOnRoad(bx >> 16, by >> 16, m_path);
    SideOffset(direction, StepAside(carriage), m_sideX, m_sideY);

    if (m_pathState == kEntering) {
        IsoTile after;
        view->PixelToTile(bx >> 16, by >> 16, &after);
        // Stepping onto another tile that is street ends the walk in: he still goes on to the
        // point he is heading for, and wanders from there.
        if (!(after == before) && view->IsStreetTile(after)) {
            m_stopped = 1;
            // Hurrying home by the road the army's camp cuts, he never gets in.
            const CSiegeView* siege = m_hurrying ? view->GetSiegeView() : nullptr;
            if (siege && siege->GetBlockedPath() == m_path) return false;
        }
    }

    int32_t tx = p[m_next].col, ty = p[m_next].row;
    if (m_cornerState == kCorner1) tx = m_corner1X, ty = m_corner1Y;
    if (m_cornerState == kCorner2) tx = m_corner2X, ty = m_corner2Y;
    const int32_t fx = tx << 16, fy = ty << 16;
    // Reaching the point along either axis is enough, and a velocity part of 0 does not count. Any
    // overshoot is dropped below by setting him on the point, so errors do not add up along the
    // path.
    const bool passed = (m_vx > 0 && bx >= fx) || (m_vx < 0 && bx <= fx) || (m_vy > 0 && by >= fy) ||
                        (m_vy < 0 && by <= fy);
    if (passed) {
        // Corner points are never the end of the path, as the leg after them is still to come.
        const bool last = m_cornerState != kCorner1 && m_cornerState != kCorner2 && size_t(m_next) + 1 >= p.size();
        if (last || m_stopped) {
            if (m_pathState == kLeaving) return false;
            Redraw(vars, fx, fy, frame, direction);
            StartWandering(tx, ty);
            return true;
        }
        uint8_t ndir = m_target;
        // A cut corner is two eighths to the left, one at each corner point; only the second moves
        // on to the next path point.
        if (m_cornerState == kCorner1) {
            m_cornerState = kCorner2;
            ndir = uint8_t(m_target - 32);
        } else {
            if (m_cornerState == kCorner2 && !m_turnBack) {
                ++m_next;
                ndir = uint8_t(m_target - 32);
            } else {
                // After turning back, m_next already names the point to make for, so it is not
                // advanced. Otherwise the advance stays in range, because the last point was dealt
                // with above.
                if (m_cornerState != kCorner2) ++m_next;
                ndir = DirectionFromDelta(p[m_next].col - tx, p[m_next].row - ty);
            }
            m_turnBack = 0;
            m_cornerState = kCornerUnknown;
        }
        // The facing now differs from the target, so the coming updates turn him before he walks
        // on.
        m_target = ndir;
        SetVelocity(vars, ndir);
        bx = fx;
        by = fy;
    }
    Redraw(vars, bx + (m_sideX << 16), by + (m_sideY << 16), frame, direction);
    return true;
}

// Sets him hurrying, whatever his state; only a leaving figure has its path changed, to the entry
// path of the same number.
void CBuerger::OnPathPointReached(const CCreatureVars& vars) {
    m_hurrying = 1;
    if (m_pathState != kLeaving) return;
    const std::vector<TownPoint>* entry = PathOf(kEntering, m_path);
    if (!entry || entry->empty()) return;
    const size_t count = entry->size();
    // Either value would mirror to an index outside the entry path, whose usable range here is 1
    // to count - 1.
    if (m_next == 0 || m_next >= count) {
        // Nothing to mirror: he makes for the entry path's last point.
        if (count == 1) {
            // Still leaving and now stopped, he goes at the next WalkStep.
            m_stopped = 1;
            return;
        }
        m_pathState = kEntering;
        m_next = uint8_t(std::min<size_t>(count - 1, 255));
        // Stopped on an entry path means that he wanders as soon as he reaches the point.
        m_stopped = 1;
        m_cornerState = kStraight;
        const TownPoint& q = (*entry)[m_next];
        m_target = DirectionFromDelta(q.col - WholeX(), q.row - WholeY());
        SetVelocity(vars, m_target);
        return;
    }
    m_pathState = kEntering;
    // Counts on the exit path being the entry path reversed: with 5 points and exit point 2 ahead,
    // he makes for entry point 3, the one he has just passed.
    m_next = uint8_t(count - m_next);
    // Already crossing a corner, he finishes that stretch first and then heads for the new point.
    if (m_cornerState == kCorner2) {
        m_turnBack = 1;
        return;
    }
    // A quarter turn left of his way out.
    m_target = uint8_t(m_target - 64);
    SetVelocity(vars, m_target);
    // He swings round one step away, by the signs of the velocity just set: turned from 96 to 32,
    // the spot lies 17 pixels right and 11 up of his place on the path.
    m_corner2X = WholeX() - m_sideX + 17 * Sign(m_vx);
    m_corner2Y = WholeY() - m_sideY + 11 * Sign(m_vy);
    m_cornerState = kCorner2;
    m_turnBack = 1;
}

void CBuerger::ChooseNext(const CCreatureVars&) {
    const uint8_t sequence = GetSequence();
    if (m_pathState == kWandering) {
        // Anything but walking is played once and followed by walking, so two gestures never come
        // in a row.
        if (sequence != kWalk) {
            m_anim.SetNext(kWalk);
            return;
        }
        // Each of the three interludes has one chance in 32; otherwise what is already set to
        // follow stays.
        switch (CreatureRandBelow(32)) {
        case 0: m_anim.SetNext(kGesture); break;
        case 1: m_anim.SetNext(0x84); break;
        case 2: m_anim.SetNext(5); break;
        default: break;
        }
        return;
    }
    // No new choice is made on the way to the second corner point, so a figure in the way does not
    // halt him there.
    if (m_cornerState == kCorner2) return;
    bool onTarget = false;
    if (const std::vector<TownPoint>* path = PathOf(m_pathState, m_path); path && m_next < path->size()) {
        if (const CLightningView* view = GetView()) {
            IsoTile mine, goal;
            view->PixelToTile(WholeX(), WholeY(), &mine);
            view->PixelToTile((*path)[m_next].col, (*path)[m_next].row, &goal);
            // On the tile of his next point he may be about to turn, so what lies straight ahead
            // does not hold him up.
            onTarget = mine == goal;
        }
    }
    // A blocked walker gestures and then walks again, since the check applies only while walking;
    // if the way is still barred when that walk ends, he waits once more. A hurrying one is not
    // held up.
    const bool blocked = sequence == kWalk && !m_hurrying && !onTarget && !m_checker.CanMove(*this, direction, true, true);
    m_anim.SetNext(blocked ? kGesture : kWalk);
}

// Returns true when the figure is to go, the reverse of WalkStep.
bool CBuerger::Update() {
    const CCreatureVars* vars = GetClassData();
    // A class without a loaded file has nothing to show.
    if (!vars) return true;
    // Kept from before the step so that the change from entering to wandering is reported in the
    // one update where it happens; children are not reported.
    const uint8_t before = m_pathState;
    const bool keep = WalkStep(*vars);
    if (keep && before == kEntering && m_pathState == kWandering && GetClassFlags() != kChildType)
        if (CLightningView* view = GetView()) view->CitizenArrived(*this);
    return !keep;
}

void InstallCitizenCalls() {
    // Starts from the calls already set, so entries not assigned here are kept. The casts make
    // figures of other classes fall through to a harmless answer or a plain Reposition.
    CLightningView::CitizenCalls calls = CLightningView::GetCitizenCalls();
    calls.enterPath = [](CCreature& c, uint32_t road) {
        auto* b = dynamic_cast<CBuerger*>(&c);
        const CCreatureVars* vars = b ? b->GetClassData() : nullptr;
        // The range is tested before narrowing, as road 256 would otherwise become 0. The figure
        // joins the exit path from where it stands.
        return vars && road < 256 && b->EnterPath(*vars, uint8_t(road), false);
    };
    calls.replan = [](CCreature& c) {
        auto* b = dynamic_cast<CBuerger*>(&c);
        if (const CCreatureVars* vars = b ? b->GetClassData() : nullptr) b->OnPathPointReached(*vars);
    };
    calls.placeOnRoad = [](CCreature& c, const CLightningView::CitizenCalls::RoadStart& s) {
        if (auto* b = dynamic_cast<CBuerger*>(&c))
            b->PlaceOnRoad(s.x, s.y, s.direction, s.speedX, s.speedY, uint8_t(s.road), s.pointsDone);
        else
            c.Reposition(s.x, s.y, s.direction);
    };
    calls.gatewayOf = [](const CCreature& c) {
        const auto* b = dynamic_cast<const CBuerger*>(&c);
        // Gives -1 for a wandering citizen, whose path number is merely left over from his last
        // road.
        return b && b->GetPathState() != CBuerger::kWandering ? int(b->GetPathNumber()) : -1;
    };
    CLightningView::SetCitizenCalls(calls);
}

} // namespace velmora
