// The besieging army in the town view: where its figures may walk and
// stand, the picture built for the siege's phase, the camp, the gate figures
// and the gate guns' fire, and the picture's teardown.
#include "townview/SiegeView.h"

#include "2DLib/FrameClock.h"
#include "battles/Fuerst.h"
#include "battles/TownGuard.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "townview/Creature.h"
#include "townview/HarbourTraffic.h"
#include "townview/LightningView.h"
#include "townview/StdObj.h"
#include "ui/Session.h"
#include "world/TileGeometry.h"
#include "world/Town.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace velmora {

namespace {

// Ground and object types of the map the army's walk depends on.
constexpr uint8_t kGroundPlaza = 16, kGroundStreet = 23, kGroundOpen = 40;
// Ground before the walls that the fight at the breach may close.
constexpr uint8_t kGroundBeforeWalls = 24;
constexpr int32_t kWallPieceObject = 47;
constexpr int32_t kWalkThroughA = 48, kWalkThroughB = 49;
constexpr int32_t kNoObject = -1;
// A wall piece belongs to a wall candidate this near (in tiles).
constexpr int32_t kCursorReachX = 2, kCursorReachY = 4;
// Before the breach the army keeps clear of the ram's way by this much.
constexpr int32_t kRamLane = 5, kClosedBreachRam = 25;
constexpr uint8_t kInsideWalls = 0x80;
// Figures placed while the town was plundered this recently carry loot.
constexpr uint32_t kRecentPlunder = 7040;
constexpr uint32_t kLootBit = 0x20000;
constexpr uint32_t kTownSideBit = 0x10000;
// A ladder soldier's spawn value: its side, and its ladder raised already.
constexpr uint32_t kLadderSideBit = 0x80, kLadderRaisedBit = 0x100;
// Path and spawn lists of the place the siege reads: the roads into the
// town, the gathering route of a taken town, the camp spots.
constexpr size_t kRoadPaths = 1, kGatheringPaths = 5, kCampSpawns = 4;
constexpr int kRoads = 3;
constexpr int32_t kEntryNear = 16;    // (2·Δx)² + Δy² of a road point near the assembly tile
constexpr int32_t kCampSpread = 1225; // of further tents from the first
constexpr uint32_t kTentParam = 0x180, kTentKinds = 4;
constexpr uint8_t kFacing = 32;
constexpr uint32_t kClosedBreachGate = 0xFF00, kApproachEndGate = 0xFF0000;
constexpr uint16_t kApproachEndTicks = 512;
// A shot's flash, the shot and its reach above the gun.
constexpr uint32_t kMuzzleFlash = 0x300025, kShotParam = 0x3008;
// The gate guns fire stones.
constexpr uint32_t kStoneKey = 3;
constexpr int32_t kGunRaise = 11, kShotOffsetX = 26, kShotOffsetY = 17;
// A hit fells a figure this near (flattened pixels); engines are larger.
constexpr int32_t kHitReach = 18, kEngineHitReach = 35;
constexpr uint32_t kSixteen = 1u << 16;
// The gun under fire: smoke while its strength is below two thirds, more
// and darker as it falls, flames below a third.
constexpr uint32_t kGunSmoke = 0x400024, kGunFlames = 0x1600B0;
constexpr uint32_t kGunSmokeLimit = 0x20000, kGunFireLimit = 0x10000;
constexpr uint32_t kGunSmokeBaseMs = 200, kGunSmokeSpanMs = 1200;
constexpr uint32_t kGunSmokeAlphaBase = 25, kGunSmokeAlphaSpan = 345;
constexpr int32_t kGunSmokeRise = 0x67878;

CSiegeView::DriftCall g_SmokeDrift = nullptr;
CSiegeView::WallCalls g_WallCalls;

// The wall a shooter walks on: its top, its walk and its pieces.
constexpr int32_t kWallTop = 41, kWallWalkObject = 46;
// A town shooter placed on the wall: the town's side, standing on it.
constexpr uint32_t kWallShooterBits = 0x10080;
// Shooters placed on the wall stand from this many steps out from a post.
constexpr int kWallPostClear = 3;
// Road guard k is a lane walker of lane k.
constexpr uint32_t kRoadGuardBits = 0x30000;
// Soldiers leave a taken town one a second; more than that ahead, the
// timer is brought back.
constexpr uint32_t kLeaveEveryMs = 1000;
// The town's swordsmen come out at the breach's tile or the tiles of the
// three rings around it.
constexpr int kBreachTiles = 1 + 4 + 8 + 12;
// A ram the reckoning has worn down to this breaks at the next blow.
constexpr uint32_t kRamLastPoint = 1;
// The town's shooters by kind: archers, crossbowmen, musketeers.
constexpr int kFirstShooter = 1;

int32_t Sq(int32_t v) { return v * v; }

int32_t TileDistance(int32_t dx, int32_t dy) {
    const int64_t s = int64_t(2 * dx) * (2 * dx) + int64_t(dy) * dy;
    return int32_t(std::sqrt(double(s)));
}

// y on the screen is the world's y flattened by 22/34; back to the world.
int32_t Unflatten(int32_t dy) { return dy * 34 / 22; }

} // namespace

CSiegeView::CSiegeView(CLightningView& view, uint8_t town) : m_View(view), m_Town(town) {}

CSiegeView::~CSiegeView() = default;

const CFuerst* CSiegeView::Army() const {
    const CGameState* state = m_View.GetGameState();
    if (!state) return nullptr;
    const CTownGuard* guard = state->world.GetTownGuard(m_Town);
    return guard && guard->army ? &*guard->army : nullptr;
}

const CTown* CSiegeView::Town() const {
    const CGameState* state = m_View.GetGameState();
    return state ? state->world.GetTown(m_Town) : nullptr;
}

int32_t CSiegeView::Width() const { return std::max(m_View.GetMapWidth(), 0); }
int32_t CSiegeView::Height() const { return std::max(m_View.GetMapHeight(), 0); }

bool CSiegeView::IsStrict() const {
    const CFuerst* a = Army();
    return a && a->burnCursor != army::kNoBurnLeft;
}

// The army's tiles are cells of the town's grid; the map places the grid
// at its origin.
CSiegeView::MapTile CSiegeView::ArmyTile(int32_t x, int32_t y) const {
    return {x + m_View.GetGridOriginX(), y + m_View.GetGridOriginY()};
}

CSiegeView::MapTile CSiegeView::AssemblyTile() const {
    const CFuerst* a = Army();
    if (!a || a->assemblyX < 0) return {};
    return ArmyTile(a->assemblyX, a->assemblyY);
}

bool CSiegeView::InsideWalls(int32_t x, int32_t y) const {
    const CTown* town = Town();
    return town && (town->grid.Cell(x - m_View.GetGridOriginX(), y - m_View.GetGridOriginY()) & kInsideWalls);
}

uint8_t CSiegeView::GroundKind(int32_t x, int32_t y) const {
    const uint32_t* cell = m_View.CellAt(kLayerGround, x, y);
    CStdObj* o = cell ? m_View.GetObjects().Get(CellIndex(*cell)) : nullptr;
    return o ? uint8_t(o->GetType()) : 0;
}

int32_t CSiegeView::ObjectType(int32_t x, int32_t y) const {
    const uint32_t* cell = m_View.CellAt(kLayerObjects, x, y);
    CStdObj* o = cell ? m_View.GetObjects().Get(CellIndex(*cell)) : nullptr;
    return o ? int32_t(o->GetType()) : kNoObject;
}

CSiegeView::MapTile CSiegeView::BuildingTile(uint32_t item) const {
    const CTown* town = Town();
    if (!town || item >= town->Capacity()) return {};
    const CTownBuilding* b = town->GetBuilding(uint16_t(item));
    return b ? ArmyTile(b->row, b->col) : MapTile{};
}

bool CSiegeView::PixelOf(MapTile t, int32_t& px, int32_t& py) const {
    if (!m_Field.OnMap(t.x, t.y)) return false;
    const IsoTile tile{t.x, t.y};
    m_View.TileToPixel(&tile, &px, &py);
    return true;
}

// ---- Where the army may walk ----

