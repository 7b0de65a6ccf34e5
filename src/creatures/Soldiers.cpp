/*
 * Moves the soldiers of a siege in the town view and turns the army's countdowns into the distance
 * at which they keep from their goal. On an update a figure's Params reads a fresh SoldierArmy,
 * one of the table functions turns it into a hold, a minimum, an armed flag and a free mask, and
 * Behave acts on them. Looks come from data shared per class, where variants and records must keep
 * the same indices. Shots hang on the frame that comes up, sword blows on the end of the strike
 * sequence. Position, direction and frame of an anchored figure are changed between UnanchorOffset
 * and AnchorOffset.
 */
#include "creatures/Soldiers.h"

#include "battles/Direction.h"
#include "battles/Fuerst.h"
#include "creatures/CreatureClasses.h"
#include "creatures/LadderSoldier.h"
#include "creatures/Shots.h"
#include "creatures/SiegeEngines.h"
#include "creatures/SingleAnim.h"
#include "platform/base/System.h"
#include "townview/CreatureArray.h"
#include "townview/LightningView.h"
#include "townview/SiegeView.h"

#include <algorithm>
#include <cstdlib>

namespace velmora {

namespace {

// The sequence whose end lands the blow in CSchwertkaempfer::ChooseNext.
constexpr uint8_t kStrikeSequence = 15;
// Must stay equal to CSingleAnim::kTypeCode, since the result for the squire's dust is cast to
// that class.
constexpr uint8_t kOneShotType = 18;
// Field distances from here up bar a tile to StepMarked.
constexpr uint16_t kUnreachable = 32767;
// The army's storm holds its ranged men back until this many ticks before
// half its length.
constexpr int64_t kStormLead = 256;
// Squared pixel distances of the squire's following.
constexpr int64_t kSquireNear = 101, kSquireFar = 462400, kSquireNoTurn = 1157;

// A hold value's division: nothing where the divisor is 0.
int64_t Div(int64_t num, int64_t den) { return den == 0 ? 0 : num / den; }
// g less at most n.
int64_t Clip(int64_t g, int64_t n) { return g - std::min(g, n); }

// Holds are reckoned signed in 64 bits, so an overdue countdown may come out negative; here it
// becomes 0, and a value too large becomes 0xFFFF.
uint16_t Clamp16(int64_t v) { return uint16_t(std::clamp<int64_t>(v, 0, 0xFFFF)); }

// The mark mask is not set here; CSoldier::Update fills it in after Params, since it belongs to
// the class and not to the army's state.
CPathCreature::FrameParams Values(int64_t hold, int64_t minimum, bool armed, uint8_t freeMask) {
    CPathCreature::FrameParams p;
    p.hold = Clamp16(hold);
    p.minimum = Clamp16(minimum);
    p.armed = armed;
    p.freeMask = freeMask;
    return p;
}

// The camp's share of the march: the hold while the army's field leads to
// its camp.
int64_t CampHold(const SoldierArmy& a) {
    // Falls from distEntry at the start of the march to 0 at marchEnd. With marchLength 1000,
    // marchEnd 200 and distEntry 40, a march of 600 gives 400 * 40 / 800 = 20.
    return Div((int64_t(a.march) - a.marchEnd) * a.distEntry, int64_t(a.marchLength) - a.marchEnd);
}

// The countdown value around which the storm's holds are laid; each table shifts it by kStormLead
// in its own way.
int64_t Half(const SoldierArmy& a) { return a.stormLength / 2; }


// The fighters' distance: screen y stretched to the tile ratio.
int64_t Stretched(int64_t dx, int64_t dy) {
    // A tile is 34 pixels wide and 22 high, so a dy of 22 counts as much as a dx of 34. The result
    // is a squared distance and is compared with squared reaches.
    const int64_t fy = dy * 34 / 22;
    return dx * dx + fy * fy;
}

// `before` is the variant count from before the load, and so the index of a variant the load
// added. A load that added none passes, as there is nothing to check.
bool KeepVariantWithClassWords(CCreatureVarsList& list, size_t before, const std::string& path, size_t words) {
    if (words == 0 || list.Count() <= before || list.At(before)->classWords.size() >= words) return true;
    ShowMessageBox("Velmora",
                   "Creature file " + path + " refused: its class data lacks the soldier's " + std::to_string(words) +
                       (words == 1 ? " word (group)." : " words (group, firing frames, reload)."),
                   MessageBoxKind::Warning);
    // The refused variant must go before Load appends a record, or the two lists would fall out of
    // step.
    list.DropLast();
    return false;
}

} // namespace

// Picks one of eight directions in 256ths of a turn: 0 is up the screen, 64 right, 128 down, 192
// left. `across` and `along` are thousandths that set how wide the straight sectors are. With 268
// and 640, (100, 20) gives 20000 < 26800 and so 64; (10, -30) fails the first test, passes the
// second with 10000 < 19200 and gives 0; (50, 50) fails both and gives 96. A zero delta ends at
// 224.
uint8_t DirectionToward(int64_t dx, int64_t dy, int64_t across, int64_t along) {
    const int64_t ax = std::abs(dx), ay = std::abs(dy);
    if (ay * 1000 < ax * across) return dx > 0 ? 64 : 192;
    if (ax * 1000 < ay * along) return dy <= 0 ? 0 : 128;
    if (dy <= 0) return dx > 0 ? 32 : 224;
    return dx > 0 ? 96 : 160;
}

// ---- The army as the soldiers read it ----

SoldierArmy SoldierArmy::Read(CSiegeView& siege) {
    // Without an army the defaults of SoldierArmy are handed back untouched.
    SoldierArmy a;
    const CFuerst* army = siege.Army();
    if (!army) return a;
    auto tile = [](CSiegeView::MapTile t) { return Tile{t.x, t.y}; };
    // A negative x stands for no tile; its distance is the largest 16-bit value, so the map is not
    // asked for it.
    auto dist = [&](Tile t) -> uint32_t { return t.x < 0 ? 0xFFFF : siege.GetDistance(t.x, t.y); };
    a.active = army->IsActive();
    a.target = tile(siege.FieldTargetTile());
    a.camp = tile(siege.CampTile());
    a.entry = tile(siege.EntryTile());
    a.exit = tile(siege.GatheringTile());
    a.attack = tile(siege.AttackTile());
    a.distEntry = dist(a.entry);
    // With no attack tile the storm's distance is measured at the entry instead.
    a.distAttack = dist(a.attack.x >= 0 ? a.attack : a.entry);
    a.march = army->approachCountdown;
    a.marchEnd = army->departureMark;
    a.marchLength = army->approachLength;
    a.storm = army->holdingCountdown;
    a.stormLength = army->holdingLength;
    a.withdrawal = army->withdrawalCountdown;
    // The objective is set just while the burn cursor points at a listed burn; otherwise it keeps
    // its default, which the tables compare with kNoObjective.
    if (army->burnCursor != army::kNoBurnLeft && army->burnCursor < army->burnCount) {
        a.objective = army->burnCursor;
        a.objectiveStart = army->burns[army->burnCursor].fireValue & 0xFFFF;
    }
    const CSiegeView::Orders o = siege.ArmyOrders();
    a.staying = o.staying;
    a.fighting = o.fighting;
    return a;
}

// The stretch ends t ticks before the objective's own start, with t at most 256 and at most half
// the way from marchEnd to that start. With start 200, marchEnd 800 and marchLength 1000, t is
// min(256, 300) = 256, so the hold ends at march 456. For g = 40 a march of 728 gives 272 * 40 /
// 544 = 20.
uint32_t ObjectiveHold(const SoldierArmy& a, uint32_t g) {
    const int64_t o = a.objectiveStart, m = a.march;
    const int64_t t = std::min<int64_t>(256, (int64_t(a.marchEnd) - o) / 2);
    if (o + t >= m) return 0;
    return uint32_t(std::clamp<int64_t>(Div((m - o - t) * g, int64_t(a.marchLength) - o - t), 0, 0xFFFF));
}

namespace {

// Toward an objective or another tile: the march's share of g, or of the
// objective's stretch.
int64_t ShareOfMarch(const SoldierArmy& a, int64_t g) {
    // With no objective the share runs over the whole march and reaches 0 when the countdown does.
    if (a.objective == SoldierArmy::kNoObjective) return Div(g * a.march, a.marchLength);
    return ObjectiveHold(a, uint32_t(std::min<int64_t>(g, 0xFFFF)));
}

} // namespace

// The tests run in order and the first that fits decides. A target tile with a negative x matches
// nothing, which keeps an unset target from equalling an unset camp, entry or exit.
CPathCreature::FrameParams RangedParams(const SoldierArmy& a) {
    if (!a.active) return Values(0, 1, false, 0);
    const int64_t h = Half(a);
    if (a.target.x >= 0 && a.target == a.camp) return Values(CampHold(a), 1, false, 0);
    if (a.target.x >= 0 && a.target == a.entry) return Values(0, 1, false, 0);
    if (a.target.x >= 0 && a.target == a.exit) {
        // With a storm length of 2000, h is 1000: at distAttack 40 a countdown of 1756 gives 40 *
        // 500 / 1000 = 20, and from 1256 down the hold is 0.
        const int64_t s = a.storm;
        return Values(s > h + kStormLead ? Div(int64_t(a.distAttack) * (s - h - kStormLead), h) : 0, 1, false, 0);
    }
    // Eight steps are taken off before the share and added after it, so the hold shrinks toward 8
    // and not below it. A distEntry of 50 halfway through the march gives 21 + 8 = 29; one of 5
    // gives 8 throughout.
    return Values(ShareOfMarch(a, Clip(a.distEntry, 8)) + 8, 8, false, 0);
}

// Unlike the ranged men's table, this one arms the figure at the entry unless the army is staying,
// and keeps a distance of 16 on the march.
CPathCreature::FrameParams PrinceParams(const SoldierArmy& a, bool squire) {
    (void)squire; // both follow one table; the squire's dust is his own
    if (!a.active) return Values(0, 1, false, 0);
    const int64_t h = Half(a);
    if (a.target.x >= 0 && a.target == a.camp) return Values(CampHold(a), 1, false, 0);
    if (a.target.x >= 0 && a.target == a.entry) return Values(0, 1, !a.staying, 0);
    // The hold starts at the full distAttack and reaches 0 at h - 256, which is 512 ticks after
    // the ranged men's. With h 1000 and distAttack 40, a countdown of 1372 gives 40 * 628 / 1256 =
    // 20. Below h - 256 the value is negative and Clamp16 makes it 0.
    if (a.target.x >= 0 && a.target == a.exit)
        return Values(Div(int64_t(a.distAttack) * (int64_t(a.storm) - h + kStormLead), h + kStormLead), 1, false, 0);
    return Values(ShareOfMarch(a, Clip(a.distEntry, 16)) + 16, 16, false, 0);
}

// The order of the tests carries meaning: the town's men are settled before the army's tiles and
// countdowns are looked at, and storm and withdrawal come before objective and fight.
CPathCreature::FrameParams SwordsmanParams(const SoldierArmy& a, bool defender, bool escorting) {
    const bool toExit = a.target.x >= 0 && a.target == a.exit;
    if (!a.active || (a.withdrawal != 0 && toExit)) return Values(0, 1, false, 0);
    const int64_t h = Half(a), s = a.storm;
    // A defender holds no distance and is armed in either case; the staying army just adds bit 1
    // to his free mask.
    if (defender) return Values(0, 1, true, a.staying ? 1 : 0);
    if (a.target.x >= 0 && a.target == a.camp) return Values(CampHold(a), 1, false, 0);
    // This depends on the countdown alone, not on the exit being the target, so it applies
    // whichever tile the field leads to.
    if (s > h + kStormLead) return Values(Div(int64_t(a.distAttack) * (s - h - kStormLead), h), 1, false, 0);
    // Reached in the late part of the storm as well, when s is no longer above h + kStormLead: the
    // hold is 0 but the man is unarmed.
    if (a.withdrawal != 0 || s != 0) return Values(0, 1, false, 0);
    if (a.objective != SoldierArmy::kNoObjective) return Values(ObjectiveHold(a, a.distEntry), 1, true, 0);
    if (a.fighting) return Values(0, 1, true, 0);
    // A man without a ladder stays 12 steps back, while an escort goes down to 1. With distEntry
    // 52 at half the march the first gets 20 + 12 = 32 and the second 26.
    if (!escorting) return Values(Div(Clip(a.distEntry, 12) * a.march, a.marchLength) + 12, 12, false, 0);
    return Values(Div(int64_t(a.distEntry) * a.march, a.marchLength), 1, false, 0);
}

CPathCreature::FrameParams LadderParams(const SoldierArmy& a) {
    if (!a.active) return Values(0, 1, false, 0);
    const int64_t h = Half(a);
    if (a.target.x >= 0 && a.target == a.camp) return Values(CampHold(a), 1, false, 0);
    if (a.target.x >= 0 && a.target == a.exit)
        return Values(Div(int64_t(a.distAttack) * (int64_t(a.storm) - h + kStormLead), h + kStormLead), 1, false, 0);
    // The armed flag and the free mask swap with one flag: armed with mask 1 while the army is not
    // staying, unarmed with mask 0 while it is.
    if (a.target.x >= 0 && a.target == a.entry) return Values(0, 1, !a.staying, a.staying ? 0 : 1);
    if (a.objective == SoldierArmy::kNoObjective) {
        const int64_t v = Div(int64_t(a.distEntry) * a.march, a.marchLength);
        // Bit 4 of the free mask is opened for the last two values of the approach, 1 and 0.
        return Values(v, 1, false, v < 2 ? 4 : 0);
    }
    // With an objective the ladder soldiers keep at least 10 away, even after ObjectiveHold has
    // come down to 0.
    return Values(std::max<int64_t>(ObjectiveHold(a, a.distEntry), 10), 1, false, 0);
}

// ---- The common soldier ----

const CCreatureVars* CSoldier::GetClassData() const { return Data().variants.At(m_variant); }

// Both lists are emptied together because a variant's number indexes both.
void CSoldier::ReleaseClassData() {
    Data().variants.Release();
    Data().records.clear();
}

// Loads one variant and, if it is kept, its record. Both checks run before the record is written,
// so a refused file leaves neither behind.
bool CSoldier::Load(const std::string& path) {
    SoldierClassData& d = Data();
    const size_t before = d.variants.Count();
    const bool ok = CCreature::Load(path);
    if (!KeepVariantWithFrames(d.variants, before, path)) return false;
    if (!KeepVariantWithClassWords(d.variants, before, path, ClassWords())) return false;
    if (d.variants.Count() > before) {
        const std::vector<uint32_t>& w = d.variants.At(before)->classWords;
        // A word the class does not declare reads as 0 even if the file holds it, and of the
        // others the low byte counts.
        auto word = [&](size_t i) { return i < ClassWords() && i < w.size() ? uint8_t(w[i]) : uint8_t(0); };
        // Brings the records to exactly the old variant count, so the record pushed next gets the
        // index of its variant even if earlier ones had none.
        d.records.resize(before);
        d.records.push_back({word(0), word(1), word(2), word(3)});
    }
    return ok;
}

// Null for kNoVariant and for any variant without a record, so callers have to test it unless the
// variant came from ChooseByGroup.
const SoldierClassData::Record* CSoldier::Record() const {
    const auto& r = Data().records;
    return m_variant < r.size() ? &r[m_variant] : nullptr;
}

// One pass is enough, with no list of matches. With three matches the first survives the second
// draw with 1/2 and the third with 2/3, which makes 1/3. The index stays below kNoVariant so that
// a real choice can't be taken for the marker; without a match the marker itself comes back.
uint8_t CSoldier::ChooseByGroup(uint8_t group) const {
    const SoldierClassData& d = Data();
    uint8_t chosen = kNoVariant;
    uint32_t matches = 0;
    // The n-th match replaces the choice with a chance of 1 in n: every
    // match is equally likely.
    for (size_t i = 0; i < d.records.size() && i < d.variants.Count() && i < kNoVariant; ++i) {
        if (d.records[i].group != group) continue;
        ++matches;
        if (CreatureRandBelow(matches) == 0) chosen = uint8_t(i);
    }
    return chosen;
}

// The same draw as ChooseByGroup with each variant counting as a match, for classes that have no
// class words and so no group.
uint8_t CSoldier::ChooseAny() const {
    uint8_t chosen = kNoVariant;
    for (uint32_t i = 0; i < Data().variants.Count() && i < kNoVariant; ++i)
        if (CreatureRandBelow(i + 1) == 0) chosen = uint8_t(i);
    return chosen;
}

// `packed` holds the wanted group in bits 16 to 23 and two values for Init below it: a flag in bit
// 7 and a number in bits 0 to 6. So 0x00020085 asks for group 2 with the flag set and the number
// 5.
bool CSoldier::Spawn(int32_t px, int32_t py, uint32_t dir, uint16_t slot, uint32_t packed) {
    const auto wanted = uint8_t(packed >> 16);
    const bool shooter = ClassWords() > 0;
    m_variant = shooter ? ChooseByGroup(wanted) : ChooseAny();
    const CCreatureVars* vars = GetClassData();
    // Without a variant the soldier has no picture: it leaves at its first
    // update.
    if (!vars) return CCreature::Spawn(px, py, dir, slot, packed);
    // Record() is not null here: a shooter's variant came from ChooseByGroup, which searches
    // within the records.
    const uint8_t group = shooter ? Record()->group : 0;
    Init(px, py, uint8_t(dir), *vars, slot, uint8_t(packed & 0x7F), MarkMask(), (packed & 0x80) != 0, group, 0);
    return true;
}

bool CSoldier::Update() {
    // The table removes a figure whose update answers true; Behave answers
    // whether the soldier stays.
    const CCreatureVars* vars = GetClassData();
    if (!vars) return true;
    CSiegeView* siege = Siege();
    FrameParams p = Params(siege);
    // Set after Params because the table functions leave it out.
    p.markMask = MarkMask();
    return !Behave(*vars, p);
}

// ---- Shooters ----

CPathCreature::FrameParams CRangedSoldier::Params(CSiegeView* siege) {
    return siege ? RangedParams(SoldierArmy::Read(*siege)) : Values(0, 1, false, 0);
}

// Fire is asked just when the frame has changed in this update. Asked on each update, the reload
// count would run with the update rate instead of with the animation.
bool CRangedSoldier::Update() {
    const uint8_t before = frame;
    if (CSoldier::Update()) return true;
    if (frame == before) return false;
    const uint8_t shown = Fire(frame);
    if (shown != frame) {
        if (const CCreatureVars* vars = GetClassData()) {
            Rect merged;
            // The base update has already anchored the figure with the new frame, so it is taken
            // out under that frame and put back under the one Fire chose.
            UnanchorOffset(*vars, &merged);
            frame = shown;
            AnchorOffset(*vars, &merged);
        }
    }
    return false;
}

// The high byte is the height at the shooter, the low byte the height at the other end: 0x3E is 62
// pixels, 0x08 is 8. Fire passes both to the shot and reuses the high byte for the muzzle cloud.
uint16_t CRangedSoldier::HeightPair(CSiegeView& siege) const {
    if (GetGroup() != 0) return 0x3E08; // from the wall down
    const SoldierArmy a = SoldierArmy::Read(siege);
    if (a.objective != SoldierArmy::kNoObjective) return 0x0808;
    switch (GetTargetKind()) {
    case kAttackerBit | kSwordsman: return 0x0808;
    case kAttackerBit | kArcher:
    case kAttackerBit | kCrossbowman:
    case kAttackerBit | kMusketeer: return 0x083E; // up at the wall
    case kAttackerBit | kTargetPoint: {
        int32_t px = 0, py = 0;
        return siege.WallTargetPoint(px, py) ? 0x083E : 0x0808;
    }
    default: return 0;
    }
}

// Delays the shot by setting the animation back to the firing frame. With firingA 5 and reload 3,
// the first arrival of frame 6 loads the counter and returns 5, the next two count it to 2 and 1
// and return 5, and the fourth brings it to 0, shoots and lets frame 6 show. Both firing frames
// share the one counter.
uint8_t CRangedSoldier::Fire(uint8_t shownFrame) {
    const SoldierClassData::Record* r = Record();
    if (!r || (shownFrame != r->firingA + 1 && shownFrame != r->firingB + 1)) return shownFrame;
    if (m_reload == 0) {
        m_reload = r->reload;
        return uint8_t(shownFrame - 1);
    }
    // The decrement happens whichever way the test goes, so the shot itself leaves the counter at
    // 0, ready for the next loading.
    if (m_reload-- != 1) return uint8_t(shownFrame - 1);
    CSiegeView* siege = Siege();
    CLightningView* view = GetView();
    if (!siege || !view) return shownFrame;
    IsoTile aim;
    view->PixelToTile(GetAimX(), GetAimY(), &aim);
    const uint16_t heights = HeightPair(*siege);
    // The aimed tile fills the upper half and the heights the lower. Column 18, row 52 with 0x083E
    // makes 0x1234083E.
    const uint32_t param = (uint32_t(aim.col * 256 + aim.row) << 16) + heights;
    // The projectile key travels in the argument that carries the direction for other figures,
    // such as the cloud below.
    if (auto* shot = dynamic_cast<CSchuss*>(
            view->AddCreature(x, y, CSchuss::kTypeCode, param, ProjectileKey(*siege), 0, nullptr)))
        shot->SetTown(GetTown());
    if (MuzzleCloud()) {
        // Moves the cloud one tile's extent the way the man faces: direction 64 puts it some 34
        // pixels to the right, direction 0 some 22 up.
        const int32_t cx = WholeX() + ((34 * SineOf(direction)) >> 16);
        const int32_t cy = WholeY() - ((22 * CosineOf(direction)) >> 16);
        // The shooter's height goes into the upper 16 bits, where CSingleAnim::Param keeps the
        // height of a one-shot.
        view->AddCreature(cx << 16, cy << 16, kOneShotType, (uint32_t(heights >> 8) << 16) + CMusketier::kCloudParam,
                          direction, 0, nullptr);
    }
    view->PlaySoundAt(WholeX(), WholeY(), FireSounds());
    return shownFrame;
}

namespace {

bool AllZero(const std::array<uint32_t, 4>& v) {
    return std::all_of(v.begin(), v.end(), [](uint32_t n) { return n == 0; });
}

// The reckoned strengths of the town's four kinds (its swordsmen only while
// the fight is inside the walls) and of the army's.
std::array<uint32_t, 4> TownStrengths(const CSiegeView& siege, bool fighting) {
    // Without an army the strengths stay zero, which AllZero reads as no one left.
    std::array<uint32_t, 4> v{};
    if (const CFuerst* a = siege.Army())
        for (int k = 0; k < 4; ++k) v[size_t(k)] = k == 0 && !fighting ? 0 : a->Defenders(k);
    return v;
}

// The index is the same kind number that TownStrengths uses, with 0 for the swordsmen.
std::array<uint32_t, 4> ArmyStrengths(const CSiegeView& siege) {
    std::array<uint32_t, 4> v{};
    for (int k = 0; k < 4; ++k) v[size_t(k)] = siege.ReckonedStrength(k);
    return v;
}

} // namespace

uint8_t CBogenschuetze::ProjectileKey(CSiegeView& siege) const {
    const SoldierArmy a = SoldierArmy::Read(siege);
    // A town archer takes the second arrow once the army's four strengths are all zero; an archer
    // of the army does so while there is an objective or once the town's are.
    const bool second = IsDefender() ? AllZero(ArmyStrengths(siege))
                                     : a.objective != SoldierArmy::kNoObjective ||
                                           AllZero(TownStrengths(siege, a.fighting));
    return second ? CSchuss::kSecondArrow : CSchuss::kArrow;
}

uint8_t CArmbrustschuetze::ProjectileKey(CSiegeView& siege) const {
    const SoldierArmy a = SoldierArmy::Read(siege);
    const bool second = IsDefender() ? a.objective != SoldierArmy::kNoObjective ||
                                           AllZero(TownStrengths(siege, a.fighting))
                                     : AllZero(ArmyStrengths(siege));
    return second ? CSchuss::kSecondBolt : CSchuss::kBolt;
}

// A function-local static: built on the first call, one for the class, and shared by all its
// figures. The other classes do the same, so their variants stay apart.
SoldierClassData& CBogenschuetze::ClassData() {
    static SoldierClassData data;
    return data;
}

SoldierClassData& CArmbrustschuetze::ClassData() {
    static SoldierClassData data;
    return data;
}

SoldierClassData& CMusketier::ClassData() {
    static SoldierClassData data;
    return data;
}

// ---- Swordsmen ----

SoldierClassData& CSchwertkaempfer::ClassData() {
    static SoldierClassData data;
    return data;
}

// Differs from the common spawn in two ways: high group numbers select a lane, and a group without
// a variant falls back to group 0 instead of leaving the man without a picture.
bool CSchwertkaempfer::Spawn(int32_t px, int32_t py, uint32_t dir, uint16_t slot, uint32_t packed) {
    uint8_t wanted = uint8_t(packed >> 16);
    // Groups from 3 up walk a lane of the army's camp in the army's look.
    if (wanted >= 3) {
        m_laneMode = 1;
        // Group 3 is lane 0 and group 5 lane 2; from 6 up it is lane 3.
        m_lane = uint8_t(std::min(wanted - 3, 3));
        wanted = 0;
    }
    m_variant = ChooseByGroup(wanted);
    if (m_variant == kNoVariant) m_variant = ChooseByGroup(0);
    const CCreatureVars* vars = GetClassData();
    if (!vars) return CCreature::Spawn(px, py, dir, slot, packed);
    Init(px, py, uint8_t(dir), *vars, slot, uint8_t(packed & 0x7F), MarkMask(), (packed & 0x80) != 0,
         Record()->group, 0);
    // A road guard heads along its road: into the town, out while the army
    // withdraws.
    if (CSiegeView* siege = Siege(); m_laneMode && siege) {
        // Adding 128 turns the way by half, and the cast wraps it: 160 + 128 = 288 becomes 32.
        // LaneWalk reckons it the same way.
        const auto way = uint8_t(siege->Lane(m_lane).direction + (siege->ArmyOrders().withdrawal ? 128 : 0));
        Rect merged;
        // Init has already anchored him with the spawn's direction, so turning him needs the
        // anchor lifted first.
        UnanchorOffset(*vars, &merged);
        direction = m_target = way;
        AnchorOffset(*vars, &merged);
    }
    return true;
}

// Answers whether the guard stays; Update inverts it for the table. The new position and direction
// are gathered in nx, ny and ndir and applied together at the end, so the figure is still anchored
// where it was drawn while the decisions are made.
bool CSchwertkaempfer::LaneWalk(const CCreatureVars& vars) {
    CSiegeView* siege = Siege();
    CLightningView* view = GetView();
    CCreatureArray* table = GetTable();
    if (!siege || !view || !table || !SiegeActive()) return false;
    const CSiegeView::RoadLane lane = siege->Lane(m_lane);
    // A lane the siege found no posts for has nowhere to lead him.
    if (lane.outer.x < 0 || lane.inner.x < 0) return false;
    const bool withdrawing = siege->ArmyOrders().withdrawal != 0;
    const auto way = uint8_t(lane.direction + (withdrawing ? 128 : 0));
    int32_t nx = x, ny = y;
    uint8_t ndir = direction;
    // True just once per recall, since the turn makes the direction differ from the lane's. It
    // catches a guard at his post as well as one on the way.
    if (withdrawing && direction == lane.direction) {
        // Called back: it turns round and walks out.
        ndir = m_target = way;
        Play(vars, kSeqWalk);
        // With both at 0 the next walking update finds the leg finished and plans a new one from
        // the tile he stands on.
        m_walked = m_leg = 0;
    } else if (GetSequence() == kSeqWalk) {
        m_target = way;
        if (direction != way) {
            // While he is still turning he takes no step.
            ndir = TurnToward(direction, way, 8);
        } else {
            // Leg and elapsed time are both in milliseconds. The step is cut at 500 and at the
            // rest of the leg: 700 elapsed with 300 left moves him 300, so a long pause can't
            // carry him past his aim.
            const uint32_t go = std::min(std::min<uint32_t>(table->GetElapsed(), 500), m_leg - m_walked);
            m_walked += go;
            nx = x + int32_t(go) * m_vx;
            ny = y + int32_t(go) * m_vy;
            if (m_walked >= m_leg) {
                // At the end of a real leg he is set on the aimed point exactly, which drops the
                // rounding of the velocity. A leg of 0 has no aim yet and leaves him where he is.
                if (m_leg) {
                    nx = m_aimX << 16;
                    ny = m_aimY << 16;
                }
                IsoTile here;
                view->PixelToTile(nx >> 16, ny >> 16, &here);
                const CSiegeView::MapTile at{here.col, here.row};
                if (!withdrawing && at == lane.inner) {
                    // Standing ends the walking branch, so he stays at the inner post until a
                    // withdrawal turns him.
                    Play(vars, kSeqStand);
                } else if (withdrawing && at == lane.outer) {
                    // His mark has to be lifted here, since answering false removes him and the
                    // tile would stay taken.
                    siege->UnmarkTile(at.x, at.y, 2);
                    return false;
                } else {
                    // MoveToTile reckons from the figure's point: it stands
                    // where the leg ended first.
                    Rect merged;
                    UnanchorOffset(vars, &merged);
                    x = nx;
                    y = ny;
                    AnchorOffset(vars, &merged);
                    IsoTile next = here;
                    view->StepTile(next, way);
                    MoveToTile(next.col, next.row, vars);
                    m_target = way;
                }
            }
        }
    }
    const uint8_t nframe = m_anim.Update(vars, *this, nullptr);
    // Skips the anchoring when nothing about the picture has changed.
    if (nx != x || ny != y || ndir != direction || nframe != frame) {
        Rect merged;
        UnanchorOffset(vars, &merged);
        x = nx;
        y = ny;
        direction = ndir;
        frame = nframe;
        AnchorOffset(vars, &merged);
    }
    return true;
}

CPathCreature::FrameParams CSchwertkaempfer::Params(CSiegeView* siege) {
    if (!siege) return Values(0, 1, false, 0);
    return SwordsmanParams(SoldierArmy::Read(*siege), IsDefender(), Escorted() != nullptr);
}

// The slot number is looked up afresh on each call, and the cast gives null if the slot now holds
// some other kind of figure. 0 means no ladder.
CLeiterSoldat* CSchwertkaempfer::Escorted() const {
    CCreatureArray* table = GetTable();
    return table && m_escorted ? dynamic_cast<CLeiterSoldat*>(table->GetAt(m_escorted)) : nullptr;
}

// Having a ladder to escort is not enough: the ladder soldier must name this man as partner.
// EscortStep keeps m_escorted at the handover so that this test holds.
bool CSchwertkaempfer::Climbing() const {
    const CLeiterSoldat* ladder = Escorted();
    return ladder && ladder->Partner() == this;
}

// On the ladder he has no footing of his own, whatever the ground beneath says.
bool CSchwertkaempfer::HasFooting(bool onScreen) const {
    return !Climbing() && CPathCreature::HasFooting(onScreen);
}

bool CSchwertkaempfer::Update() {
    // Up its ladder the ladder soldier moves it.
    if (Climbing()) return false;
    if (m_laneMode) {
        const CCreatureVars* vars = GetClassData();
        return !vars || !LaneWalk(*vars);
    }
    return CSoldier::Update();
}

// The climb is shown with the hit and lying state. As long as Climbing holds, his own Update
// returns before that state is acted on.
void CSchwertkaempfer::GoUpLadder() {
    m_hit = 1;
    m_lyingTime = 1;
    direction = m_target = 160;
    if (const CCreatureVars* vars = GetClassData()) Play(*vars, kSeqLie);
}

// Clearing m_escorted makes Climbing false, which hands his updates back to him.
void CSchwertkaempfer::LeaveLadder(uint8_t dir) {
    direction = m_target = dir;
    m_escorted = 0;
    if (const CCreatureVars* vars = GetClassData()) Play(*vars, kSeqWalk);
}

// Brings the escort to his ladder soldier. The answer tells the cases apart: -1 for no ladder,
// kEscortMoves for a step or the handover, kTooFar for waiting near by, kNoTarget for no step.
int CSchwertkaempfer::EscortStep(const CCreatureVars&, const FrameParams&) {
    CLeiterSoldat* ladder = Escorted();
    if (!ladder) {
        m_escorted = 0;
        return -1;
    }
    // Draws the leftover picture offset back to 0 by one pixel per call and axis: 3, 2, 1, 0.
    auto shrink = [](int16_t& v) { v = int16_t(v > 0 ? v - 1 : v < 0 ? v + 1 : 0); };
    shrink(m_drawOffsetX);
    shrink(m_drawOffsetY);
    CSiegeView* siege = Siege();
    CLightningView* view = GetView();
    if (!siege || !siege->Army() || !view) return kNoTarget;
    const CSiegeView::Orders o = siege->ArmyOrders();
    const int side = ladder->LadderSide();
    // The tie is held on both sides, so both are cut: the ladder soldier's by DropEscort and his
    // own by clearing the slot.
    if (!siege->WallHead(side) || o.withdrawal != 0 || o.storm != 0 || o.fighting) {
        ladder->DropEscort();
        m_escorted = 0;
        return kNoTarget;
    }
    const int64_t dx = ladder->WholeX() - WholeX(), dy = ladder->WholeY() - WholeY(), d = dx * dx + dy * dy;
    // Within 10 pixels, the distance being squared. The ladder soldier gives up this escort before
    // calling another, and then takes this man as partner.
    if (d <= 100) {
        ladder->DropEscort();
        ladder->CallEscort();
        ladder->TakePartner(*this);
        return kEscortMoves;
    }
    if (d > kFarReach) return kNoTarget;
    CLeiterSoldat::LeadFieldToLadder(*siege, side);
    const uint8_t dir = DirectionToward(dx, dy, 268, 640);
    // Straight ahead comes first and alone; the two 45-degree detours are tried below, when he is
    // still far enough off.
    if (StepMarked(*siege, dir, {0}, 1, false)) return kEscortMoves;
    // Close by, it waits rather than walking round.
    if (d <= kStrikeReach) return kTooFar;
    return StepMarked(*siege, dir, {32, -32}, 1, false) ? kEscortMoves : kNoTarget;
}

// Tries the turns in the order given and takes the first tile that is open, passable and
// reachable. On failure no mark has changed and the man still holds his own tile.
bool CSchwertkaempfer::StepMarked(CSiegeView& siege, uint8_t dir, std::initializer_list<int> turns, uint8_t freeMask,
                                  bool insideOnly) {
    CLightningView* view = GetView();
    const CCreatureVars* vars = GetClassData();
    if (!view || !vars) return false;
    const IsoTile own = Tile();
    for (const int turn : turns) {
        // The cast wraps the turn: direction 0 with -32 becomes 224.
        const auto d = uint8_t(dir + turn);
        IsoTile next = own;
        view->StepTile(next, d);
        if ((insideOnly && !siege.IsInsideWalls(next.col, next.row)) || !TileFree(next.col, next.row, freeMask) ||
            !TileKindAhead(own.col, own.row, d) || siege.GetDistance(next.col, next.row) >= kUnreachable)
            continue;
        // The next tile is claimed before the own one is freed, so he holds a tile at each point
        // of the change.
        siege.MarkTile(next.col, next.row, 2);
        MoveToTile(next.col, next.row, *vars);
        m_targetBits = 2;
        siege.UnmarkTile(own.col, own.row, 2);
        return true;
    }
    return false;
}

// Ends at the walls: a man already inside gets no step from here.
int CSchwertkaempfer::WalkToward(CSiegeView& siege, uint8_t dir) {
    const IsoTile own = Tile();
    if (siege.IsInsideWalls(own.col, own.row)) return kNoTarget;
    return StepMarked(siege, dir, {0, 32, -32}, 2, false) ? kEscortMoves : kNoTarget;
}

// Looks for the nearest foe, then strikes within kStrikeReach or takes a step toward him.
// Defenders choose among the army's figures and then its engines, attackers among the guards and
// then the wall, or with an objective the building alone.
int CSchwertkaempfer::FindTarget(bool) {
    CSiegeView* siege = Siege();
    CLightningView* view = GetView();
    if (!siege || !view || !siege->Army()) return kNoTarget;
    const SoldierArmy a = SoldierArmy::Read(*siege);
    const bool objective = a.objective != SoldierArmy::kNoObjective;
    if (!a.fighting && !objective) return kNoTarget;
    const int32_t ox = WholeX(), oy = WholeY();
    CCreature* best = nullptr;
    uint8_t kind = 0;
    int64_t bestDist = INT64_MAX;
    int64_t tdx = 0, tdy = 0;
    auto consider = [&](CCreature* c, uint8_t k) {
        if (!c) return;
        const int64_t dx = c->WholeX() - ox, dy = c->WholeY() - oy, d = Stretched(dx, dy);
        // Only one nearer than the best so far is asked whether he still
        // stands: the cast and the fallen lists cost more than the distance.
        if (d >= bestDist) return;
        auto* p = dynamic_cast<CPathCreature*>(c);
        if ((p && p->IsHit()) || siege->IsFallen(c->GetSlot())) return;
        best = c, kind = k, bestDist = d, tdx = dx, tdy = dy;
    };
    // Toward a building's tile the deltas reach for its near edge.
    auto nearEdge = [](int64_t& dx, int64_t& dy) {
        // For a target mostly sideways, dy drops by 17 and dx shrinks by up to 17 without changing
        // sign: (-40, 10) becomes (-23, -7). For one mostly below, dy drops by 22, so 30 becomes
        // 8; a dy of 11 or less is left alone.
        if (std::abs(dy) < std::abs(dx)) {
            dy -= 17;
            dx += dx > 0 ? -std::min<int64_t>(17, dx) : std::min<int64_t>(17, -dx);
        } else if (dy > 11) {
            dy -= 22;
        }
    };
    if (IsDefender()) {
        for (int k = 0; k < 4; ++k)
            for (size_t i = 0; i < siege->ShownCount(k); ++i) consider(siege->ArmyFigure(k, i), uint8_t(k));
        // With no soldier of the army left: its trebuchet, then its ram.
        auto standing = [&](CCreature* c) {
            const auto* engine = dynamic_cast<const CSiegeEngine*>(c);
            return c && !(engine && engine->IsDestroyed()) && !siege->IsFallen(c->GetSlot());
        };
        // Leaves bestDist to the caller, because nearEdge may still change the deltas it is
        // measured from.
        auto take = [&](CCreature* c, uint8_t k) {
            best = c;
            kind = k;
            tdx = c->WholeX() - ox;
            tdy = c->WholeY() - oy;
        };
        if (!best) {
            if (CCreature* engine = siege->CurrentEngine(); standing(engine)) {
                take(engine, kTargetPoint);
                nearEdge(tdx, tdy);
                bestDist = Stretched(tdx, tdy);
            } else if (CCreature* ram = siege->RamFigure(); standing(ram)) {
                take(ram, kRamTarget);
                bestDist = Stretched(tdx, tdy);
            }
        }
    } else {
        if (a.withdrawal != 0 || a.storm != 0) return kNoTarget;
        int32_t px = 0, py = 0;
        if (!objective) {
            for (int k = 0; k < CLightningView::kGuardKinds; ++k)
                for (int i = 0; i < view->GetGuardCount(k); ++i)
                    consider(view->GetGuardFigure(k, i), uint8_t(kAttackerBit | k));
            if (!best) {
                if (!siege->WallTargetPoint(px, py)) return kNoTarget;
                tdx = px - ox;
                tdy = py - oy;
                nearEdge(tdx, tdy);
                bestDist = Stretched(tdx, tdy);
                // `best` stays null for a point, so SetTarget stores no figure and ChooseNext has
                // none to strike.
                kind = kAttackerBit | kTargetPoint;
            }
        } else {
            if (!siege->ObjectivePoint(px, py)) return kNoTarget;
            // The nearest point of the building's footprint, its tiles
            // stepping up the screen from its own.
            const auto [rows, cols] = siege->ObjectiveFootprint();
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c) {
                    // A column steps 17 right and 11 up, a row 17 left and 11 up: tile (1, 1) lies
                    // 22 pixels straight above the building's own.
                    const int64_t dx = px + 17 * (c - r) - ox, dy = py - 11 * (c + r) - oy, d = Stretched(dx, dy);
                    if (d < bestDist) bestDist = d, tdx = dx, tdy = dy;
                }
            kind = kAttackerBit | kTargetPoint;
        }
    }
    // An untouched INT64_MAX means nothing was found. An objective must pass kObjectiveReach
    // besides the common limit.
    if (bestDist == INT64_MAX || bestDist > kFarReach || (objective && bestDist > kObjectiveReach)) return kNoTarget;
    // 414 thousandths is the tangent of 22.5 degrees, so the eight sectors are equal once dy is
    // scaled. One tile step (17, 11) scales to (17, 8): 8000 < 7038 fails, the other test fails
    // too, and the result is 96.
    const auto dir = DirectionToward(tdx, tdy * 17 / 22, 414, 414);
    if (IsDefender() && a.staying) {
        // The town's men fall back into the town while the army holds it.
        const IsoTile own = Tile();
        if (!siege->IsInsideWalls(own.col, own.row)) return kNoTarget;
        // Directly away from the foe first, then 45 degrees to either side of that: with the foe
        // at 64 he tries 192, 224 and 160.
        return StepMarked(*siege, dir, {-128, -96, 96}, 2, true) ? kEscortMoves : kNoTarget;
    }
    if (bestDist <= kStrikeReach) {
        // The target and its kind are kept for ChooseNext, which deals the blow when the strike
        // sequence is over.
        SetTarget(best, kind);
        SetTargetDirection(dir);
        view->PlaySoundAt(ox, oy, kSounds);
        if (objective) {
            // The struck point, a tile's step from the swordsman.
            static constexpr int32_t kHitX[8] = {0, 17, 34, 17, 0, -17, -34, -17};
            static constexpr int32_t kHitY[8] = {-22, -11, 0, 11, 22, 11, 0, -11};
            // DirectionToward gives multiples of 32 up to 224, so the index stays within 0 to 7;
            // direction 96 gives 3, the point 17 right and 11 down.
            const size_t i = dir / 32;
            view->AddCreature((ox + kHitX[i]) << 16, (oy + kHitY[i]) << 16, kOneShotType, kStrikeFlash, dir, 0,
                              nullptr);
        }
        return kApproach;
    }
    return WalkToward(*siege, dir);
}

