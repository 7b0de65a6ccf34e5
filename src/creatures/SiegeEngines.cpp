// The trebuchet and the battering ram of a besieging army in the town view.
#include "creatures/SiegeEngines.h"

#include "2DLib/FrameClock.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "battles/Fuerst.h"
#include "battles/TownGuard.h"
#include "creatures/CreatureClasses.h"
#include "creatures/Shots.h"
#include "creatures/SingleAnim.h"
#include "sim/GameState.h"
#include "townview/CreatureArray.h"
#include "townview/LightningView.h"
#include "townview/SiegeView.h"
#include "townview/StdObj.h"
#include "world/TileGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

namespace {

// The engine roads: the first edge among the first street paths, the
// second (walked backwards) among the second.
constexpr int kFirstEdgeKind = 1, kSecondEdgeKind = 2;
// A waypoint lies this much lower than the middle of its two edge points.
constexpr int32_t kWaypointDrop = 22;
// Diagonal velocities per unit of class speed (16.16 pixels per ms): the
// vertical part is 11/17 of the horizontal, the slope of a tile edge.
constexpr int64_t kHorizontalNum = 2896, kHorizontalDen = 625;
// This is the horizontal fraction times 11/17 (2896 * 11 over 625 * 17), so the two must be
// changed together or engines drift off the tile diagonal.
constexpr int64_t kVerticalNum = 31856, kVerticalDen = 10625;
// The longest step a frame may take.
constexpr uint32_t kTrebuchetMaxMs = 500, kRamMaxMs = 1000;
// Smoke: the next puff's delay and its opacity grow with the health.
constexpr uint32_t kSmokeBaseMs = 200, kSmokeSpanMs = 1200;
constexpr uint32_t kSmokeAlphaSpan = 345, kSmokeAlphaBase = 25;
// Where a puff may stand around the engine's point (16.16).
constexpr uint32_t kSmokeSpreadX = 5120, kSmokeSpreadY = 3312;
// Half of each spread, which centres the puffs: 5120 steps of 256 make 20 pixels, so a puff stands
// up to 10 pixels to either side of the point and about 6.5 above or below it.
constexpr int32_t kSmokeCentreX = 0xA0000, kSmokeCentreY = 0x67800;
// Wreck pictures left behind, fading after two seconds.
constexpr uint32_t kRamWreck = 194, kTrebuchetWreck = 193;
constexpr uint32_t kWreckFadeMs = 2000;
constexpr int32_t kWreckFadeRate = -128;
// Must stay equal to CSplinter::kTypeCode.
constexpr int kSplinterType = 19;
// Ground and standing objects of the working place.
constexpr int32_t kEngineGround = 40, kPassableA = 48, kPassableB = 49, kNoObject = -1;
// The ram strikes this far from its point.
constexpr int32_t kBlowSide = 26, kBlowDown = 5, kBlowUp = 27;

// No bounds are tested here, so a caller that needs a tile on the map has to check the result, as
// WorkPlaceFits does.
IsoTile Step(IsoTile t, uint8_t dir) {
    uint32_t c = uint32_t(t.col), r = uint32_t(t.row);
    StepTileCoords(c, r, dir);
    return {int32_t(c), int32_t(r)};
}

// The footprint: the tile and the diamond of tiles above it.
std::array<IsoTile, 4> Footprint(IsoTile t) {
    // The chain goes up-left, then right to the tile up-right of t, then up-left again to the tile
    // straight above, so t is the lowest of the four.
    const IsoTile a = Step(t, kDirUpLeft), b = Step(a, kDirRight), c = Step(b, kDirUpLeft);
    return {t, a, b, c};
}

// The eight-way direction toward a delta, the flattened y stretched back.
uint8_t EightWay(int32_t dx, int32_t dy) {
    // Directions run clockwise in a byte: 0 up, 64 right, 128 down, 192 left. The factor 414/1000
    // is the tangent of 22.5 degrees, the border between a straight and a diagonal sector. A delta
    // of (100, 20) stretches to t = 30 and gives 64; (100, 50) stretches to 77 and gives 96. A
    // zero delta falls through to 224.
    const int64_t t = int64_t(34) * dy / 22, u = dx;
    if (1000 * std::abs(t) < 414 * std::abs(u)) return u > 0 ? 64 : 192;
    if (1000 * std::abs(u) < 414 * std::abs(t)) return t > 0 ? 128 : 0;
    if (t > 0) return u > 0 ? 96 : 160;
    return u > 0 ? 32 : 224;
}

// The same stretch as in EightWay, so distances compare as on flat ground: (30, 26) becomes (30,
// 40) and measures 50.
uint32_t StretchedDistance(int32_t dx, int32_t dy) {
    const int64_t t = int64_t(dy) * 34 / 22;
    return uint32_t(std::sqrt(double(int64_t(dx) * dx + t * t)));
}

// A building's delta as the shooters measure it: toward its tile's near edge.
void TowardNearEdge(int32_t& dx, int32_t& dy) {
    // A target lying mostly sideways is pulled up to 17 pixels nearer in x, without crossing zero,
    // and raised by 17: (40, 10) becomes (23, -7). One mostly below is raised by 22, and one above
    // or barely below keeps its delta.
    if (std::abs(dy) < std::abs(dx)) {
        dy -= 17;
        dx += dx > 0 ? -std::min(dx, 17) : std::min(-dx, 17);
    } else if (dy > 11) {
        dy -= 22;
    }
}

} // namespace

// ---- The engine road ----