bool CSiegeView::IsPassable(int32_t x, int32_t y, bool strict) const {
    if (!m_Field.OnMap(x, y)) return false;
    const CFuerst* a = Army();
    if (a)
        for (size_t i = 0; i < 2; ++i)
            if (ArmyTile(a->passageX[i], a->passageY[i]) == MapTile{x, y}) return true;
    const uint8_t ground = GroundKind(x, y);
    const int32_t object = ObjectType(x, y);
    if (object == kWallPieceObject) {
        if (ground != kGroundPlaza && ground != kGroundStreet && ground != kGroundBeforeWalls) return false;
        if (!a) return true;
        // The wall piece nearest a candidate decides: only the open breach
        // lets the army through.
        for (size_t i = 0; i < a->wallCursors.size(); ++i) {
            const MapTile piece = BuildingTile(a->wallCursors[i]);
            if (piece.x < 0) continue;
            if (std::abs(piece.x - x) <= kCursorReachX && std::abs(piece.y - y) <= kCursorReachY)
                return i == a->breachIndex && a->breachOpen;
        }
        return true;
    }
    if (object != kNoObject && object != kWalkThroughA && object != kWalkThroughB) return false;
    if (ground == kGroundPlaza || ground == kGroundStreet || ground == kGroundOpen) return true;
    if (ground != kGroundBeforeWalls) return false;
    if (InsideWalls(x, y) || !strict) return true;
    // Before the walls the strict test keeps the army off the ram's lane.
    const int32_t e = DistanceTo(x, y);
    const uint16_t ram = GetRamDistance();
    if (!a || !a->breachOpen) return e > (ram == 0xFFFF ? kClosedBreachRam : std::min<int32_t>(ram, kClosedBreachRam));
    const int32_t r = ram;
    return e >= r + kRamLane || e + kRamLane <= r;
}

bool CSiegeView::IsTileMarked(int32_t x, int32_t y, uint8_t level) const {
    const CFuerst* a = Army();
    if (!a || !a->IsActive() || m_Marks.empty() || !m_Field.OnMap(x, y)) return false;
    return m_Marks[size_t(y) * size_t(Width()) + size_t(x)] >= level;
}

void CSiegeView::MarkTile(int32_t x, int32_t y, uint8_t bits) {
    const CFuerst* a = Army();
    if (!a || !a->IsActive() || m_Marks.empty() || !m_Field.OnMap(x, y)) return;
    m_Marks[size_t(y) * size_t(Width()) + size_t(x)] |= bits;
}

void CSiegeView::UnmarkTile(int32_t x, int32_t y, uint8_t bits) {
    const CFuerst* a = Army();
    if (!a || !a->IsActive() || m_Marks.empty() || !m_Field.OnMap(x, y)) return;
    m_Marks[size_t(y) * size_t(Width()) + size_t(x)] &= uint8_t(~bits);
}

int32_t CSiegeView::DistanceTo(int32_t x, int32_t y) const {
    const MapTile at = AssemblyTile();
    if (at.x < 0) return 0xFFFF;
    return TileDistance(int16_t(at.x - x), int16_t(at.y - y));
}

uint16_t CSiegeView::LeadDistance(int32_t assemblyX, int32_t assemblyY, const int32_t* leadX, const int32_t* leadY) {
    if (!leadX || !leadY) return 0xFFFF;
    return uint16_t(TileDistance(int16_t(assemblyX - *leadX), int16_t(assemblyY - *leadY)));
}

uint16_t CSiegeView::GetRamDistance() const {
    const CCreature* ram = Live(m_Ram);
    const MapTile at = AssemblyTile();
    if (!ram || at.x < 0) return 0xFFFF;
    IsoTile t{};
    m_View.PixelToTile(ram->x >> 16, ram->y >> 16, &t);
    return LeadDistance(at.x, at.y, &t.col, &t.row);
}

// ---- Figures ----

CCreature* CSiegeView::Live(const Figure& f) const {
    return f.slot ? m_View.GetCreatures().GetAt(f.slot) : nullptr;
}

CCreature* CSiegeView::Add(MapTile t, int type, uint32_t param, uint8_t dir) {
    int32_t px = 0, py = 0;
    if (t.x >= 0 && !PixelOf(t, px, py)) return nullptr;
    // A figure type the screens have no class for yet shows nothing and is
    // not counted.
    return m_View.AddCreature(px << 16, py << 16, type, param, dir, 0, nullptr);
}

void CSiegeView::RemoveFigure(Figure& f, bool remove) {
    const uint16_t slot = f.slot;
    f = {};
    if (remove && slot && m_View.GetCreatures().GetAt(slot)) m_View.GetCreatures().RemoveAt(slot);
}

bool CSiegeView::CanStandAt(int32_t x, int32_t y, bool guard, bool townSide) {
    const CFuerst* a = Army();
    if (!a || !m_Field.IsValid() || !m_Field.OnMap(x, y)) return false;
    const uint16_t d = m_Field.GetDistance(x, y);
    if (d == 0xFFFF || d == (CSiegeField::kBlocked >> 1)) return false;
    const bool inside = InsideWalls(x, y);
    if (townSide) return a->breachOpen || inside;
    if (a->holdingCountdown != 0) return a->assemblyX < 0 || inside;
    if (inside) return false;
    const MapTile at = AssemblyTile();
    if (at.x >= 0 && m_Field.TargetX() == at.x && m_Field.TargetY() == at.y) {
        if (a->breachOpen && guard) return true;
        if (d < 8 || (guard && d < 12)) return false;
    }
    return DistanceTo(x, y) > kClosedBreachRam || GroundKind(x, y) != kGroundBeforeWalls;
}

template <class Take>
void CSiegeView::WalkRings(MapTile at, Take take) {
    // Ring n walks n corner steps north, east, south and west; the next ring
    // starts one step south-west of it. Ring 0 is the start alone.
    static constexpr uint8_t kSides[4] = {kDirUp, kDirRight, kDirDown, kDirLeft};
    MapTile t = at;
    auto step = [&t](uint8_t dir) {
        uint32_t c = uint32_t(t.x), r = uint32_t(t.y);
        StepTileCoords(c, r, dir);
        t = {int32_t(c), int32_t(r)};
    };
    for (int ring = 0; ring <= kMaxRings; ++ring) {
        const int steps = ring == 0 ? 1 : ring * 4;
        for (int s = 0; s < steps; ++s) {
            if (ring > 0) step(kSides[s / ring]);
            if (!take(t)) return;
        }
        step(kDirDownLeft);
    }
}

void CSiegeView::PlaceAttackers(MapTile at, bool soldiers) {
    const CFuerst* a = Army();
    const CGameState* state = m_View.GetGameState();
    if (!a || !state) return;
    const CTownGuard* guard = state->world.GetTownGuard(m_Town);
    const bool loot = (a->holdingCountdown != 0 || a->withdrawalCountdown != 0) && guard &&
                      state->world.tick - guard->lastPlunder < kRecentPlunder;
    auto wanted = [&](int kind) { return soldiers ? a->Attackers(kind) : 0u; };
    auto missing = [&] {
        for (int k = 0; k < army::kEngines; ++k)
            if (m_Army[size_t(k)].size() < wanted(k)) return k;
        return -1;
    };
    WalkRings(at, [&](MapTile t) {
        const int kind = missing();
        if (kind < 0) return false;
        const IsoTile tile{t.x, t.y};
        if (!m_Field.OnMap(t.x, t.y) || m_Field.Cell(t.x, t.y) == CSiegeField::kBlocked) return true;
        if (!m_View.IsTilePassable(tile, 0, 0) || !CanStandAt(t.x, t.y, false, false)) return true;
        if (CCreature* c = Add(t, siegefig::kSwordsman + kind, m_Town | (loot ? kLootBit : 0), kFacing))
            m_Army[size_t(kind)].push_back({c->GetSlot(), false});
        else
            return false; // no class or no room: the kind shows nothing
        return true;
    });
    // The ladder soldiers stand raised at the breach's passage tiles once the
    // approach is over and the breach still closed; else, like the prince's
    // figure (of the prince's own army), they take free tiles of the rings.
    const bool atPassage = a->approachCountdown == 0 && !a->breachOpen;
    for (size_t k = 0; k < m_Ladder.size() && atPassage; ++k) {
        if (Live(m_Ladder[k])) continue;
        const uint32_t param = m_Town | kLadderRaisedBit | uint32_t(k) * kLadderSideBit;
        if (CCreature* c = Add(ArmyTile(a->passageX[k], a->passageY[k]), siegefig::kLadder, param, a->passageDirection))
            m_Ladder[k] = {c->GetSlot(), false};
    }
    // Each figure is tried once: a type with no class shows nothing.
    std::array<bool, 2> ladderTried{};
    bool princeTried = false;
    auto next = [&]() -> std::pair<bool*, uint32_t> {
        for (size_t k = 0; k < m_Ladder.size() && !atPassage; ++k)
            if (!Live(m_Ladder[k]) && !ladderTried[k]) return {&ladderTried[k], siegefig::kLadder | uint32_t(k) << 8};
        if (a->princeArmy && !Live(m_Prince) && !princeTried) return {&princeTried, siegefig::kPrince};
        return {nullptr, 0};
    };
    WalkRings(at, [&](MapTile t) {
        auto [tried, what] = next();
        if (!tried) return false;
        const IsoTile tile{t.x, t.y};
        if (!m_Field.OnMap(t.x, t.y) || m_Field.Cell(t.x, t.y) == CSiegeField::kBlocked) return true;
        if (!m_View.IsTilePassable(tile, 0, 0) || !CanStandAt(t.x, t.y, false, false)) return true;
        *tried = true;
        const int type = int(what & 0xFF);
        const uint32_t side = what >> 8;
        Figure& figure = type == siegefig::kPrince ? m_Prince : m_Ladder[side];
        if (CCreature* c = Add(t, type, m_Town | side * kLadderSideBit, kFacing)) figure = {c->GetSlot(), false};
        return true;
    });
    if (a->withdrawalCountdown == 0) PlaceRoadGuards();
}

