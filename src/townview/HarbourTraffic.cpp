/*
 * Sails ships in and out of the shown town's harbour. SetTown copies the town's lanes, makes one
 * slot per lane and fills the slots from the remembered berths and the ship lists. Tick brings
 * each slot's state and passage parameter into line with the ship's state and timer; UpdateFrame
 * runs the parameter on between ticks, and MoveActor turns it into a pose on the lane. One slot
 * number indexes actors, links, lanes, states and parameters. The berth table is kept per town and
 * outlives a change of town. GetWind stands apart and eases the shown town's wind.
 */
#include "townview/HarbourTraffic.h"

#include "2DLib/FrameClock.h"
#include "battles/Direction.h"
#include "battles/ShipActor.h"
#include "session/GameSession.h"
#include "ships/Convoy.h"
#include "ships/Ship.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "townview/LightningView.h"
#include "ui/FrontEnd.h"
#include "ui/Session.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownMapFile.h"
#include "world/TownTable.h"
#include "world/World.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace velmora {

namespace {

// The lanes come in view pixels; the walk goes in a square space whose y is
// stretched by 34 / 22, and hands sound positions back squeezed again.
constexpr int32_t kSquareNum = 34, kSquareDen = 22;
// Both divisions drop the fraction, so there and back can lose a unit: 10 becomes 15, and 15
// becomes 9. Lanes and poses therefore stay in square space and are turned back just for a sound.
int32_t ToSquare(int32_t y) { return y * kSquareNum / kSquareDen; }
int32_t ToView(int32_t y) { return y * kSquareDen / kSquareNum; }

// round(atan(i / 64) × 128 / π): the angle of a slope in heading units.
constexpr uint8_t kArcTangent[65] = {0,  1,  1,  2,  3,  3,  4,  4,  5,  6,  6,  7,  8,  8,  9,  9,  10,
                                     11, 11, 12, 12, 13, 13, 14, 15, 15, 16, 16, 17, 17, 18, 18, 19, 19,
                                     20, 20, 21, 21, 22, 22, 23, 23, 24, 24, 25, 25, 25, 26, 26, 27, 27,
                                     27, 28, 28, 29, 29, 29, 30, 30, 30, 31, 31, 31, 32, 32};

// The lane walk: the last 100 units of a passage lie beyond the sea end,
// the first 64 parameter units gather speed from rest, corners are rounded
// over 128 units either side.
constexpr int64_t kBeyondSeaEnd = 100;
// WalkLane spreads the lane's length plus 100 over this many parameter units; a lane of 1884 moves
// one unit of distance per unit of parameter.
constexpr int64_t kWalkSpan = 1984;
constexpr int32_t kGathering = 64, kGatheringEnd = 128, kCornerReach = 128;
constexpr uint8_t kFullStage = 4;
constexpr int32_t kPatrolStop = 1024;

// v / 65536 rounded to the nearest, halves away from zero.
int64_t Round16(int64_t v) { return v >= 0 ? (v + 0x8000) >> 16 : -((-v + 0x8000) >> 16); }
int64_t Round32(int64_t v) { return v >= 0 ? (v + 0x80000000LL) >> 32 : -((-v + 0x80000000LL) >> 32); }

struct Point64 {
    int64_t x, y;
};

// A point `distance` on from (x, y) along a heading.
Point64 Along(int64_t x, int64_t y, uint8_t heading, int64_t distance) {
    return {x + Round16(distance * SineOf(heading)), y - Round16(distance * CosineOf(heading))};
}

int32_t SegmentLength(const CHarbourTraffic::LaneCopy& lane, int k) {
    const int64_t dx = lane.x[size_t(k + 1)] - lane.x[size_t(k)], dy = lane.y[size_t(k + 1)] - lane.y[size_t(k)];
    return int32_t(DistanceRoot(dx * dx + dy * dy));
}

uint8_t SegmentHeading(const CHarbourTraffic::LaneCopy& lane, int k) {
    return CHarbourTraffic::HeadingOf(lane.x[size_t(k + 1)] - lane.x[size_t(k)], lane.y[size_t(k + 1)] - lane.y[size_t(k)]);
}

// The rounded corner at lane point k: s from -128 (on the incoming leg) to
// 128 (on the outgoing one), the corner its control point.
CHarbourTraffic::Pose Corner(const CHarbourTraffic::LaneCopy& lane, int k, int64_t s) {
    const uint8_t in = SegmentHeading(lane, k - 1), out = SegmentHeading(lane, k);
    // t runs from 0 to 256. The corner is the origin, so the middle term of the quadratic curve
    // drops out and the two end offsets remain, weighted by squares out of 65536. Halfway, at t =
    // 128, each weighs a quarter: turning from heading 64 to 128 puts the ship 32 left of the
    // corner and 32 below it.
    const int64_t t = std::clamp<int64_t>(s + kCornerReach, 0, 2 * kCornerReach);
    const int64_t back = (2 * kCornerReach - t) * (2 * kCornerReach - t), on = t * t;
    // The curve's start and end as offsets from the corner, 16.16.
    const int64_t startX = -kCornerReach * SineOf(in), startY = kCornerReach * CosineOf(in);
    const int64_t endX = kCornerReach * SineOf(out), endY = -kCornerReach * CosineOf(out);
    CHarbourTraffic::Pose pose;
    pose.x = int32_t(lane.x[size_t(k)] + Round32(back * startX + on * endX));
    pose.y = int32_t(lane.y[size_t(k)] + Round32(back * startY + on * endY));
    // The signed byte takes the shorter way round: from 250 to 10 is a turn of 16, not -240, and
    // halfway the heading is 2.
    const int32_t turn = int8_t(uint8_t(out - in));
    pose.heading = uint8_t(in + turn * t / (2 * kCornerReach));
    pose.stage = kFullStage;
    return pose;
}

} // namespace