std::vector<CSiegeEngine::Point> CSiegeEngine::Waypoints(const CLightningView& view, uint8_t road) {
    const PathLists& paths = view.GetPaths();
    const auto& firsts = paths[kFirstEdgeKind];
    const auto& seconds = paths[kSecondEdgeKind];
    // An empty list is the sign of an unusable road; Spawn then fails and Update ends the engine.
    if (road >= firsts.size() || road >= seconds.size()) return {};
    const std::vector<TownPoint>& a = firsts[road];
    const std::vector<TownPoint>& b = seconds[road];
    // Edges of different lengths are a damaged road: no engine takes it.
    // The waypoint index is a byte.
    if (a.size() != b.size() || a.empty() || a.size() > 255) return {};
    const size_t n = a.size();
    std::vector<Point> out(n);
    for (size_t i = 0; i < n; ++i) {
        const TownPoint& p = a[i];
        // The second edge runs the opposite way, so point i of the first pairs with point n - 1 -
        // i of the second.
        const TownPoint& q = b[n - 1 - i];
        // The drop is added before halving, so it moves the waypoint by 11 pixels: rows 100 and
        // 120 give 121.
        out[i] = {(p.col + q.col) / 2, (p.row + q.row + kWaypointDrop) / 2};
    }
    return out;
}

// Equal coordinates count as right and down, so a target straight above gives up-right. Engines
// roll along tile diagonals, hence no straight directions.
uint8_t CSiegeEngine::DiagonalToward(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
    if (toX < fromX) return toY < fromY ? kDirUpLeft : kDirDownLeft;
    return toY < fromY ? kDirUpRight : kDirDownRight;
}

// Level 0 is no fire and 3 the fiercest. Under the limit the level falls by one for each ninth of
// the 16-bit range: health 5000 gives 3, health 10000 gives 2.
uint8_t CSiegeEngine::FireLevel(uint16_t health) {
    if (uint32_t(health) * 3 >= kFireLimit) return 0;
    return uint8_t(3 - uint32_t(health) * 9 / 65536);
}

// ---- Class data and drawing ----

CSiegeEngine::CSiegeEngine(bool trebuchet) : m_trebuchet(trebuchet) {}

CSiegeEngine::~CSiegeEngine() = default;

// The callback gets plain creatures; the cast leaves a figure that is not a CSingleAnim untouched.
void CSiegeEngine::EnterViewCalls() {
    CSiegeView::SetSmokeDrift([](CCreature& figure, uint8_t alpha, int32_t vx, int32_t vy) {
        if (auto* puff = dynamic_cast<CSingleAnim*>(&figure)) {
            puff->SetAlpha(alpha);
            puff->SetVelocity(vx, vy);
        }
    });
}

// The variant list is reached through a non-const virtual, hence the cast. Callers must test the
// result for null before using it.
const CCreatureVars* CSiegeEngine::GetClassData() const {
    auto* self = const_cast<CSiegeEngine*>(this);
    return self->GetVariantList()->At(m_variant);
}

void CSiegeEngine::Draw(int slot) {
    const CCreatureVars* vars = GetClassData();
    const CLightningView* view = GetView();
    const CreaturePartList* list = vars ? vars->Parts(direction, frame) : nullptr;
    // An engine still catching up with the march shows nothing yet.
    if (list && view && vars->texture && m_catchUp == 0 && size_t(slot) < list->parts.size()) {
        const CreatureSpriteRecord& p = list->parts[size_t(slot)];
        const int32_t sx = view->GetX() + WholeX() - view->GetScrollX(), sy = view->GetY() + WholeY() - view->GetScrollY();
        const int previous = rdx_SetRenderSource(vars->texture);
        rdx_DrawBitmapRect(p.left, p.top, sx + p.dx, sy + p.dy, p.width, p.height);
        rdx_SetRenderSource(previous);
    }
    // The chain goes on even when this engine draws nothing, or the figures linked behind it would
    // vanish with it.
    DrawNextInChain(slot);
}

void CSiegeEngine::DrawShadow(int slot) {
    if (m_catchUp == 0) {
        CCreature::DrawShadow(slot);
        return;
    }
    DrawShadowNextInChain(slot);
}

// ---- The army and the siege picture ----

CSiegeView* CSiegeEngine::Siege() const {
    // Gives null while the view's siege belongs to another town, so marks, strengths and targets
    // of two sieges cannot mix. Callers treat null as no siege.
    CLightningView* view = View();
    CSiegeView* siege = view ? view->GetSiegeView() : nullptr;
    return siege && siege->GetTown() == m_town ? siege : nullptr;
}

// The pointer is borrowed from the game state and looked up anew for each use; do not keep it, as
// the army may be gone by the next update.
const CFuerst* CSiegeEngine::Army() const {
    const CLightningView* view = View();
    const CGameState* state = view ? view->GetGameState() : nullptr;
    const CTownGuard* guard = state ? state->world.GetTownGuard(m_town) : nullptr;
    return guard && guard->army ? &*guard->army : nullptr;
}

bool CSiegeEngine::TileMarked(const IsoTile& t, uint8_t bits) const {
    const CSiegeView* siege = Siege();
    return siege && (siege->TileMarks(t.col, t.row) & bits) != 0;
}

int32_t CSiegeEngine::ObjectTypeAt(const IsoTile& t) const {
    CLightningView* view = View();
    const uint32_t* cell = view ? view->CellAt(kLayerObjects, t.col, t.row) : nullptr;
    CStdObj* o = cell ? view->GetObjects().Get(CellIndex(*cell)) : nullptr;
    return o ? int32_t(o->GetType()) : kNoObject;
}

// The flag m_marked keeps marking and unmarking in pairs, so repeated calls do nothing. The tiles
// come from m_footCol and m_footRow, so the old footprint must be unmarked before those fields
// change.
void CSiegeEngine::Mark(bool on) {
    CSiegeView* siege = Siege();
    if (!siege || on == m_marked) return;
    m_marked = on;
    for (const IsoTile& t : Footprint({m_footCol, m_footRow})) {
        if (on)
            siege->MarkTile(t.col, t.row, Mark());
        else
            siege->UnmarkTile(t.col, t.row, Mark());
    }
}

