/*
 * Moves a carriage along the middle line of a town road so that its place on the road follows the
 * count kept in an event record. Spawn picks a picture variant and a road, measures the road leg
 * by leg and links the carriage into a shared chain. RefreshAll copies the event's count into a
 * progress of 0 to 255, and Update turns that progress plus the clock time since then into a
 * distance, walks the legs up to it and chooses the frame. The chain does not own its members, so
 * a carriage unlinks itself on removal and on destruction. Position, direction and frame may
 * change only between Leave and Enter, because both work from the current values.
 */
#include "creatures/Kutsche.h"

#include "2DLib/FrameClock.h"
#include "creatures/CreatureAnim.h"
#include "creatures/CreatureClasses.h"
#include "rules/LandWagons.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "townview/CreatureArray.h"
#include "townview/LightningView.h"
#include "ui/Session.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace velmora {

namespace {

// Returned by reference so that Spawn and Unchain can replace the head itself. The chain holds
// plain pointers, so a carriage must be unlinked before its memory goes.
CKutsche*& ChainHead() {
    static CKutsche* head = nullptr;
    return head;
}

// The street path sets whose first three paths edge the roads.
constexpr int kFirstEdgeKind = 1, kSecondEdgeKind = 2;

// Null covers a missing view or state, a negative index and an empty record alike. Spawn then
// treats the carriage as leaving with no known destination, and RefreshAll lets go of the event.
const CEvent* WagonEvent(const CLightningView* view, int32_t event) {
    const CGameState* state = view ? view->GetGameState() : nullptr;
    const CEvent* e = state && event >= 0 ? state->events.GetEvent(uint32_t(event)) : nullptr;
    // A record that has become another event since is no wagon of ours.
    return e && e->type == EREIGNIS_GEBURTSTAG ? e : nullptr;
}

// A vector scaled to length 256 (integer division); none stays none.
void ScaleTo256(int64_t& x, int64_t& y) {
    // Truncation makes the result slightly short: (3, 4) has length 5 and becomes (153, 204).
    const auto length = int64_t(std::sqrt(double(x * x + y * y)));
    if (length == 0) return;
    x = x * 256 / length;
    y = y * 256 / length;
}

// While anchoring, the carriage stands 33 pixels higher and its frame and
// shadow reach 33 pixels further down: the picture stays, the depth moves.
class RaisedForDepth {
public:
    RaisedForDepth(CKutsche& c, const CCreatureVars* vars) : m_c(c) {
        if (vars) {
            // These records belong to the variant, which other carriages share, so the shift must
            // be undone before anyone else reads them. The pointers are kept so that the
            // destructor restores the very records that were changed, whatever the carriage's
            // frame is by then.
            m_frame = const_cast<CreatureSpriteRecord*>(vars->Frame(c.direction, c.frame));
            m_shadow = const_cast<CreatureSpriteRecord*>(vars->ShadowFrame(c.direction, c.frame));
        }
        if (m_frame) m_frame->dy = int16_t(m_frame->dy + CKutsche::kDepthShift);
        if (m_shadow) m_shadow->dy = int16_t(m_shadow->dy + CKutsche::kDepthShift);
        c.y -= CKutsche::kDepthShift << 16;
    }
    ~RaisedForDepth() {
        if (m_frame) m_frame->dy = int16_t(m_frame->dy - CKutsche::kDepthShift);
        if (m_shadow) m_shadow->dy = int16_t(m_shadow->dy - CKutsche::kDepthShift);
        m_c.y += CKutsche::kDepthShift << 16;
    }
    RaisedForDepth(const RaisedForDepth&) = delete;
    RaisedForDepth& operator=(const RaisedForDepth&) = delete;

private:
    CKutsche& m_c;
    CreatureSpriteRecord* m_frame = nullptr;
    CreatureSpriteRecord* m_shadow = nullptr;
};

} // namespace

// Covers a carriage destroyed without OnRemove; after OnRemove the call does nothing.
CKutsche::~CKutsche() { Unchain(); }