// Runs while the finished sequence is still the current one, so the blow counts at the end of the
// stroke.
void CSchwertkaempfer::ChooseNext(const CCreatureVars& vars) {
    CSiegeView* siege = Siege();
    if (GetSequence() == kStrikeSequence && siege && siege->Army()) {
        CCreature* target = GetTarget();
        auto* fighter = dynamic_cast<CPathCreature*>(target);
        const uint8_t kind = GetTargetKind();
        // A man already hit since the stroke began is not struck again, which matters when several
        // swordsmen share one target.
        if (target && !(fighter && fighter->IsHit())) {
            bool struck = false;
            // The attacker bit marks a target of the town, and the rest of the kind is its guard
            // kind. Without it the kinds up to kTargetPoint are the army's soldiers and its
            // engine, and the ram has a call of its own.
            if (kind >= kAttackerBit && kind < (kAttackerBit | kTargetPoint))
                struck = siege->StrikeTownFigure(target->GetSlot(), kind - kAttackerBit);
            else if (kind <= kTargetPoint)
                struck = siege->StrikeFigure(target->GetSlot(), kind);
            else if (kind == kRamTarget)
                struck = siege->StrikeRam(target->GetSlot());
            // The figure changes just when the siege accepted the blow, which keeps the picture in
            // step with the siege's count.
            if (struck && fighter) fighter->SetHit();
            if (auto* engine = dynamic_cast<CSiegeEngine*>(target); struck && engine) engine->SetDestroyed();
        }
    }
    CPathCreature::ChooseNext(vars);
}