// A fadeDelay of 0 leaves the effect without a fade set here.
void CSiegeEngine::AddEffect(int32_t ex, int32_t ey, uint32_t param, uint8_t dir, uint32_t fadeDelay) {
    CLightningView* view = View();
    if (!view) return;
    CCreature* c = view->AddCreature(ex, ey, CSingleAnim::kTypeCode, param, dir, 0, nullptr);
    if (auto* anim = dynamic_cast<CSingleAnim*>(c); anim && fadeDelay) anim->SetFade(fadeDelay, kWreckFadeRate);
}

// Slot 0 means no fire. The slot is checked first because the flames may already have gone by
// themselves.
void CSiegeEngine::RemoveFire() {
    CLightningView* view = View();
    if (m_fire && view && view->GetCreatures().GetAt(m_fire)) view->GetCreatures().RemoveAt(m_fire);
    m_fire = 0;
}

void CSiegeEngine::Splinters() {
    CLightningView* view = View();
    for (int i = 0; view && i < kSplinters; ++i)
        view->AddCreature(x, y, kSplinterType, 0, uint8_t(CreatureRandBelow(256)), 0, nullptr);
    if (view) view->PlaySoundAt(WholeX(), WholeY(), kBreakSounds);
}

// Returns true so that Update can pass it straight on as its own answer that the engine is
// finished.
bool CSiegeEngine::Leave() {
    Mark(false);
    RemoveFire();
    return true;
}

// ---- Moving ----

void CSiegeEngine::AimAt(int32_t px, int32_t py) {
    m_targetX = px;
    m_targetY = py;
    // On the point itself there is no way to go: the engine keeps its
    // heading. Turned down-right there, a ram that came to its road's end
    // in the same move that brought it before the gate looked away from
    // the gate and never struck.
    if (px != WholeX() || py != WholeY()) m_targetDir = DiagonalToward(WholeX(), WholeY(), px, py);
    const CCreatureVars* vars = GetClassData();
    const int64_t speed = vars ? vars->speed : 0;
    // Speed 10 gives 46 across and 29 down, in 1/65536 pixel per millisecond.
    const int32_t h = int32_t(speed * kHorizontalNum / kHorizontalDen);
    const int32_t v = int32_t(speed * kVerticalNum / kVerticalDen);
    // An axis already at its target still gets a positive speed; the clamp in MoveRound holds it
    // within that pixel.
    m_vx = px < WholeX() ? -h : h;
    m_vy = py < WholeY() ? -v : v;
}

void CSiegeEngine::AimAtWaypoint() {
    if (m_waypoint < m_waypoints.size()) AimAt(m_waypoints[m_waypoint].x, m_waypoints[m_waypoint].y);
}

void CSiegeEngine::StartSequence(uint8_t sequence) {
    const CCreatureVars* vars = GetClassData();
    if (!vars) return;
    // A class without this sequence keeps its present frame.
    const uint8_t start = m_anim.SetSequence(*vars, sequence);
    if (start != CCreatureAnim::kNoSequence) {
        frame = start;
        m_frameChanged = true;
    }
}

// The position arguments are ignored, since the engine starts on its road's first waypoint. The
// low byte of `road` is the town and the next byte the road number.
bool CSiegeEngine::Spawn(int32_t, int32_t, uint32_t dir, uint16_t slot, uint32_t road) {
    index = slot;
    direction = uint8_t(dir);
    m_town = uint8_t(road & 0xFF);
    m_road = uint8_t((road >> 8) & 0xFF);
    CCreatureVarsList* list = GetVariantList();
    // The count is capped at 255, so a drawn index is at most 254 and 255 stays free to mean no
    // variant.
    m_variant = list->Count() ? uint8_t(CreatureRandBelow(uint32_t(std::min<size_t>(list->Count(), 255)))) : 255;
    const CCreatureVars* vars = GetClassData();
    CLightningView* view = View();
    if (view) m_waypoints = Waypoints(*view, m_road);
    if (!vars || !view || m_waypoints.empty()) {
        m_waypoints.clear(); // the engine goes at its first update
        return false;
    }
    AllocateLinks(vars->largestPartCount);
    StartSequence(kRolling);
    x = m_waypoints[0].x << 16;
    y = m_waypoints[0].y << 16;
    m_waypoint = m_waypoints.size() > 1 ? 1 : 0;
    AimAtWaypoint();
    m_state = 0;
    // A class without speed stands where it is: no step, no catch-up.
    m_stepDuration = vars->speed ? kStepScale / vars->speed : 0;
    m_stepTime = 0;
    m_health = kFullHealth;
    // The highest value makes DamageEffects set a real time on its first smoking pass, so the
    // first puff waits a full delay.
    m_smokeTimer = 0xFFFFFFFF;
    m_fire = 0;
    m_catchUp = 0;
    IsoTile t{};
    view->PixelToTile(WholeX(), WholeY(), &t);
    m_footCol = t.col;
    m_footRow = t.row;
    // Mark reads the footprint fields, so they have to be filled in before this.
    Mark(true);
    AnchorAndInvalidate(vars, nullptr);
    m_anchored = true;
    // The march already run is the siege's engine clock.
    if (const CSiegeView* siege = Siege()) SetCatchUp(siege->GetEngineClock());
    return true;
}

// Also runs after Leave or a failed Spawn; the flags m_marked, m_fire and m_anchored make the
// repeated clean-up harmless.
void CSiegeEngine::OnRemove() {
    Mark(false);
    // Its flames go with it.
    RemoveFire();
    if (m_anchored && GetView()) UnanchorAndInvalidate(GetClassData(), nullptr);
    m_anchored = false;
}