CHarbourTraffic& HarbourTraffic() {
    static CHarbourTraffic traffic;
    return traffic;
}

CHarbourTraffic::CHarbourTraffic() { Reset(); }

CHarbourTraffic::~CHarbourTraffic() {
    // No view outlives the run's traffic: the actors go without telling one.
    m_View = nullptr;
    Clear();
}

void CHarbourTraffic::Reset() {
    // The berths of all towns are forgotten here; Clear leaves them, so a change of town keeps
    // them.
    for (auto& town : m_Berths) town.fill(kNoShip);
    Clear();
    m_Town = kNoPlace;
    m_WindTime = 0;
}

void CHarbourTraffic::Detach(const CLightningView* view) {
    // A view that is no longer the attached one must not take down the actors of its successor.
    if (m_View != view) return;
    Clear();
    m_Town = kNoPlace;
    m_View = nullptr;
}

const CGameState* CHarbourTraffic::State() const { return m_View ? m_View->GetGameState() : nullptr; }

void CHarbourTraffic::Clear() {
    // Each actor's destructor lets its figure go.
    for (uint16_t slot = 0; slot < actors.size(); ++slot) actors[slot].reset();
    actors.clear();
    previousLinks.clear();
    nextLinks.clear();
    listHead = freeHead = kNone;
    actorCount = actorCapacity = 0;
    m_Lanes.clear();
    m_Lengths.clear();
    m_States.fill(kAtBerth);
    m_Parameters.fill(0);
    m_BaseParameters.fill(0);
}

uint16_t CHarbourTraffic::BerthHolder(uint32_t town, uint32_t lane) const {
    return town < kBerthTowns && lane < kLanes ? m_Berths[town][lane] : kNoShip;
}

void CHarbourTraffic::SetBerth(uint16_t slot, uint16_t ship) {
    if (m_Town >= 0 && uint32_t(m_Town) < kBerthTowns && slot < kLanes) m_Berths[size_t(m_Town)][slot] = ship;
}

// --- Lanes -----------------------------------------------------------------------------------

uint8_t CHarbourTraffic::HeadingOf(int32_t dx, int32_t dy) {
    // Halving both keeps the slope about the same; dy can reach 0 by it, so the level case is
    // tested afterwards.
    while (std::abs(dx) > 32767) {
        dx /= 2;
        dy /= 2;
    }
    if (dy == 0) return dx > 0 ? 64 : 192;
    // r is |dx / dy| in 16.16. Up to 45 degrees it indexes the table in 64 steps; beyond that the
    // table is read for the inverse slope and the angle taken from 64. For dx = 100 and dy = 100,
    // r is 65536, the angle 32 and the heading 128 - 32 = 96.
    const int64_t r = std::abs(int64_t(dx) * 65536 / dy);
    const uint8_t a = r <= 65536 ? kArcTangent[(r + 512) / 1024]
                                 : uint8_t(64 - kArcTangent[std::min<int64_t>(((int64_t(1) << 30) / r + 128) / 256, 64)]);
    if (dy < 0) return dx >= 0 ? a : uint8_t(256 - a);
    return dx >= 0 ? uint8_t(128 - a) : uint8_t(128 + a);
}