void CSiegeView::FindRoadPosts() {
    m_RoadPosts = {};
    m_RoadDirections = {};
    const auto& roads = m_View.GetPaths()[kRoadPaths];
    for (int r = 0; r < 2; ++r) {
        const size_t road = (m_EntryRoad + 1 + size_t(r)) % kRoads;
        if (road >= roads.size() || roads[road].size() < 2) continue;
        const TownPoint p0 = roads[road][0], p1 = roads[road][1];
        const MapTile end = TileOfPoint(p0), next = TileOfPoint(p1);
        if (end.x < 0 || next.x < 0) continue;
        const bool lower = p1.row > p0.row;
        const uint8_t dir = p1.col > p0.col ? (lower ? kDirDownRight : kDirUpRight) : (lower ? kDirDownLeft : kDirUpLeft);
        m_RoadDirections[size_t(r)] = dir;
        // From the map's end the walk goes in along the road over the
        // ground before the walls, never past the road's next point.
        uint32_t c = uint32_t(end.x), w = uint32_t(end.y);
        int32_t left = TileDistance(next.x - end.x, next.y - end.y);
        for (int steps = 0; steps < Width() + Height(); ++steps) {
            uint32_t c2 = c, w2 = w;
            StepTileCoords(c2, w2, dir);
            uint32_t c3 = c2, w3 = w2;
            StepTileCoords(c3, w3, dir);
            if (!m_Field.OnMap(int32_t(c3), int32_t(w3)) || GroundKind(int32_t(c3), int32_t(w3)) != kGroundBeforeWalls) break;
            const int32_t d = TileDistance(next.x - int32_t(c2), next.y - int32_t(w2));
            if (d >= left) break;
            left = d;
            c = c2;
            w = w2;
        }
        // Two guards a post, side by side across the road.
        const std::array<MapTile, 2> at = {end, MapTile{int32_t(c), int32_t(w)}};
        for (size_t set = 0; set < 2; ++set) {
            uint32_t sc = uint32_t(at[set].x), sw = uint32_t(at[set].y);
            StepTileCoords(sc, sw, uint8_t(dir + 64));
            m_RoadPosts[set][size_t(2 * r)] = at[set];
            if (m_Field.OnMap(int32_t(sc), int32_t(sw))) m_RoadPosts[set][size_t(2 * r + 1)] = {int32_t(sc), int32_t(sw)};
        }
    }
}

CSiegeView::MapTile CSiegeView::RoadPost(int set, int k) const {
    if (set < 0 || set > 1 || k < 0 || k >= kRoadGuards) return {};
    return m_RoadPosts[size_t(set)][size_t(k)];
}

void CSiegeView::PlaceRoadGuards() {
    const CFuerst* a = Army();
    if (!a) return;
    const size_t set = a->approachCountdown > a->departureMark ? 0 : 1;
    for (size_t k = 0; k < m_RoadGuards.size(); ++k) {
        const MapTile post = m_RoadPosts[set][k];
        if (Live(m_RoadGuards[k]) || post.x < 0) continue;
        const uint32_t param = m_Town + kRoadGuardBits + uint32_t(k) * kTownSideBit;
        if (CCreature* c = Add(post, siegefig::kSwordsman, param, kFacing)) m_RoadGuards[k] = {c->GetSlot(), false};
    }
}

void CSiegeView::PlaceDefenders(MapTile at) {
    const CFuerst* a = Army();
    const CGameState* state = m_View.GetGameState();
    const CTown* town = Town();
    if (!a || !state || !town || at.x < 0 || a->holdingCountdown != 0) return;
    const CTownGuard* guard = state->world.GetTownGuard(m_Town);
    if (a->withdrawalCountdown != 0 && guard && state->world.tick - guard->lastPlunder < kRecentPlunder) return;
    WalkRings(at, [&](MapTile t) {
        if (m_View.GetGuardCount(army::kSwordsmen) >= town->guards[army::kSwordsmen]) return false;
        const IsoTile tile{t.x, t.y};
        if (!m_Field.OnMap(t.x, t.y) || m_Field.Cell(t.x, t.y) == CSiegeField::kBlocked) return true;
        if (!m_View.IsTilePassable(tile, 0, 0) || !CanStandAt(t.x, t.y, false, true)) return true;
        CCreature* c = Add(t, siegefig::kSwordsman, m_Town | kTownSideBit, kFacing);
        return c && m_View.AddGuardFigure(c, army::kSwordsmen);
    });
    m_TownBehindBreach = !a->breachOpen && m_View.GetGuardCount(army::kSwordsmen) > 0;
}

void CSiegeView::TownOutToBreach() {
    const CFuerst* a = Army();
    if (!a || !a->breachOpen) return;
    m_TownBehindBreach = false;
    if (a->approachCountdown || a->holdingCountdown || a->withdrawalCountdown) return;
    // A swordsman behind the wall walks only down the army's field, which
    // ends just behind the breach: the men placed there while it held
    // would stand behind the wall for good. Those still standing there
    // are placed anew as a view built on the open breach places them.
    std::vector<uint16_t> behind;
    for (int i = 0; i < m_View.GetGuardCount(army::kSwordsmen); ++i) {
        const CCreature* c = m_View.GetGuardFigure(army::kSwordsmen, i);
        IsoTile t{};
        if (c && !IsFallen(c->GetSlot()) && m_View.PixelToTile(c->WholeX(), c->WholeY(), &t) && InsideWalls(t.col, t.row))
            behind.push_back(c->GetSlot());
    }
    // Taken off, each drops the marks he holds (his tile, the one he walks to).
    for (const uint16_t slot : behind) m_View.OnCreatureRemoved(slot);
    if (!behind.empty()) PlaceDefenders(AssemblyTile());
}

void CSiegeView::SpawnAtBreach() {
    const CFuerst* a = Army();
    const MapTile at = AssemblyTile();
    if (!a || at.x < 0 || !a->breachOpen || a->approachCountdown || a->holdingCountdown || a->withdrawalCountdown)
        return;
    if (m_View.GetGuardCount(army::kSwordsmen) >= a->Defenders(army::kSwordsmen)) return;
    // A man fighting on the breach's tile holds it: the next comes out
    // beside him, from a free tile just inside the walls, or the town's
    // men would wait behind one man for as long as he stands.
    MapTile out{};
    int tiles = 0;
    WalkRings(at, [&](MapTile t) {
        if (++tiles > kBreachTiles) return false;
        const IsoTile tile{t.x, t.y};
        if ((tiles > 1 && !InsideWalls(t.x, t.y)) || IsTileMarked(t.x, t.y, 1) || !m_Field.OnMap(t.x, t.y) ||
            m_Field.Cell(t.x, t.y) == CSiegeField::kBlocked || !m_View.IsTilePassable(tile, 0, 0))
            return true;
        out = t;
        return false;
    });
    if (out.x < 0) return;
    if (CCreature* c = Add(out, siegefig::kSwordsman, m_Town | kTownSideBit, kFacing))
        m_View.AddGuardFigure(c, army::kSwordsmen);
}

// ---- The picture ----

CSiegeView::MapTile CSiegeView::TileOfPoint(const TownPoint& p) const {
    // The map keeps its roads and routes in world pixels.
    IsoTile t{};
    if (!m_View.PixelToTile(p.col, p.row, &t)) return {};
    return {t.col, t.row};
}

void CSiegeView::FindEntryRoad() {
    const MapTile at = AssemblyTile();
    const auto& roads = m_View.GetPaths()[kRoadPaths];
    for (size_t i = 0; i < roads.size() && i < size_t(kRoads) && at.x >= 0; ++i) {
        if (roads[i].empty()) continue;
        for (const TownPoint& p : roads[i]) {
            const MapTile t = TileOfPoint(p);
            if (t.x >= 0 && Sq(2 * (t.x - at.x)) + Sq(t.y - at.y) < kEntryNear) {
                m_EntryRoad = uint8_t(i);
                m_Entry = TileOfPoint(roads[i].front());
                return;
            }
        }
    }
}