CCreatureVarsList& CKutsche::Variants() {
    static CCreatureVarsList list;
    return list;
}

const CCreatureVars* CKutsche::GetClassData() const { return Variants().At(m_variant); }

bool CKutsche::Load(const std::string& path) {
    // The count before loading tells KeepVariantWithFrames where the newly read variants begin. It
    // stands first in the return expression so that it runs even when the load failed.
    const size_t before = Variants().Count();
    const bool ok = CCreature::Load(path);
    return KeepVariantWithFrames(Variants(), before, path) && ok;
}

CKutsche* CKutsche::First() { return ChainHead(); }

void CKutsche::Unchain() {
    // A carriage whose Spawn was refused was never linked, and one may be unlinked twice, by
    // OnRemove and then by the destructor. The flag makes both cases return at once.
    if (!m_chained) return;
    for (CKutsche** link = &ChainHead(); *link; link = &(*link)->m_next)
        if (*link == this) {
            *link = m_next;
            break;
        }
    m_next = nullptr;
    m_chained = false;
}

std::vector<CKutsche::Point> CKutsche::RoadCentres(const CLightningView& view, int road) {
    return RoadCentres(view.GetPaths(), road);
}

std::vector<CKutsche::Point> CKutsche::RoadCentres(const PathLists& paths, int road) {
    const auto& firsts = paths[kFirstEdgeKind];
    const auto& seconds = paths[kSecondEdgeKind];
    if (road < 0 || size_t(road) >= firsts.size() || size_t(road) >= seconds.size() || road >= kRoadCount) return {};
    const std::vector<TownPoint>& a = firsts[size_t(road)];
    const std::vector<TownPoint>& b = seconds[size_t(road)];
    // Two edges of different lengths meet only as far as the shorter goes.
    const size_t n = std::min({a.size(), b.size(), size_t(255)});
    std::vector<Point> centres(n);
    for (size_t i = 0; i < n; ++i) {
        const TownPoint& p = a[i];
        // The second edge runs the opposite way, so it is read from the end of the shared length.
        // With 4 and 6 points, n is 4: a[0] meets b[3], a[3] meets b[0], and the last two points
        // of b go unused.
        const TownPoint& q = b[n - 1 - i];
        centres[i] = {int32_t((uint32_t(p.col) + uint32_t(q.col)) >> 1), int32_t((uint32_t(p.row) + uint32_t(q.row)) >> 1)};
    }
    return centres;
}

int CKutsche::ChooseRoad(const PathLists& paths, Point middle, bool arriving, int64_t wx, int64_t wy) {
    std::vector<Point> centres[kRoadCount];
    for (int r = 0; r < kRoadCount; ++r) {
        centres[r] = RoadCentres(paths, r);
        // One unusable road refuses all three, since the choice below compares every pair.
        if (centres[r].size() < 2) return -1;
    }
    // The road apart from the other two: the third of the pair whose first
    // points lie farthest apart.
    int64_t farthest = -1;
    int special = 0;
    for (int a = 0; a < kRoadCount; ++a)
        for (int b = a + 1; b < kRoadCount; ++b) {
            const int64_t dx = centres[a][0].x - centres[b][0].x, dy = centres[a][0].y - centres[b][0].y;
            if (dx * dx + dy * dy > farthest) {
                farthest = dx * dx + dy * dy;
                // The three indexes add up to 3, so the pair 0 and 2 leaves road 1. The strict
                // comparison keeps the first pair on a tie.
                special = kRoadCount - a - b;
            }
        }
    if (arriving) return special;
    // Of the other two, the road that points best toward the destination.
    ScaleTo256(wx, wy);
    int64_t best = -1;
    int chosen = special;
    for (int r = 0; r < kRoadCount; ++r) {
        if (r == special) continue;
        const TownPoint& edge = paths[kFirstEdgeKind][size_t(r)].front();
        int64_t vx = edge.col - middle.x, vy = edge.row - middle.y;
        ScaleTo256(vx, vy);
        const int64_t sx = vx + wx, sy = vy + wy;
        if (sx * sx + sy * sy > best) {
            best = sx * sx + sy * sy;
            chosen = r;
        }
    }
    return chosen;
}