int32_t CHarbourTraffic::Sine(uint8_t heading) { return SineOf(heading); }

CHarbourTraffic::LaneCopy CHarbourTraffic::CopyLane(const std::vector<std::array<int32_t, 2>>& points) {
    LaneCopy copy;
    // A lane longer than the copy holds keeps its berth end: the points
    // nearest the sea go.
    const size_t m = std::min<size_t>(points.size(), kLaneCopyPoints - 1);
    const size_t skip = points.size() - m;
    for (size_t i = 0; i < m; ++i) {
        // The points come sea end first and are stored turned round: of three, the berth lands at
        // index 1 and the sea end at 3, so a walk starts at the berth. Index 0 stays unused.
        const size_t at = m - i;
        copy.x[at] = points[skip + i][0];
        copy.y[at] = ToSquare(points[skip + i][1]);
        copy.kind[at] = at == 1 ? 2 : at == m ? 1 : 0;
    }
    copy.count = uint8_t(m + 1);
    return copy;
}

int32_t CHarbourTraffic::LaneLength(const std::vector<std::array<int32_t, 2>>& points) {
    int64_t length = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        const int64_t dx = points[i][0] - points[i - 1][0];
        const int64_t dy = ToSquare(points[i][1]) - ToSquare(points[i - 1][1]);
        length += DistanceRoot(dx * dx + dy * dy);
    }
    return int32_t(std::min<int64_t>(length, INT32_MAX / 2));
}

// b counts from the berth in parameter units whichever way the ship goes; towardBerth changes the
// rounding of the stage and the heading. Legs are used up one by one until b ends inside one,
// which gives the pose.
CHarbourTraffic::Pose CHarbourTraffic::WalkLane(const LaneCopy& lane, int32_t length, int32_t b, bool towardBerth) {
    Pose pose;
    if (lane.count < 2) return pose;
    pose.x = lane.x[1];
    pose.y = lane.y[1];
    // A lane of one point has nowhere to go: its ship stays at the berth.
    if (lane.count < 3) return pose;
    b = std::clamp(b, 0, kFullParameter);
    // Distance per parameter unit, 16.16. The added 100 keeps it above 0 for a lane of length 0,
    // as it divides below.
    const int64_t unit = (int64_t(std::max(length, 0)) + kBeyondSeaEnd) * 65536 / kWalkSpan;
    // Outward the stage rounds up and inward down: at b = 33 a leaving ship has stage 2, an
    // arriving one 1.
    pose.stage = b >= kGatheringEnd ? kFullStage
                 : towardBerth      ? uint8_t(4 * b / kGatheringEnd)
                                    : uint8_t((4 * b + kGatheringEnd - 1) / kGatheringEnd);
    const int last = lane.count - 2;
    int64_t rest = b;
    for (int k = 1; k <= last; ++k) {
        const int32_t segment = SegmentLength(lane, k);
        // The first leg costs 64 units more, since gathering speed covers 64 units less than a
        // full run would.
        const int64_t consumed = int64_t(segment) * 65536 / unit + (k == 1 ? kGathering : 0);
        if (rest > consumed && k < last) {
            rest -= consumed;
            continue;
        }
        // On the first leg the distance is b × b / 256 below 128 and b - 64 from there on. Both
        // give 64 at b = 128, so the ship does not jump.
        const int64_t walked = k > 1 ? rest : rest < kGatheringEnd ? rest * rest / 256 : rest - kGathering;
        const int64_t distance = walked * unit / 65536;
        const uint8_t heading = SegmentHeading(lane, k);
        // Near a leg's end the corner gets a negative s, just after the next leg's start a
        // positive one, so both legs share one curve. The berth and the sea end are not rounded.
        if (k < last && distance > segment - kCornerReach) {
            pose = Corner(lane, k + 1, distance - segment);
        } else if (k > 1 && distance < kCornerReach) {
            pose = Corner(lane, k, distance);
        } else {
            const Point64 at = Along(lane.x[size_t(k)], lane.y[size_t(k)], heading, distance);
            pose.x = int32_t(at.x);
            pose.y = int32_t(at.y);
            pose.heading = heading;
        }
        break;
    }
    // Legs are laid from the berth outward, so an arriving ship faces half a turn round; the byte
    // wraps, 200 becoming 72.
    if (towardBerth) pose.heading = uint8_t(pose.heading + 128);
    return pose;
}