void CSiegeView::ChooseCampSpots() {
    const CFuerst* a = Army();
    const auto& spots = m_View.GetSpawnPoints()[kCampSpawns];
    m_Camp.clear();
    if (!a || spots.empty()) return;
    auto nearest = [&spots](MapTile to) {
        size_t best = 0;
        int32_t bestD = std::numeric_limits<int32_t>::max();
        for (size_t i = 0; i < spots.size(); ++i) {
            const int32_t d = Sq(2 * (spots[i].col - to.x)) + Sq(spots[i].row - to.y);
            if (d < bestD) bestD = d, best = i;
        }
        return best;
    };
    const size_t first = nearest(m_Entry);
    m_Camp.push_back({spots[first].col, spots[first].row});
    for (size_t i = 0; i < spots.size() && m_Camp.size() < std::max<size_t>(a->campSize, 1); ++i)
        if (i != first && Sq(2 * (spots[i].col - spots[first].col)) + Sq(spots[i].row - spots[first].row) < kCampSpread)
            m_Camp.push_back({spots[i].col, spots[i].row});
    MapTile sum{0, 0};
    for (const MapTile& s : m_Camp) sum = {sum.x + s.x, sum.y + s.y};
    m_CampCentre = {sum.x / int32_t(m_Camp.size()), sum.y / int32_t(m_Camp.size())};
    const auto& roads = m_View.GetPaths()[kRoadPaths];
    for (size_t k = 0; k < m_RoadCamp.size(); ++k) {
        const size_t road = (m_EntryRoad + 1 + k) % kRoads;
        m_RoadCamp[k] = {};
        if (road < roads.size() && !roads[road].empty())
            if (const MapTile end = TileOfPoint(roads[road].front()); end.x >= 0) {
                const size_t s = nearest(end);
                m_RoadCamp[k] = {spots[s].col, spots[s].row};
            }
    }
}

void CSiegeView::FindGatheringTile() {
    const auto& routes = m_View.GetPaths()[kGatheringPaths];
    if (routes.empty() || routes.front().size() < 2) return;
    const TownPoint p0 = routes.front()[0], p1 = routes.front()[1];
    const bool lower = p1.row > p0.row;
    const uint8_t dir = p1.col > p0.col ? (lower ? kDirDownRight : kDirUpRight) : (lower ? kDirDownLeft : kDirUpLeft);
    const MapTile start = TileOfPoint(p0);
    if (start.x < 0) return;
    uint32_t c = uint32_t(start.x), r = uint32_t(start.y);
    auto passable = [&] { return IsPassable(int32_t(c), int32_t(r), false); };
    // Out of the open place the route starts on, through what stands in
    // the way, to the first open tile beyond.
    while (m_Field.OnMap(int32_t(c), int32_t(r)) && passable()) StepTileCoords(c, r, dir);
    while (m_Field.OnMap(int32_t(c), int32_t(r)) && !passable()) StepTileCoords(c, r, dir);
    if (m_Field.OnMap(int32_t(c), int32_t(r))) m_Gathering = {int32_t(c), int32_t(r)};
}

void CSiegeView::BuildTowardTarget(SiegeTarget target, uint32_t building) {
    const CFuerst* a = Army();
    if (!a) return;
    const MapTile inner = ArmyTile(a->innerX, a->innerY);
    switch (target) {
    case SiegeTarget::kBurn: {
        const MapTile b = BuildingTile(building);
        m_Field.BuildDistanceField(b.x, b.y, true);
        m_Field.ComputeDistanceFieldFrom(inner.x, inner.y, false);
        break;
    }
    case SiegeTarget::kPassage: {
        const MapTile pa = ArmyTile(a->passageX[0], a->passageY[0]), pb = ArmyTile(a->passageX[1], a->passageY[1]);
        m_Field.BuildDistanceField(pa.x, pa.y, false);
        m_Field.ComputeDistanceFieldFrom(pb.x, pb.y, false);
        m_Field.ComputeDistanceFieldFrom(inner.x, inner.y, false);
        break;
    }
    case SiegeTarget::kAssembly: {
        const MapTile at = AssemblyTile();
        m_Field.BuildDistanceField(at.x, at.y, false);
        break;
    }
    case SiegeTarget::kGathering: m_Field.BuildDistanceField(m_Gathering.x, m_Gathering.y, false); break;
    case SiegeTarget::kEntry: m_Field.BuildDistanceField(m_Entry.x, m_Entry.y, false); break;
    case SiegeTarget::kNone: break;
    }
}

void CSiegeView::SetupView() {
    const CFuerst* a = Army();
    const CGameState* state = m_View.GetGameState();
    if (!a || !state || !a->IsActive()) {
        m_Field.Free();
        SetCampVisible(false);
        return;
    }
    m_Built = true;
    m_ViewClock = state->world.tick;
    FindEntryRoad();
    ChooseCampSpots();
    FindGatheringTile();
    FindRoadPosts();
    if (m_Marks.empty()) m_Marks.assign(size_t(Width()) * size_t(Height()), 0);
    const MapTile at = AssemblyTile();
    // The march already run, which an engine made now rolls at once. The
    // ram takes it as it is made, so it is reckoned first: a ram made with
    // the clock of an earlier view (or none) set out from the map's edge
    // while the army already stood at the walls.
    const uint32_t msPerTick = m_View.GetMillisecondsPerTick();
    if (a->approachCountdown > 0) {
        const uint32_t L = std::max<uint32_t>(a->approachLength, 1);
        m_EngineClock = (L - std::min<uint32_t>(a->approachCountdown, L)) * msPerTick;
    } else if (a->withdrawalCountdown == 0) {
        m_EngineClock = a->holdingCountdown == 0 ? uint32_t(a->approachLength) * msPerTick * 2
                                                 : uint32_t(a->holdingCountdown) * msPerTick;
    }
    if (at.x >= 0 && a->withdrawalCountdown == 0 && a->ramStrength != 0 && !Live(m_Ram))
        if (CCreature* ram = Add({}, siegefig::kRam, m_Town | uint32_t(m_EntryRoad) << 8, kFacing))
            m_Ram = {ram->GetSlot(), false};

    // The phase decides the target and how far along its way the army
    // stands (16.16).
    MapTile from = m_Entry, to = at;
    uint32_t f = 0;
    bool place = true, soldiers = true;
    if (a->approachCountdown > 0) {
        const uint32_t A = a->approachCountdown, L = std::max<uint32_t>(a->approachLength, 1), D = a->departureMark;
        if (A > D) {
            m_Field.BuildDistanceField(m_CampCentre.x, m_CampCentre.y, false);
            for (int dx : {-1, 1}) m_Field.ComputeDistanceFieldFrom(m_CampCentre.x + dx, m_CampCentre.y, false);
            const MapTile inner = ArmyTile(a->innerX, a->innerY);
            m_Field.ComputeDistanceFieldFrom(inner.x, inner.y, false);
            to = m_CampCentre;
            f = L > D ? uint32_t(std::min<int64_t>(kSixteen, 2 * kSixteen - 2 * int64_t(A - D) * kSixteen / (L - D))) : kSixteen;
        } else if (a->burnCursor != army::kNoBurnLeft) {
            const CBurnEntry& e = a->burns[a->burnCursor];
            BuildTowardTarget(SiegeTarget::kBurn, e.building);
            to = BuildingTile(e.building);
            const uint32_t v = e.fireValue & 0xFFFF;
            f = L > v ? uint32_t(kSixteen - int64_t(A - std::min(A, v)) * kSixteen / (L - v)) : kSixteen;
        } else {
            BuildTowardTarget(SiegeTarget::kPassage, 0);
            to = ArmyTile(a->passageX[0], a->passageY[0]);
            f = uint32_t(std::min<int64_t>(15 * kSixteen / 16, kSixteen - int64_t(A) * kSixteen / L));
        }
        SetCampVisible(true);
    } else if (a->withdrawalCountdown > 0) {
        const uint32_t W = a->withdrawalCountdown, Wl = std::max<uint32_t>(a->withdrawalLength, 1);
        if (W >= Wl) {
            BuildTowardTarget(SiegeTarget::kEntry, 0);
            SetCampVisible(true);
            from = at;
            to = m_Entry;
            f = uint32_t(int64_t(2 * Wl - std::min(W, 2 * Wl)) * kSixteen / Wl);
            place = at.x >= 0;
        } else {
            BuildTowardTarget(SiegeTarget::kGathering, 0);
            place = false;
        }
    } else if (a->holdingCountdown == 0) {
        BuildTowardTarget(a->breachOpen ? SiegeTarget::kAssembly : SiegeTarget::kPassage, 0);
        SetCampVisible(true);
        f = 15 * kSixteen / 16;
        PlaceDefenders(at);
    } else {
        const uint32_t H = a->holdingCountdown, Hl = a->holdingLength, h = std::max<uint32_t>(Hl / 2, 1);
        from = at.x >= 0 ? at : m_Entry;
        to = m_Gathering;
        SetCampVisible(true);
        if (H > h + 256) {
            BuildTowardTarget(SiegeTarget::kGathering, 0);
            f = uint32_t(std::min<int64_t>(kSixteen, std::max<int64_t>(0, int64_t(Hl) - H - 256) * kSixteen / h));
        } else if (H >= h) {
            // The town is being plundered: only the ladder soldiers, the
            // prince's figure and the road guards stand, at the gathering
            // tile.
            BuildTowardTarget(SiegeTarget::kGathering, 0);
            soldiers = false;
            f = kSixteen;
        } else {
            BuildTowardTarget(SiegeTarget::kEntry, 0);
            f = uint32_t(int64_t(H) * kSixteen / h);
        }
    }
    // A map without roads has no entry tile: the army gathers at its target.
    if (from.x < 0) from = to;
    if (place && to.x >= 0) {
        const MapTile p{from.x + int32_t(int64_t(to.x - from.x) * f >> 16), from.y + int32_t(int64_t(to.y - from.y) * f >> 16)};
        PlaceAttackers(p, soldiers);
    }
    if (a->IsActive()) {
        CreateGateSprites();
        PlaceWallDefenders();
    }
}