uint32_t CKutsche::LegLength(const Point& a, const Point& b) {
    const auto dx = uint32_t(std::abs(b.x - a.x)), dy = uint32_t(std::abs(b.y - a.y));
    // The factor weighs height against width: a leg of 40 across and 33 down counts 33 * 17 / 11 =
    // 51, not 40.
    return std::max(dx, dy * 17 / 11);
}

uint8_t CKutsche::HeadingAt(uint8_t from, uint8_t to) const {
    const Point& a = m_centres[from];
    const Point& b = m_centres[to];
    return DirectionFromDelta(b.x - a.x, b.y - a.y);
}

uint8_t CKutsche::LegEnd(uint8_t from, uint8_t to) const {
    const uint8_t heading = HeadingAt(from, to);
    // Points that do not change the heading are merged into one leg, so a leg ends at a bend or at
    // the road's last point in the driving direction. Turn frames therefore play only at real
    // bends.
    while (true) {
        const int after = int(to) + Way();
        if (after < 0 || after >= int(m_pointCount) || HeadingAt(to, uint8_t(after)) != heading) return to;
        to = uint8_t(after);
    }
}

void CKutsche::AimAt(uint8_t i) {
    const Point& from = m_centres[m_prevPoint];
    const Point& to = m_centres[i];
    m_nextPoint = i;
    m_legLength = LegLength(from, to);
    m_legDone = 0;
    // m_prevPoint must already be set. The heading is taken from the first short step of the leg,
    // which LegEnd has found equal for the steps it merged.
    m_heading = HeadingAt(m_prevPoint, uint8_t(m_prevPoint + Way()));
}

void CKutsche::PlaceOnLeg() {
    const Point& from = m_centres[m_prevPoint];
    const Point& to = m_centres[m_nextPoint];
    // Two points in the same place give a leg of length 0, and the minimum of 1 keeps the division
    // valid. The 64-bit products leave room for the 16.16 shift.
    const int64_t length = std::max<int64_t>(m_legLength, 1);
    x = int32_t((int64_t(from.x) << 16) + (int64_t(to.x - from.x) << 16) * m_legDone / length);
    y = int32_t((int64_t(from.y) << 16) + (int64_t(to.y - from.y) << 16) * m_legDone / length);
}

bool CKutsche::IsTurnPoint(uint8_t i, uint8_t* before, uint8_t* after) const {
    // The first and last points have no neighbour on one side and so are no turns; the two outputs
    // are then left unset.
    const int back = int(i) - Way(), ahead = int(i) + Way();
    if (back < 0 || back >= int(m_pointCount) || ahead < 0 || ahead >= int(m_pointCount)) return false;
    *before = HeadingAt(uint8_t(back), i);
    *after = HeadingAt(i, uint8_t(ahead));
    return *before != *after;
}