// --- Ships ------------------------------------------------------------------------------------

bool CHarbourTraffic::PassageOf(uint16_t ship, uint16_t* state, uint16_t* timer) const {
    // On failure both outputs stay as they were, so callers preset what a missing ship is to count
    // as.
    const CGameState* game = State();
    const CShip* s = game ? game->ships.GetShip(ship) : nullptr;
    if (!s || s->state == kShipFree) return false;
    *state = s->state;
    *timer = s->timer;
    if (const CConvoy* c = game->ships.GetConvoy(s->convoy); c && c->IsUsed()) {
        *state = c->state;
        // A convoy holding off keeps each ship's own count.
        if (c->state != kShipHoldingOff2) *timer = c->timer;
    }
    return true;
}

uint16_t CHarbourTraffic::Timer(uint16_t ship) const {
    uint16_t state = 0, timer = 0;
    PassageOf(ship, &state, &timer);
    return timer;
}

bool CHarbourTraffic::IsShipInShownTown(uint16_t ship) const {
    const CGameState* game = State();
    const CShip* s = game ? game->ships.GetShip(ship) : nullptr;
    return s && s->state != kShipFree && m_Town >= 0 && int32_t(s->town) == m_Town;
}

// True for a ship that is to be left out: its convoy is in use and flagged, the display option is
// set, and another ship is the lead. The lead itself gets false.
bool CHarbourTraffic::ShowsOnlyLead(uint16_t ship) const {
    const CGameState* game = State();
    const CShip* s = game ? game->ships.GetShip(ship) : nullptr;
    const CConvoy* c = s ? game->ships.GetConvoy(s->convoy) : nullptr;
    return c && c->IsUsed() && (c->flags & kConvoyOwnersOnly) && g_GameOptions.convoyDisplay != 0 && c->lead != ship;
}

// Calls step for the ships of a convoy from its first one on, or from the ship itself when it has
// no usable convoy; a step that answers false ends the walk.
template <class Step> void CHarbourTraffic::WalkConvoy(uint16_t ship, bool stopOutsideTown, Step&& step) {
    const CGameState* game = State();
    if (!game) return;
    const CShipManager& ships = game->ships;
    const CShip* s = ships.GetShip(ship);
    if (!s) return;
    if (const CConvoy* c = ships.GetConvoy(s->convoy); c && c->IsUsed() && ships.GetShip(c->firstShip))
        ship = c->firstShip;
    if (!IsShipInShownTown(ship)) return;
    // A damaged chain never walks for ever: no convoy is longer than the pool.
    for (uint32_t walked = 0; walked <= ships.ShipCount(); ++walked) {
        if (stopOutsideTown && !IsShipInShownTown(ship)) return;
        if (!step(ship)) return;
        const CShip* at = ships.GetShip(ship);
        // A ship without a convoy ends the walk here: SetTown follows the same next link through
        // the port list, so it could lead to ships that are not with this one.
        if (!at || at->convoy == kNoShip || !ships.GetShip(at->next)) return;
        ship = at->next;
    }
}

void CHarbourTraffic::MakeActorAt(uint16_t slot, uint16_t ship) {
    const CGameState* game = State();
    if (!game || slot >= actors.size() || actors[slot]) return;
    const CShip* s = game->ships.GetShip(ship);
    auto actor = std::make_unique<CShipActor>(game->ships, ship, this, slot, uint8_t(0));
    actor->SetPose(0, 0, uint8_t((s ? s->heading : 0) * 16), kFullStage);
    PlaceActor(slot, std::move(actor));
    m_States[slot] = kAtBerth;
}

// Answers the ship's slot, old or new. It does not write the berth; callers do that once they know
// the ship has a slot.
uint16_t CHarbourTraffic::AddActor(uint16_t ship) {
    for (uint16_t slot = listHead, walked = 0; slot != kNone && walked < actors.size(); slot = nextLinks[slot], ++walked)
        if (actors[slot] && actors[slot]->motion.ship == ship) return slot;
    const CGameState* game = State();
    const CShip* s = game ? game->ships.GetShip(ship) : nullptr;
    const uint32_t lanes = LaneCount();
    if (!s || actorCount >= lanes) return kNoSlot;
    const uint32_t local = m_View ? m_View->GetLocalPlayer() : 0xFFFF;
    // Other owners' ships take at most three quarters of the lanes.
    if (s->owner != local && uint32_t(actorCount) * 4 >= lanes * 3) return kNoSlot;
    if (ShowsOnlyLead(ship)) return kNoSlot;
    const CMerchant* owner = game->world.GetMerchant(s->owner);
    const bool own = s->owner == local || (game->seat.severalPlayers && owner && !owner->IsComputer());
    uint16_t slot = kNoSlot;
    // Own ships fill the lanes from the first, others from the last, so the two kinds meet as late
    // as possible.
    for (uint32_t i = 0; i < lanes && slot == kNoSlot; ++i) {
        const uint32_t j = own ? i : lanes - 1 - i;
        if (!actors[j]) slot = uint16_t(j);
    }
    if (slot != kNoSlot) MakeActorAt(slot, ship);
    return slot;
}