void CSiegeView::SetCampVisible(bool show) {
    const CFuerst* a = Army();
    std::vector<MapTile> spots = m_Camp;
    for (const MapTile& r : m_RoadCamp)
        if (r.x >= 0) spots.push_back(r);
    for (const MapTile& s : spots) {
        m_Field.BlockTile(s.x, s.y);
        for (uint8_t dir : {kDirUpLeft, kDirUp, kDirUpRight}) {
            uint32_t c = uint32_t(s.x), r = uint32_t(s.y);
            StepTileCoords(c, r, dir);
            m_Field.BlockTile(int32_t(c), int32_t(r));
        }
    }
    for (size_t k = 0; k < m_Tents.size(); ++k) {
        if (!show) {
            RemoveFigure(m_Tents[k], true);
            continue;
        }
        if (k >= spots.size() || Live(m_Tents[k])) continue;
        const uint32_t kind = ((a ? a->campSize : 0) + k) % kTentKinds;
        if (CCreature* tent = Add(spots[k], siegefig::kOneShot, kind * 256 + kTentParam, kFacing))
            m_Tents[k] = {tent->GetSlot(), false};
    }
}

size_t CSiegeView::TentCount() const {
    return size_t(std::count_if(m_Tents.begin(), m_Tents.end(), [this](const Figure& f) { return Live(f) != nullptr; }));
}

size_t CSiegeView::GateSpriteCount() const {
    return size_t(std::count_if(m_Gates.begin(), m_Gates.end(), [this](const Figure& f) { return Live(f) != nullptr; }));
}

void CSiegeView::CreateGateSprites() {
    const CFuerst* a = Army();
    const CTown* town = Town();
    if (!a || !town || a->assemblyX < 0) return;
    for (size_t i = 0; i < m_Gates.size(); ++i) {
        if (Live(m_Gates[i])) continue;
        const uint32_t item = a->wallCursors[i];
        if (item >= town->Capacity() || (i == a->breachIndex && a->breachOpen)) continue;
        const CTownBuilding* b = town->GetBuilding(uint16_t(item));
        if (!b) continue;
        const bool o = b->kind == army::kLoophole || b->kind == army::kGate;
        const MapTile piece = ArmyTile(b->row, b->col);
        const MapTile at{piece.x + (o ? 1 : -1), piece.y - 2};
        const uint8_t dir = InsideWalls(at.x, piece.y) ? (o ? kDirUpLeft : kDirUpRight) : (o ? kDirDownRight : kDirDownLeft);
        uint32_t param = m_Town;
        if (i == a->breachIndex && !a->breachOpen) param += kClosedBreachGate;
        if (a->approachCountdown < kApproachEndTicks) param += kApproachEndGate;
        if (CCreature* gate = Add(at, siegefig::kGate, param, dir)) m_Gates[i] = {gate->GetSlot(), false};
    }
}

void CSiegeView::TeardownView(bool remove) {
    // The lists are emptied before the figures go, so that the view's
    // removal notices find nothing to forget.
    std::vector<Figure> figures;
    for (auto& list : m_Army) {
        figures.insert(figures.end(), list.begin(), list.end());
        list.clear();
    }
    for (Figure* f : {&m_Ladder[0], &m_Ladder[1], &m_Prince, &m_Ram, &m_Flames}) figures.push_back(std::exchange(*f, {}));
    for (auto& f : m_RoadGuards) figures.push_back(std::exchange(f, {}));
    for (auto& f : m_Tents) figures.push_back(std::exchange(f, {}));
    for (auto& f : m_Gates) figures.push_back(std::exchange(f, {}));
    if (m_Built) {
        // The town's soldiers of the siege go with the picture.
        for (int k = 0; k < CLightningView::kGuardKinds; ++k)
            for (int i = 0; i < m_View.GetGuardCount(k); ++i)
                if (const CCreature* c = m_View.GetGuardFigure(k, i)) figures.push_back({c->GetSlot(), false});
        m_View.ForgetViewCreatures();
        for (Figure& f : figures) RemoveFigure(f, remove);
    }
    for (auto& fallen : m_TownFallen) fallen.clear();
    m_Field.Free();
    m_Fallen = {};
    m_Departed = {};
    m_Struck.clear();
    m_LossDue = {};
    std::vector<uint8_t>().swap(m_Marks);
    m_Camp.clear();
    m_NextShot.clear();
    m_Built = false;
    m_TownBehindBreach = false;
}

void CSiegeView::UpdateEngines() {
    const CFuerst* a = Army();
    if (!a || !Live(m_Ram) || m_Army[kEngines].size() >= a->Attackers(kEngines)) return;
    // A new engine rolls in only while the road's end lies clear.
    uint32_t c0 = uint32_t(m_Entry.x), r0 = uint32_t(m_Entry.y) + 2;
    for (int i = 0; i < 4; ++i) {
        uint32_t c = c0, r = r0;
        for (int j = 0; j < 4; ++j) {
            if (IsTileMarked(int32_t(c), int32_t(r), 1)) return;
            StepTileCoords(c, r, kDirUpRight);
        }
        StepTileCoords(c0, r0, kDirUpLeft);
    }
    if (CCreature* engine = Add({}, siegefig::kEngine, m_Town | uint32_t(m_EntryRoad) << 8, kFacing))
        m_Army[kEngines].push_back({engine->GetSlot(), false});
}

void CSiegeView::UpdateView() {
    const CGameState* state = m_View.GetGameState();
    if (!m_View.ShowsTown(m_Town) || !state) {
        TeardownView(true);
        return;
    }
    const uint32_t tick = state->world.tick;
    if (m_Built && tick > m_ViewClock + kLagTicks) {
        TeardownView(true);
        m_ViewClock = tick;
    }
    if (!m_Built) {
        const CFuerst* a = Army();
        if (!a || !a->IsActive()) return;
        SetupView();
    }
    if (m_TownBehindBreach) TownOutToBreach();
    UpdateEngines();
    UpdateWallPosts();
    UpdateGunEffects();
    FollowLosses();
}

// ---- The wall ----

void CSiegeView::SetWallCalls(const WallCalls& calls) { g_WallCalls = calls; }

bool CSiegeView::IsWallAhead(CLightningView& view, int32_t col, int32_t row, uint8_t dir) {
    uint32_t c = uint32_t(col), r = uint32_t(row);
    const int steps = dir == kDirUpRight || dir == kDirUpLeft ? 2 : 1;
    for (int i = 0; i < steps; ++i)
        if (!view.StepTile(&c, &r, dir)) return false;
    const uint32_t* cell = view.CellAt(kLayerObjects, int32_t(c), int32_t(r));
    CStdObj* o = cell && CellIndex(*cell) ? view.GetObjects().Get(CellIndex(*cell)) : nullptr;
    if (!o) return false;
    const int32_t type = o->GetType();
    return type == kWallTop || type == kWallWalkObject || type == kWallPieceObject;
}

CSiegeView::MapTile CSiegeView::WallPost(int side) const {
    const CFuerst* a = Army();
    if (!a || a->assemblyX < 0 || (side != 0 && side != 1)) return {};
    return ArmyTile(a->wallPostX[size_t(side)], a->wallPostY[size_t(side)]);
}