bool CKutsche::Spawn(int32_t, int32_t, uint32_t, uint16_t slot, uint32_t event) {
    index = slot;
    m_event = int32_t(event);
    CLightningView* view = GetView();
    const size_t count = Variants().Count();
    if (!view || count == 0) return false;
    // The limit of 255 keeps the index within a byte and clear of 255, the value m_variant holds
    // before a spawn.
    m_variant = uint8_t(CreatureRandBelow(uint32_t(std::min<size_t>(count, 255))));
    const CCreatureVars* vars = GetClassData();
    const CEvent* e = WagonEvent(view, m_event);
    const uint32_t shown = uint32_t(view->GetTown()) & 0x7F;
    // This must be settled before any leg is measured, because Way() reads it to tell which
    // direction along the points is forward.
    m_arriving = e && e->U8At(wagon::kDestination) == shown ? 1 : 0;
    // The way to the destination on the chart.
    int64_t wx = 0, wy = 0;
    const CGameState* state = view->GetGameState();
    if (!m_arriving && state && e) {
        const CWorld& world = state->world;
        const uint8_t to = e->U8At(wagon::kDestination);
        if (to < kMaxTowns && shown < kMaxTowns) {
            const TownTableEntry& a = state->townTable.Get(world.townTableIndex[shown]);
            const TownTableEntry& b = state->townTable.Get(world.townTableIndex[to]);
            wx = b.symbolX - a.symbolX;
            wy = b.symbolY - a.symbolY;
        }
    }
    IsoTile middle{view->GetMapWidth() / 2, view->GetMapHeight() / 2};
    Point centre;
    view->TileToPixel(&middle, &centre.x, &centre.y);
    const int road = ChooseRoad(view->GetPaths(), centre, m_arriving != 0, wx, wy);
    // A road of fewer than two points goes nowhere: no carriage drives it.
    if (road < 0) return false;
    m_road = uint8_t(road);
    m_centres = RoadCentres(view->GetPaths(), m_road);
    m_pointCount = uint8_t(m_centres.size());
    const uint8_t start = m_arriving ? 0 : uint8_t(m_pointCount - 1);
    // The length the carriage drives: its legs from bend to bend, each
    // measured along x or along y, whichever takes longer, so that a
    // street running down the screen counts as fully as one across it.
    m_length = 0;
    // These are the same legs Update will drive, found by the same LegEnd calls, so their sum
    // matches the distance walked. A different split here would make the carriage stop early or
    // overrun its last leg.
    for (int from = start, end = m_arriving ? m_pointCount - 1 : 0; from != end;) {
        const uint8_t to = LegEnd(uint8_t(from), uint8_t(from + Way()));
        m_length += LegLength(m_centres[size_t(from)], m_centres[to]);
        from = to;
    }
    m_travelled = 0;
    // Until the next RefreshAll the carriage counts as being at the start of its road. If the
    // event has already counted further, one Update then covers the whole gap.
    m_progress = 0;
    m_interpolationStart = GetGameClock();
    x = m_centres[start].x << 16;
    y = m_centres[start].y << 16;
    m_prevPoint = start;
    AimAt(LegEnd(start, uint8_t(start + Way())));
    direction = m_heading;
    if (vars) {
        m_driveSeq = CCreatureAnim::FindSequence(*vars, kDriveSequence);
        m_turnRightSeq = CCreatureAnim::FindSequence(*vars, kTurnRightSequence);
        m_turnLeftSeq = CCreatureAnim::FindSequence(*vars, kTurnLeftSequence);
        // The links must exist and the frame must be chosen before Enter, which anchors the
        // carriage by its current direction and frame.
        AllocateLinks(vars->largestPartCount);
        ChooseFrame();
        Enter(nullptr);
    }
    m_next = ChainHead();
    ChainHead() = this;
    m_chained = true;
    m_leave = 0;
    return true;
}

// Lowered by the same kDepthShift that Leave and Enter take off the position; change them
// together.
uint32_t CKutsche::GetSortKey() const { return CCreature::GetSortKey() - uint32_t(kDepthShift); }

void CKutsche::Leave(Rect* merged) {
    RaisedForDepth raised(*this, GetClassData());
    UnanchorAndInvalidate(GetClassData(), merged);
}

void CKutsche::Enter(const Rect* merged) {
    RaisedForDepth raised(*this, GetClassData());
    AnchorAndInvalidate(GetClassData(), merged);
}

void CKutsche::OnRemove() {
    // Without a view, class data or links there is no anchoring to undo, but the carriage must
    // still leave the chain.
    if (GetView() && GetClassData() && GetLinkCount()) Leave(nullptr);
    Unchain();
}

bool CKutsche::OutsideView(int32_t margin) const {
    const CLightningView* view = GetView();
    if (!view) return true;
    const int32_t px = WholeX(), py = WholeY();
    // With a scroll position of 500 and a margin of 100, x = 399 is outside and x = 400 is still
    // inside. A carriage without a view counts as outside.
    return px < view->GetScrollX() - margin || py < view->GetScrollY() - margin ||
           px > view->GetScrollX() + view->GetWidth() + margin || py > view->GetScrollY() + view->GetHeight() + margin;
}