// full is set when no lane is free and tells the convoy walk to stop; a ship that AddActor turns
// away for another reason leaves it false, and the walk goes on to the next.
void CHarbourTraffic::StartPassage(uint16_t ship, bool create, bool departs, bool* full) {
    const uint32_t lanes = LaneCount();
    uint16_t slot = kNoSlot;
    for (uint16_t i = 0; i < actors.size(); ++i)
        if (actors[i] && actors[i]->motion.ship == ship) slot = i;
    if (slot == kNoSlot) {
        if (!create) return;
        if (actorCount >= lanes) {
            *full = true;
            return;
        }
        slot = AddActor(ship);
        if (slot == kNoSlot) return;
        SetBerth(slot, ship);
    } else if (departs) {
        const uint8_t was = m_States[slot];
        // Tick comes here again on each tick of a departure, so the old state decides: the sound
        // is played as the ship leaves its berth and not repeated under way.
        if (was != kSailingIn && was != kSailingOut && was != kOnDuty && m_View && m_View->GetTown() == m_Town) {
            const CShipActor& actor = *actors[slot];
            m_View->PlayShipSound(actor.motion.WorldX(), ToView(actor.motion.WorldY()), kSoundLeaves);
        }
    }
    if (slot < m_Lanes.size()) m_Copies[slot] = CopyLane(m_Lanes[slot]);
    m_States[slot] = departs ? kSailingOut : kSailingIn;
    m_Parameters[slot] = uint16_t(std::min<uint32_t>(uint32_t(Timer(ship)) * kParameterPerTick, 0xFFFF));
}

void CHarbourTraffic::ShipArrives(uint16_t ship) {
    bool full = false;
    WalkConvoy(ship, false, [&](uint16_t s) {
        StartPassage(s, true, false, &full);
        return !full;
    });
}

void CHarbourTraffic::ShipDeparts(uint16_t ship, bool create) {
    bool full = false;
    WalkConvoy(ship, false, [&](uint16_t s) {
        StartPassage(s, create, true, &full);
        return !full;
    });
}

void CHarbourTraffic::PlaceAtBerth(uint16_t ship) {
    WalkConvoy(ship, true, [&](uint16_t s) {
        const bool known = FindActorByShip(s) != nullptr;
        const uint16_t slot = AddActor(s);
        if (slot == kNoSlot) return false;
        if (!known) SetBerth(slot, s);
        m_States[slot] = kAtBerth;
        m_Parameters[slot] = uint16_t(std::min<uint32_t>(uint32_t(Timer(s)) * kParameterPerTick, 0xFFFF));
        return true;
    });
}

void CHarbourTraffic::DropActor(uint16_t slot) {
    // Gives up the berth for good, unlike Clear, after which SetTown can still hand a ship its old
    // slot.
    SetBerth(slot, kNoShip);
    RemoveActor(slot);
}

void CHarbourTraffic::RemoveShip(uint16_t ship) {
    for (uint16_t slot = 0; slot < actors.size(); ++slot)
        if (actors[slot] && actors[slot]->motion.ship == ship) DropActor(slot);
    // A berth of a town not shown is freed too.
    for (auto& town : m_Berths)
        for (uint16_t& holder : town)
            if (holder == ship) holder = kNoShip;
}

// --- Time -------------------------------------------------------------------------------------