void CSiegeView::PlaceWallDefenders() {
    const CFuerst* a = Army();
    const CTown* town = Town();
    if (!a || !town || a->assemblyX < 0) return;
    std::array<uint32_t, 4> missing{};
    uint32_t n = 0;
    for (int k = kFirstShooter; k < army::kEngines; ++k) {
        const uint32_t shown = m_View.GetGuardCount(k), wanted = town->guards[size_t(k)];
        missing[size_t(k)] = wanted > shown ? wanted - shown : 0;
        n += missing[size_t(k)];
    }
    const bool turned = a->breachKind == army::kGateTurned;
    const std::array<uint8_t, 2> dirs = {turned ? kDirUpLeft : kDirUpRight, turned ? kDirDownRight : kDirDownLeft};
    const std::array<uint32_t, 2> counts = {n / 2, n - n / 2};
    for (int side = 0; side < 2; ++side) {
        // The walk keeps to the wall, turning where it bends; the first
        // steps from the post stay clear, then a shooter a tile.
        struct Place {
            MapTile tile;
            uint8_t steps;
        };
        std::vector<Place> places;
        MapTile t = WallPost(side);
        uint8_t dir = dirs[size_t(side)];
        for (int steps = 1; t.x >= 0 && places.size() < counts[size_t(side)] && steps <= 255; ++steps) {
            if (!IsWallAhead(m_View, t.x, t.y, dir)) {
                if (IsWallAhead(m_View, t.x, t.y, uint8_t(dir + 64)))
                    dir = uint8_t(dir + 64);
                else if (IsWallAhead(m_View, t.x, t.y, uint8_t(dir - 64)))
                    dir = uint8_t(dir - 64);
                else
                    break;
            }
            uint32_t c = uint32_t(t.x), r = uint32_t(t.y);
            if (!m_View.StepTile(&c, &r, dir)) break;
            t = {int32_t(c), int32_t(r)};
            if (steps > kWallPostClear) places.push_back({t, uint8_t(steps)});
        }
        // The farthest first: each shooter heads its side's queue, so the
        // one nearest the post comes last.
        for (auto it = places.rbegin(); it != places.rend(); ++it) {
            const uint32_t total = missing[1] + missing[2] + missing[3];
            if (total == 0) return;
            uint32_t r = CreatureRandBelow(total);
            int kind = kFirstShooter;
            while (r >= missing[size_t(kind)]) r -= missing[size_t(kind++)];
            CCreature* c = Add(it->tile, siegefig::kSwordsman + kind, m_Town | kWallShooterBits, kFacing);
            --missing[size_t(kind)];
            if (!c || !m_View.AddGuardFigure(c, kind)) continue;
            if (g_WallCalls.setPlace) g_WallCalls.setPlace(*c, it->steps);
        }
    }
}

void CSiegeView::UpdateWallPosts() {
    const CFuerst* a = Army();
    const CTown* town = Town();
    if (!a || !town || !a->IsActive() || a->assemblyX < 0 || a->holdingCountdown || a->withdrawalCountdown) return;
    for (int k = kFirstShooter; k < army::kEngines; ++k)
        for (int side = 0; side < 2; ++side) {
            if (m_View.GetGuardCount(k) >= town->guards[size_t(k)]) break;
            // A post takes a new shooter once the one before has left it.
            const CCreature* head = WallHead(side) ? m_View.GetCreatures().GetAt(WallHead(side)) : nullptr;
            if (head && g_WallCalls.movedOn && !g_WallCalls.movedOn(*head)) continue;
            if (CCreature* c = Add(WallPost(side), siegefig::kSwordsman + k, m_Town | kWallShooterBits, kFacing))
                m_View.AddGuardFigure(c, k);
        }
}

// ---- The ram ----

bool CSiegeView::StrikeRam(uint16_t slot) {
    const CFuerst* a = Army();
    if (!a || slot == 0 || slot != m_Ram.slot || m_Ram.fallen || !Live(m_Ram)) return false;
    // The blows only picture the army's reckoning: the ram breaks when
    // the reckoning has left it nothing but its last point.
    if (a->ramStrength > kRamLastPoint) return false;
    m_Ram.fallen = true;
    return true;
}

void CSiegeView::SetSmokeDrift(DriftCall call) { g_SmokeDrift = call; }

void CSiegeView::WindVelocity(const CLightningView& view, int32_t& vx, int32_t& vy) {
    const int32_t strength = view.GetWindStrength();
    const uint8_t wind = view.GetWindDir();
    vx = (CHarbourTraffic::Sine(wind) * strength + 500) / 1000;
    vy = (500 - CHarbourTraffic::Sine(uint8_t(wind + 64)) * strength) / 1000;
}

void CSiegeView::UpdateGunEffects() {
    const CFuerst* a = Army();
    int32_t px = 0, py = 0;
    if (!a || !WallTarget(px, py)) {
        // Without a gun under fire the flames are only forgotten.
        m_Flames = {};
        return;
    }
    const uint32_t h = a->defenders[army::kGuns] & 0xFFFF;
    const uint32_t now = GetGameClock();
    const uint32_t next = now + kGunSmokeBaseMs + h * kGunSmokeSpanMs / 65536;
    if (h * 3 < kGunSmokeLimit) {
        if (m_GunSmokeTimer < now) {
            const int32_t sx = (px - 10) * 65536 + int32_t(CreatureRandBelow(32768));
            const int32_t sy = py * 65536 - kGunSmokeRise + int32_t(CreatureRandBelow(32768));
            CCreature* puff = m_View.AddCreature(sx, sy, siegefig::kOneShot, kGunSmoke, kFacing, 0, nullptr);
            if (puff && g_SmokeDrift) {
                int32_t vx = 0, vy = 0;
                WindVelocity(m_View, vx, vy);
                g_SmokeDrift(*puff, uint8_t(kGunSmokeAlphaBase + h * kGunSmokeAlphaSpan / 65536), vx, vy);
            }
            m_GunSmokeTimer = next;
        } else if (next < m_GunSmokeTimer) {
            m_GunSmokeTimer = next;
        }
    }
    const uint32_t level = h * 3 < kGunFireLimit ? 3 - h * 9 / 65536 : 0;
    CCreature* flames = Live(m_Flames);
    if (flames && level != m_FlamesLevel) {
        RemoveFigure(m_Flames, true);
        flames = nullptr;
    }
    if (!flames && level)
        if (CCreature* f = m_View.AddCreature(px << 16, py << 16, siegefig::kOneShot, level * 256 + kGunFlames, kFacing, 0, nullptr)) {
            m_Flames = {f->GetSlot(), false};
            m_FlamesLevel = level;
        }
}

// ---- The army's notices ----

void CSiegeView::OnTargetChanged(SiegeTarget target, uint32_t building, bool campShown) {
    if (!m_Field.IsValid()) return;
    BuildTowardTarget(target, building);
    SetCampVisible(campShown);
}

void CSiegeView::OnGunLost() {
    RemoveFigure(m_Flames, true);
    // The guns moved up in the army's list; their shot times follow.
    const CFuerst* a = Army();
    if (a) m_NextShot.resize(a->guns.size(), GetGameClock());
}

void CSiegeView::OnArmyTicked() {
    const CGameState* state = m_View.GetGameState();
    const CFuerst* a = Army();
    if (!state || !a) return;
    // In fast time the view does not follow: once far enough behind, the
    // picture is built anew from the army as it then stands.
    if (m_View.ShowsTown(m_Town) && m_View.IsVisible() && TheSession().timeMode != kTimeFast) {
        ++m_ViewClock;
        if (m_ViewClock < state->world.tick) ++m_ViewClock;
    }
    if (!m_Field.IsValid()) return;
    ChooseNearestEngine();
    if (a->holdingCountdown == 0 && a->withdrawalCountdown == 0) TowersFire();
    SpawnAtBreach();
    SpawnAtGathering();
}

void CSiegeView::SpawnAtGathering() {
    const CFuerst* a = Army();
    if (!a || a->holdingCountdown == 0 || a->holdingCountdown >= a->holdingLength / 2 || m_Gathering.x < 0) return;
    if (IsTileMarked(m_Gathering.x, m_Gathering.y, 1)) return;
    const uint32_t now = GetGameClock();
    if (m_SpawnTimer > now + kLeaveEveryMs) m_SpawnTimer = now + kLeaveEveryMs;
    if (now < m_SpawnTimer) return;
    m_SpawnTimer = now + kLeaveEveryMs;
    // Swordsmen first, then the shooters kind by kind, while the picture
    // shows fewer than the army still has.
    int kind = -1;
    for (int k = 0; k < army::kEngines && kind < 0; ++k)
        if (m_Army[size_t(k)].size() < ReckonedStrength(k)) kind = k;
    if (kind < 0) return;
    const uint32_t param = m_Town | (kind == army::kSwordsmen ? kLootBit : 0);
    if (CCreature* c = Add(m_Gathering, siegefig::kSwordsman + kind, param, kFacing))
        m_Army[size_t(kind)].push_back({c->GetSlot(), false});
}

// ---- Gate guns ----

uint8_t CSiegeView::ShotDirection(int32_t dx, int32_t dy) {
    const bool right = dx > 0, below = dy > 0;
    const int32_t ax = std::abs(dx), ay = std::abs(dy);
    if (ay > ax) return below ? (right ? 112 : 144) : (right ? 16 : 240);
    if (3 * ax > 7 * ay) return below ? (right ? 80 : 176) : (right ? 48 : 208);
    return below ? (right ? 96 : 160) : (right ? 32 : 224);
}

