/*
 * Drives the soldiers of a town, above all during a siege. Behave runs once per update: it settles
 * the shot effect, animation, death and removal, then at the end of a leg lets the soldier patrol
 * the wall, attack, march or stand, and finally moves and turns him. Soldiers keep apart through
 * tile marks in the siege view, so a new tile is marked before it is walked to and the old mark is
 * released once he sets off. Wall soldiers also form a chain for each side, linked by table slots,
 * whose ranks say how far out each should stand. Anchoring must go through the offset functions
 * here.
 */
#include "creatures/PathCreature.h"

#include "2DLib/FrameClock.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "battles/Fuerst.h"
#include "creatures/SingleAnim.h"
#include "sim/GameState.h"
#include "townview/CreatureArray.h"
#include "townview/LightningView.h"
#include "townview/SiegeView.h"
#include "townview/StdObj.h"
#include "world/Town.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>

namespace velmora {

namespace {

// Ground of the town map the soldiers care about.
constexpr uint8_t kGroundPlaza = 16, kGroundStreet = 23, kGroundBeforeWalls = 24, kGroundOpen = 40;
// Blocking objects: wall pieces, walk-through objects, towers and walls.
constexpr int32_t kObjectWallTop = 41, kObjectWallPiece = 47;
constexpr int32_t kWalkThroughA = 48, kWalkThroughB = 49;
constexpr int32_t kNoObject = -1;
// Figure types a soldier may share a tile with.
constexpr uint8_t kFirstSoldierType = 8, kLastSoldierType = 11, kOneShotType = 18, kFirstEngineType = 21,
                  kShotType = 23, kLadderType = 32, kPrinceType = 35, kSquireType = 36;
// The screen margins outside which a soldier has no footing.
constexpr int32_t kMarginX = 50, kMarginY = 100;
// The probe of the wall under a wall soldier.
constexpr int32_t kProbeX = 9, kProbeY = 7;
// The attack range while the fight is still outside the walls.
constexpr uint16_t kOutsideRange = 25;
// Distances above this count as no way at all; the value itself still passes, since the tests ask
// for greater.
constexpr uint16_t kUnreachable = 32766;
// Aim offsets at an engine or a building.
constexpr int32_t kEngineShortX = 17, kEngineRaise = 22, kEngineBelow = 11, kBuildingRaise = 22;
// A wall soldier that has walked out this many tiles keeps its place.
constexpr uint8_t kWallKeep = 5;
// The shot effect stands this far below the soldier.
constexpr int32_t kEffectBelow = 13;
constexpr uint8_t kShotAnimBase = 40;
// Map borders an attacker leaves by.
constexpr int32_t kBorderLeft = 1, kBorderRight = 3, kBorderTop = 4, kBorderBottom = 5;
// A ladder soldier or escort makes its ladder the field target this near.
constexpr uint16_t kLadderNear = 20;

bool IsOneOf(uint8_t v, std::initializer_list<uint8_t> list) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

bool IsFiring(uint8_t s) {
    return IsOneOf(s, {CPathCreature::kSeqFire, CPathCreature::kSeqReload, CPathCreature::kSeqAim,
                       CPathCreature::kSeqLower, CPathCreature::kSeqAimAgain, CPathCreature::kSeqFireAlt,
                       CPathCreature::kSeqFireWall});
}

// The walk sequence counts as standing too, so a walking soldier can be brought to a halt or to
// aiming by the same branches.
bool IsStanding(uint8_t s) {
    return IsOneOf(s, {CPathCreature::kSeqWalk, CPathCreature::kSeqStand, CPathCreature::kSeqStandAlt,
                       CPathCreature::kSeqStandWall, CPathCreature::kSeqStandAim});
}

// Position changes in these sequences alone. The fire sequence is also the armed advance, which is
// why it appears both here and among the firing ones.
bool IsMoving(uint8_t s) {
    return s == CPathCreature::kSeqWalk || s == CPathCreature::kSeqFire || s == CPathCreature::kSeqLower;
}

// Negative coordinates turn into huge unsigned values and fail the same comparison as those beyond
// the edge. A negative map size counts as empty.
bool OnMap(const CLightningView& view, int32_t col, int32_t row) {
    return uint32_t(col) < uint32_t(std::max(view.GetMapWidth(), 0)) &&
           uint32_t(row) < uint32_t(std::max(view.GetMapHeight(), 0));
}

// Stretches a vertical pixel distance by 17/11 to undo the foreshortening: 22 pixels become 34.
int64_t Flattened(int32_t dy) { return int64_t(34) * dy / 22; }

// The position displaced while the figure anchors or draws: whole-pixel
// offsets of the position, and of its frame's pictures (restored at once;
// the records are the class's).
class Displaced {
public:
    // The picture records belong to the class and are shared by its figures, so the shift must
    // last no longer than the one anchoring call inside the scope. The frame and direction at
    // construction decide which records are shifted.
    Displaced(CCreature& c, const CCreatureVars& vars, int32_t dx, int32_t dy, int32_t frameDy)
        : m_c(c), m_x(c.x), m_y(c.y) {
        c.x += dx * 65536;
        c.y += dy * 65536;
        if (frameDy == 0) return;
        auto shift = [&](const CreatureSpriteRecord* r) {
            if (!r) return;
            auto* w = const_cast<CreatureSpriteRecord*>(r);
            m_saved.emplace_back(w, *w);
            w->dy = int16_t(w->dy + frameDy);
        };
        shift(vars.Frame(c.direction, c.frame));
        if (const CreaturePartList* list = vars.Parts(c.direction, c.frame))
            for (const CreatureSpriteRecord& p : list->parts) shift(&p);
    }
    ~Displaced() {
        // Restoring backwards matters if one record was shifted twice. With dy 10 and a shift of
        // -5 the saved values are 10 and 5; the reverse order writes 5 first and ends on 10.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) *it->first = it->second;
        m_c.x = m_x;
        m_c.y = m_y;
    }
    Displaced(const Displaced&) = delete;
    Displaced& operator=(const Displaced&) = delete;

private:
    CCreature& m_c;
    int32_t m_x, m_y;
    std::vector<std::pair<CreatureSpriteRecord*, CreatureSpriteRecord>> m_saved;
};

} // namespace

CPathCreature::~CPathCreature() = default;

// ---- Small pieces ----

uint32_t CPathCreature::PacedStep(uint32_t ms, uint8_t pace) {
    // A larger pace value means a slower soldier. Twice the nominal pace turns a step of 100 ms
    // into 50, while PacedFrameTime turns a frame of 100 ms into 200, so feet and ground stay in
    // time. A pace of 0 counts as nominal, which also avoids dividing by zero.
    if (pace == 0) pace = kNominalPace;
    return uint32_t((uint64_t(ms) * kNominalPace + pace / 2) / pace);
}

uint32_t CPathCreature::PacedFrameTime(uint32_t ms, uint8_t pace) {
    if (pace == 0) pace = kNominalPace;
    return uint32_t((uint64_t(ms) * pace + kNominalPace / 2) / kNominalPace);
}

uint32_t CPathCreature::LegLength(uint32_t speed, bool shortLeg) {
    // A class of speed 0 stands: it has no leg to walk.
    if (speed == 0) return 0;
    return (shortLeg ? kShortLegTime : kLegTime) / speed;
}

// The ratio 414/1000 is close to the tangent of 22.5 degrees, so the plane splits into eight equal
// sectors after the height is stretched. For 100 right and 22 down the height becomes 34, and
// 34000 is below 41400, giving 64; with 33 down it becomes 51 and the result is 96. A zero offset
// gives 224.
uint8_t CPathCreature::AimDirection(int32_t dx, int32_t dy) {
    const int64_t u = dx, t = Flattened(dy);
    const int64_t au = std::llabs(u), at = std::llabs(t);
    if (1000 * at < 414 * au) return u > 0 ? 64 : 192;
    if (1000 * au < 414 * at) return t > 0 ? 128 : 0;
    if (t > 0) return u > 0 ? 96 : 160;
    return u > 0 ? 32 : 224;
}

// A siege view that belongs to another town counts as none, so the callers' null test also keeps a
// soldier from marking tiles or reading orders there.
CSiegeView* CPathCreature::Siege() const {
    CLightningView* view = GetView();
    CSiegeView* s = view ? view->GetSiegeView() : nullptr;
    return s && s->GetTown() == m_town ? s : nullptr;
}

IsoTile CPathCreature::Tile() const { return CurrentTile(); }

bool CPathCreature::ClassHas(const CCreatureVars& vars, uint8_t sequence) const {
    return CCreatureAnim::FindSequence(vars, sequence) != CCreatureAnim::kNoSequence;
}

void CPathCreature::Play(const CCreatureVars& vars, uint8_t sequence) {
    if (sequence == kSeqAimStart || sequence == kSeqFire || sequence == kSeqLadderLoad || sequence == kSeqAimOnce ||
        sequence == kSeqLadderAim || sequence == kSeqLower) {
        // An unwalked leg of one unit holds off the next choice in Behave, which waits for the
        // walked part to reach the leg. For a sequence in which he does not move, ChooseNext ends
        // that wait.
        m_leg = 1;
        m_walked = 0;
    }
    const uint8_t start = m_anim.SetSequence(vars, sequence);
    // The start frame is used only if the current direction has that many frames; otherwise the
    // old picture stays. The figure leaves its tiles before the frame changes.
    if (start != CCreatureAnim::kNoSequence && start < vars.FrameCount(direction)) {
        Rect merged;
        UnanchorOffset(vars, &merged);
        frame = start;
        AnchorOffset(vars, &merged);
    }
}

// Targets, shot effects and wall neighbours are stored as table slots, with 0 for none, and looked
// up anew at each use. No pointer is kept that could outlive the figure.
CCreature* CPathCreature::GetTarget() const {
    CCreatureArray* table = GetTable();
    return table && m_targetSlot ? table->GetAt(m_targetSlot) : nullptr;
}

void CPathCreature::SetTarget(CCreature* target, uint8_t kind) {
    m_targetSlot = target ? target->GetSlot() : 0;
    m_targetKind = kind;
}

CSingleAnim* CPathCreature::GetShotEffect() const {
    CCreatureArray* table = GetTable();
    return table && m_shotEffect ? dynamic_cast<CSingleAnim*>(table->GetAt(m_shotEffect)) : nullptr;
}

CPathCreature* CPathCreature::NextOnWall() const {
    CCreatureArray* table = GetTable();
    return table && m_nextOnWall ? dynamic_cast<CPathCreature*>(table->GetAt(m_nextOnWall)) : nullptr;
}

void CPathCreature::SetNextOnWall(CPathCreature* next) { m_nextOnWall = next ? next->GetSlot() : 0; }

// ---- Placement ----

void CPathCreature::Init(int32_t px, int32_t py, uint8_t dir, const CCreatureVars& vars, uint16_t slot, uint8_t town,
                         uint8_t markMask, bool onWall, uint8_t group, int32_t zeroRange) {
    direction = dir;
    m_onWall = onWall ? 1 : 0;
    x = px;
    y = py;
    index = slot;
    m_walked = m_leg = 0;
    m_town = town;
    m_group = group;
    m_markMask = markMask;
    m_anim.SetSequence(vars, kSeqWalk);
    const uint8_t start = CCreatureAnim::FindSequence(vars, kSeqWalk);
    if (start != CCreatureAnim::kNoSequence) frame = uint8_t(vars.sequences[start].first);

    const IsoTile tile = Tile();
    CSiegeView* s = Siege();
    if (s && s->Army() && s->Field().IsValid()) s->MarkTile(tile.col, tile.row, markMask);
    // His own tile becomes his target tile, together with the bits just set on it. With the empty
    // leg this makes Behave choose at once, and DropMarks finds the mark to remove.
    m_targetCol = uint16_t(tile.col);
    m_targetRow = uint16_t(tile.row);
    m_targetBits = markMask;
    m_marked = 0;

    // In a siege the side depends on whether the attack tile lies at a smaller row than his own;
    // without an attack tile it is side 0. The side has to be settled before JoinWallChain, which
    // links him into that side's chain.
    if (m_onWall) {
        if (s && SiegeActive()) {
            const CSiegeView::Orders o = s->ArmyOrders();
            const CSiegeView::MapTile at = s->AttackTile();
            if (at.x >= 0 && at.y < tile.row) {
                m_wallSide = 1;
                direction = o.gateTurned ? 96 : 160;
            } else {
                m_wallSide = 0;
                direction = o.gateTurned ? 224 : 32;
            }
        } else {
            m_wallSide = 0;
            // Starts on a random diagonal of the four and turns by 64 at most three times until
            // the wall goes on ahead. From 224 the order is 224, 32, 96, 160.
            direction = uint8_t(32 + 64 * CreatureRandBelow(4));
            for (int turn = 0; turn < 3 && !IsWallAhead(tile.col, tile.row, direction); ++turn) direction += 64;
        }
        m_wallDirection = direction;
        JoinWallChain();
    }

    m_target = m_preferred = direction;
    m_checker.Setup(0, true, false, false);
    m_homeX = m_aimX = WholeX();
    m_homeY = m_aimY = WholeY();
    // The offset is drawn before the figure anchors: it anchors where it
    // is drawn, and leaves those tiles again.
    m_drawOffsetX = int16_t(int32_t(CreatureRandBelow(7)) - 3);
    m_drawOffsetY = int16_t(int32_t(CreatureRandBelow(5)) - 2);
    // Each soldier gets his own pace, which changes both his steps and his frame times, so a troop
    // does not move in lockstep.
    m_pace = uint8_t(kSlowestPace + CreatureRandBelow(kPaceRange));
    m_shotEffect = 0;
    m_zeroRange = zeroRange;
    AllocateLinks(vars.largestPartCount);
    AnchorOffset(vars, nullptr);
}

// The newcomer becomes the head with rank 2 and pushes the others outward. If A is alone and B
// joins, A gets 3; when C joins, B gets 3 and A 4. The chain flag prevents a second joining, which
// would link the chain into a circle.
void CPathCreature::JoinWallChain() {
    CSiegeView* s = Siege();
    if (!s || m_inWallChain) return;
    CCreatureArray* table = GetTable();
    auto* previous = table ? dynamic_cast<CPathCreature*>(table->GetAt(s->WallHead(m_wallSide))) : nullptr;
    if (previous == this) previous = nullptr;
    SetNextOnWall(previous);
    s->SetWallHead(m_wallSide, index);
    s->JoinWallQueue();
    m_inWallChain = 1;
    m_wallRank = 2;
    if (previous && previous->m_wallRank <= 2) NumberChain(previous, 3, s->WallQueueCount());
}

void CPathCreature::LeaveWallChain() {
    CSiegeView* s = Siege();
    if (!s || !m_inWallChain) return;
    m_inWallChain = 0;
    s->LeaveWallQueue();
    CCreatureArray* table = GetTable();
    CPathCreature* next = NextOnWall();
    // The head is replaced in the siege view, whereas anyone else is bridged by his predecessor,
    // who has to be searched for because links run one way. The queue count was lowered just
    // before, but the bound is inclusive and still reaches the last member.
    if (s->WallHead(m_wallSide) == index) {
        s->SetWallHead(m_wallSide, next ? next->GetSlot() : 0);
        return;
    }
    // The soldier before this one takes its successor.
    auto* c = table ? dynamic_cast<CPathCreature*>(table->GetAt(s->WallHead(m_wallSide))) : nullptr;
    for (uint32_t n = 0; c && n <= s->WallQueueCount(); ++n) {
        if (c->m_nextOnWall == index) {
            c->m_nextOnWall = m_nextOnWall;
            return;
        }
        c = c->NextOnWall();
    }
}

// Gives rising ranks along the chain and stops as soon as a soldier already has his rank or the
// next one stands far enough out. With ranks 2, 3, 7 and a start at 3, the first two become 3 and
// 4 and the third stays at 7. The bound ends the walk even if the links formed a circle.
void CPathCreature::NumberChain(CPathCreature* first, uint8_t rank, uint32_t bound) {
    CPathCreature* c = first;
    for (uint32_t n = 0; c && n <= bound; ++n) {
        if (c->m_wallRank == rank) return;
        c->m_wallRank = rank;
        CPathCreature* next = c->NextOnWall();
        if (!next || next->m_wallRank > uint8_t(rank + 1)) return;
        c = next;
        ++rank;
    }
}

void CPathCreature::OnRemove() {
    // Whatever takes him off the view, his tiles are free for the others.
    DropMarks();
    // Without this the chain head or a neighbour would go on naming a slot that no longer holds
    // this soldier.
    LeaveWallChain();
    // The shot effect plays out alone and belongs to nobody.
    m_shotEffect = 0;
    if (const CCreatureVars* vars = GetClassData()) {
        Rect merged;
        UnanchorOffset(*vars, &merged);
        if (CLightningView* view = GetView(); view && !merged.IsEmpty()) view->InvalidateRect(merged);
    }
}

void CPathCreature::Reposition(int32_t px, int32_t py, uint8_t dir) {
    const CCreatureVars* vars = GetClassData();
    Rect merged;
    if (vars) UnanchorOffset(*vars, &merged);
    x = px << 16;
    y = py << 16;
    // Direction and target direction agree, the leg is empty and the target tile is the one he now
    // stands on, so he neither turns nor walks on from his earlier place but chooses anew.
    direction = m_target = dir;
    m_aimX = px;
    m_aimY = py;
    m_walked = m_leg = 0;
    const IsoTile t = Tile();
    m_targetCol = uint16_t(t.col);
    m_targetRow = uint16_t(t.row);
    if (vars) AnchorOffset(*vars, &merged);
}

// ---- Tiles ----

bool CPathCreature::TileFree(int32_t col, int32_t row, uint8_t mask) const {
    CSiegeView* s = Siege();
    if (s && s->IsTileMarked(col, row, mask)) return false;
    // From mask 2 upward the marks alone decide. Below that, the figures on the tile are examined
    // as well.
    if (mask >= 2) return true;
    CLightningView* view = GetView();
    if (!view || !OnMap(*view, col, row)) return true;
    const uint32_t* cell = view->CellAt(kLayerCreatures, col, row);
    if (!cell) return true;
    uint8_t cursor = CellPart(*cell);
    int n = 0;
    // Soldiers, engines, shots, ladders and the prince's party do not block the tile here, as do
    // not his own parts; any other figure does. The count bounds the walk through the chain.
    for (CCreature* c = view->GetCreatures().GetAt(CellIndex(*cell)); c && n < CLightningView::kMaxChainWalk;
         c = c->NextInTileChain(cursor), ++n) {
        if (c == this) continue;
        const uint8_t t = c->GetClassFlags();
        const bool ok = (t >= kFirstSoldierType && t <= kLastSoldierType) || t == kOneShotType ||
                        (t >= kFirstEngineType && t <= kShotType) || t == kLadderType || t == kPrinceType ||
                        t == kSquireType;
        if (!ok) return false;
    }
    return true;
}

// Judges the tile one step away in the given direction, not the one passed in. A step the view
// refuses or one that leaves the map is closed.
bool CPathCreature::TileKindAhead(int32_t col, int32_t row, uint8_t dir) const {
    CLightningView* view = GetView();
    CSiegeView* s = Siege();
    if (!view || !s) return false;
    uint32_t c = uint32_t(col), r = uint32_t(row);
    if (!view->StepTile(&c, &r, dir) || !OnMap(*view, int32_t(c), int32_t(r))) return false;
    const uint8_t ground = s->GroundAt(int32_t(c), int32_t(r));
    const int32_t object = s->ObjectAt(int32_t(c), int32_t(r));
    const bool street = ground == kGroundPlaza || ground == kGroundStreet || ground == kGroundBeforeWalls;
    // A wall piece closes the tile unless the ground beneath it is one of the three street kinds.
    if (object == kObjectWallPiece) return street;
    if (object != kNoObject && object != kWalkThroughA && object != kWalkThroughB) return false;
    if (ground == kGroundPlaza || ground == kGroundStreet || ground == kGroundOpen) return true;
    if (ground != kGroundBeforeWalls) return false;
    if (IsDefender()) return true;
    const CSiegeView::Orders o = s->ArmyOrders();
    const int32_t d = s->DistanceTo(int32_t(c), int32_t(r)), range = m_attackRange;
    // Before the fight attackers stay outside their range: with 25, a distance of 25 is refused
    // and 26 allowed. During the fight the rule turns into a ring: with a range of 40, the
    // distances 41 to 49 are refused, while 40 and 50 are allowed.
    if (!o.fighting && o.withdrawal == 0 && d <= range) return false;
    if (o.fighting && d > range && d < range + 10) return false;
    return true;
}

bool CPathCreature::IsWallAhead(int32_t col, int32_t row, uint8_t dir) const {
    CLightningView* view = GetView();
    return view && CSiegeView::IsWallAhead(*view, col, row, dir);
}

bool CPathCreature::HasFooting(bool onScreen) const {
    CLightningView* view = GetView();
    if (!view) return false;
    const int32_t px = WholeX(), py = WholeY();
    // With the flag set, a position well outside the visible part also counts as no footing, even
    // for soldiers on the ground.
    if (onScreen) {
        const int32_t left = view->GetScrollX(), top = view->GetScrollY();
        if (px < left - kMarginX || px > left + view->GetWidth() + kMarginX || py < top - kMarginY ||
            py > top + view->GetHeight() + kMarginY)
            return false;
    }
    if (!m_onWall) return true;
    const bool right = direction == 32 || direction == 160;
    IsoTile t{};
    // Looks a little to the side he faces and above his feet, then one tile further, and needs
    // both tiles to pass. Checking the second keeps him from counting as supported at the very end
    // of a wall.
    if (!view->PixelToTile(px + (right ? kProbeX : -kProbeX), py - kProbeY, &t)) return false;
    // A wall top denies footing, and so does a wall piece above street ground. A tile without an
    // object passes, one off the map does not.
    auto wall = [&](int32_t c, int32_t r) {
        if (!OnMap(*view, c, r)) return false;
        const uint32_t* cell = view->CellAt(kLayerObjects, c, r);
        CStdObj* o = cell && CellIndex(*cell) ? view->GetObjects().Get(CellIndex(*cell)) : nullptr;
        if (!o) return true;
        if (o->GetType() == kObjectWallTop) return false;
        if (o->GetType() == kObjectWallPiece) {
            const uint32_t* g = view->CellAt(kLayerGround, c, r);
            CStdObj* go = g && CellIndex(*g) ? view->GetObjects().Get(CellIndex(*g)) : nullptr;
            const int32_t ground = go ? go->GetType() : 0;
            return !(ground == kGroundPlaza || ground == kGroundStreet || ground == kGroundBeforeWalls);
        }
        return true;
    };
    if (!wall(t.col, t.row)) return false;
    uint32_t c = uint32_t(t.col), r = uint32_t(t.row);
    if (!view->StepTile(&c, &r, right ? 160 : 96)) return false;
    return wall(int32_t(c), int32_t(r));
}

void CPathCreature::MoveToTile(int32_t col, int32_t row, const CCreatureVars& vars) {
    CLightningView* view = GetView();
    if (!view) return;
    // A new tile he heads for holds no mark of his until he sets one.
    if (col != m_targetCol || row != m_targetRow) m_targetBits = 0;
    const IsoTile tile{col, row};
    int32_t ax = 0, ay = 0;
    view->TileToPixel(&tile, &ax, &ay);
    const int32_t dx = ax - WholeX(), dy = ay - WholeY();
    // Offsets of up to 3 pixels count as none, so a soldier drawn slightly off his tile still gets
    // a straight direction. For example, 20 right and 2 down gives 64, and 20 right and 13 up
    // gives 32.
    if (dx > 3)
        m_target = dy > 3 ? 96 : dy < -3 ? 32 : 64;
    else if (dx < -3)
        m_target = dy > 3 ? 160 : dy < -3 ? 224 : 192;
    else
        m_target = dy > 3 ? 128 : 0;
    // A target within 3 pixels both ways is the tile he already stands on, so the short leg time
    // is used.
    const bool near = std::abs(dx) <= 3 && std::abs(dy) <= 3;
    m_leg = LegLength(vars.speed, near);
    m_walked = 0;
    m_aimX = ax;
    m_aimY = ay;
    // The speed follows from the leg time, not the reverse, so a straight and a diagonal step take
    // equally long. A class of speed 0 has a leg of 0, and the test avoids dividing by it.
    m_vx = m_leg ? int32_t(int64_t(dx) * 65536 / m_leg) : 0;
    m_vy = m_leg ? int32_t(int64_t(dy) * 65536 / m_leg) : 0;
    m_targetCol = uint16_t(col);
    m_targetRow = uint16_t(row);
}

// ---- Anchoring and drawing ----

void CPathCreature::UnanchorOffset(const CCreatureVars& vars, Rect* merged) {
    // The wall and ladder cases move the foot point and shift the pictures the other way, so that
    // he is entered in other tiles than his plain position would give. AnchorOffset chooses by the
    // same conditions; if the two differed, he would be taken off tiles he was never put on.
    if (m_onWall) {
        Displaced d(*this, vars, 0, kWallFootDrop, -kWallFrameRaise);
        UnanchorAndInvalidate(&vars, merged);
    } else if (GetUnitKind() == kLadderSoldier) {
        Displaced d(*this, vars, 0, kLadderRaise, -kLadderRaise);
        UnanchorAndInvalidate(&vars, merged);
    } else {
        Displaced d(*this, vars, m_drawOffsetX, m_drawOffsetY, 0);
        UnanchorAndInvalidate(&vars, merged);
    }
}

void CPathCreature::AnchorOffset(const CCreatureVars& vars, const Rect* merged) {
    if (m_onWall) {
        Displaced d(*this, vars, 0, kWallFootDrop, -kWallFrameRaise);
        AnchorAndInvalidate(&vars, merged);
    } else if (GetUnitKind() == kLadderSoldier) {
        Displaced d(*this, vars, 0, kLadderRaise, -kLadderRaise);
        AnchorAndInvalidate(&vars, merged);
    } else {
        Displaced d(*this, vars, m_drawOffsetX, m_drawOffsetY, 0);
        AnchorAndInvalidate(&vars, merged);
    }
}

void CPathCreature::Draw(int slot) { DrawPart(slot); }

void CPathCreature::DrawShadow(int slot) { DrawShadowOffset(slot); }

void CPathCreature::DrawPart(int slot) {
    const CCreatureVars* vars = GetClassData();
    const CLightningView* view = GetView();
    // While a shot effect exists it is shown in his place, so he is not drawn himself. The rest of
    // the chain must still be drawn, which is why the call at the end stands outside this block.
    if (vars && view && vars->texture && HasFooting(false) && !m_shotEffect) {
        const uint8_t shown = AdjustFrame(frame);
        const CreaturePartList* list = vars->Parts(direction, shown);
        // A class without a part list for this frame, or with too few parts, draws its whole frame
        // for slot 0 and nothing for the other slots.
        const CreatureSpriteRecord* r = list && size_t(slot) < list->parts.size() ? &list->parts[size_t(slot)]
                                        : slot == 0 ? vars->Frame(direction, shown)
                                                    : nullptr;
        if (r) {
            int32_t sx = view->GetX() + WholeX() - view->GetScrollX();
            int32_t sy = view->GetY() + WholeY() - view->GetScrollY();
            if (m_onWall) {
                sy -= kWallRaise;
            } else {
                sx += m_drawOffsetX;
                sy += m_drawOffsetY;
            }
            // A dead soldier fades out as its lying time runs down.
            const bool fading = m_lyingTime >= 1 && m_lyingTime <= 0x7FFF;
            // The lying time becomes the alpha value: 32767 / 128 gives 255 and 16384 gives 128.
            // Times above 32767 are drawn solid. The colour is global to the renderer, so it has
            // to be set back to full white after the picture.
            if (fading) rdx_SetConstantColor((uint32_t(m_lyingTime / 128) << 24) | 0xFFFFFFu);
            const int previous = rdx_SetRenderSource(vars->texture);
            rdx_DrawBitmapRect(r->left, r->top, sx + r->dx, sy + r->dy, r->width, r->height);
            rdx_SetRenderSource(previous);
            if (fading) rdx_SetConstantColor(0xFFFFFFFFu);
        }
    }
    DrawNextInChain(slot);
}

void CPathCreature::DrawShadowOffset(int slot) {
    const CCreatureVars* vars = GetClassData();
    if (vars && HasFooting(false) && !m_shotEffect && !m_onWall) {
        // The base class draws the shadow from the figure's position, so the small draw offset is
        // lent to the position for that call. Soldiers on the wall cast none.
        Displaced d(*this, *vars, m_drawOffsetX, m_drawOffsetY, 0);
        CCreature::DrawShadow(-1);
    }
    DrawShadowNextInChain(slot);
}

// ---- The shot effect ----

void CPathCreature::DetachShotEffect() { m_shotEffect = 0; }

void CPathCreature::HitTarget() {
    CSiegeView* s = Siege();
    auto* target = dynamic_cast<CPathCreature*>(GetTarget());
    // The blow counts only against a figure that still has its escort and is not yet marked as
    // hit, and the hit flag is set only if the siege view accepts the strike. A second blow during
    // the same fall therefore does nothing.
    if (!s || !s->Army() || !target || !target->HasEscort() || target->IsHit()) return;
    if (s->StrikeFigure(target->GetSlot(), kSwordsman)) target->SetHit();
}

// ---- Sequences ----

void CPathCreature::ChooseNext(const CCreatureVars&) {
    const uint8_t ending = m_anim.GetSequence();
    // These sequences repeat while he is under way, so their end must leave the leg alone or he
    // would stop between tiles.
    if (ending == kSeqWalk || ending == kSeqFire || ending == kSeqLower) return;
    m_walked = 0;
    // Any other ending empties the leg, which lets Behave choose again. The start of aiming leaves
    // one unit, so the choice waits for the sequence that follows it.
    m_leg = ending == kSeqAimStart ? 1 : 0;
}

// The unwalked leg of one unit keeps him from choosing again until his sequence ends. Someone
// already standing keeps his sequence instead of restarting it. A soldier with his weapon up
// reloads if his class can, and otherwise goes through one more aiming sequence into standing at
// aim.
void CPathCreature::Stand(const CCreatureVars& vars) {
    m_leg = 1;
    m_walked = 0;
    const uint8_t s = GetSequence();
    if (IsStanding(s) || s == kSeqStandAim) {
        if (s != kSeqStand) Play(vars, kSeqStand);
    } else if (IsFiring(s)) {
        if (ClassHas(vars, kSeqReload)) {
            if (s != kSeqReload) Play(vars, kSeqReload);
        } else {
            Play(vars, ClassHas(vars, 18) ? kSeqAimOnce : kSeqLadderAim);
            m_anim.SetNext(kSeqStandAim);
        }
    } else if (s == kSeqLoad || s == kSeqLoadAlt) {
        Play(vars, kSeqLadderLoad);
    }
}

// Brings the sequence into line with how he is to advance, after a choice has been made. Armed, he
// goes from walking or standing into aiming and from there into the fire sequence. Unarmed, he
// lowers the weapon by the best sequence his class has, and walks directly if it has none.
void CPathCreature::SettleSequence(const CCreatureVars& vars, bool armed) {
    const uint8_t s = GetSequence();
    auto aim = [&] { Play(vars, ClassHas(vars, kSeqAimStart) ? kSeqAimStart : kSeqFire); };
    if (s == kSeqWalk) {
        if (armed) aim();
    } else if (s == kSeqStand || s == kSeqStandAlt || s == kSeqStandWall || s == kSeqStandAim) {
        if (!armed)
            Play(vars, kSeqWalk);
        else
            aim();
    } else if (s == kSeqReload || s == kSeqAim || s == kSeqAimAgain || s == kSeqFireAlt || s == kSeqFireWall ||
               s == kSeqFire) {
        if (armed) {
            if (s != kSeqFire) Play(vars, kSeqFire);
        } else if (ClassHas(vars, kSeqLower)) {
            Play(vars, kSeqLower);
        } else if (ClassHas(vars, 18)) {
            Play(vars, kSeqAimOnce);
            m_anim.SetNext(kSeqStandAim);
        } else if (ClassHas(vars, 12)) {
            Play(vars, kSeqLadderAim);
            m_anim.SetNext(kSeqStandAim);
        } else {
            Play(vars, kSeqWalk);
        }
    } else if (s == kSeqLower) {
        if (armed) Play(vars, kSeqFire);
    } else if (s == kSeqLoad || s == kSeqLoadAlt) {
        Play(vars, kSeqLadderLoad);
    }
}

// ---- The march ----

bool CPathCreature::MarchStep(const CCreatureVars& vars, int32_t col, int32_t row, uint16_t minimum, uint8_t mask,
                              uint16_t hold) {
    // Looks at the eight neighbours for the one with the smallest distance that is still allowed.
    // False means there is nowhere better to go, and Behave then lets him stand.
    CSiegeView* s = Siege();
    CLightningView* view = GetView();
    if (!s || !view || !s->Army()) return false;
    const uint16_t own = s->GetDistance(col, row);
    if (own > kUnreachable) return false;
    int32_t d0 = own;
    const CSiegeView::Orders o = s->ArmyOrders();
    const int32_t r = m_attackRange;
    auto street = [&](int32_t c, int32_t w) { return s->GroundAt(c, w) == kGroundBeforeWalls; };
    auto offMap = [&](int32_t c, int32_t w) { return !OnMap(*view, c, w); };

    // The front: attackers before the walls count their own tile further
    // and the street tiles around as front tiles.
    bool front = false;
    // On the front his own tile counts 2 further and street neighbours 1 further. With an own
    // distance of 10 that is 12 against 11 for a street neighbour also at 10, so he may step
    // sideways along the front, which equal values would otherwise often forbid.
    if (!IsDefender()) {
        const int32_t e = s->DistanceTo(col, row);
        const bool ground = street(col, row) || offMap(col, row);
        if (!o.fighting && ground && e <= r + 1) {
            front = true;
            d0 += 2;
        } else if (o.fighting && e > r && e < r + 10) {
            front = true;
            if (ground) d0 += 2;
        }
    }
    // Defenders told to stay search the other way round: among free tiles inside the walls they
    // take the one with the greatest distance, which must exceed their own.
    const bool fallBack = IsDefender() && o.staying && s->IsInsideWalls(col, row);

    int32_t best = fallBack ? -1 : 0x7FFFFFFF;
    int bestTurn = -1;
    uint8_t bestDir = direction;
    int32_t bestCol = col, bestRow = row;
    // Straight ahead comes first and the turns widen from there. As a later tile must be strictly
    // better, ties go to the smallest turn.
    static constexpr int kTurns[] = {0, -32, 32, -64, 64, -96, 96, 128};
    for (int turn : kTurns) {
        const auto dir = uint8_t(direction + turn);
        uint32_t c = uint32_t(col), w = uint32_t(row);
        if (!view->StepTile(&c, &w, dir)) continue;
        const int32_t cc = int32_t(c), ww = int32_t(w);
        const uint16_t dist = s->GetDistance(cc, ww);
        if (dist > kUnreachable) continue;
        int32_t v = dist;
        if (front && street(cc, ww)) v += 1;
        if (fallBack) {
            if (!s->IsInsideWalls(cc, ww) || v <= best || !TileFree(cc, ww, mask)) continue;
        } else {
            if (v >= best || v < minimum || !TileFree(cc, ww, mask)) continue;
            if (!o.fighting && !IsDefender() && street(cc, ww) && s->DistanceTo(cc, ww) <= r) continue;
            // Nobody passes the hold distance, and it can be entered from further out only. With a
            // hold of 5, a soldier at 6 may step to 5, one at 5 may not change to another 5, and 4
            // is refused.
            if (!(v > hold || (v == hold && v < d0))) continue;
        }
        best = v;
        bestTurn = std::abs(turn);
        bestDir = dir;
        bestCol = cc;
        bestRow = ww;
    }
    if (bestTurn < 0) return false;
    // A step to an equal distance is allowed only for a turn of 64 or less and at least 2 above
    // the minimum; otherwise soldiers near the goal would shuffle round each other without getting
    // closer.
    const bool moves = fallBack ? best > d0 : (best < d0 || (best == d0 && bestTurn <= 64 && d0 >= minimum + 2));
    if (!moves) return false;
    m_target = bestDir;
    s->MarkTile(bestCol, bestRow, mask);
    // Must come before MoveToTile, which clears the target bits when the tile changes. The bits of
    // the tile he is leaving are copied here, so that Behave can take off precisely those once he
    // walks.
    HoldMarkWhileSettingOff();
    MoveToTile(bestCol, bestRow, vars);
    m_targetBits = mask;
    // MoveToTile derives the direction from pixel distances, which can differ from the chosen one,
    // so the choice is written back.
    m_target = bestDir;
    return true;
}

// ---- The wall ----

bool CPathCreature::WallPatrol(const CCreatureVars& vars, int32_t col, int32_t row, uint8_t mask) {
    CSiegeView* s = Siege();
    const uint32_t bound = s ? s->WallQueueCount() : 0;
    const bool head = s && s->WallHead(m_wallSide) == index;
    const CSiegeView::Orders o = s ? s->ArmyOrders() : CSiegeView::Orders{};
    // While this holds, the soldier compares the rank he should have with the place he has
    // reached. In all other cases he strolls along the wall.
    const bool siege = s && SiegeActive() && o.withdrawal == 0;
    auto ahead = [&](uint8_t dir) { return IsWallAhead(col, row, dir); };
    uint8_t go = 0;
    bool moving = false;
    if (siege) {
        // He has gone far enough but found no footing, or the defenders are to stay: his rank
        // moves one place beyond his present one, and those after him in the chain are renumbered
        // to keep their distance.
        if ((!HasFooting(false) && m_placeNumber >= m_wallRank && !head) || o.staying) {
            m_wallRank = uint8_t(m_placeNumber + 1);
            if (CPathCreature* next = NextOnWall()) NumberChain(next, uint8_t(m_wallRank + 1), bound);
        } else if (m_placeNumber == m_wallRank && !head && m_placeNumber < kWallKeep) {
            // The soldier before this one is the one whose next it is.
            CCreatureArray* table = GetTable();
            auto* c = table ? dynamic_cast<CPathCreature*>(table->GetAt(s->WallHead(m_wallSide))) : nullptr;
            for (uint32_t n = 0; c && n <= bound; ++n, c = c->NextOnWall())
                if (c->NextOnWall() == this) {
                    // Once his predecessor has reached his place, this soldier's rank drops by one
                    // and the row closes up.
                    if (c->m_placeNumber >= c->m_wallRank && m_wallRank > 0) --m_wallRank;
                    break;
                }
        }
        if (m_wallRank < m_placeNumber) {
            // Only the head, or a soldier at least five places out, walks back to a smaller rank.
            // The way back may bend by 64 to either side, but the stored wall direction stays, so
            // Behave counts the step as one place less.
            if (m_placeNumber < kWallKeep && !head) return false;
            const auto back = uint8_t(m_wallDirection + 128);
            if (ahead(back))
                go = back, moving = true;
            else if (ahead(uint8_t(back + 64)))
                go = uint8_t(back + 64), moving = true;
            else if (ahead(uint8_t(back - 64)))
                go = uint8_t(back - 64), moving = true;
            if (!moving) return false;
        } else if (m_wallRank == m_placeNumber) {
            return false;
        } else {
            CPathCreature* next = NextOnWall();
            // The next man must be bound for a place at least two further before this one steps
            // out. At place 3 with a next rank of 4, the rank is raised to 5 and he waits; at his
            // following choice 5 no longer blocks him.
            if (next && next->m_wallRank <= uint8_t(m_placeNumber + 1)) {
                next->m_wallRank = uint8_t(m_placeNumber + 2);
                return false;
            }
            // Where the wall bends, the new direction is stored, so that the rest of the way out
            // follows the bend and still counts as going outward.
            if (ahead(m_wallDirection)) {
                go = m_wallDirection;
            } else if (ahead(uint8_t(m_wallDirection + 64))) {
                m_wallDirection += 64;
                go = m_wallDirection;
            } else if (ahead(uint8_t(m_wallDirection - 64))) {
                m_wallDirection -= 64;
                go = m_wallDirection;
            } else {
                return false;
            }
        }
    } else {
        // Outside a siege the soldier wanders along the wall.
        uint8_t dir = uint8_t((m_target & 0xC0) | 32);
        // The line above snaps his direction to the diagonal of its quarter, for instance 64 to
        // 96. About once in 32 choices he turns round without a reason, and when the wall ends in
        // front and to both sides he goes back.
        if (CreatureRandBelow(32) == 0) dir = uint8_t(dir + 128);
        if (ahead(dir)) {
            go = dir;
        } else if (ahead(uint8_t(dir + 64))) {
            go = uint8_t(dir + 64);
        } else if (ahead(uint8_t(dir - 64))) {
            go = uint8_t(dir - 64);
        } else {
            go = uint8_t(dir + 128);
        }
        m_wallDirection = go;
    }
    CLightningView* view = GetView();
    uint32_t c = uint32_t(col), w = uint32_t(row);
    if (!view || !view->StepTile(&c, &w, go)) return false;
    // An occupied tile makes him wait, and no mark or target has been changed by then.
    if (s && s->IsTileMarked(int32_t(c), int32_t(w), mask)) return false;
    HoldMarkWhileSettingOff();
    MoveToTile(int32_t(c), int32_t(w), vars);
    m_target = go;
    if (s) s->MarkTile(int32_t(c), int32_t(w), mask);
    m_targetBits = mask;
    return true;
}

// ---- Targets ----

int CPathCreature::FindTarget(bool force) {
    CSiegeView* s = Siege();
    CLightningView* view = GetView();
    if (!s || !view || !s->Army()) return kNoTarget;
    const CSiegeView::Orders o = s->ArmyOrders();
    // These orders leave no room for fighting of one's own: withdrawal for both sides, staying for
    // defenders, storming for attackers. The result then sends him to MarchStep.
    if (o.withdrawal != 0 || (IsDefender() && o.staying) || (!IsDefender() && o.storm != 0)) return kNoTarget;
    const int32_t px = WholeX(), py = WholeY();
    int64_t best = -1;
    CCreature* found = nullptr;
    uint8_t foundKind = 0;
    int32_t aimX = 0, aimY = 0;
    // Squared distance with the height stretched, so it matches the ground and needs no root. The
    // reach limits it is compared with below must therefore be squares too.
    auto distance = [&](int32_t cx, int32_t cy) {
        const int64_t dx = cx - px, dy = Flattened(cy - py);
        return dx * dx + dy * dy;
    };
    auto consider = [&](CCreature* c, uint8_t kind) {
        if (!c || c == this) return;
        const int64_t d = distance(c->WholeX(), c->WholeY());
        // A best value below zero means nothing has been found yet. At equal distance the earlier
        // figure keeps its place.
        if (best >= 0 && d >= best) return;
        // Only one nearer than the best so far is asked whether he still
        // stands: the cast and the fallen lists cost more than the distance.
        if (auto* p = dynamic_cast<CPathCreature*>(c); p && (p->IsHit() || p->m_lyingTime)) return;
        if (s->IsFallen(c->GetSlot())) return;
        best = d;
        found = c;
        foundKind = kind;
        aimX = c->WholeX();
        aimY = c->WholeY();
    };
    auto point = [&](int32_t ax, int32_t ay) {
        const int64_t d = distance(ax, ay);
        if (best >= 0 && d >= best) return;
        best = d;
        found = nullptr;
        foundKind = kTargetPoint;
        aimX = ax;
        aimY = ay;
    };
    auto armyKinds = [&](std::initializer_list<int> kinds) {
        for (int k : kinds)
            for (size_t i = 0; i < s->ShownCount(k); ++i) consider(s->ArmyFigure(k, i), uint8_t(k));
    };
    auto townKinds = [&](std::initializer_list<int> kinds) {
        for (int k : kinds)
            for (int i = 0; i < view->GetGuardCount(k); ++i) consider(view->GetGuardFigure(k, i), uint8_t(k));
    };
    if (IsDefender()) {
        // Kind 0 is looked at only if none of the other kinds gave a target, however near it may
        // be, and the engine comes last of all.
        armyKinds({1, 2, 3});
        if (best < 0) armyKinds({0});
        if (best < 0)
            if (CCreature* engine = s->CurrentEngine()) {
                int32_t ex = engine->WholeX(), ey = engine->WholeY();
                const int32_t dx = ex - px, dy = ey - py;
                // The aim is moved from the engine's centre toward the shooter. An engine 60 right
                // and 5 below is aimed at as 43 right and 12 above. If it lies mainly below, by
                // more than 11 pixels, the aim is raised by 22 instead.
                if (std::abs(dx) > std::abs(dy)) {
                    ex += dx > 0 ? -kEngineShortX : kEngineShortX;
                    ey += dy > 0 ? -kEngineShortX : dy < 0 ? kEngineShortX : 0;
                } else if (dy > kEngineBelow) {
                    ey -= kEngineRaise;
                }
                consider(engine, kTargetPoint);
                aimX = ex;
                aimY = ey;
                best = distance(ex, ey);
            }
    } else {
        int32_t ox = 0, oy = 0;
        // A soldier who has reached his goal attacks the objective if there is one, even with
        // guards nearby. Otherwise he prefers guards, then a point on the wall, and before the
        // fight begins the attack tile itself.
        if (force && s->ObjectivePoint(ox, oy)) {
            point(ox, oy - kBuildingRaise);
        } else {
            townKinds({1, 2, 3});
            if (best < 0 && o.fighting) townKinds({0});
            if (best < 0 && s->WallTargetPoint(ox, oy)) point(ox, oy - kBuildingRaise);
            if (best < 0 && !o.fighting) {
                const CSiegeView::MapTile at = s->AttackTile();
                const IsoTile t{at.x, at.y};
                if (at.x >= 0 && OnMap(*view, at.x, at.y)) {
                    view->TileToPixel(&t, &ox, &oy);
                    point(ox, oy);
                }
            }
        }
    }
    if (best < 0) return kNoTarget;
    if (best > kSearchReach && !force) return kNoTarget;
    m_target = AimDirection(aimX - px, aimY - py);
    // The soldier already turns toward the target here, but the earlier target is kept, because he
    // is to march closer first. Behave treats this result as a reason to take another step.
    if (force && best > kMarchReach && o.march > 0) return kTooFar;
    m_targetSlot = found ? found->GetSlot() : 0;
    // Both sides use the same kind numbers, so the attacker's bit tells whose figure is meant.
    m_targetKind = uint8_t(foundKind | (IsDefender() ? 0 : kAttackerBit));
    m_aimPointX = int16_t(aimX);
    m_aimPointY = int16_t(aimY);
    // Soldiers on the wall never strike at close quarters, however near the target stands.
    return best < kStrikeReach && !m_onWall ? kClose : kApproach;
}

// ---- The attack ----

void CPathCreature::StartAttack(const CCreatureVars& vars, bool close) {
    m_leg = 1;
    m_walked = 0;
    CSiegeView* s = Siege();
    CCreature* ladder = nullptr;
    // Only the head of a wall side deals with the ladder, and only while the ladder soldier still
    // has his escort. Everyone else attacks the target FindTarget stored.
    if (s && IsDefender() && m_onWall && s->WallHead(m_wallSide) == index) {
        auto* l = dynamic_cast<CPathCreature*>(s->LadderSoldier(m_wallSide));
        if (l && l->HasEscort()) ladder = l;
    }
    const uint8_t kind = GetUnitKind();
    const uint8_t seq = GetSequence();
    if (IsStanding(seq) || seq == kSeqStandAim) {
        if (ladder && kind >= kArcher && kind <= kMusketeer) {
            m_targetSlot = ladder->GetSlot();
            const uint8_t toward = AimDirection(ladder->WholeX() - WholeX(), ladder->WholeY() - WholeY());
            if (CLightningView* view = GetView()) {
                const uint32_t param = kShotEffectParam + kShotAnimBase + (kind - kArcher);
                // Shooting down at the ladder is shown by a separate figure, a little below the
                // soldier and chosen by his kind. While its slot is stored, DrawPart leaves the
                // soldier himself out and Behave holds him back.
                CCreature* c = view->AddCreature(x, y + (kEffectBelow << 16), kOneShotType, param,
                                                 uint8_t(toward + 128), 0, nullptr);
                if (auto* effect = dynamic_cast<CSingleAnim*>(c)) {
                    m_shotEffect = effect->GetSlot();
                    effect->SetSequence(kSeqAimStart);
                    effect->SetNextSequence(kSeqAim);
                }
            }
            Play(vars, kSeqStandAim);
        } else {
            Play(vars, kSeqAimStart);
        }
    } else if (IsFiring(seq)) {
        // Each call moves the attack on by one sequence: the ladder comes first, then a blow if
        // the target is close and the class has one. After a first aim comes the repeated one
        // where it exists, so the two alternate.
        if (ladder)
            Play(vars, kSeqLadderAim);
        else if (close && ClassHas(vars, 14))
            Play(vars, kSeqStrike);
        else if (seq == kSeqAim && ClassHas(vars, kSeqAimAgain))
            Play(vars, kSeqAimAgain);
        else
            Play(vars, kSeqAim);
    } else if (seq == kSeqLoad || seq == kSeqLoadAlt) {
        Play(vars, ladder ? kSeqLadderLoad : kSeqLoad);
    }
    m_leg = 1;
    m_walked = 0;
}

// ---- The behaviour ----

void CPathCreature::DropMarks() {
    CSiegeView* s = Siege();
    if (!s) return;
    // He takes off the bits he set, no others; marks dropped once are not
    // his any more: another soldier may have marked the tile since, and a
    // second drop would take that mark.
    s->UnmarkTile(m_targetCol, m_targetRow, m_targetBits);
    m_targetBits = 0;
    // Besides the target tile he may still hold the one he is setting off from, with the bits
    // remembered for it. Both have to go, or the tile would stay closed to others.
    if (m_marked) {
        const IsoTile t = Tile();
        s->UnmarkTile(t.col, t.row, m_heldBits);
        m_marked = 0;
    }
}

void CPathCreature::HoldMarkWhileSettingOff() {
    // He chooses on his target tile: it keeps the bits he set on it as
    // his target until he walks.
    m_heldBits = m_targetBits;
    m_marked = 1;
}

bool CPathCreature::WanderFree(const CCreatureVars& vars) { return FreeWalk(vars); }

// One update in ten steps whose order matters: the shot effect, the wall, death and a hit each end
// it early, so a choice or a movement is made only by a soldier who is up and free. False means
// that he must go. Without a table or a view nothing happens and he stays.
bool CPathCreature::Behave(const CCreatureVars& vars, const FrameParams& params) {
    CSiegeView* s = Siege();
    CCreatureArray* table = GetTable();
    CLightningView* view = GetView();
    if (!table || !view) return true;
    const uint8_t mask = params.markMask;
    // An unarmed soldier without a mask of his own tests tiles with 1, which makes TileFree look
    // at the figures standing there and not just at the marks.
    const uint8_t freeMask = params.freeMask ? params.freeMask : (params.armed ? mask : 1);
    m_markMask = mask;
    // The fallen list is asked only until he knows of his hit. The flag then starts the fall in
    // step 6.
    if (s && !m_hit && !m_lyingTime && s->IsFallen(index)) m_hit = 1;
    const CSiegeView::Orders o = s ? s->ArmyOrders() : CSiegeView::Orders{};
    const bool siegeActive = s && SiegeActive();
    const bool fighting = siegeActive && o.withdrawal == 0;

    // 1. The shot effect.
    if (CSingleAnim* effect = GetShotEffect()) {
        // The effect has to go first, because he is not drawn while it exists and his fall would
        // remain unseen.
        if (m_hit) {
            m_targetSlot = 0;
            m_shotEffect = 0;
            table->RemoveFinished(effect->GetSlot());
        } else {
            if (s && IsDefender() && m_onWall && s->WallHead(m_wallSide) == index)
                if (auto* l = dynamic_cast<CPathCreature*>(s->LadderSoldier(m_wallSide)); l && l->HasEscort())
                    return true;
            // The fight at the ladder is over, so the effect is given a closing sequence. He waits
            // until its slot no longer yields an effect, and the branch below then clears the
            // number.
            effect->SetNextSequence(kSeqWalk);
            return true;
        }
    } else if (m_shotEffect) {
        m_shotEffect = 0;
    }

    // 2. The sequence player, at the soldier's pace.
    const uint32_t now = GetGameClock();
    const uint32_t before = m_anim.GetNextFrameTime();
    const uint8_t old = frame;
    const uint8_t next = m_anim.Update(vars, *this, nullptr);
    const bool frameChanged = next != old;
    // As in Animate, the frame time is stretched once, right after a new frame was scheduled. At
    // nominal pace a frame of 100 ms lasts 400 while he stands or reloads, and 50 while he walks
    // on the wall in a fight, where his steps are doubled as well.
    if (m_anim.GetNextFrameTime() != before) {
        uint64_t num = m_pace, den = kNominalPace;
        const uint8_t seq = GetSequence();
        if (seq == kSeqStand || seq == kSeqReload || seq == 24 || seq == 25) num *= 4;
        if (m_onWall && seq == kSeqWalk && fighting) den *= 2;
        m_anim.Rescale(now, num, den);
    }
    if (frameChanged) {
        Rect merged;
        UnanchorOffset(vars, &merged);
        frame = next;
        AnchorOffset(vars, &merged);
        if (HasFooting(false))
            FootprintsOnFrame(*this, GetSequence(), vars, m_onWall != 0, m_onWall ? 0 : m_drawOffsetX,
                              m_onWall ? 0 : m_drawOffsetY);
    }

    // 3. The step.
    uint32_t step = PacedStep(table->GetElapsed(), m_pace);
    if (m_onWall && fighting) step *= 2;

    // 4. The wall under a wall soldier.
    if (m_onWall) {
        // Far out on the wall he is dropped once he has neither wall beneath him nor a place on
        // the screen; the place number keeps this from catching someone who has only just stepped
        // out.
        if (siegeActive && !HasFooting(true) && m_placeNumber > kFarOnWall) return false;
        if (!WallStands()) return false;
    }

    // 5. Lying dead.
    if (GetSequence() == kSeqLie) {
        if (m_lyingTime == 0) m_lyingTime = kLyingStart;
        // The lying time falls by 16 per unit of step. At a step of 5, a value of 100 becomes 20;
        // then 80 is no longer below it, so it is set to 1 for one last update, and after that he
        // drops his marks and goes.
        if (m_lyingTime > 16 * step) {
            m_lyingTime = uint16_t(m_lyingTime - 16 * step);
            Rect r = PictureRectOnScreen(&vars);
            if (!r.IsEmpty()) view->InvalidateRect(r);
            return true;
        }
        if (m_lyingTime > 1) {
            m_lyingTime = 1;
            return true;
        }
        DropMarks();
        return false;
    }
    if (GetSequence() == kSeqFall) return true;

    // 6. Hit.
    if (m_hit) {
        Play(vars, kSeqFall);
        m_anim.SetNext(kSeqLie);
        // A fallen soldier is turned to 160, and the target direction with him, so that no later
        // step turns him back. Ladder soldiers keep their direction.
        if (GetUnitKind() != kLadderSoldier) {
            Rect merged;
            UnanchorOffset(vars, &merged);
            direction = 160;
            m_target = 160;
            AnchorOffset(vars, &merged);
        }
        view->PlaySoundAt(WholeX(), WholeY(), kFallSounds);
        return true;
    }

    // 7. Outside the siege.
    const CSiegeView::MapTile fieldTarget = s ? s->FieldTargetTile() : CSiegeView::MapTile{};
    const bool leaving = s && o.withdrawal != 0 && fieldTarget.x >= 0 && fieldTarget == s->GatheringTile();
    if (!siegeActive || leaving) {
        // Attackers vanish as soon as the siege is over or their army has reached its gathering
        // tile. Defenders on a street give up their marks and wander like ordinary walkers, while
        // those on the wall carry on below.
        if (m_group != kDefenderGroup) return false;
        if (GridStreet(Tile()) && !m_onWall) {
            DropMarks();
            return WanderFree(vars);
        }
    }

    // 8. The choice at the end of a leg.
    const IsoTile tile = Tile();
    bool chose = false, attacked = false, stood = false;
    if (m_walked >= m_leg) {
        const uint16_t lead = s ? s->LeadDistance() : 0xFFFF;
        // Before the fight the range is capped, so a lead distance of 40 gives 25; during the
        // fight the full 40 counts. It is renewed at each choice, and MarchStep and TileKindAhead
        // rely on it.
        m_attackRange = m_zeroRange ? 0 : std::min<uint16_t>(lead, o.fighting ? 0xFFFF : kOutsideRange);
        m_fieldValue = s ? s->GetDistance(tile.col, tile.row) : 0xFFFF;
        if (s && !IsDefender()) {
            const int32_t w = view->GetMapWidth(), h = view->GetMapHeight();
            const bool border = tile.col < kBorderLeft || tile.col > w - kBorderRight || tile.row < kBorderTop ||
                                tile.row > h - kBorderBottom;
            const CSiegeView::MapTile here{tile.col, tile.row};
            // An attacker withdrawing to the entry tile may also leave at the map's edge, since
            // many would otherwise queue for one tile. On a map 100 wide the columns 0, 98 and 99
            // count as edge. The gathering tile has to be reached exactly.
            const bool atEntry = fieldTarget.x >= 0 && fieldTarget == s->EntryTile() && (here == fieldTarget || border);
            const bool atExit = fieldTarget.x >= 0 && fieldTarget == s->GatheringTile() && here == fieldTarget;
            if (atEntry || atExit) {
                s->UnmarkTile(tile.col, tile.row, mask);
                if (GetUnitKind() <= kMusketeer) s->DropReckonedStrength(GetUnitKind());
                return false;
            }
        }
        if (tile.col == m_targetCol && tile.row == m_targetRow) {
            chose = true;
            bool moved = false;
            if (m_onWall) {
                moved = WallPatrol(vars, tile.col, tile.row, mask);
            } else {
                // The escort's duties come first. A negative result means it has no say, and he
                // looks for a target of his own.
                int result = EscortStep(vars, params);
                if (result < 0) {
                    // At his goal distance he takes a target however far away it is, and the
                    // objective before any guard. A ladder soldier is allowed this from the hold
                    // distance on.
                    const bool force = m_fieldValue == params.minimum ||
                                       (GetUnitKind() == kLadderSoldier && m_fieldValue <= params.hold);
                    result = FindTarget(force);
                }
                if (result == kNoTarget && GetUnitKind() == kLadderSoldier && m_fieldValue < kLadderNear)
                    MakeLadderTileTarget(LadderSide());
                if (result == kApproach || result == kClose) {
                    StartAttack(vars, result == kClose);
                    attacked = true;
                    moved = true;
                } else if (result == kEscortMoves) {
                    moved = true;
                } else {
                    moved = MarchStep(vars, tile.col, tile.row, params.minimum, freeMask, params.hold);
                }
            }
            // The second condition spares a soldier whose escort duty or target search has just
            // started a new leg.
            if (!moved && m_walked >= m_leg) {
                Stand(vars);
                stood = true;
            }
        } else {
            // A soldier that took aim right after choosing its next tile
            // (the aim cuts the leg short) holds its weapon up, off its
            // tile: it goes on toward that tile, advancing armed or
            // walking, or it would hold there for good and keep its mark.
            const uint8_t held = GetSequence();
            if (!IsMoving(held) && (IsStanding(held) || IsFiring(held) || held == kSeqAimStart))
                Play(vars, params.armed && ClassHas(vars, kSeqFire) ? kSeqFire : kSeqWalk);
            MoveToTile(m_targetCol, m_targetRow, vars);
        }
    }

    // 9. The sequence after the choice.
    if (chose) {
        // An attack just begun plays out: its blow or shot is the point
        // of the choice, and the armed advance would cut it off at once.
        // An unarmed soldier that found nowhere to go stays standing:
        // walking him on at once would restart his walk every frame, and
        // a ladder carrier at his ladder tile would never come to the
        // standing sequence in which he lowers his ladder.
        if (!attacked && !(stood && !params.armed)) SettleSequence(vars, params.armed);
        const uint8_t seq = GetSequence();
        // The old tile is released only when he is in a sequence that carries him off it; while he
        // is still raising his weapon it stays his. The place on the wall changes at the same
        // moment, up in the wall direction and down otherwise, but never below 0.
        if (m_marked && IsMoving(seq) && s) {
            s->UnmarkTile(tile.col, tile.row, m_heldBits);
            m_marked = 0;
            if (m_onWall) {
                if (m_target == m_wallDirection)
                    ++m_placeNumber;
                else if (m_placeNumber)
                    --m_placeNumber;
            }
        }
    }

    // 10. Moving.
    const uint8_t seq = GetSequence();
    int32_t nx = x, ny = y;
    // He turns fully before he moves. The fire sequence covers the ground at double speed, and the
    // step is cut to what is left of the leg.
    if (direction == m_target && IsMoving(seq) && m_walked < m_leg) {
        uint32_t go = seq == kSeqFire ? 2 * step : step;
        go = std::min(go, m_leg - m_walked);
        m_walked += go;
        nx = x + int32_t(go) * m_vx;
        ny = y + int32_t(go) * m_vy;
        // The last step sets the exact aim, so rounding in the velocity cannot add up from tile to
        // tile.
        if (m_walked >= m_leg) {
            nx = m_aimX << 16;
            ny = m_aimY << 16;
        }
    }
    uint8_t ndir = direction;
    // Turning is tied to the change of frame, one direction at a time, and is held back during a
    // blow and while loading at the ladder.
    if (direction != m_target && frameChanged && seq != kSeqStrike && seq != kSeqLadderLoad)
        ndir = TurnToward(direction, m_target, 8);
    if (nx != x || ny != y || ndir != direction) {
        Rect merged;
        UnanchorOffset(vars, &merged);
        x = nx;
        y = ny;
        direction = ndir;
        AnchorOffset(vars, &merged);
    }
    return true;
}

void CPathCreature::MakeLadderTileTarget(int side) {
    CSiegeView* s = Siege();
    if (!s || !s->Army() || side < 0) return;
    const CSiegeView::Orders o = s->ArmyOrders();
    int32_t ox = 0, oy = 0;
    // Only while the army marches on the walls of its own accord.
    if (s->ObjectivePoint(ox, oy) || o.march >= o.marchEnd || o.withdrawal != 0 || o.storm != 0) return;
    const CSiegeView::MapTile ladder = s->LadderTile(side);
    // If the ladder is already the target nothing is rebuilt; otherwise a soldier waiting near it
    // would repeat the whole calculation at each choice.
    if (ladder.x < 0 || s->FieldTargetTile() == ladder) return;
    s->Field().BuildDistanceField(ladder.x, ladder.y, false);
    const CSiegeView::MapTile rally = s->RallyTile();
    s->Field().ComputeDistanceFieldFrom(rally.x, rally.y, false);
    s->SetCampVisible(true);
}

bool CPathCreature::WallStands() const {
    const CTown* town = ShownTown();
    CLightningView* view = GetView();
    // Without a town or a view the wall counts as standing, so a soldier is not removed merely
    // because nothing can be looked up.
    if (!town || !view) return true;
    const IsoTile t = Tile();
    const uint8_t stage = town->GetWallStage();
    for (const CTownBuilding& b : town->buildings) {
        if (b.kind == kKindFree || b.kind == kWalkThroughA || b.kind == kWalkThroughB || b.workLeft != 0) continue;
        // The wall pieces of the present stage carry 255 minus the stage as their owner, so stage
        // 1 matches owner 254. One finished piece within two tiles in both directions is enough to
        // hold him.
        if (uint8_t(b.owner + stage) != 255) continue;
        const int32_t bx = int32_t(b.row) + view->GetGridOriginX(), by = int32_t(b.col) + view->GetGridOriginY();
        if (std::abs(bx - t.col) <= 2 && std::abs(by - t.row) <= 2) return true;
    }
    return false;
}

bool CPathCreature::StepDownField(CSiegeView& siege, CLightningView& view, uint8_t dir, bool mayTurn,
                                  const CCreatureVars& vars) {
    const IsoTile own = Tile();
    const uint16_t here = siege.GetDistance(own.col, own.row);
    // Goes straight on if possible, and tries the two neighbouring directions only if turning is
    // allowed. An equal distance is accepted, a greater one is not.
    for (const int turn : {0, 32, -32}) {
        if (turn != 0 && !mayTurn) break;
        const auto step = uint8_t(dir + turn);
        IsoTile next = own;
        view.StepTile(next, step);
        if (!TileFree(next.col, next.row, 1) || !TileKindAhead(own.col, own.row, step) ||
            siege.GetDistance(next.col, next.row) > here)
            continue;
        siege.MarkTile(next.col, next.row, 1);
        MoveToTile(next.col, next.row, vars);
        m_targetBits = 1;
        // Unlike in MarchStep the old tile is released at once and not held until he walks. The
        // new tile was marked first, so he is not without a mark in between.
        siege.UnmarkTile(own.col, own.row, 1);
        return true;
    }
    return false;
}

// Gives the siege view two functions for reading and setting a soldier's place on the wall through
// the plain creature type. A figure of another class counts as having moved on, and setting its
// place does nothing.
void CPathCreature::EnterViewCalls() {
    CSiegeView::WallCalls calls;
    // A post's first shooter has left it once he stands past its first
    // place, or at it and no longer walking there.
    calls.movedOn = [](const CCreature& c) {
        const auto* p = dynamic_cast<const CPathCreature*>(&c);
        return !p || p->m_placeNumber > 1 || (p->m_placeNumber == 1 && p->GetSequence() != kSeqWalk);
    };
    calls.setPlace = [](CCreature& c, uint8_t place) {
        if (auto* p = dynamic_cast<CPathCreature*>(&c)) p->m_placeNumber = place;
    };
    CSiegeView::SetWallCalls(calls);
}

} // namespace velmora