// ---- The prince and his squire ----

SoldierClassData& CFuerstCreature::ClassData() {
    static SoldierClassData data;
    return data;
}

CPathCreature::FrameParams CFuerstCreature::Params(CSiegeView* siege) {
    return siege ? PrinceParams(SoldierArmy::Read(*siege), false) : Values(0, 1, false, 0);
}

SoldierClassData& CKnappe::ClassData() {
    static SoldierClassData data;
    return data;
}

CPathCreature::FrameParams CKnappe::Params(CSiegeView* siege) {
    if (!siege) return Values(0, 1, false, 0);
    const SoldierArmy a = SoldierArmy::Read(*siege);
    const FrameParams p = PrinceParams(a, true);
    const uint8_t seq = GetSequence();
    CLightningView* view = GetView();
    // Raises dust as a side effect of asking for the values, so one more call of Params means one
    // more cloud. Each cloud waits a second and then loses 128 alpha per second, about two seconds
    // from full to nothing.
    if (a.active && a.target.x >= 0 && a.target == a.entry && !a.staying && (seq == 2 || seq == 5) && view)
        if (auto* dust = dynamic_cast<CSingleAnim*>(
                view->AddCreature(x, y, kOneShotType, kDustParam, direction, 0, nullptr)))
            dust->SetFade(1000, -128);
    return p;
}

