/*
 * Runs an army's ladder carrier as a cycle of animation sequences. ChooseNext picks the following
 * sequence from the one playing, the army's orders and who stands at the wall, while Update
 * replaces a hit escort and passes the rest to the shared soldier behaviour. Escort and partner
 * are kept as slot numbers, 0 for none, and looked up afresh at each use. CallEscort links a
 * swordsman to the carrier, TakePartner starts the raising, and ChooseNext later sends that man up
 * the ladder or away. The carriers share the siege view's distance field, so FindTarget aims it at
 * its own side's ladder before it takes a step.
 */
#include "creatures/LadderSoldier.h"

#include "battles/Fuerst.h"
#include "creatures/SingleAnim.h"
#include "townview/CreatureArray.h"
#include "townview/LightningView.h"
#include "townview/SiegeView.h"

#include <algorithm>
#include <cstdlib>

namespace velmora {

namespace {

constexpr uint8_t kOneShotType = 18;
constexpr uint16_t kUnreachable = 32767;
// Squared pixel distances: the escort has arrived, is too far to come.
constexpr int64_t kArrived = 100, kNearLadder = 101, kFarOff = 462400, kNoTurn = 1156;

uint8_t Toward(int64_t dx, int64_t dy) { return DirectionToward(dx, dy, 268, 640); }

// The ladder's distance measure: screen y squeezed to the tile ratio.
int64_t LadderDistance(int64_t dx, int64_t dy) {
    // Multiplying before dividing keeps the precision of the integer sum: a dy of 44 becomes 34,
    // so (0, 44) measures 1156.
    const int64_t fy = dy * 17 / 22;
    return dx * dx + fy * fy;
}

} // namespace

SoldierClassData& CLeiterSoldat::ClassData() {
    static SoldierClassData data;
    return data;
}

CSchwertkaempfer* CLeiterSoldat::Escort() const {
    CCreatureArray* table = GetTable();
    // The cast gives null when the slot now holds another kind of figure, so callers must test the
    // result even while m_escort is set.
    return table && m_escort ? dynamic_cast<CSchwertkaempfer*>(table->GetAt(m_escort)) : nullptr;
}

CSchwertkaempfer* CLeiterSoldat::Partner() const {
    CCreatureArray* table = GetTable();
    return table && m_partner ? dynamic_cast<CSchwertkaempfer*>(table->GetAt(m_partner)) : nullptr;
}

CPathCreature* CLeiterSoldat::WallHead() const {
    CSiegeView* siege = Siege();
    CCreatureArray* table = GetTable();
    const uint16_t head = siege ? siege->WallHead(m_side) : 0;
    return table && head ? dynamic_cast<CPathCreature*>(table->GetAt(head)) : nullptr;
}

CPathCreature* CLeiterSoldat::DefenderAtLadder() const {
    CPathCreature* head = WallHead();
    // A head that is hit or still at a later place gives null here though WallHead finds him;
    // afterHold relies on that difference.
    return head && !head->IsHit() && head->GetPlaceNumber() == 0 ? head : nullptr;
}

void CLeiterSoldat::LeadFieldToLadder(CSiegeView& siege, int side) {
    const CSiegeView::MapTile ladder = siege.LadderTile(side);
    // Leaving early when the field already leads to this ladder spares rebuilding it on each
    // FindTarget call.
    if (ladder.x < 0 || siege.FieldTargetTile() == ladder) return;
    siege.Field().BuildDistanceField(ladder.x, ladder.y, false);
    const CSiegeView::MapTile rally = siege.RallyTile();
    if (rally.x >= 0) siege.Field().ComputeDistanceFieldFrom(rally.x, rally.y, false);
    siege.SetCampVisible(true);
}

bool CLeiterSoldat::Spawn(int32_t px, int32_t py, uint32_t dir, uint16_t slot, uint32_t packed) {
    const size_t count = Data().variants.Count();
    // Capping the count at kNoVariant keeps a drawn variant below the value that stands for none.
    m_variant = count ? uint8_t(CreatureRandBelow(uint32_t(std::min<size_t>(count, kNoVariant)))) : kNoVariant;
    // Bits 0 to 6 go on to Init, bit 7 is the side and bit 8 is kRaisedBit. So 0x185 gives the
    // value 5, side 1 and a ladder already raised.
    m_side = uint8_t((packed >> 7) & 1);
    const CCreatureVars* vars = GetClassData();
    if (!vars) return CCreature::Spawn(px, py, dir, slot, packed);
    Init(px, py, uint8_t(dir), *vars, slot, uint8_t(packed & 0x7F), MarkMask(), false, 0, 1);
    m_drawOffsetX = m_drawOffsetY = 0;
    if (packed & kRaisedBit) {
        CSiegeView* siege = Siege();
        if (const CFuerst* a = siege ? siege->Army() : nullptr) direction = m_target = a->passageDirection;
        Play(*vars, kSeqRaised);
        CallEscort();
    }
    return true;
}

CPathCreature::FrameParams CLeiterSoldat::Params(CSiegeView* siege) {
    return LadderParams(SoldierArmy::Read(*siege));
}

bool CLeiterSoldat::Update() {
    const CCreatureVars* vars = GetClassData();
    CSiegeView* siege = Siege();
    // Without its army the carrier has nothing left to do.
    if (!vars || !siege || !siege->Army()) return true;
    // Both ends of the link are cleared before a new escort is sought, because CallEscort leaves
    // m_escort untouched when it finds nobody.
    if (CSchwertkaempfer* escort = Escort(); escort && escort->IsHit()) {
        escort->SetEscorted(0);
        m_escort = 0;
        CallEscort();
    }
    FrameParams p = Params(siege);
    p.markMask = MarkMask();
    return !Behave(*vars, p);
}

// Scans the shown swordsmen and links the nearest one both ways: the carrier keeps his slot and he
// keeps the carrier's. It doesn't release an earlier escort, so the callers here ask only when
// there is none.
void CLeiterSoldat::CallEscort() {
    CSiegeView* siege = Siege();
    if (!siege || !siege->Army() || siege->ArmyOrders().fighting || !DefenderAtLadder()) return;
    CSchwertkaempfer* best = nullptr;
    int64_t bestDist = INT64_MAX;
    for (size_t i = 0; i < siege->ShownCount(kSwordsman); ++i) {
        auto* s = dynamic_cast<CSchwertkaempfer*>(siege->ArmyFigure(kSwordsman, i));
        // A nonzero GetEscorted means the man already serves a carrier.
        if (!s || s->IsHit() || s->GetEscorted() != 0 || siege->IsFallen(s->GetSlot())) continue;
        const int64_t d = LadderDistance(s->WholeX() - WholeX(), s->WholeY() - WholeY());
        // The strict comparison keeps the first of two equally near men.
        if (d < bestDist) best = s, bestDist = d;
    }
    if (!best) return;
    m_escort = best->GetSlot();
    best->SetEscorted(GetSlot());
}

void CLeiterSoldat::TakePartner(CSchwertkaempfer& swordsman) {
    m_partner = swordsman.GetSlot();
    if (const CCreatureVars* vars = GetClassData()) Play(*vars, kSeqRaise);
}

int CLeiterSoldat::FindTarget(bool force) {
    CSiegeView* siege = Siege();
    CLightningView* view = GetView();
    const CCreatureVars* vars = GetClassData();
    if (force || !siege || !view || !vars || !siege->Army()) return kNoTarget;
    const SoldierArmy a = SoldierArmy::Read(*siege);
    if (a.fighting || a.objective != SoldierArmy::kNoObjective) return kNoTarget;
    const CSiegeView::MapTile ladder = siege->LadderTile(m_side);
    if (ladder.x < 0) return kNoTarget;
    const IsoTile lt{ladder.x, ladder.y};
    int32_t lx = 0, ly = 0;
    view->TileToPixel(&lt, &lx, &ly);
    const int64_t dx = lx - WholeX(), dy = ly - WholeY(), d = dx * dx + dy * dy;
    // These are plain squared pixels, without LadderDistance's squeeze. An offset of (600, 300)
    // gives 450000 and passes; (700, 0) gives 490000 and is beyond the limit of 680 pixels.
    if (d < kNearLadder || d > kFarOff) return kNoTarget;
    LeadFieldToLadder(*siege, m_side);
    return StepDownField(*siege, *view, Toward(dx, dy), true, *vars) ? kEscortMoves : kNoTarget;
}

// Works out its own choice in `next`, lets the base class choose, then overrides that choice
// unless `next` is still kNone.
void CLeiterSoldat::ChooseNext(const CCreatureVars& vars) {
    CSiegeView* siege = Siege();
    CLightningView* view = GetView();
    const bool army = siege && siege->Army();
    const CSiegeView::Orders o = army ? siege->ArmyOrders() : CSiegeView::Orders{};
    const bool calm = army && !o.fighting;
    constexpr uint8_t kNone = 0;
    uint8_t next = kNone;
    auto afterDown = [&] {
        // The ladder is down: the man it held goes his way.
        if (CSchwertkaempfer* p = Partner()) p->LeaveLadder(direction);
        // Cleared even if the lookup failed, so a stale slot can't be taken for a partner later.
        m_partner = 0;
        if (calm) return kSeqRaised;
        if (o.withdrawal != 0 && view) {
            if (auto* left = dynamic_cast<CSingleAnim*>(
                    view->AddCreature(x, y, kOneShotType, kLadderLeftAnim, direction, 0, nullptr)))
                left->SetFade(60000, -128);
            return kSeqTurn;
        }
        return o.staying ? kSeqLeave : kSeqRaised;
    };
    auto afterHold = [&] {
        if (!calm) return kSeqDown;
        if (DefenderAtLadder()) return kSeqPush;
        // With someone at the head of the wall but not yet at its first place, the carrier goes on
        // holding; with nobody there he takes the ladder down.
        return WallHead() ? kSeqHold : kSeqDown;
    };
    auto afterRaised = [&] {
        if (!calm) return afterDown();
        if (!Escort()) CallEscort();
        return kSeqRaised;
    };
    switch (GetSequence()) {
    case kSeqArrive: {
        const CSiegeView::MapTile ladder = army ? siege->LadderTile(m_side) : CSiegeView::MapTile{};
        const IsoTile own = Tile();
        if (calm && ladder.x == own.col && ladder.y == own.row) {
            const uint8_t facing = siege->Army()->passageDirection;
            m_target = facing;
            if (direction != facing) {
                // Arriving repeats until the carrier has turned to the passage; only then does he
                // go on to kSeqLower.
                next = kSeqArrive;
            } else {
                next = kSeqLower;
                // This side has its ladder, so the field now leads to the other side's: side 0
                // gives 1 and side 1 gives 0.
                LeadFieldToLadder(*siege, 1 - m_side);
            }
        }
        break;
    }
    case kSeqPush:
        if (CPathCreature* d = DefenderAtLadder(); d && siege && siege->StrikeTownFigure(d->GetSlot(), d->GetUnitKind()))
            d->SetHit();
        // Asked after the strike, so that a defender just hit no longer counts as standing at the
        // ladder.
        next = afterHold();
        break;
    case kSeqHold:
    case kSeqRaise: next = afterHold(); break;
    case kSeqUp:
        if (CSchwertkaempfer* p = Partner()) p->GoUpLadder();
        // The climber is on his own now; a slot kept here would make afterDown send him away from
        // the ladder.
        m_partner = 0;
        if (view)
            if (auto* up = dynamic_cast<CSingleAnim*>(
                    view->AddCreature(x, y, kOneShotType, kLadderUpAnim, direction, 0, nullptr)))
                up->SetFade(0, -63);
        next = kSeqRaised;
        break;
    case kSeqLower: {
        const IsoTile own = Tile();
        if (siege) siege->UnmarkTile(own.col, own.row, 1);
        // Lifted, his walk's mark is his no longer.
        if (own.col == m_targetCol && own.row == m_targetRow) m_targetBits &= uint8_t(~1u);
        next = afterRaised();
        break;
    }
    case kSeqRaised: next = afterRaised(); break;
    case kSeqTurn:
        // Half a turn, wrapped to a byte: 32 becomes 160 and 200 becomes 72.
        direction = m_target = uint8_t(direction - 128);
        next = kSeqReload;
        break;
    case kSeqDown: next = afterDown(); break;
    case kSeqLeave:
        m_partner = 0;
        next = kSeqArrive;
        break;
    default: break;
    }
    // The base choice has to come first, since SetNext below is meant to replace it.
    CPathCreature::ChooseNext(vars);
    if (next == kNone) return;
    m_anim.SetNext(next);
    if (next != kSeqWalk && next != kSeqStand && next != kSeqFire && next != kSeqReload) {
        m_walked = 0;
        m_leg = 1;
    }
}

void RegisterLadderSoldier() {
    SetCreatureMaker(CLeiterSoldat::kTypeCode, [] { return static_cast<CCreature*>(new CLeiterSoldat); });
}

} // namespace velmora