void CHarbourTraffic::Tick() {
    const uint32_t now = GetGameClock();
    const uint32_t elapsed = now - m_LastTickTime;
    // Set before the early return, so time without a harbour on show is not counted later.
    m_LastTickTime = now;
    const CGameState* game = State();
    if (m_Town < 0 || m_Town >= kFirstPlaceWithoutTraffic || !game) return;
    const uint32_t tickMs = game->seat.timeMode != 0 ? kFastTickMs : std::max<uint32_t>(TheSession().msPerTick, 1);
    bool onDuty = false;
    for (uint16_t slot = listHead, walked = 0; slot != kNone && walked <= actors.size(); ++walked) {
        // Read now because DropActor takes the slot out of the list.
        const uint16_t next = nextLinks[slot];
        const uint16_t ship = uint16_t(actors[slot]->motion.ship);
        const int64_t parameter = int64_t(m_BaseParameters[slot]) + int64_t(elapsed) * kParameterPerTick / tickMs;
        uint16_t state = 0xFFFF, timer = 0;
        PassageOf(ship, &state, &timer);
        const int64_t fromTimer = int64_t(timer) * kParameterPerTick;
        // More than one tick away from the timer, the parameter jumps to it; closer, an eighth of
        // the gap is closed, so ships do not jerk. Within a tick, 800 against a timer worth 808
        // gives 801.
        const int64_t base = std::abs(parameter - fromTimer) > kParameterPerTick ? fromTimer : (parameter * 7 + fromTimer) / 8;
        m_BaseParameters[slot] = uint16_t(std::clamp<int64_t>(base, 0, 0xFFFF));
        m_Parameters[slot] = uint16_t(std::clamp<int64_t>(parameter, 0, 0xFFFF));
        if (state > kShipOffered) {
            DropActor(slot);
        } else if (state == kShipLeaving || state == kShipUnused11) {
            ShipDeparts(ship, false);
            m_States[slot] = kSailingOut;
        } else if (state == kShipEntering) {
            ShipArrives(ship);
        } else if (state == kShipHoldingOff || state == kShipHoldingOff2) {
            ShipDeparts(ship, false);
            onDuty = true;
        } else {
            m_States[slot] = kAtBerth;
        }
        slot = next;
    }
    // A second pass is needed because ShipDeparts marks the convoy's actors as sailing out, also
    // in slots the loop has passed already.
    if (onDuty)
        for (uint16_t slot = 0; slot < actors.size(); ++slot) {
            uint16_t state = 0xFFFF, timer = 0;
            if (actors[slot] && PassageOf(uint16_t(actors[slot]->motion.ship), &state, &timer) &&
                (state == kShipHoldingOff || state == kShipHoldingOff2))
                m_States[slot] = kOnDuty;
        }
}

void CHarbourTraffic::UpdateFrame() {
    const CGameState* game = State();
    if (m_Town < 0 || m_Town >= kFirstPlaceWithoutTraffic || !game) return;
    // Slots that MoveActor marked go on the next frame, before the list is walked, so no link is
    // cut during that walk.
    for (uint16_t slot = 0; slot < actors.size(); ++slot)
        if (actors[slot] && m_States[slot] == kToRemove) DropActor(slot);
    // Several players at one machine see the ships move at the ticks only.
    const uint32_t since = game->seat.severalPlayers ? 0 : GetGameClock() - m_LastTickTime;
    const uint32_t tickMs = game->seat.timeMode != 0 ? kFastTickMs : std::max<uint32_t>(TheSession().msPerTick, 1);
    const uint32_t local = m_View ? m_View->GetLocalPlayer() : 0xFFFF;
    for (uint16_t slot = listHead, walked = 0; slot != kNone && walked <= actors.size(); slot = nextLinks[slot], ++walked) {
        // Runs at most one tick ahead of the base: when Tick is late the ships wait rather than
        // overshoot.
        const int64_t parameter = int64_t(m_BaseParameters[slot]) + int64_t(std::min(since, tickMs)) * kParameterPerTick / tickMs;
        m_Parameters[slot] = uint16_t(std::clamp<int64_t>(parameter, 0, kFullParameter));
        MoveActor(slot);
        actors[slot]->UpdateSprite(game->ships, local);
    }
}