int CKnappe::FindTarget(bool force) {
    CSiegeView* siege = Siege();
    CLightningView* view = GetView();
    const CCreatureVars* vars = GetClassData();
    if (force || !siege || !view || !vars) return kNoTarget;
    const CCreature* prince = siege->PrinceFigure();
    if (!prince || siege->ArmyOrders().withdrawal != 0) return kNoTarget;
    const int64_t dx = prince->WholeX() - WholeX(), dy = prince->WholeY() - WholeY(), d = dx * dx + dy * dy;
    // The bounds are squared: he rests within 10 pixels of the prince and gives up beyond 680.
    if (d < kSquireNear || d > kSquireFar) return kNoTarget;
    // 1157 is one more than 34 squared, so the flag is set once the prince is more than a tile's
    // width away.
    return StepDownField(*siege, *view, DirectionToward(dx, dy, 268, 640), d >= kSquireNoTurn, *vars) ? kEscortMoves
                                                                                             : kNoTarget;
}

// Ties each type code to a maker, so a figure can be created from its number alone. The makers
// return a plain new object, which the caller takes over.
void RegisterSoldierClasses() {
    SetCreatureMaker(CSchwertkaempfer::kTypeCode, [] { return static_cast<CCreature*>(new CSchwertkaempfer); });
    SetCreatureMaker(CBogenschuetze::kTypeCode, [] { return static_cast<CCreature*>(new CBogenschuetze); });
    SetCreatureMaker(CArmbrustschuetze::kTypeCode, [] { return static_cast<CCreature*>(new CArmbrustschuetze); });
    SetCreatureMaker(CMusketier::kTypeCode, [] { return static_cast<CCreature*>(new CMusketier); });
    SetCreatureMaker(CFuerstCreature::kTypeCode, [] { return static_cast<CCreature*>(new CFuerstCreature); });
    SetCreatureMaker(CKnappe::kTypeCode, [] { return static_cast<CCreature*>(new CKnappe); });
    RegisterLadderSoldier();
}

} // namespace velmora