bool CSiegeEngine::MayEnter(const IsoTile& tile) const {
    for (const IsoTile& t : Footprint(tile))
        if (TileMarked(t, kSoldierMark)) return false;
    // Nor may soldiers stand just ahead.
    IsoTile ahead = tile;
    // Looking two tiles ahead along the heading stops the engine before its footprint touches the
    // soldiers.
    for (int i = 0; i < 2; ++i) {
        ahead = Step(ahead, m_targetDir);
        if (TileMarked(ahead, kSoldierMark)) return false;
    }
    return true;
}

// One round of movement. Update calls it with the frame's time first and then with 0 for as long
// as owed march remains, so each round ends at most one step. Tile entry, targets and blocks are
// thus checked along the way rather than after one long jump.
void CSiegeEngine::MoveRound(uint32_t elapsed) {
    CLightningView* view = View();
    const CFuerst* a = Army();
    if (!view || !a) return;
    const int32_t oldX = x, oldY = y;
    // a. The army bids the engine back.
    if (RollingIn() && Recalled(*a) && m_catchUp == 0) {
        TurnBack();
        // Rolling back runs the step the other way, so its time is mirrored: 100 ms into a 400 ms
        // step becomes 300 ms.
        m_stepTime = m_stepDuration > m_stepTime ? m_stepDuration - m_stepTime : 0;
    }
    auto reached = [this] {
        // At or past the target counts as reached. An axis without speed also counts, so a class
        // that cannot move is at its target at once.
        const bool rx = m_vx > 0 ? WholeX() >= m_targetX : m_vx < 0 ? WholeX() <= m_targetX : true;
        const bool ry = m_vy > 0 ? WholeY() >= m_targetY : m_vy < 0 ? WholeY() <= m_targetY : true;
        return rx && ry;
    };
    uint32_t moved = elapsed;
    // b. The step's time, the owed march taken while the step is not full.
    auto advance = [&] {
        // With a 400 ms step, 1000 ms owed and no frame time, the first round takes half the room
        // (200) and the next the remaining 200. That completes the step, calls OnStepEnd and
        // leaves 600 owed. The taken time is added to `moved` as well, so distance and step stay
        // together.
        const bool fresh = m_stepTime == 0;
        m_stepTime += elapsed;
        if (m_catchUp && m_stepTime < m_stepDuration) {
            const uint32_t room = m_stepDuration - m_stepTime;
            const uint32_t take = std::min(m_catchUp, std::max<uint32_t>(fresh ? room / 2 : room, 1));
            m_catchUp -= take;
            m_stepTime += take;
            moved += take;
        }
        if (m_stepDuration && m_stepTime >= m_stepDuration) {
            m_stepTime -= m_stepDuration;
            OnStepEnd();
        }
    };
    if (!reached()) {
        advance();
        // A working trebuchet keeps its place.
        if (!(m_trebuchet && m_state == CBlide::kWorkingState)) {
            // Each axis stops at its target: an engine never overshoots.
            const int32_t nx = int32_t(int64_t(x) + int64_t(m_vx) * moved);
            // The product of speed and time is formed in 64 bits, since a long time would overflow
            // 32.
            const int32_t ny = int32_t(int64_t(y) + int64_t(m_vy) * moved);
            x = (m_vx > 0 && (nx >> 16) > m_targetX) || (m_vx < 0 && (nx >> 16) < m_targetX) ? m_targetX << 16 : nx;
            y = (m_vy > 0 && (ny >> 16) > m_targetY) || (m_vy < 0 && (ny >> 16) < m_targetY) ? m_targetY << 16 : ny;
        }
    }
    // c. At the target.
    if (reached() && m_anim.GetSequence() == kRolling) {
        // Clearing the road is the signal to Update that the engine has left; Update then puts
        // back the old position before leaving.
        if (OnTargetReached()) {
            m_waypoints.clear(); // left the map
            return;
        }
    }
    // d. The footprint.
    IsoTile t{};
    view->PixelToTile(WholeX(), WholeY(), &t);
    if (t.col != m_footCol || t.row != m_footRow) {
        // The mark comes off while the fields still name the old tiles, and goes back on below for
        // whichever footprint holds after the test.
        Mark(false);
        if (MayEnter(t)) {
            m_footCol = t.col;
            m_footRow = t.row;
            OnNewTile();
        } else {
            // A blocked engine returns to where the round began and gives back the step time it
            // used. The owed march is then cut to one step, so Update does not spend a long debt
            // pushing against the same obstacle.
            x = oldX;
            y = oldY;
            m_stepTime = m_stepTime > moved ? m_stepTime - moved : 0;
            OnBlocked();
            m_catchUp = std::min(m_catchUp, m_stepDuration);
        }
        Mark(true);
    }
    // e. Facing.
    if (m_catchUp == 0 && !m_catchingUp) {
        // On a normal frame the engine turns gradually, by 8 of the circle's 256 units, and a
        // rolling one just when its picture changes, so it does not spin while its wheels stand
        // still.
        if (direction != m_targetDir && (m_frameChanged || m_anim.GetSequence() == kWorking))
            direction = TurnToward(direction, m_targetDir, 8);
    } else {
        // An engine that is catching up is not drawn, so it takes its heading at once. The flag
        // set by Update covers the last round, when nothing is owed any more but the engine was
        // still catching up.
        direction = m_targetDir;
        m_catchingUp = 0;
    }
}