void CHarbourTraffic::MoveActor(uint16_t slot) {
    CShipActor* actor = Actor(slot);
    if (!actor) return;
    if (slot >= LaneCount()) {
        m_States[std::min<size_t>(slot, kLanes - 1)] = kToRemove;
        return;
    }
    const uint8_t state = m_States[slot];
    const int32_t parameter = std::min<int32_t>(m_Parameters[slot], kFullParameter);
    if (state == kAtBerth) {
        const auto& lane = m_Lanes[slot];
        if (lane.empty()) return;
        const std::array<int32_t, 2>& berth = lane.back();
        const std::array<int32_t, 2>& before = lane.size() > 1 ? lane[lane.size() - 2] : berth;
        // The ship at its berth looks along the last leg toward it, as an arriving ship does at
        // the end of WalkLane; a single point gives no course and heading 0.
        const uint8_t heading = lane.size() > 1 ? HeadingOf(berth[0] - before[0], ToSquare(berth[1]) - ToSquare(before[1])) : 0;
        actor->SetPose(berth[0], ToSquare(berth[1]), heading, 0);
        return;
    }
    bool in = false;
    int32_t b = 0;
    if (state == kSailingIn || state == kSailingInToo) {
        in = true;
        // The parameter grows with time while b counts from the berth, so an arriving ship starts
        // at the full value and comes down to 0.
        b = kFullParameter - parameter;
    } else if (state == kSailingOut || state == kSailingOutToo) {
        b = parameter;
    } else if (state == kOnDuty) {
        b = std::min(parameter, kPatrolStop);
    } else {
        return;
    }
    const Pose pose = WalkLane(m_Copies[slot], m_Lengths[slot], b, in);
    // Kept before SetPose changes the stage, to catch the step from 4 to 3 that an arriving ship
    // makes as b falls below 128.
    const uint8_t before = actor->motion.sails;
    actor->SetPose(pose.x, pose.y, pose.heading, pose.stage);
    if (in && before == kFullStage && pose.stage == kFullStage - 1 && m_View)
        m_View->PlayShipSound(pose.x, ToView(pose.y), kSoundSlows);
}

// --- Showing a place --------------------------------------------------------------------------

void CHarbourTraffic::SetTown(int32_t place, bool keepSprites) {
    if (place == m_Town) return;
    // A view that changes place has dropped its figures and their sprites
    // with the old place, so the actors only forget theirs; kept, the
    // actors take them down as they go (a harbour rebuilt in place).
    if (!keepSprites)
        for (auto& actor : actors)
            if (actor) actor->sprite = 0;
    Clear();
    m_Town = place;
    const CGameState* game = State();
    if (place < 0 || place >= kFirstPlaceWithoutTraffic || !game || !m_View) {
        m_WindTime = 0;
        return;
    }
    const auto& paths = m_View->GetPaths()[size_t(kPathHarbourLanes)];
    const size_t lanes = std::min<size_t>(paths.size(), kLanes);
    for (size_t i = 0; i < lanes; ++i) {
        std::vector<std::array<int32_t, 2>> points;
        for (const TownPoint& p : paths[i]) points.push_back({p.col, p.row});
        m_Lengths.push_back(LaneLength(points));
        m_Lanes.push_back(std::move(points));
    }
    actorCapacity = uint16_t(lanes);
    actors.resize(lanes);
    previousLinks.resize(lanes);
    nextLinks.resize(lanes);
    for (uint16_t i = 0; i < lanes; ++i) {
        nextLinks[i] = size_t(i) + 1 < lanes ? uint16_t(i + 1) : kNone;
        previousLinks[i] = i > 0 ? uint16_t(i - 1) : kNone;
    }
    freeHead = lanes ? 0 : kNone;

    // The berths the town's ships held when it was last shown.
    if (uint32_t(place) < kBerthTowns) {
        // Berths go first, so a ship gets its old lane back before AddActor hands out the free
        // ones. A holder that has left, is drawn already or has no lane loses its entry.
        for (uint16_t j = 0; j < kLanes; ++j) {
            uint16_t& holder = m_Berths[size_t(place)][j];
            uint16_t state = 0xFFFF, timer = 0;
            const bool keep = holder != kNoShip && IsShipInShownTown(holder) && PassageOf(holder, &state, &timer) &&
                              state <= kShipOffered && j < lanes && !FindActorByShip(holder) && !ShowsOnlyLead(holder);
            if (keep)
                MakeActorAt(j, holder);
            else
                holder = kNoShip;
        }
    }

    // Then the ships lying in the town, sailing in or leaving: the ships in
    // port, those at the town's yard, then the convoys in port and at the yard.
    const CShipManager& ships = game->ships;
    const CTown* town = game->world.GetTown(uint32_t(place));
    auto visit = [&](uint16_t ship) {
        uint16_t state = 0xFFFF, timer = 0;
        if (!IsShipInShownTown(ship) || !PassageOf(ship, &state, &timer)) return;
        if (state == kShipLeaving) {
            ShipDeparts(ship, true);
        } else if (state == kShipEntering) {
            ShipArrives(ship);
        } else if (state == kShipHoldingOff || state == kShipHoldingOff2) {
            ShipDeparts(ship, true);
            if (const CShipActor* a = FindActorByShip(ship)) m_States[a->slot] = kOnDuty;
        } else if (state == kShipConvoyStandby || state == kShipUnused11 || state > kShipOffered) {
            return;
        } else if (const uint16_t slot = AddActor(ship); slot != kNoSlot) {
            SetBerth(slot, ship);
            m_States[slot] = kAtBerth;
        }
    };
    auto walkShips = [&](uint16_t head) {
        for (uint32_t walked = 0; ships.GetShip(head) && walked <= ships.ShipCount() && actorCount < lanes; ++walked) {
            visit(head);
            head = ships.GetShip(head)->next;
        }
    };
    auto walkConvoys = [&](uint16_t head) {
        for (uint32_t walked = 0; ships.GetConvoy(head) && walked <= ships.ConvoyCount() && actorCount < lanes; ++walked) {
            walkShips(ships.GetConvoy(head)->firstShip);
            head = ships.GetConvoy(head)->next;
        }
    };
    walkShips(ships.portList);
    if (town) walkShips(town->shipyardRepairHead);
    walkConvoys(ships.convoyList);
    if (town) walkConvoys(town->shipyardSlipHead);

    m_WindTime = 0;
    // New actors still stand at the origin with base parameters of 0: Tick takes over the timers
    // and UpdateFrame sets the poses before SetTown returns.
    Tick();
    UpdateFrame();
}

