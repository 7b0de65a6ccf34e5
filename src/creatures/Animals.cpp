/*
 * Moves, animates and draws the animals of the town view: rats, town and forest animals on foot,
 * birds overhead and fish that fade in and out. Spawn picks the variant whose class data the other
 * methods read, so it has to succeed before Update runs. Update advances the animation, lets an
 * obstacle or an m_counter below zero change heading or behaviour, then steps; true means the
 * animal is to go. Positions are world pixels in 16.16 fixed point. Town and forest animals also
 * keep a goal in m_wanted, which ChooseNext approaches through linking sequences.
 */
#include "creatures/Animals.h"

#include "2DLib/FrameClock.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "creatures/CreatureClasses.h"
#include "sim/GameState.h"
#include "townview/CreatureArray.h"
#include "townview/LightningView.h"
#include "townview/StdObj.h"

#include <algorithm>

namespace velmora {

namespace {

// The ground is seen at the tile ratio 22 : 34.
constexpr int64_t kAnimalGroundNum = 22, kAnimalGroundDen = 34;
// Prints are left only this close to the visible area.
constexpr int32_t kAnimalPrintMargin = 200;
// The record's words: counter base and range first.
constexpr size_t kCounterBase = 0, kCounterRange = 1;
// A bird's record starts with its altitude and a frame threshold, so its counter pair sits at
// words 3 and 4; NewCounter chooses the pair by type code.
constexpr size_t kBirdAltitudeBase = 0, kBirdAltitudeRange = 1, kBirdFrameThreshold = 2, kBirdCounterBase = 3,
                 kBirdCounterRange = 4;
// The print frames form 4 lists of 4 words from word 4 on: entry 1 of list 2 is word 4 + 2 * 4 + 1
// = 13.
constexpr size_t kPrintKind = 2, kFootSpread = 3, kFirstPrintFrame = 4, kPrintLists = 4, kPrintsPerList = 4;
// Footprint numbers: left and right, of small and of hoofed feet.
constexpr uint8_t kPrintLeft = 197, kPrintRight = 198, kHoofLeft = 195, kHoofRight = 196;

// The map in whole pixels, as the view lays its tiles out.
int32_t AnimalMapWidth(const CLightningView& view) { return view.GetMapWidth() * view.GetTileShape().tileW; }
// Two map rows take up one tile height plus a pixel: 100 rows of tiles 31 high make 50 * 32 = 1600
// pixels.
int32_t AnimalMapHeight(const CLightningView& view) {
    return (view.GetMapHeight() / 2) * (view.GetTileShape().tileH + 1);
}

// An empty rectangle must not take part in the union, or its zero corner would stretch the result
// to the screen's origin.
Rect JoinAnimalRects(const Rect& a, const Rect& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// A frame record drawn for a whole world pixel: its rectangle on the screen.
Rect AnimalRecordRect(const CLightningView& view, int32_t wholeX, int32_t wholeY, const CreatureSpriteRecord& r) {
    const int32_t left = view.GetX() + wholeX - view.GetScrollX() + r.dx;
    const int32_t top = view.GetY() + wholeY - view.GetScrollY() + r.dy;
    return Rect{left, top, left + r.width, top + r.height};
}

// x and y are whole world pixels, compared with the scroll position and not with the screen; the
// far edges are exclusive.
bool AnimalNearView(const CLightningView& view, int32_t x, int32_t y, int32_t margin) {
    return x >= view.GetScrollX() - margin && x < view.GetScrollX() + view.GetWidth() + margin &&
           y >= view.GetScrollY() - margin && y < view.GetScrollY() + view.GetHeight() + margin;
}

// The town the view shows, or none (a pirate nest, the sea, no game).
const CTown* AnimalShownTown(const CLightningView& view) {
    const CGameState* state = view.GetGameState();
    const int32_t place = view.GetTown();
    if (!state || place < 0 || !view.ShowsTown(place & 0x7F)) return nullptr;
    return state->world.GetTown(uint32_t(place & 0x7F));
}

// Answers -1 for a place off the map as well as for an empty cell or a missing object; onMap is
// what tells the first from the others.
int32_t AnimalGroundType(CLightningView& view, int32_t x, int32_t y, bool* onMap) {
    IsoTile tile;
    const bool inside = view.PixelToTile(x, y, &tile);
    const uint32_t* cell = inside ? view.CellAt(kLayerGround, tile.col, tile.row) : nullptr;
    *onMap = cell != nullptr;
    CStdObj* obj = cell && CellIndex(*cell) ? view.GetObjects().Get(CellIndex(*cell)) : nullptr;
    return obj ? obj->GetType() : -1;
}

} // namespace

// The step in 16.16 pixels. 4096 / 625 is 65536 / 10000, so speed counts ten-thousandths of a
// pixel per unit of elapsed: speed 100 over 50 gives 5000 * 4096 / 625 = 32768, half a pixel. The
// vertical part is then scaled by num / den.
AnimalStep AnimalStepAlong(uint8_t direction, uint32_t speed, uint32_t elapsed, int64_t num, int64_t den) {
    const int64_t v = int64_t(speed) * elapsed * 4096 / 625;
    // 181 / 256 is about 0.707, the share of a diagonal step on each axis, so that diagonals are
    // no faster than straight ways before flattening.
    const int64_t m = v * 181 / 256;
    const auto flat = [num, den](int64_t d) { return int32_t(num * d / den); };
    // Adding 16 rounds to the nearest of eight headings, with 0 up and 64 right: 250 wraps to 10
    // and gives 0, while 20 becomes 36 and gives 32.
    switch (uint8_t(direction + 16) & 0xE0) {
    case 0: return {0, -flat(v)};
    case 32: return {int32_t(m), -flat(m)};
    case 64: return {int32_t(v), 0};
    case 96: return {int32_t(m), flat(m)};
    case 128: return {0, flat(v)};
    case 160: return {-int32_t(m), flat(m)};
    case 192: return {-int32_t(v), 0};
    default: return {-int32_t(m), -flat(m)};
    }
}

// --- What all animals share -----------------------------------------------------------------

bool CAnimal::Load(const std::string& path) {
    // The count before loading marks which variants this file added. KeepVariantWithFrames stands
    // left of the && so that it runs even after a failed load.
    const size_t before = List().Count();
    const bool ok = CCreature::Load(path);
    return KeepVariantWithFrames(List(), before, path) && ok;
}

bool CAnimal::ReadClassChunk(ByteReader& cursor, CCreatureVars& vars) {
    // A record cut short would leave the animal without its counter or its
    // prints: the file is refused.
    return ICreatureFileReader::ReadClassChunk(cursor, vars) && vars.classWords.size() >= m_recordWords;
}

// A missing word reads as 0, which is also a valid frame number; a short record could therefore
// match frame 0 as a print frame, and ReadClassChunk turns such records away.
uint32_t CAnimal::RecordWord(size_t i) const {
    const CCreatureVars* vars = GetClassData();
    return vars && i < vars->classWords.size() ? vars->classWords[i] : 0;
}

// Draws the next waiting time downwards from the base. Callers also use the parity of the result
// as a coin toss for turning, so both odd and even values matter.
void CAnimal::NewCounter() {
    const bool bird = m_typeCode == CBird::kTypeCode;
    const uint32_t base = RecordWord(bird ? kBirdCounterBase : kCounterBase);
    const uint32_t range = RecordWord(bird ? kBirdCounterRange : kCounterRange);
    m_counter = int32_t(base - CreatureRandBelow(range));
}

void CAnimal::StartSequence(uint8_t sequence) {
    if (const CCreatureVars* vars = GetClassData()) m_anim.Start(*vars, sequence, frame);
}

uint8_t CAnimal::ChooseNextNow() {
    if (const CCreatureVars* vars = GetClassData()) ChooseNext(*vars);
    return m_anim.GetNextSequence();
}

bool CAnimal::PickVariant(uint32_t param) {
    // Capped so that the index fits the 8-bit m_variant. param counts from 1: with 3 variants, 2
    // picks index 1, while 0 or 5 draws one at random.
    const size_t count = std::min<size_t>(List().Count(), 255);
    if (count == 0) return false;
    m_variant = param != 0 && param - 1 < count ? uint8_t(param - 1) : uint8_t(CreatureRandBelow(uint32_t(count)));
    return true;
}

bool CAnimal::Has(uint8_t sequence) const {
    const CCreatureVars* vars = GetClassData();
    return vars && CCreatureAnim::FindSequence(*vars, sequence) != CCreatureAnim::kNoSequence;
}

// Having the sequence is not enough: its first frame must also exist among the pictures for the
// present direction.
bool CAnimal::CanRest() const {
    const CCreatureVars* vars = GetClassData();
    const uint8_t entry = vars ? CCreatureAnim::FindSequence(*vars, CStadttier::kRest) : CCreatureAnim::kNoSequence;
    return entry != CCreatureAnim::kNoSequence && vars->sequences[entry].first < vars->FrameCount(direction);
}

// The casts turn negative coordinates into huge ones, so one comparison covers both edges of an
// axis. Without a view everything counts as beyond.
bool CAnimal::BeyondMap(int32_t wholeX, int32_t wholeY) const {
    const CLightningView* view = GetView();
    return !view || uint32_t(wholeX) >= uint32_t(AnimalMapWidth(*view)) ||
           uint32_t(wholeY) >= uint32_t(AnimalMapHeight(*view));
}

// Looks ever further to both sides for a free heading, but answers only one step of 32 towards it,
// so the animal swings round over several ticks. If just heading + 96 is free, the answer is 32.
// At 128 both sides are the same heading and chance decides. 0 means that none of the other seven
// headings is free.
template <class Free>
int8_t CAnimal::TurnFromBlock(uint8_t heading, Free free) {
    for (int offset = 32; offset <= 128; offset += 32) {
        const bool right = free(uint8_t(heading + offset)), left = free(uint8_t(heading - offset));
        if (!right && !left) continue;
        if (right && left) return CreatureRandBelow(2) ? 32 : -32;
        return right ? 32 : -32;
    }
    return 0;
}

// --- Walking animals ------------------------------------------------------------------------

bool CWalkingAnimal::CanStep(uint8_t heading) { return m_checker.CanMove(*this, heading, true, true); }

// An even counter keeps the heading. An odd one tries left before right, and with both blocked the
// heading stays too.
void CWalkingAnimal::TurnOnOddCounter(uint8_t& heading) {
    if ((m_counter & 1) == 0) return;
    if (CanStep(uint8_t(heading - 32)))
        heading = uint8_t(heading - 32);
    else if (CanStep(uint8_t(heading + 32)))
        heading = uint8_t(heading + 32);
}

// Brings a standing animal back to walking, since it could not get away from the obstacle
// otherwise; next must take the new sequence's frame or the old one would be shown.
void CWalkingAnimal::OnBlocked(const CCreatureVars& vars, uint8_t& next) {
    const uint8_t s = m_anim.GetSequence();
    if (s != CStadttier::kWalk && s != CStadttier::kRun) m_anim.Start(vars, CStadttier::kWalk, next);
}

void CWalkingAnimal::OnCounterExpired(const CCreatureVars&, uint8_t& heading, uint8_t&) {
    NewCounter();
    TurnOnOddCounter(heading);
}

bool CWalkingAnimal::Update() {
    const CCreatureVars* vars = GetClassData();
    CCreatureArray* table = GetTable();
    CLightningView* view = GetView();
    if (!vars || !table || !view || Gone()) return true;
    // Read before m_anim.Update so that the test uses the frame time that stood when this call
    // began. Blocks and counters are looked at only when a frame is due, while the step below is
    // taken on every call.
    const bool tick = GetGameClock() >= m_anim.GetNextFrameTime();
    uint8_t next = m_anim.Update(*vars, *this, &m_counter);
    uint8_t heading = direction;
    if (tick) {
        if (!CanStep(heading)) {
            OnBlocked(*vars, next);
            NewCounter();
            const int8_t turn = TurnFromBlock(heading, [this](uint8_t d) { return CanStep(d); });
            // Walled in on every side: the animal goes.
            if (turn == 0) {
                m_stuck = true;
                return true;
            }
            heading = uint8_t(heading + turn);
        } else if (m_counter < 0) {
            OnCounterExpired(*vars, heading, next);
        }
    }
    int32_t nx = x, ny = y;
    // The heading is tested again because a turn may have ended on one that is still blocked. The
    // animal then turns on the spot and goes on turning at the next tick. A factor of 0 keeps
    // resting animals where they are.
    if (const uint32_t factor = StepFactor(); factor && CanStep(heading)) {
        const AnimalStep s = AnimalStepAlong(heading, vars->speed * factor, table->GetElapsed(), kAnimalGroundNum, kAnimalGroundDen);
        nx += s.dx;
        ny += s.dy;
    }
    // Leaves before any field changes, so the animal is still anchored where its x and y say.
    if (BeyondMap(nx >> 16, ny >> 16)) return true;
    if (nx == x && ny == y && next == frame && heading == direction) return false;
    const bool frameChanged = next != frame;
    Rect old;
    // The old place has to be released while position, frame and direction still describe it;
    // anchoring follows once all four are new. old carries the first area over to the second call.
    UnanchorAndInvalidate(vars, &old);
    x = nx;
    y = ny;
    frame = next;
    direction = heading;
    AnchorAndInvalidate(vars, &old);
    // Comes last because the prints are chosen by the new frame and placed by the new position and
    // direction.
    if (frameChanged) OnFrameChanged(*vars);
    return false;
}

// Takes whole pixels, unlike Spawn, whose coordinates are already 16.16. An unchanged place
// returns early and so keeps the fraction of a pixel that the shift would drop.
void CWalkingAnimal::Reposition(int32_t px, int32_t py, uint8_t heading) {
    if (px == WholeX() && py == WholeY() && heading == direction) return;
    const CCreatureVars* vars = GetClassData();
    UnanchorAndInvalidate(vars, nullptr);
    x = px << 16;
    y = py << 16;
    direction = heading;
    AnchorAndInvalidate(vars, nullptr);
}

// --- Rats -----------------------------------------------------------------------------------

CPestratte::CPestratte() : CWalkingAnimal(kTypeCode, kRecordWords) { m_checker.Setup(1, false, false, false); }

// Nothing is anchored until the view and a variant are there, so a false answer leaves nothing to
// undo on the map. The variant comes before GetClassData, and the links are allocated before
// anchoring; px and py are 16.16.
bool CWalkingAnimal::StartWalking(int32_t px, int32_t py, uint32_t heading, uint16_t slot, uint32_t param,
                                  uint8_t walk) {
    index = slot;
    x = px;
    y = py;
    direction = uint8_t(heading);
    if (!GetView() || !PickVariant(param)) return false;
    const CCreatureVars* vars = GetClassData();
    m_anim.Start(*vars, walk, frame);
    NewCounter();
    AllocateLinks(vars->largestPartCount);
    AnchorAndInvalidate(vars, nullptr);
    return true;
}

bool CPestratte::Spawn(int32_t px, int32_t py, uint32_t heading, uint16_t slot, uint32_t param) {
    return StartWalking(px, py, heading, slot, param, kWalk);
}

bool CPestratte::Gone() const {
    CLightningView* view = GetView();
    const CTown* town = view ? AnimalShownTown(*view) : nullptr;
    if (!town || m_stuck) return true;
    // Without the plague a rat stays only while somebody sees it.
    if (!(town->situation & TownSituation::kEpidemic) && !AnimalNearView(*view, WholeX(), WholeY(), 0)) return true;
    // The town's grid counts from its own origin, so the view's tile is shifted by that origin
    // before the cell is read.
    IsoTile tile;
    view->PixelToTile(WholeX(), WholeY(), &tile);
    // Rats keep to the town's own ground.
    return (town->grid.Cell(tile.col - view->GetGridOriginX(), tile.row - view->GetGridOriginY()) & 0x80) == 0;
}

// --- Town animals ---------------------------------------------------------------------------

CStadttier::CStadttier() : CWalkingAnimal(kTypeCode, kRecordWords) { m_checker.Setup(10, false, false, false); }

bool CStadttier::Spawn(int32_t px, int32_t py, uint32_t heading, uint16_t slot, uint32_t param) {
    m_wanted = kWalk;
    return StartWalking(px, py, heading, slot, param, kWalk);
}

bool CStadttier::Gone() const {
    const CLightningView* view = GetView();
    return !view || !view->GetAmbientEnabled() || m_stuck;
}

// Linking sequences of a run move at walking speed and only kRun itself is faster. Lying, resting
// and rising give 0, which makes Update skip the step.
uint32_t CStadttier::StepFactor() const {
    switch (m_anim.GetSequence()) {
    case kWalk:
    case kStartRun:
    case kStopRun: return 1;
    case kRun: return kRunFactor;
    default: return 0;
    }
}

// Gives up any wish to rest, because an animal that lies down beside an obstacle would not move
// away from it. A wish to run, or a run already lined up, is left standing.
void CStadttier::OnBlocked(const CCreatureVars& vars, uint8_t& next) {
    CWalkingAnimal::OnBlocked(vars, next);
    if (m_anim.GetNextSequence() != kRun) m_anim.SetNext(kWalk);
    if (m_wanted != kRun) m_wanted = kWalk;
}

void CStadttier::OnCounterExpired(const CCreatureVars&, uint8_t& heading, uint8_t&) {
    NewCounter();
    const bool run = Has(kRun), rest = CanRest();
    switch (m_anim.GetSequence()) {
    case kWalk: {
        // The draw widens by 2 for each ability. With both, 0 to 4 are possible: 0 may turn, 3
        // runs, and 1, 2 and 4 rest. With only one of them, 1 and 2 both choose it; with neither,
        // the draw is 0 and the animal just keeps walking, perhaps turning.
        const uint32_t g = CreatureRandBelow(1 + (run ? 2 : 0) + (rest ? 2 : 0));
        if (g == 0)
            TurnOnOddCounter(heading);
        else
            m_wanted = !rest || g == 3 ? kRun : kRest;
        break;
    }
    case kRest:
    case kLieDown:
    // An animal that can run does so in 2 of 3 draws; otherwise it walks.
    case kStandUp: m_wanted = CreatureRandBelow(1 + (run ? 2 : 0)) != 0 ? kRun : kWalk; break;
    case kRun:
    case kStartRun:
    case kStopRun: m_wanted = CreatureRandBelow(1 + (rest ? 2 : 0)) != 0 ? kRest : kWalk; break;
    default: break;
    }
}

// Chooses one link of the way from the present sequence to m_wanted and is asked again at the next
// one. An animal at rest that wants to run gets kStandUp if it has it, and from there the start of
// the run. Since m_wanted is read afresh each time, a goal may change midway.
void CStadttier::ChooseNext(const CCreatureVars&) {
    const uint8_t w = m_wanted;
    switch (m_anim.GetSequence()) {
    case kWalk:
        if (w == kRest) m_anim.SetNext(Either(kLieDown, kRest));
        if (w == kRun) m_anim.SetNext(Either(kStartRun, kRun));
        if (w == kWalk) m_anim.SetNext(kWalk);
        break;
    case kRest:
        if (w == kWalk) m_anim.SetNext(Either(kStandUp, kWalk));
        if (w == kRest) m_anim.SetNext(kRest);
        if (w == kRun) m_anim.SetNext(Has(kStandUp) ? kStandUp : Either(kStartRun, kRun));
        break;
    case kRun:
        if (w == kWalk) m_anim.SetNext(Either(kStopRun, kWalk));
        if (w == kRest) m_anim.SetNext(Has(kStopRun) ? kStopRun : Either(kLieDown, kRest));
        if (w == kRun) m_anim.SetNext(kRun);
        break;
    case kLieDown: m_anim.SetNext(kRest); break;
    case kStandUp:
        if (w == kWalk) m_anim.SetNext(kWalk);
        if (w == kRest) m_anim.SetNext(kLieDown);
        if (w == kRun) m_anim.SetNext(Either(kStartRun, kRun));
        break;
    case kStartRun: m_anim.SetNext(kRun); break;
    case kStopRun:
        if (w == kWalk) m_anim.SetNext(kWalk);
        if (w == kRest) m_anim.SetNext(Either(kLieDown, kRest));
        if (w == kRun) m_anim.SetNext(kStopRun);
        break;
    default: break;
    }
}

// Leaves a print when the new frame is one at which a foot touches the ground. Animals far outside
// the visible area are skipped.
void CStadttier::OnFrameChanged(const CCreatureVars&) {
    CLightningView* view = GetView();
    if (!view || !AnimalNearView(*view, WholeX(), WholeY(), kAnimalPrintMargin)) return;
    const int32_t f = int32_t(RecordWord(kFootSpread));
    int32_t h = 0, l = 0;
    // h and l point ahead along the heading, with the length of the foot spread. For a spread of
    // 17, heading 0 gives l = -11 and heading 64 gives h = 17. Straight up and down, 11 / 17 is
    // the ground's ratio 22 / 34.
    switch (uint8_t(direction + 16) & 0xE0) {
    case 0: l = -11 * f / 17; break;
    case 32: h = 5 * f / 7, l = -55 * f / 77; break;
    case 64: h = f; break;
    case 96: h = 5 * f / 7, l = 55 * f / 77; break;
    case 128: l = 11 * f / 17; break;
    case 160: h = -5 * f / 7, l = 55 * f / 77; break;
    case 192: h = -f; break;
    default: h = -5 * f / 7, l = -55 * f / 77; break;
    }
    const bool hoofed = RecordWord(kPrintKind) != 0;
    const uint8_t left = hoofed ? kHoofLeft : kPrintLeft, right = hoofed ? kHoofRight : kPrintRight;
    const int32_t px = WholeX(), py = WholeY() + f;
    // Per list: which print, and on which side of the animal's line.
    const struct {
        // Sign 1 adds the offset and puts the print ahead of the animal's point; -1 puts it
        // behind.
        uint8_t print;
        int32_t sign;
    } lists[kPrintLists] = {{left, 1}, {left, -1}, {right, 1}, {right, -1}};
    for (size_t list = 0; list < kPrintLists; ++list)
        for (size_t i = 0; i < kPrintsPerList; ++i)
            if (RecordWord(kFirstPrintFrame + list * kPrintsPerList + i) == frame)
                LeaveFootprint(*view, lists[list].print, px + lists[list].sign * h, py + lists[list].sign * l, direction,
                               false);
}

// --- Forest animals -------------------------------------------------------------------------

CWaldtier::CWaldtier() : CStadttier(uint8_t(kTypeCode)) { m_checker.Setup(20, false, true, false); }

// Follows m_wanted as town animals do, with grazing and the swinging rest added. Where no branch
// applies, the next sequence stays as m_anim holds it.
void CWaldtier::ChooseNext(const CCreatureVars&) {
    const uint8_t w = m_wanted;
    switch (m_anim.GetSequence()) {
    case kWalk: {
        // Only out on the open land does it stop walking; beyond the map
        // nothing is asked.
        CLightningView* view = GetView();
        bool onMap = false;
        const int32_t ground = view ? AnimalGroundType(*view, WholeX(), WholeY(), &onMap) : -1;
        // Leaving here sets no next sequence, so a wish to rest or run waits in m_wanted until the
        // animal reaches grazing ground.
        if (onMap && ground != kGrazingGround) break;
        if (w == kRest) m_anim.SetNext(Either(kLieDown, kRest));
        if (w == kRun) m_anim.SetNext(Either(kStartRun, kRun));
        // Grazing is no goal of its own: m_wanted stays kWalk, so kGraze leads to kGrazeUp and
        // from there back to walking.
        if (w == kWalk && CanRest() && CreatureRandBelow(kGrazeChance) == 0) m_anim.SetNext(kGraze);
        break;
    }
    case kRest:
        if (w == kWalk) m_anim.SetNext(Either(kStandUp, kWalk));
        if (w == kRun) m_anim.SetNext(Has(kStandUp) ? kStandUp : Either(kStartRun, kRun));
        break;
    case kRun:
        if (w == kWalk) m_anim.SetNext(Either(kStopRun, kWalk));
        if (w == kRest) m_anim.SetNext(Has(kStopRun) ? kStopRun : Either(kLieDown, kRest));
        break;
    // Animals without a stand-up sequence rest by swinging instead, and leave that rest through
    // kRestSwingBack and kLieHeld, which then chooses as kStandUp does.
    case kLieDown: m_anim.SetNext(Has(kStandUp) ? kRest : kRestSwing); break;
    case kStandUp:
    case kLieHeld:
        if (w == kWalk) m_anim.SetNext(kWalk);
        if (w == kRest) m_anim.SetNext(kLieDown);
        if (w == kRun) m_anim.SetNext(Either(kStartRun, kRun));
        break;
    case kStartRun: m_anim.SetNext(kRun); break;
    case kStopRun:
    case kGrazeUp:
        if (w == kWalk) m_anim.SetNext(kWalk);
        if (w == kRest) m_anim.SetNext(Either(kLieDown, kRest));
        break;
    case kGraze: m_anim.SetNext(kGrazeUp); break;
    case kRestSwingBack:
        if (w != kRest) m_anim.SetNext(kLieHeld);
        break;
    default: break;
    }
}

// --- Birds ----------------------------------------------------------------------------------

CBird::CBird() : CAnimal(kTypeCode, kRecordWords) {}

bool CBird::Spawn(int32_t px, int32_t py, uint32_t heading, uint16_t slot, uint32_t param) {
    index = slot;
    x = px;
    y = py;
    direction = uint8_t(heading);
    // A param other than 0 packs a returning bird: the low byte is its altitude, bits 16 to 23 its
    // variant. 0x00020050 means altitude 80 and variant 2; the 1 is added because PickVariant
    // counts from 1 and takes 0 as a request for chance.
    if (param == 0) {
        if (!PickVariant(0)) return false;
        m_altitude = uint8_t(RecordWord(kBirdAltitudeBase) + CreatureRandBelow(RecordWord(kBirdAltitudeRange)));
    } else {
        // A bird that comes back keeps its height and its look.
        if (!PickVariant(((param >> 16) & 0xFF) + 1)) return false;
        m_altitude = uint8_t(param);
    }
    const CCreatureVars* vars = GetClassData();
    m_anim.Start(*vars, kGlide, frame);
    NewCounter();
    Invalidate();
    return true;
}

// x and y are the point on the ground below the bird. The picture lies up by the altitude and left
// by a fifth of it: 100 up and 20 left for altitude 100.
Rect CBird::FlyingRectOnScreen() const {
    const CCreatureVars* vars = GetClassData();
    const CLightningView* view = GetView();
    const CreatureSpriteRecord* r = vars && view ? vars->Frame(direction, frame) : nullptr;
    if (!r) return {};
    return AnimalRecordRect(*view, WholeX() - m_altitude / 5, WholeY() - m_altitude, *r);
}

bool CBird::IsVisible() const {
    const CLightningView* view = GetView();
    if (!view) return false;
    // The bird counts as visible if its picture or its shadow is. The union also covers the gap
    // between them, so a view of that gap alone is enough.
    const Rect r = JoinAnimalRects(FlyingRectOnScreen(), ShadowRectOnScreen(GetClassData()));
    const Rect v = view->ScreenArea();
    return !r.IsEmpty() && r.left < v.right && v.left < r.right && r.top < v.bottom && v.top < r.bottom;
}

void CBird::Invalidate() const {
    CLightningView* view = GetView();
    const Rect r = JoinAnimalRects(FlyingRectOnScreen(), ShadowRectOnScreen(GetClassData()));
    if (view && !r.IsEmpty()) view->InvalidateRect(r);
}

void CBird::Draw(int) {
    const CCreatureVars* vars = GetClassData();
    const CLightningView* view = GetView();
    const CreatureSpriteRecord* r = vars && view ? vars->Frame(direction, frame) : nullptr;
    if (!r || !vars->texture) return;
    const Rect at = FlyingRectOnScreen();
    // The earlier render source is put back afterwards, so that drawing which follows does not
    // take its pixels from this texture.
    const int previous = rdx_SetRenderSource(vars->texture);
    rdx_DrawBitmapRect(r->left, r->top, at.left, at.top, r->width, r->height);
    rdx_SetRenderSource(previous);
}

void CBird::OnRemove() { Invalidate(); }

void CBird::ChooseNext(const CCreatureVars&) {
    if (m_anim.GetSequence() == kFlapDown) m_anim.SetNext(kGlide);
}

bool CBird::Update() {
    const CCreatureVars* vars = GetClassData();
    CCreatureArray* table = GetTable();
    CLightningView* view = GetView();
    if (!vars || !table || !view) return true;
    uint8_t next = m_anim.Update(*vars, *this, &m_counter);
    uint8_t heading = direction;
    // Checked on every call, with no wait for a frame. A held flap ends in kFlapDown, which
    // ChooseNext leads back to kGlide. A gliding bird with enough frames starts to flap half the
    // time; in the other cases it turns, left on an odd new counter and right on an even one.
    if (m_counter < 0) {
        NewCounter();
        if (m_anim.GetSequence() == kFlapHeld)
            m_anim.Start(*vars, kFlapDown, next);
        else if (m_anim.GetSequence() == kGlide && vars->FrameCount(direction) > RecordWord(kBirdFrameThreshold) &&
                 CreatureRandBelow(2))
            m_anim.Start(*vars, kFlap, next);
        else
            heading = uint8_t(heading + ((m_counter & 1) ? -32 : 32));
    }
    // Seen from above, the bird's way is flattened as the tiles are.
    constexpr int64_t kAspectScale = 4096;
    // The slope becomes a whole number of 4096ths, rounded by the added half, for the integer
    // scaling in AnimalStepAlong: a slope of 0.5 gives 2048.
    const auto aspect = int64_t(g_IsoSlope * float(kAspectScale) + 0.5f);
    const AnimalStep s = AnimalStepAlong(heading, vars->speed, table->GetElapsed(), aspect, kAspectScale);
    // The limits reach past the right and bottom edges by the picture's offset, because a bird
    // whose ground point has left the map can still be seen over it. At altitude 100 that is 20
    // pixels to the right and 100 below.
    const int32_t nx = x + s.dx, ny = y + s.dy;
    // Unsigned: a bird off the left or top edge lies far beyond the map too.
    if (uint32_t(nx >> 16) > uint32_t(AnimalMapWidth(*view) + m_altitude / 5) ||
        uint32_t(ny >> 16) > uint32_t(AnimalMapHeight(*view) + m_altitude))
        return true;
    // Moves of less than a pixel are stored without repainting. If they were dropped, a slow bird
    // would never gather enough of them to move on.
    if ((nx >> 16) == WholeX() && (ny >> 16) == WholeY() && next == frame && heading == direction) {
        x = nx;
        y = ny;
        return false;
    }
    // Taken before the fields change, so the area left behind is repainted together with the new
    // one.
    const Rect old = JoinAnimalRects(FlyingRectOnScreen(), ShadowRectOnScreen(vars));
    x = nx;
    y = ny;
    frame = next;
    direction = heading;
    const Rect now = JoinAnimalRects(JoinAnimalRects(FlyingRectOnScreen(), ShadowRectOnScreen(vars)), old);
    if (!now.IsEmpty()) view->InvalidateRect(now);
    return false;
}

// --- Fish -----------------------------------------------------------------------------------

CFisch::CFisch() : CAnimal(kTypeCode, kRecordWords) { m_checker.Setup(20, false, false, false); }

// Half the alpha goes into the top byte and the full value into each of the three below: 200 gives
// 0x64C8C8C8. Even a fully shown fish reaches only 0x7F in the top byte.
uint32_t CFisch::ColourOf(uint8_t alpha) { return uint32_t(alpha / 2) << 24 | uint32_t(alpha) * 0x010101u; }

bool CFisch::Spawn(int32_t px, int32_t py, uint32_t heading, uint16_t slot, uint32_t param) {
    index = slot;
    x = px;
    y = py;
    direction = uint8_t(heading);
    CLightningView* view = GetView();
    if (!view || !PickVariant(param)) return false;
    // Three to five counters until the fish fades; it starts at alpha 0 and appears from there.
    m_turns = uint8_t(3 + CreatureRandBelow(3));
    m_alpha = 0;
    m_appearing = 1;
    m_fading = false;
    m_anim.Start(*GetClassData(), kSwim, frame);
    NewCounter();
    view->AddLateDrawCreature(this);
    m_listed = true;
    Invalidate();
    return true;
}

bool CFisch::WaterFree(uint8_t heading) { return m_checker.CanMove(*this, heading, false, true); }

bool CFisch::Update() {
    const CCreatureVars* vars = GetClassData();
    CCreatureArray* table = GetTable();
    CLightningView* view = GetView();
    if (!vars || !table || !view) return true;
    const uint32_t t = table->GetElapsed();
    // Alpha changes by an eighth of the elapsed time, and chance makes up for the lost remainder:
    // 20 gives 2, plus 1 in half the cases, 2.5 on average. Short frames would otherwise never
    // change it.
    const uint32_t change = t / 8 + (CreatureRandBelow(8) < t % 8 ? 1 : 0);
    if (m_fading) {
        // Tested before subtracting, so alpha cannot wrap below 0, and the fish is gone once the
        // change exceeds what is left.
        if (change > m_alpha) return true;
        m_alpha = uint8_t(m_alpha - change);
    } else if (m_appearing) {
        m_alpha = uint8_t(std::min<uint32_t>(255, m_alpha + change));
        if (m_alpha == 255) m_appearing = 0;
    }
    const bool tick = GetGameClock() >= m_anim.GetNextFrameTime();
    uint8_t next = m_anim.Update(*vars, *this, &m_counter);
    uint8_t heading = direction;
    // A fading fish keeps its heading and swims straight on until it is gone.
    if (tick && !m_fading) {
        if (!WaterFree(heading)) {
            NewCounter();
            const int8_t turn = TurnFromBlock(heading, [this](uint8_t d) { return WaterFree(d); });
            if (turn == 0)
                StartFading();
            else
                heading = uint8_t(heading + turn);
        } else if (m_counter < 0) {
            NewCounter();
            // Each expired counter uses up one turn, even when its parity keeps the fish straight;
            // with m_turns at 3, the third one starts the fading. Turns forced by an obstacle are
            // not counted.
            if (m_turns > 0) --m_turns;
            if (m_turns == 0) {
                StartFading();
            } else if (m_counter & 1) {
                if (WaterFree(uint8_t(heading - 32)))
                    heading = uint8_t(heading - 32);
                else if (WaterFree(uint8_t(heading + 32)))
                    heading = uint8_t(heading + 32);
                else
                    StartFading();
            }
        }
    }
    // The fish moves on every call, also while turning or fading; the way is asked about only on a
    // tick.
    const AnimalStep s = AnimalStepAlong(heading, vars->speed, t, kAnimalGroundNum, kAnimalGroundDen);
    // A fish that swam out of the map is gone.
    if (BeyondMap((x + s.dx) >> 16, (y + s.dy) >> 16)) return true;
    Rect old = PictureRectOnScreen(vars);
    x += s.dx;
    y += s.dy;
    frame = next;
    direction = heading;
    // The alpha changes nearly every frame: the fish is painted anew.
    old = JoinAnimalRects(old, PictureRectOnScreen(vars));
    if (!old.IsEmpty()) view->InvalidateRect(old);
    return false;
}

void CFisch::Draw(int) {
    const CCreatureVars* vars = GetClassData();
    const CLightningView* view = GetView();
    const CreatureSpriteRecord* r = vars && view ? vars->Frame(direction, frame) : nullptr;
    if (!r || !vars->texture) return;
    const Rect at = AnimalRecordRect(*view, WholeX(), WholeY(), *r);
    rdx_SetConstantColor(ColourOf(m_alpha));
    const int previous = rdx_SetRenderSource(vars->texture);
    rdx_DrawBitmapRect(r->left, r->top, at.left, at.top, r->width, r->height);
    rdx_SetRenderSource(previous);
    // The constant colour stays in force for later drawing, so it goes back to plain white at full
    // alpha.
    rdx_SetConstantColor(0xFFFFFFFF);
}

// Takes whole pixels and repaints both places: the first Invalidate needs the old position, the
// second the new one.
void CFisch::Reposition(int32_t px, int32_t py, uint8_t heading) {
    if (px == WholeX() && py == WholeY() && heading == direction) return;
    Invalidate();
    x = px << 16;
    y = py << 16;
    direction = heading;
    Invalidate();
}

void CFisch::OnRemove() {
    Invalidate();
    // Only a fish that Spawn entered in the late-draw list is taken out, and clearing m_listed
    // keeps a second call from removing it again.
    if (CLightningView* view = GetView(); view && m_listed) view->RemoveLateDrawCreature(this);
    m_listed = false;
}

} // namespace velmora