void CSiegeEngine::DamageEffects() {
    CLightningView* view = View();
    if (!view) return;
    const uint32_t now = GetGameClock();
    // The delay shrinks with the health, from 1399 ms at 65535 to 200 ms at 0, so a worse engine
    // smokes more thickly.
    const uint32_t next = now + kSmokeBaseMs + uint32_t(m_health) * kSmokeSpanMs / 65536;
    if (Smokes(m_health)) {
        if (m_smokeTimer < now) {
            const int32_t sx = x + int32_t(CreatureRandBelow(kSmokeSpreadX) * 256) - kSmokeCentreX;
            const int32_t sy = y + int32_t(CreatureRandBelow(kSmokeSpreadY) * 256) - kSmokeCentreY;
            CCreature* c = view->AddCreature(sx, sy, CSingleAnim::kTypeCode, kSmokeParam, kEffectFacing, 0, nullptr);
            if (auto* puff = dynamic_cast<CSingleAnim*>(c)) {
                // Health 16384 gives 86 + 25 = 111, and health 0 gives the base of 25.
                puff->SetAlpha(uint8_t(uint32_t(m_health) * kSmokeAlphaSpan / 65536 + kSmokeAlphaBase));
                // It drifts with the wind.
                int32_t vx = 0, vy = 0;
                CSiegeView::WindVelocity(*view, vx, vy);
                puff->SetVelocity(vx, vy);
            }
            m_smokeTimer = next;
        } else if (next < m_smokeTimer) {
            // When damage shortens the delay, the waiting puff is brought forward instead of
            // keeping its old, later time.
            m_smokeTimer = next;
        }
    }
    const uint8_t level = FireLevel(m_health);
    CCreature* fire = m_fire ? view->GetCreatures().GetAt(m_fire) : nullptr;
    // The flames may have ended on their own; forgetting the slot lets a new fire be lit below.
    if (!fire) m_fire = 0;
    if (level == 0) {
        RemoveFire();
        return;
    }
    // A fire of another level gives way to the new one.
    if (fire && m_fireLevel != level) {
        RemoveFire();
        fire = nullptr;
    }
    if (fire) {
        // The fire is a creature of its own, so it has to be carried along with the engine at each
        // update.
        fire->Reposition(WholeX(), WholeY() - kFireRaise, kEffectFacing);
    } else if (CCreature* c = view->AddCreature(x, y - (kFireRaise << 16), CSingleAnim::kTypeCode,
                                                uint32_t(level) * 256 + kFireParam, kEffectFacing, 0, nullptr)) {
        m_fire = c->GetSlot();
        m_fireLevel = level;
    }
}

bool CSiegeEngine::Update() {
    CLightningView* view = View();
    const CFuerst* a = Army();
    const CCreatureVars* vars = GetClassData();
    // 1. No army, no road or no class: the engine is finished.
    if (!view || !a || !vars || m_waypoints.empty()) return Leave();
    // The army's reckoning wears the engine down; it never mends.
    if (const CSiegeView* siege = Siege()) {
        // Taking the lower of the two values keeps a rise in the siege's figure from healing the
        // engine.
        m_health = std::min(m_health, siege->EngineStrength(index));
        if (siege->IsFallen(index)) m_destroyed = 1;
    }
    const int32_t oldX = x, oldY = y;
    const uint8_t oldFrame = frame, oldDir = direction;
    m_frameChanged = false;
    // 2. Destroyed.
    if (m_destroyed && !Break()) return true;
    if (!m_destroyed) {
        // The cap keeps one slow frame from moving the engine too far in a single step; the ram
        // may take twice as long a step as the trebuchet.
        const uint32_t elapsed = std::min(view->GetCreatures().GetElapsed(), m_trebuchet ? kTrebuchetMaxMs : kRamMaxMs);
        // 4. Animation (a working trebuchet stands still while it rolls no more).
        if (!(m_trebuchet && m_state == CBlide::kWorkingState && m_anim.GetSequence() == kRolling)) {
            const uint8_t next = m_anim.Update(*vars, *this, nullptr);
            if (next != frame) {
                // FilterFrame may hold the frame back, so the change is judged on its result and
                // not on what the animation proposed.
                frame = FilterFrame(frame, next);
                m_frameChanged = frame != oldFrame;
            }
        }
        // 6. Movement while rolling, with the owed march in rounds.
        if (m_anim.GetSequence() == kRolling) {
            // The first round carries the frame's time and later ones 0, so real time is counted
            // once and the rest comes out of the owed march.
            uint32_t e = elapsed;
            for (;;) {
                const uint32_t owed = m_catchUp;
                MoveRound(e);
                if (m_waypoints.empty()) {
                    // It leaves from the tiles it stands in.
                    x = oldX, y = oldY, frame = oldFrame, direction = oldDir;
                    return Leave();
                }
                if (m_catchUp == 0) break;
                // A round that took nothing would repeat for ever.
                if (m_catchUp >= owed && e == 0) {
                    m_catchUp = 0;
                    break;
                }
                m_catchingUp = 1;
                e = 0;
            }
        }
    } else if (m_anim.GetSequence() != kCollapsed) {
        // A collapsing engine bypasses FilterFrame, so no stone is thrown and no blow struck while
        // it falls.
        const uint8_t next = m_anim.Update(*vars, *this, nullptr);
        frame = next;
    }
    // 7. The picture follows.
    if (x != oldX || y != oldY || frame != oldFrame || direction != oldDir) {
        const int32_t nx = x, ny = y;
        const uint8_t nf = frame, nd = direction;
        // The old state is put back for a moment because the picture must be taken off where it
        // was anchored. The merged rectangle then joins the old and new areas into one redraw.
        x = oldX, y = oldY, frame = oldFrame, direction = oldDir;
        Rect merged{};
        UnanchorAndInvalidate(vars, &merged);
        x = nx, y = ny, frame = nf, direction = nd;
        AnchorAndInvalidate(vars, &merged);
    }
    // 8. Smoke and fire.
    if (!m_destroyed) DamageEffects();
    return false;
}

// ---- The trebuchet ----

CCreatureVarsList& CBlide::Variants() {
    static CCreatureVarsList list;
    return list;
}

std::vector<CBlide::Record>& CBlide::Records() {
    // Runs parallel to Variants: the record at an index belongs to the variant at that index, and
    // both are released together.
    static std::vector<Record> records;
    return records;
}