bool CSiegeView::InReach(int32_t dx, int32_t dy) {
    const int64_t fy = Unflatten(dy);
    return fy * fy + int64_t(dx) * dx <= kGunReach;
}

void CSiegeView::TowersFire() {
    const CFuerst* a = Army();
    const CTown* town = Town();
    if (!a || !town) return;
    const uint32_t now = GetGameClock();
    if (m_NextShot.size() != a->guns.size()) m_NextShot.resize(a->guns.size(), now);
    for (size_t g = 0; g < a->guns.size(); ++g) {
        const uint32_t item = a->guns[g].building;
        const CTownBuilding* b = item < town->Capacity() ? town->GetBuilding(uint16_t(item)) : nullptr;
        int32_t gx = 0, gy = 0;
        if (!b || b->workLeft != 0 || m_NextShot[g] > now || !PixelOf(ArmyTile(b->row, b->col), gx, gy)) continue;
        gy -= kGunRaise;
        // Engines first, then shooters, then swordsmen: the nearest that
        // stands and is in reach.
        const CCreature* target = nullptr;
        for (const auto& kinds : {std::vector<int>{kEngines}, std::vector<int>{1, 2, 3}, std::vector<int>{0}}) {
            int64_t best = std::numeric_limits<int64_t>::max();
            for (int k : kinds)
                for (const Figure& f : m_Army[size_t(k)]) {
                    const CCreature* c = Live(f);
                    // Of the engines only the nearest to the breach is shot at.
                    if (!c || f.fallen || (k == kEngines && f.slot != m_NearestEngine)) continue;
                    const int32_t dx = (c->x >> 16) - gx, dy = (c->y >> 16) - gy;
                    const int64_t d = int64_t(Unflatten(dy)) * Unflatten(dy) + int64_t(dx) * dx;
                    if (d < best) best = d, target = c;
                }
            if (target && best <= kGunReach) break;
            target = nullptr;
        }
        if (target)
            FireTowerShot(g, target->x >> 16, target->y >> 16);
        else
            m_NextShot[g] += kNoTargetMs;
    }
}

void CSiegeView::FireTowerShot(size_t gun, int32_t targetX, int32_t targetY) {
    const CFuerst* a = Army();
    const CTown* town = Town();
    if (!a || !town || gun >= a->guns.size()) return;
    if (m_NextShot.size() != a->guns.size()) m_NextShot.resize(a->guns.size(), 0);
    const uint32_t item = a->guns[gun].building;
    const CTownBuilding* b = item < town->Capacity() ? town->GetBuilding(uint16_t(item)) : nullptr;
    int32_t gx = 0, gy = 0;
    if (!b || !PixelOf(ArmyTile(b->row, b->col), gx, gy)) return;
    gy -= kGunRaise;
    const int32_t dx = targetX - gx, dy = targetY - gy;
    const uint8_t dir = ShotDirection(dx, dy);
    const int32_t sx = gx + (dx > 0 ? kShotOffsetX : -kShotOffsetX), sy = gy + (dy > 0 ? kShotOffsetY : -kShotOffsetY);
    // The flash stands a little further along the shot.
    const double angle = double(dir) * 2.0 * 3.14159265358979 / 256.0;
    const int32_t reach = (dir / 16) % 2 ? 17 : 16;
    const int32_t fx = sx + int32_t(std::lround(std::sin(angle) * reach));
    const int32_t fy = sy - int32_t(std::lround(std::cos(angle) * reach * 22 / 34));
    m_View.AddCreature(fx << 16, fy << 16, siegefig::kOneShot, kMuzzleFlash, dir, 0, nullptr);
    IsoTile t{};
    m_View.PixelToTile(targetX, targetY, &t);
    const uint32_t param = (uint32_t(256 * t.col + t.row) << 16) + kShotParam;
    m_View.AddCreature(sx << 16, sy << 16, siegefig::kShot, param, kStoneKey, 0, nullptr);
    m_View.PlaySoundAt(sx, sy, kGunSounds);
    m_NextShot[gun] = GetGameClock() + kReloadMs;
}

// ---- What the soldiers read and write ----

CSiegeView::MapTile CSiegeView::FieldTargetTile() const {
    if (!m_Field.IsValid() || m_Field.TargetX() == CSiegeField::kNoTarget) return {};
    return {m_Field.TargetX(), m_Field.TargetY()};
}

CSiegeView::MapTile CSiegeView::RallyTile() const {
    const CFuerst* a = Army();
    return a ? ArmyTile(a->innerX, a->innerY) : MapTile{};
}

CSiegeView::MapTile CSiegeView::LadderTile(int side) const {
    const CFuerst* a = Army();
    if (!a || (side != 0 && side != 1)) return {};
    return ArmyTile(a->passageX[size_t(side)], a->passageY[size_t(side)]);
}

CSiegeView::Orders CSiegeView::ArmyOrders() const {
    Orders o;
    const CFuerst* a = Army();
    if (!a) return o;
    o.fighting = a->breachOpen != 0;
    o.staying = a->holdingCountdown != 0;
    o.storm = a->holdingCountdown;
    o.withdrawal = a->withdrawalCountdown;
    o.march = a->approachCountdown;
    o.marchEnd = a->departureMark;
    o.gateTurned = a->breachKind == army::kGateTurned;
    return o;
}

uint32_t CSiegeView::ReckonedStrength(int kind) const {
    const CFuerst* a = Army();
    if (!a || kind < 0 || kind >= kKinds) return 0;
    const uint32_t n = a->Attackers(kind);
    return n > m_Departed[size_t(kind)] ? n - m_Departed[size_t(kind)] : 0;
}

void CSiegeView::DropReckonedStrength(int kind) {
    if (kind >= 0 && kind < kKinds && ReckonedStrength(kind) > 0) ++m_Departed[size_t(kind)];
}

CCreature* CSiegeView::ArmyFigure(int kind, size_t i) const {
    if (kind < 0 || kind >= kKinds || i >= m_Army[size_t(kind)].size()) return nullptr;
    return Live(m_Army[size_t(kind)][i]);
}

CCreature* CSiegeView::CurrentEngine() const {
    // The nearest engine is the one the guns aim at; before one is chosen,
    // the first that stands.
    for (const Figure& f : m_Army[kEngines])
        if (f.slot == m_NearestEngine && !f.fallen)
            if (CCreature* c = Live(f)) return c;
    for (const Figure& f : m_Army[kEngines])
        if (CCreature* c = Live(f); c && !f.fallen) return c;
    return nullptr;
}

bool CSiegeView::IsFallen(uint16_t slot) const {
    if (slot == 0) return false;
    if (m_Ram.slot == slot) return m_Ram.fallen;
    for (const auto& list : m_Army)
        for (const Figure& f : list)
            if (f.slot == slot) return f.fallen;
    for (const auto& fallen : m_TownFallen)
        if (std::find(fallen.begin(), fallen.end(), slot) != fallen.end()) return true;
    return std::any_of(m_Struck.begin(), m_Struck.end(), [slot](const auto& s) { return s.first == slot; });
}

bool CSiegeView::StrikeFigure(uint16_t slot, int kind) {
    if (slot == 0 || kind < 0 || kind >= kKinds || IsFallen(slot)) return false;
    // Only a loss the game has already counted shows.
    if (ReckonedStrength(kind) + m_Fallen[size_t(kind)] >= m_Army[size_t(kind)].size()) return false;
    for (Figure& f : m_Army[size_t(kind)])
        if (f.slot == slot) {
            f.fallen = true;
            ++m_Fallen[size_t(kind)];
            return true;
        }
    m_Struck.emplace_back(slot, kind);
    ++m_Fallen[size_t(kind)];
    return true;
}

bool CSiegeView::StrikeTownFigure(uint16_t slot, int kind) {
    const CTown* town = Town();
    if (slot == 0 || !town || kind < 0 || kind >= CLightningView::kGuardKinds || IsFallen(slot)) return false;
    auto& fallen = m_TownFallen[size_t(kind)];
    if (m_View.GetGuardCount(kind) <= size_t(town->guards[size_t(kind)]) + fallen.size()) return false;
    for (int i = 0; i < m_View.GetGuardCount(kind); ++i)
        if (const CCreature* c = m_View.GetGuardFigure(kind, i); c && c->GetSlot() == slot) {
            fallen.push_back(slot);
            return true;
        }
    return false;
}

bool CSiegeView::ObjectivePoint(int32_t& px, int32_t& py) const {
    const CFuerst* a = Army();
    if (!a || a->burnCursor == army::kNoBurnLeft || a->burnCursor >= a->burnCount) return false;
    return PixelOf(BuildingTile(a->burns[a->burnCursor].building), px, py);
}