void CKutsche::ChooseFrame() {
    const CCreatureVars* vars = GetClassData();
    if (!vars) return;
    const auto sequence = [&](uint8_t entry) -> const CreatureSequence* {
        return entry < vars->sequences.size() ? &vars->sequences[entry] : nullptr;
    };
    uint8_t drawn = m_heading;
    // The current frame stays when the sequence wanted is missing from the class data.
    uint32_t chosen = frame;
    uint8_t before = 0, after = 0;
    const auto toNext = int32_t(m_legLength - m_legDone), fromPrev = int32_t(m_legDone);
    // The heading change is read as a signed byte: from 2 to 1 gives -1 and picks the left turn.
    const auto turnOf = [&](uint8_t b, uint8_t a) { return sequence(int8_t(uint8_t(a - b)) < 0 ? m_turnLeftSeq : m_turnRightSeq); };
    if (toNext <= kTurnReach && IsTurnPoint(m_nextPoint, &before, &after)) {
        if (const CreatureSequence* s = turnOf(before, after)) {
            const uint32_t mid = s->first + (s->last - s->first) / 2;
            // The first half of the turn plays on the way to the bend. For frames 10 to 17 the
            // middle is 13, and 17 pixels before the bend gives frame 10, the bend itself 10 + 4 *
            // 17 / 18 = 13. Dividing by 18, one more than the reach, keeps the result from passing
            // the middle.
            chosen = s->first + (mid - s->first + 1) * uint32_t(kTurnReach - toNext) / 18;
        }
    } else if (fromPrev <= kTurnReach && IsTurnPoint(m_prevPoint, &before, &after)) {
        if (const CreatureSequence* s = turnOf(before, after)) {
            const uint32_t mid = s->first + (s->last - s->first) / 2;
            chosen = mid + 1 + (s->last - mid) * uint32_t(fromPrev) / 18;
            // The second half continues with the pictures of the old heading, since the turn
            // sequence started in that direction; frames 14 to 17 follow in the example above.
            drawn = before;
        }
    } else if (const CreatureSequence* s = sequence(m_driveSeq)) {
        // Adding the turn reach makes the wheel cycle start afresh as a turn ends: 18 pixels past
        // the bend gives (18 + 17) % 34 = 1. With 8 frames, half a wheel turn of 17 pixels shows
        // the fifth.
        chosen = s->first + (s->last - s->first + 1) * uint32_t((fromPrev + kTurnReach) % kWheelTurn) / uint32_t(kWheelTurn);
    }
    direction = drawn;
    const uint32_t frames = vars->FrameCount(drawn);
    // Directions may have differing numbers of frames, so an index beyond this one's falls back to
    // frame 0.
    frame = uint8_t(chosen < frames ? chosen : 0);
}