void CBlide::ReleaseClassData() {
    Variants().Release();
    Records().clear();
}

bool CBlide::Load(const std::string& path) {
    const size_t before = Variants().Count();
    const bool ok = CCreature::Load(path);
    if (!KeepVariantWithFrames(Variants(), before, path)) return false;
    // Brings the records back to the length of the variant list after loading.
    Records().resize(Variants().Count());
    return ok;
}

bool CBlide::ReadClassChunk(ByteReader& cursor, CCreatureVars& vars) {
    if (!ICreatureFileReader::ReadClassChunk(cursor, vars)) return false;
    Record r;
    // A class chunk with fewer than three words leaves the record at its defaults.
    if (vars.classWords.size() > 2) {
        r.firingFrame = uint8_t(vars.classWords[1]);
        r.reloadTicks = uint8_t(vars.classWords[2]);
    }
    // The record of the variant being read: the last of the list.
    Records().resize(Variants().Count());
    if (!Records().empty()) Records().back() = r;
    return true;
}

const CBlide::Record* CBlide::Rec() const {
    return m_variant < Records().size() ? &Records()[m_variant] : nullptr;
}

bool CBlide::Recalled(const CFuerst& a) const { return a.withdrawalCountdown != 0 || a.holdingCountdown != 0; }

void CBlide::TurnBack() {
    StartSequence(kRolling);
    if (m_state == kRollingIn) {
        m_state = kRollingOut;
        // The engine was heading for m_waypoint, so the one behind it is the first on the way
        // back.
        if (m_waypoint > 0) --m_waypoint;
        AimAtWaypoint();
    } else {
        m_state = kFromWork;
        // Away from the road it first returns to the point where OnStepEnd turned it off, and
        // takes up the waypoints from there.
        AimAt(m_roadX, m_roadY);
    }
}

bool CBlide::OnTargetReached() {
    switch (m_state) {
    case kRollingIn:
        // At the last waypoint the index stays, so the engine waits there and this case runs again
        // on later updates.
        if (m_waypoint + 1u < m_waypoints.size()) ++m_waypoint;
        AimAtWaypoint();
        break;
    case kToWork:
        m_catchUp = 0;
        m_state = kWorkingState;
        break;
    case kWorkingState: {
        const CFuerst* a = Army();
        // A trebuchet at its place asks again on each update until ChooseAim finds a target and
        // starts the working sequence.
        if (a && !Recalled(*a) && m_anim.GetSequence() != kWorking) ChooseAim();
        break;
    }
    case kFromWork:
        m_state = kRollingOut;
        AimAtWaypoint();
        break;
    case kRollingOut:
        if (m_waypoint == 0) return true;
        --m_waypoint;
        AimAtWaypoint();
        break;
    default: break;
    }
    return false;
}

bool CBlide::MayEnter(const IsoTile& tile) const {
    if (!CSiegeEngine::MayEnter(tile)) return false;
    const CSiegeView* siege = Siege();
    // The minimum distance holds just for rolling in; an engine going to its place or leaving may
    // pass nearer.
    return m_state != kRollingIn || !siege || siege->DistanceTo(tile.col, tile.row) >= kNearestToAttack;
}

// Blocked on the road but close enough, the trebuchet shoots from where it stands. The state stays
// kRollingIn, which is why ChooseNext has to handle an engine working on the road.
void CBlide::OnBlocked() {
    const CFuerst* a = Army();
    if (a && !Recalled(*a) && m_catchUp == 0 && m_state == kRollingIn &&
        TargetDistance({m_footCol, m_footRow}) < kAimDistance)
        ChooseAim();
}

bool CBlide::WorkPlaceFits(const IsoTile& at, uint8_t dir) const {
    CLightningView* view = View();
    if (!view) return false;
    const uint8_t side = uint8_t(dir + 64);
    // The 4 by 3 block keeps its orientation on the map whichever way the engine faces. Heading 32
    // has side 96, bit 64 is set, and it is 4 across and 3 deep; heading 96 has side 160 and is 3
    // across and 4 deep.
    const int across = (side & 64) ? 4 : 3, deep = (side & 64) ? 3 : 4;
    IsoTile row = at;
    for (int i = 0; i < across; ++i, row = Step(row, side)) {
        IsoTile t = row;
        for (int j = 0; j < deep; ++j, t = Step(t, dir)) {
            if (t.col < 0 || t.row < 0 || t.col >= view->GetMapWidth() || t.row >= view->GetMapHeight()) return false;
            if (TileMarked(t, kSoldierMark)) return false;
            const int32_t object = ObjectTypeAt(t);
            if (object != kNoObject && object != kPassableA && object != kPassableB) return false;
            const uint32_t* cell = view->CellAt(kLayerGround, t.col, t.row);
            CStdObj* ground = cell ? view->GetObjects().Get(CellIndex(*cell)) : nullptr;
            if (!ground || int32_t(ground->GetType()) != kEngineGround) return false;
        }
    }
    return true;
}

void CBlide::OnStepEnd() {
    CLightningView* view = View();
    const CSiegeView* siege = Siege();
    if (m_state != kRollingIn || !view || !siege) return;
    const IsoTile here{m_footCol, m_footRow};
    // Either measure alone is enough to start looking for a place; the engine rolls on when both
    // are too far.
    if (TargetDistance(here) > kWorkDistance && siege->DistanceTo(here.col, here.row) > kWorkReach) return;
    // The right-hand side is tried first, then the left; if neither fits, the search is repeated
    // at the end of the next step.
    for (const int turn : {64, -64}) {
        const uint8_t side = uint8_t(m_targetDir + turn);
        const IsoTile place = Step(Step(here, side), side);
        if (!WorkPlaceFits(place, m_targetDir)) continue;
        int32_t px = 0, py = 0;
        view->TileToPixel(&place, &px, &py);
        m_hasWork = true;
        m_workX = px;
        m_workY = py;
        // The spot on the road is kept for TurnBack, which steers to it before rolling out.
        m_roadX = WholeX();
        m_roadY = WholeY();
        m_state = kToWork;
        AimAt(px, py);
        return;
    }
}