std::pair<int, int> CSiegeView::ObjectiveFootprint() const {
    const CFuerst* a = Army();
    const CTown* town = Town();
    if (!a || !town || a->burnCursor == army::kNoBurnLeft || a->burnCursor >= a->burnCount) return {0, 0};
    const uint32_t item = a->burns[a->burnCursor].building;
    const CTownBuilding* b = item < town->Capacity() ? town->GetBuilding(uint16_t(item)) : nullptr;
    if (!b || b->kind == kKindFree) return {0, 0};
    const FootprintSize fp = CTownGrid::FootprintOf(CTownGrid::FootprintClassOf(b->kind));
    return {fp.lines, fp.cells};
}

CSiegeView::RoadLane CSiegeView::Lane(int lane) const {
    if (lane < 0 || lane > 3) return {};
    return {m_RoadPosts[0][size_t(lane)], m_RoadPosts[1][size_t(lane)], m_RoadDirections[size_t(lane / 2)]};
}

bool CSiegeView::WallTargetPoint(int32_t& px, int32_t& py) const {
    const CFuerst* a = Army();
    if (!a || a->breachOpen || a->breachIndex >= a->wallCursors.size()) return false;
    return PixelOf(BuildingTile(a->wallCursors[a->breachIndex]), px, py);
}

// ---- Casualties and removals ----

void CSiegeView::MarkCasualtyNear(int32_t x, int32_t y) {
    const CFuerst* a = Army();
    if (!a || !m_Field.IsValid()) return;
    const CTown* town = Town();
    for (int k = 0; town && k < CLightningView::kGuardKinds; ++k) {
        auto& fallen = m_TownFallen[size_t(k)];
        if (m_View.GetGuardCount(k) <= size_t(town->guards[size_t(k)]) + fallen.size()) continue;
        for (int i = 0; i < m_View.GetGuardCount(k); ++i) {
            const CCreature* c = m_View.GetGuardFigure(k, i);
            if (!c || std::find(fallen.begin(), fallen.end(), c->GetSlot()) != fallen.end()) continue;
            if (std::abs((c->x >> 16) - x) + std::abs(Unflatten((c->y >> 16) - y)) < kHitReach) {
                fallen.push_back(c->GetSlot());
                return;
            }
        }
    }
    for (int k = 0; k < kKinds; ++k) {
        auto& list = m_Army[size_t(k)];
        if (list.size() <= size_t(ReckonedStrength(k)) + m_Fallen[size_t(k)]) continue;
        const int32_t reach = k == kEngines ? kEngineHitReach : kHitReach;
        for (Figure& f : list) {
            const CCreature* c = Live(f);
            if (!c || f.fallen) continue;
            if (std::abs((c->x >> 16) - x) + std::abs(Unflatten((c->y >> 16) - y)) < reach) {
                f.fallen = true;
                ++m_Fallen[size_t(k)];
                return;
            }
        }
    }
}

void CSiegeView::FollowLosses() {
    const CFuerst* a = Army();
    const CTown* town = Town();
    // Once the army has gone its men leave the picture as they are.
    if (!a || !town || !a->IsActive()) {
        m_LossDue = {};
        return;
    }
    int32_t bx = 0, by = 0;
    const bool front = PixelOf(AssemblyTile(), bx, by);
    // The man of a list nearest the breach that is still standing.
    auto nearest = [&](auto count, auto figure, auto standing) {
        const CCreature* best = nullptr;
        int64_t bestDist = std::numeric_limits<int64_t>::max();
        for (size_t i = 0; i < count; ++i) {
            const CCreature* c = figure(i);
            if (!c || !standing(i, c)) continue;
            const int64_t dx = (c->x >> 16) - bx, dy = Unflatten((c->y >> 16) - by);
            const int64_t d = front ? dx * dx + dy * dy : 0;
            if (d < bestDist) bestDist = d, best = c;
        }
        return best;
    };
    const uint32_t now = GetGameClock();
    for (int k = 0; k < 2 * 4; ++k) {
        const bool army = k < 4;
        const int kind = k % 4;
        auto& due = m_LossDue[size_t(k)];
        const size_t shown = army ? m_Army[size_t(kind)].size() : size_t(m_View.GetGuardCount(kind));
        const size_t kept = army ? size_t(ReckonedStrength(kind)) + m_Fallen[size_t(kind)]
                                 : size_t(town->guards[size_t(kind)]) + m_TownFallen[size_t(kind)].size();
        if (shown <= kept) {
            due = 0;
            continue;
        }
        if (due == 0) due = std::max<uint32_t>(now + kUnseenLossMs, 1);
        if (now < due) continue;
        for (size_t lost = shown - kept; lost > 0; --lost) {
            if (army) {
                auto& list = m_Army[size_t(kind)];
                const CCreature* c = nearest(
                    list.size(), [&](size_t i) { return Live(list[i]); },
                    [&](size_t i, const CCreature*) { return !list[i].fallen; });
                if (!c) break;
                for (Figure& f : list)
                    if (f.slot == c->GetSlot()) f.fallen = true;
                ++m_Fallen[size_t(kind)];
            } else {
                auto& fallen = m_TownFallen[size_t(kind)];
                const CCreature* c = nearest(
                    size_t(m_View.GetGuardCount(kind)), [&](size_t i) { return m_View.GetGuardFigure(kind, int(i)); },
                    [&](size_t, const CCreature* c) { return std::find(fallen.begin(), fallen.end(), c->GetSlot()) == fallen.end(); });
                if (!c) break;
                fallen.push_back(c->GetSlot());
            }
        }
        due = 0;
    }
}

void CSiegeView::OnUnitRemoved(uint16_t slot) {
    if (slot == 0) return;
    for (auto& fallen : m_TownFallen) std::erase(fallen, slot);
    for (size_t i = 0; i < m_Struck.size(); ++i)
        if (m_Struck[i].first == slot) {
            if (m_Fallen[size_t(m_Struck[i].second)] > 0) --m_Fallen[size_t(m_Struck[i].second)];
            m_Struck.erase(m_Struck.begin() + std::ptrdiff_t(i));
            break;
        }
    for (auto& head : m_WallHeads)
        if (head == slot) head = 0;
    for (int k = 0; k < kKinds; ++k) {
        auto& list = m_Army[size_t(k)];
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].slot != slot) continue;
            if (list[i].fallen && m_Fallen[size_t(k)] > 0) --m_Fallen[size_t(k)];
            list[i] = list.back();
            list.pop_back();
            return;
        }
    }
    for (Figure* f : {&m_Ladder[0], &m_Ladder[1], &m_Prince, &m_Ram, &m_Flames})
        if (f->slot == slot) *f = {};
    for (auto& f : m_Tents)
        if (f.slot == slot) f = {};
    for (auto& f : m_RoadGuards)
        if (f.slot == slot) f = {};
    ForgetGateSprite(slot);
}

// ---- What the engines read ----

uint8_t CSiegeView::TileMarks(int32_t x, int32_t y) const {
    if (m_Marks.empty() || !m_Field.OnMap(x, y)) return 0;
    return m_Marks[size_t(y) * size_t(Width()) + size_t(x)];
}

bool CSiegeView::WallTarget(int32_t& px, int32_t& py) const {
    const CFuerst* a = Army();
    const CTown* town = Town();
    if (!a || !town || a->targetedGun >= a->guns.size()) return false;
    const uint32_t item = a->guns[a->targetedGun].building;
    const CTownBuilding* b = item < town->Capacity() ? town->GetBuilding(uint16_t(item)) : nullptr;
    return b && PixelOf(ArmyTile(b->row, b->col), px, py);
}

uint16_t CSiegeView::EngineStrength(uint16_t slot) const {
    const CFuerst* a = Army();
    if (!a || slot == 0) return 0xFFFF;
    if (slot == m_Ram.slot) return uint16_t(std::min<uint32_t>(a->ramStrength, 0xFFFF));
    if (slot == m_NearestEngine) return uint16_t(a->attackers[army::kEngines] & 0xFFFF);
    return 0xFFFF;
}

void CSiegeView::ChooseNearestEngine() {
    const auto& engines = m_Army[kEngines];
    for (const Figure& f : engines)
        if (f.slot == m_NearestEngine && !f.fallen && Live(f)) return;
    m_NearestEngine = 0;
    int32_t ax = 0, ay = 0;
    if (!PixelOf(AssemblyTile(), ax, ay)) return;
    int64_t best = std::numeric_limits<int64_t>::max();
    for (const Figure& f : engines) {
        const CCreature* c = Live(f);
        if (!c || f.fallen) continue;
        const int64_t dx = (c->x >> 16) - ax, dy = int64_t((c->y >> 16) - ay) * 17 / 11;
        // The last of equal ones wins.
        if (dx * dx + dy * dy <= best) best = dx * dx + dy * dy, m_NearestEngine = f.slot;
    }
}

void CSiegeView::ForgetGateSprite(uint16_t slot) {
    for (auto& f : m_Gates)
        if (f.slot == slot) f = {};
}

} // namespace velmora