bool CKutsche::Update() {
    CLightningView* view = GetView();
    // The view that lost its roads (another place shown) has no road for it.
    if (m_leave || !view || !GetClassData() || m_pointCount < 2 || view->GetPaths()[kFirstEdgeKind].size() <= m_road ||
        view->GetPaths()[kSecondEdgeKind].size() <= m_road)
        return true;
    const uint32_t e = GetGameClock() - m_interpolationStart;
    const uint64_t L = m_length;
    // One step of progress is 1/255 of the road, and f is the part of it already driven. With a
    // length of 510, progress 100 and half a tick gone, the target is 200 + 1 = 201. Once the tick
    // is overdue f stays at the full step, 2, so the carriage waits there for RefreshAll.
    uint64_t f = L / 255;
    if (TheSession().timeMode == kTimeNormal) {
        const uint32_t msPerTick = std::max<uint32_t>(TheSession().msPerTick, 1);
        if (e <= msPerTick) f = L * e / (uint64_t(msPerTick) * 255);
    } else if (e <= kOtherModesTickMs) {
        f = L * e / (uint64_t(kOtherModesTickMs) * 255);
    }
    uint64_t target = uint64_t(m_progress) * L / 255 + f;
    if (target >= L) {
        if (OutsideView(kGoneMargin)) return true;
        // At the end of its road the carriage waits just short of the last
        // point, where it would be taken off the map.
        target = L ? L - 1 : 0;
    }
    // The carriage does not drive backwards when the progress falls, and it is not anchored anew
    // when it would not move.
    if (target <= m_travelled) return false;

    Rect old;
    // The old tiles must be left while position, direction and frame are still those it was
    // anchored with. The rectangle collected here goes to Enter, which takes it together with the
    // new place.
    Leave(&old);
    uint64_t left = target - m_travelled;
    m_travelled = uint32_t(target);
    bool gone = false;
    // One step may cross several bends. With 10 pixels left on a leg and 25 to drive, the carriage
    // reaches the bend and goes 15 into the next leg.
    while (left > 0) {
        const uint64_t reach = m_legLength - m_legDone;
        if (left < reach) {
            m_legDone += uint32_t(left);
            PlaceOnLeg();
            break;
        }
        if (m_nextPoint == 0) {
            // A leaving carriage has driven off the map.
            gone = true;
            break;
        }
        const Point& p = m_centres[m_nextPoint];
        // Set here because a step that ends exactly on a bend leaves the loop without a call to
        // PlaceOnLeg.
        x = p.x << 16;
        y = p.y << 16;
        if (m_nextPoint + 1 == m_pointCount) {
            m_legDone = m_legLength;
            break;
        }
        left -= reach;
        m_prevPoint = m_nextPoint;
        AimAt(LegEnd(m_prevPoint, uint8_t(m_prevPoint + Way())));
        // As an arriving carriage starts its last leg, the arrived ones whose event is gone are
        // marked and finish at their next Update. This clears those waiting at the end of the
        // road; the carriage marks itself too if it has no event.
        if (m_arriving && m_nextPoint + 1 == m_pointCount)
            for (CKutsche* c = ChainHead(); c; c = c->m_next)
                if (c->m_arriving && c->m_event < 0) c->m_leave = 1;
    }
    if (gone) {
        Invalidate();
        return true;
    }
    ChooseFrame();
    Enter(&old);
    return false;
}

void CKutsche::RefreshAll() {
    const uint32_t now = GetGameClock();
    for (CKutsche* c = ChainHead(); c; c = c->m_next) {
        // Letting go is lasting: with m_event at -1, a later event in the same slot is not taken
        // up.
        const CEvent* e = WagonEvent(c->GetView(), c->m_event);
        // A wagon whose event is gone drives on to the end of its road.
        if (!e) c->m_event = -1;
        const uint8_t count = e ? e->U8At(wagon::kCountdown) : 255;
        // A count of 55 means progress 200 for an arriving carriage and 55 for a leaving one. The
        // start time must be reset along with it, or the fraction of the old tick would be added
        // to the new progress.
        c->m_progress = !e ? 255 : c->m_arriving ? uint8_t(255 - count) : count;
        c->m_interpolationStart = now;
    }
}

// Expects a real index, since -1 marks carriages already released. A leaving carriage finishes at
// its next Update; an arriving one drives on, as RefreshAll gives it full progress. Only the
// newest match is released.
void CKutsche::ReleaseForEvent(int32_t event) {
    for (CKutsche* c = ChainHead(); c; c = c->m_next)
        if (c->m_event == event) {
            c->m_event = -1;
            if (!c->m_arriving) c->m_leave = 1;
            return;
        }
}

uint16_t CKutsche::NearestOnRoad(int32_t px, int32_t py, uint8_t road) {
    uint32_t nearest = 0xFFFF;
    for (const CKutsche* c = ChainHead(); c; c = c->m_next) {
        if (c->m_road != road) continue;
        // Weighs height as LegLength does: 20 across and 22 down count as 34.
        const uint32_t dx = uint32_t(std::abs(px - c->WholeX())), dy = uint32_t(std::abs(py - c->WholeY())) * 17 / 11;
        nearest = std::min(nearest, uint32_t(uint16_t(std::max(dx, dy))));
    }
    return uint16_t(nearest);
}

} // namespace velmora