// The highest value stands for no target. It fails every nearness test of the callers, so they
// need no separate check.
uint32_t CBlide::TargetDistance(const IsoTile& tile) const {
    constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
    CLightningView* view = View();
    const CSiegeView* siege = Siege();
    if (!view || !siege) return kNone;
    // Something standing just before it hides every target.
    for (const IsoTile& t : {Step(tile, kDirUp), Step(tile, kDirUpLeft), Step(tile, kDirUpRight)})
        if (ObjectTypeAt(t) != kNoObject) return kNone;
    int32_t px = 0, py = 0;
    view->TileToPixel(&tile, &px, &py);
    int32_t wx = 0, wy = 0;
    if (siege->WallTarget(wx, wy)) {
        int32_t dx = wx - px, dy = wy - py;
        TowardNearEdge(dx, dy);
        return StretchedDistance(dx, dy);
    }
    // Guards of kinds 1 to 3 come first; kind 0 counts only when none of them is there, even if it
    // is nearer.
    for (const auto& kinds : {std::initializer_list<int>{1, 2, 3}, std::initializer_list<int>{0}}) {
        uint32_t best = kNone;
        for (int k : kinds)
            for (int i = 0; i < view->GetGuardCount(k); ++i)
                if (const CCreature* c = view->GetGuardFigure(k, i))
                    best = std::min(best, StretchedDistance(c->WholeX() - px, c->WholeY() - py));
        if (best != kNone) return best;
    }
    return kNone;
}

bool CBlide::ChooseAim() {
    CLightningView* view = View();
    const CSiegeView* siege = Siege();
    const CFuerst* a = Army();
    if (!view || !siege || !a) return false;
    int32_t ax = 0, ay = 0;
    uint16_t target = 0;
    int kind = -1;
    // Writes the aim point, slot and kind of the nearest guard straight into the variables above,
    // and leaves them alone when there is none.
    auto nearest = [&](std::initializer_list<int> kinds) {
        int64_t best = std::numeric_limits<int64_t>::max();
        for (int k : kinds)
            for (int i = 0; i < view->GetGuardCount(k); ++i) {
                const CCreature* c = view->GetGuardFigure(k, i);
                if (!c) continue;
                const int64_t d = StretchedDistance(c->WholeX() - WholeX(), c->WholeY() - WholeY());
                if (d < best) best = d, ax = c->WholeX(), ay = c->WholeY(), target = c->GetSlot(), kind = k;
            }
        return kind >= 0;
    };
    // The order is the wall target, then guards of kinds 1 to 3, then kind 0 through an open
    // breach, or the attack tile while there is none. The empty branches are complete, because
    // nearest has already stored its find. Kind 4 marks a place rather than a figure.
    if (siege->WallTarget(ax, ay)) {
        kind = 4;
    } else if (nearest({1, 2, 3})) {
    } else if (a->breachOpen && nearest({0})) {
    } else if (!a->breachOpen && siege->AttackTile().x >= 0) {
        const IsoTile t{siege->AttackTile().x, siege->AttackTile().y};
        view->TileToPixel(&t, &ax, &ay);
        kind = 4;
    }
    if (kind < 0) {
        // Aiming at its own position keeps the engine at its target and its heading unchanged, so
        // a trebuchet at its place asks again next time.
        AimAt(WholeX(), WholeY());
        StartSequence(kRolling);
        return false;
    }
    m_aimX = ax;
    m_aimY = ay;
    m_target = target;
    // Stored with 128 added, so Throw sees 128 to 131 for guards of kinds 0 to 3 and 132 for a
    // place.
    m_targetKind = uint8_t(kind + 128);
    int32_t dx = ax - WholeX(), dy = ay - WholeY();
    // The shift affects the facing alone; m_aimX and m_aimY keep the true point for the stone.
    if (kind == 4) TowardNearEdge(dx, dy);
    m_targetDir = EightWay(dx, dy);
    StartSequence(kWorking);
    return true;
}

void CBlide::ChooseNext(const CCreatureVars&) {
    const uint8_t seq = m_anim.GetSequence();
    if (seq == kCollapse || seq == kCollapsed) return;
    if (seq != kWorking) return;
    const CFuerst* a = Army();
    // The target is chosen afresh for each throw, so the trebuchet follows guards that move or
    // fall.
    if (a && a->IsActive() && !Recalled(*a) && ChooseAim()) {
        m_anim.SetNext(kWorking);
        return;
    }
    m_anim.SetNext(kRolling);
    // Still rolling in means it was shooting from the road after a block; with nothing left to
    // shoot at, it goes home.
    if (RollingIn()) {
        TurnBack();
        m_stepTime = 0;
        m_anim.SetNext(kRolling);
    }
}

// Holds the firing frame while the engine reloads. With reloadTicks 3, the first request for the
// frame after it loads the counter and two more count it down to 1, all three being refused. The
// fourth brings it to 0, plays the throw and lets the frame through.
uint8_t CBlide::FilterFrame(uint8_t, uint8_t next) {
    const Record* r = Rec();
    if (m_anim.GetSequence() != kWorking || !r) return next;
    if (next == r->firingFrame + 1) {
        if (m_reload == 0) {
            m_reload = r->reloadTicks;
            return uint8_t(next - 1);
        }
        const uint8_t was = m_reload--;
        if (was != 1) return uint8_t(next - 1);
        if (CLightningView* view = View()) view->PlaySoundAt(WholeX(), WholeY(), kThrowSounds);
    }
    if (next == kStoneFrame) Throw();
    return next;
}