// --- Wind -------------------------------------------------------------------------------------

void CHarbourTraffic::GetWind(uint8_t* direction, uint8_t* strength) {
    const CGameState* game = State();
    const CTown* town = game && m_Town >= 0 && m_Town < kFirstPlaceWithoutTraffic ? game->world.GetTown(uint32_t(m_Town)) : nullptr;
    if (town) {
        const uint32_t t = game->world.tick;
        // Whole steps of four ticks since the last change. SetTown sets the time to 0, so from
        // tick 64 on a newly shown harbour gets its wind at once.
        const uint32_t steps = (t - m_WindTime) / 4;
        if (steps > 0) {
            const uint8_t turn = uint8_t(m_Town + t / 256);
            // A scrambled value from 0 to 127 that moves on with turn, once in 256 ticks: turn 1
            // gives 176 % 128 = 48.
            const uint8_t b = uint8_t(uint8_t(227 - uint8_t(51 * turn)) % 128);
            const int32_t sea = game->townTable.Get(town->tableId).seaSide;
            uint8_t dir = b;
            // Spreads b over the circle while leaving out stretches set by the sea side. With sea
            // 2, b = 48 becomes 112 and b = 100 becomes 228; 33 to 96 and 161 to 224 do not occur.
            if (b + 32 > 32 * sea) {
                dir = uint8_t(b + 64);
                if (b + 64 > 32 * (sea + 3)) dir = uint8_t(b + 128);
            }
            uint8_t power = uint8_t(uint8_t(dir - 1) % 4 + 4);
            // The wind turns slowly unless the harbour was not looked at for long.
            if (steps < 16) {
                const int32_t most = int32_t(8 * steps);
                // The shorter way round as a signed byte; an exact half turn reads as -128 and is
                // taken as 128, so it goes upward. From 250 to 10 is 16; one step allows 8, which
                // gives 2.
                const int32_t turnBy = int8_t(uint8_t(dir - m_WindDir)) == -128 ? 128 : int8_t(uint8_t(dir - m_WindDir));
                if (turnBy > most) dir = uint8_t(m_WindDir + most);
                else if (-turnBy > most) dir = uint8_t(m_WindDir - most);
                const int32_t change = int32_t(power) - m_WindStrength;
                if (change > int32_t(steps)) power = uint8_t(m_WindStrength + steps);
                else if (-change > int32_t(steps)) power = uint8_t(m_WindStrength - steps);
            }
            m_WindDir = dir;
            m_WindStrength = power;
            // Rounded down to a multiple of four so that left-over ticks count: at tick 103 it
            // stores 100, and the next step falls due at 104.
            m_WindTime = t & ~3u;
        }
    }
    // Without a town the last wind is handed out; either pointer may be null.
    if (direction) *direction = m_WindDir;
    if (strength) *strength = m_WindStrength;
}

} // namespace velmora