void CBlide::Throw() {
    CLightningView* view = View();
    const CFuerst* a = Army();
    if (!view || !a) return;
    IsoTile t{};
    view->PixelToTile(m_aimX, m_aimY, &t);
    uint16_t arc = 0;
    if (m_targetKind == 128)
        arc = kLowArc;
    else if (m_targetKind >= 129 && m_targetKind <= 131)
        arc = kWallArc;
    else if (m_targetKind == 132)
        arc = a->guns.empty() ? kLowArc : kWallArc;
    // The layout of CSchuss::Target: column 10 and row 20 give 0x0A14 in the upper half, and the
    // two bytes of `arc` are the start and end heights.
    const uint32_t param = (uint32_t(t.col * 256 + t.row) << 16) + arc;
    // For a shot the direction argument carries the projectile key, here the stone.
    CCreature* c = view->AddCreature(x, y, CSchuss::kTypeCode, param, CSchuss::kStone, 0, nullptr);
    if (auto* shot = dynamic_cast<CSchuss*>(c)) shot->SetTown(m_town);
}

bool CBlide::Break() {
    // Update calls this each time while the engine is destroyed. The first call throws the debris
    // and starts the collapse, later ones wait for it to finish, and the last leaves the wreck and
    // returns false. The tiles stay marked until then.
    if (!m_broken) {
        m_broken = true;
        Splinters();
        RemoveFire();
        AddEffect(x, y, kWreckSmoke, kEffectFacing);
        StartSequence(kCollapse);
        return true;
    }
    if (m_anim.GetSequence() != kCollapsed) return true;
    AddEffect(x, y, kTrebuchetWreck, direction, kWreckFadeMs);
    Mark(false);
    return false;
}

// ---- The ram ----

CCreatureVarsList& CRammbock::Variants() {
    static CCreatureVarsList list;
    return list;
}

bool CRammbock::Load(const std::string& path) {
    const size_t before = Variants().Count();
    const bool ok = CCreature::Load(path);
    // The variant check stands first so that it also runs after a failed load; swapped round, the
    // short circuit would skip it.
    return KeepVariantWithFrames(Variants(), before, path) && ok;
}

// Unlike the trebuchet, the ram goes home once a breach is open, and a holding countdown does not
// call it back.
bool CRammbock::Recalled(const CFuerst& a) const { return a.withdrawalCountdown != 0 || a.breachOpen != 0; }

void CRammbock::TurnBack() {
    StartSequence(kRolling);
    m_state = kRollingOut;
    if (m_waypoint > 0) --m_waypoint;
    AimAtWaypoint();
}

bool CRammbock::OnTargetReached() {
    if (m_state == kRollingIn) {
        if (m_waypoint + 1u < m_waypoints.size()) {
            ++m_waypoint;
        } else {
            // At the road's end there is nowhere left to march, so the remaining debt is dropped
            // and the ram becomes visible.
            m_catchUp = 0;
        }
    } else {
        if (m_waypoint == 0) return true;
        --m_waypoint;
    }
    AimAtWaypoint();
    return false;
}

void CRammbock::OnNewTile() {
    const CSiegeView* siege = Siege();
    const CFuerst* a = Army();
    if (m_state != kRollingIn || !siege || !a) return;
    // The footprint fields already hold the new tile here, and the wall is looked for two tiles
    // ahead of it.
    const IsoTile ahead = Step(Step({m_footCol, m_footRow}, m_targetDir), m_targetDir);
    if (ObjectTypeAt(ahead) != kWallObject || siege->DistanceTo(ahead.col, ahead.row) > kGateReach) return;
    // At the gate.
    if (!Recalled(*a)) {
        StartSequence(kWorking);
    } else {
        TurnBack();
        m_stepTime = m_stepDuration > m_stepTime ? m_stepDuration - m_stepTime : 0;
    }
    // Having arrived, the ram owes no more march; while some remained it would not be drawn.
    m_catchUp = 0;
}

void CRammbock::ChooseNext(const CCreatureVars&) {
    if (m_anim.GetSequence() != kWorking) return;
    const CFuerst* a = Army();
    if (a && Recalled(*a)) {
        if (RollingIn()) {
            TurnBack();
            m_stepTime = 0;
        }
        // Set after TurnBack, so that rolling is what follows the sequence started there.
        m_anim.SetNext(kRolling);
        return;
    }
    m_anim.SetNext(kWorking);
}

uint8_t CRammbock::FilterFrame(uint8_t previous, uint8_t next) {
    CLightningView* view = View();
    // The ram lets each frame through and uses this call just to notice the blow. Comparing with
    // the previous frame gives one sound and one effect per swing, even if the blow frame lasts
    // several updates.
    if (next == kBlowFrame && previous != kBlowFrame && view && m_anim.GetSequence() == kWorking) {
        view->PlaySoundAt(WholeX(), WholeY(), kBlowSounds);
        // The effect stands at the ram's head: heading 32 at (200, 100) puts it at (226, 73),
        // heading 160 at (174, 105).
        const int32_t bx = WholeX() + (direction < 128 ? kBlowSide : -kBlowSide);
        const int32_t by = WholeY() + (direction == 96 || direction == 160 ? kBlowDown : -kBlowUp);
        AddEffect(bx << 16, by << 16, kBlowParam, kEffectFacing);
    }
    return next;
}

// Unlike the trebuchet, the ram has no collapse to play: it returns false on the first call, so
// Update ends it at once and just the fading wreck remains.
bool CRammbock::Break() {
    RemoveFire();
    AddEffect(x, y, kWreckSmoke, kEffectFacing);
    AddEffect(x, y, kRamWreck, kEffectFacing, kWreckFadeMs);
    Splinters();
    Mark(false);
    return false;
}

} // namespace velmora
