// The town view's people and ambient life: the class runs of the citizens
// (walking, arriving, leaving), the children and rats, what a figure's
// removal means for the lists that hold it, the birds and animals that come
// back when they leave, and the weather particles the view keeps.
#include "townview/LightningView.h"

#include "2DLib/FrameClock.h"
#include "battles/TownGuard.h"
#include "sim/GameState.h"
#include "townview/StdObj.h"
#include "world/Random.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <utility>

namespace velmora {

namespace {

int Rand() { return InterfaceRand().Next(); }

// Shared by every view, since it lives at file scope. Any call may be unset, so the code below
// tests a call before using it and has a fallback for when it is missing.
CLightningView::CitizenCalls g_citizenCalls;
CLightningView::FadeCall g_oneShotFade = nullptr;

// Figure types by class slot (beggars, poor, well-off, rich).
constexpr int kClassFigure[CLightningView::kCitizenClasses] = {4, 0, 1, 2};
constexpr int kChildType = 3;
constexpr int kBirdType = 15, kForestAnimalType = 16, kTownAnimalType = 17;
constexpr int kFishType = 27;
constexpr int kRainType = 29, kSnowType = 33;
// The town's weather byte: rain falls instead of snow.
constexpr uint8_t kWeatherRain = 0x10;

} // namespace

void CLightningView::SetCitizenCalls(const CitizenCalls& calls) { g_citizenCalls = calls; }
void CLightningView::SetOneShotFade(FadeCall call) { g_oneShotFade = call; }
CLightningView::CitizenCalls CLightningView::GetCitizenCalls() { return g_citizenCalls; }

// Moves a citizen from the arriving run to the walking run of his class without shifting the list.
// With 2 walking, 3 arriving and the citizen at index 4, he swaps with index 2, and the counts
// become 3 and 2. A figure that is not in the arriving run changes nothing.
void CLightningView::CitizenArrived(CCreature& citizen) {
    const int type = citizen.GetClassFlags();
    for (int slot = 0; slot < kCitizenClasses; ++slot) {
        if (kClassFigure[slot] != type) continue;
        auto& v = m_Citizens[size_t(slot)];
        uint32_t& walking = m_Walking[size_t(slot)];
        uint32_t& arriving = m_Arriving[size_t(slot)];
        for (uint32_t i = walking; i < walking + arriving && i < v.size(); ++i) {
            if (v[i] != &citizen) continue;
            // He takes the first arriving place, which becomes the last walking one.
            std::swap(v[i], v[walking]);
            // The two counts change together: their sum marks where the leaving run starts, and
            // that must stay put.
            ++walking;
            --arriving;
            return;
        }
        return;
    }
}

// Asks the gateway call about every citizen of every class, whichever run he is in. Without that
// call no gateway counts as queued.
bool CLightningView::IsGatewayQueued(uint8_t group) const {
    if (!g_citizenCalls.gatewayOf) return false;
    for (const auto& list : m_Citizens)
        for (const CCreature* c : list)
            if (c && g_citizenCalls.gatewayOf(*c) == int(group)) return true;
    return false;
}

void CLightningView::SetPlaceLists(SpawnLists spawns, PathLists paths) {
    m_SpawnPoints = std::move(spawns);
    m_Paths = std::move(paths);
    // Must follow the move into m_Paths, as the number of flags comes from the new fisher routes.
    // Any earlier marks are overwritten with 1.
    m_PathFree.assign(m_Paths[kPathFisherRoutes].size(), 1);
}

// Null when no town is shown or no game state is set, so callers need a default for that case.
const CTown* CLightningView::ShownTown() const {
    return IsTownShown() && m_State ? m_State->world.GetTown(uint32_t(m_Town)) : nullptr;
}

bool CLightningView::IsShownTownBesieged() const {
    const CTownGuard* guard = IsTownShown() && m_State ? m_State->world.GetTownGuard(uint32_t(m_Town)) : nullptr;
    return guard && guard->IsSiegeActive();
}

// Gives a figure type that can go straight to CreateCreature, not the weather bit itself. With no
// town shown the answer is snow.
uint8_t CLightningView::WeatherKind() const {
    const CTown* town = ShownTown();
    return town && (town->viewByte3 & kWeatherRain) ? kRainType : kSnowType;
}

void CLightningView::TilePoint(const IsoTile& tile, int32_t* x, int32_t* y) const { TileToPixel(&tile, x, y); }


bool CLightningView::IsOutOfSight(const CCreature& figure) const {
    int32_t x = 0, y = 0;
    figure.GetPosition(x, y);
    return IsOutOfSight(x, y);
}

// --- The class runs -------------------------------------------------------------------

uint32_t CLightningView::GetRunLength(int slot, CitizenRun run) const {
    if (slot < 0 || slot >= kCitizenClasses) return 0;
    switch (run) {
    case CitizenRun::Walking: return m_Walking[size_t(slot)];
    case CitizenRun::Arriving: return m_Arriving[size_t(slot)];
    case CitizenRun::Leaving: return m_Leaving[size_t(slot)];
    }
    return 0;
}

// The position counts through the whole list of the class, not within one run: with 2 walking and
// 3 arriving, position 5 is the first leaving citizen. Past the end the result is null.
CCreature* CLightningView::GetCitizen(int slot, uint32_t position) const {
    if (slot < 0 || slot >= kCitizenClasses) return nullptr;
    const auto& v = m_Citizens[size_t(slot)];
    return position < v.size() ? v[position] : nullptr;
}

// Creates a citizen and files him at the end of the given run. The slot is not checked here, so it
// must be a valid class. Positions come in pixels and are multiplied by 65536 for AddCreature. If
// no figure can be made, the list and its counts stay as they were.
CCreature* CLightningView::MakeCitizen(int slot, CitizenRun run, int32_t x, int32_t y, uint8_t direction,
                                       uint32_t second) {
    CCreature* c = AddCreature(x * 65536, y * 65536, kClassFigure[slot], second, direction, 0, nullptr);
    if (!c) return nullptr;
    auto& v = m_Citizens[size_t(slot)];
    uint32_t& walking = m_Walking[size_t(slot)];
    uint32_t& arriving = m_Arriving[size_t(slot)];
    // Each run ends where the next begins.
    switch (run) {
    case CitizenRun::Walking:
        // The arriving and leaving figures behind this place shift up by one, so a position
        // remembered from before no longer fits.
        v.insert(v.begin() + walking, c);
        ++walking;
        break;
    case CitizenRun::Arriving:
        v.insert(v.begin() + walking + arriving, c);
        ++arriving;
        break;
    case CitizenRun::Leaving:
        v.push_back(c);
        ++m_Leaving[size_t(slot)];
        break;
    }
    return c;
}

// Takes the entry at p out of the list but does not delete the figure. The order within a run is
// not kept. With runs of 3, 2 and 2 and p = 0, index 2 moves to 0, index 4 to 2 and index 6 to 4,
// then the last entry is dropped. Nothing happens when p is out of range or the counts do not add
// up to the list's size, because the moves rely on that sum.
void CLightningView::RemoveCitizen(int slot, uint32_t p) {
    if (slot < 0 || slot >= kCitizenClasses) return;
    auto& v = m_Citizens[size_t(slot)];
    uint32_t& a = m_Walking[size_t(slot)];
    uint32_t& b = m_Arriving[size_t(slot)];
    uint32_t& c = m_Leaving[size_t(slot)];
    if (p >= a + b + c || v.size() != size_t(a) + b + c) return;
    // The hole left at p moves to the end of its run, and each later run
    // closes it with its own last figure, so the hole ends after all three.
    uint32_t hole = p;
    if (p < a) {
        v[hole] = v[a - 1];
        hole = --a;
        if (b) {
            v[hole] = v[hole + b];
            hole += b;
        }
        if (c) {
            v[hole] = v[hole + c];
            hole += c;
        }
    } else if (p < a + b) {
        v[hole] = v[a + b - 1];
        // The count drops first, so the hole lands on the old last arriving place, directly before
        // the leaving run.
        hole = a + --b;
        if (c) {
            v[hole] = v[hole + c];
            hole += c;
        }
    } else {
        v[hole] = v[a + b + c - 1];
        --c;
    }
    v.pop_back();
}

// Turns the arriving citizens into walking ones and has the walking run planned anew. Leaving
// citizens are not touched. The merge happens even when no replan call is set.
void CLightningView::ReplanCitizens() {
    for (int slot = 0; slot < kCitizenClasses; ++slot) {
        // The arriving run follows the walking run, so it joins it whole.
        m_Walking[size_t(slot)] += m_Arriving[size_t(slot)];
        m_Arriving[size_t(slot)] = 0;
        if (!g_citizenCalls.replan) continue;
        for (uint32_t i = 0; i < m_Walking[size_t(slot)]; ++i)
            if (CCreature* c = m_Citizens[size_t(slot)][i]) g_citizenCalls.replan(*c);
    }
}

// Tries roads 0, 1 and 2 in that order and stops at the first one that accepts the citizen, so
// lower numbers are preferred.
bool CLightningView::EnterRoad(CCreature& citizen) {
    if (!g_citizenCalls.enterPath) return false;
    for (uint32_t road = 0; road < 3; ++road)
        if (g_citizenCalls.enterPath(citizen, road)) return true;
    return false;
}

bool CLightningView::ShownArmyFlag() const {
    const CTownGuard* guard = IsTownShown() && m_State ? m_State->world.GetTownGuard(uint32_t(m_Town)) : nullptr;
    return guard && guard->IsPrinceArmy();
}

// Finds the walking citizen with the greatest age among those the player cannot see, or null if
// there is none. Arriving and leaving citizens are not considered. Without an age call everyone
// has age 0, and the choice is a random one among the unseen walkers.
CCreature* CLightningView::OldestWalkerOutOfSight(int slot) {
    CCreature* chosen = nullptr;
    uint32_t oldest = 0, equal = 0;
    for (uint32_t i = 0; i < m_Walking[size_t(slot)]; ++i) {
        CCreature* c = m_Citizens[size_t(slot)][i];
        if (!c || !IsOutOfSight(*c)) continue;
        const uint32_t age = g_citizenCalls.age ? g_citizenCalls.age(*c) : 0;
        if (!chosen || age > oldest) {
            chosen = c;
            oldest = age;
            // A new maximum restarts the count of equals. A second equal then replaces the choice
            // with chance 1/2 and a third with 1/3, which leaves each of the three at 1/3 without
            // collecting them in a list first.
            equal = 1;
        } else if (age == oldest && uint32_t(Rand()) % ++equal == 0) {
            // Each of the equally old is chosen with the same chance.
            chosen = c;
        }
    }
    return chosen;
}

// Takes the first match by guard kind and then by position, with no random choice. Null means that
// every guard present is in sight.
CCreature* CLightningView::FirstGuardOutOfSight() const {
    for (int kind = 0; kind < kGuardKinds; ++kind)
        for (uint16_t i = 0; i < m_GuardCounts[size_t(kind)]; ++i)
            if (CCreature* c = m_Guards[size_t(kind)][i]; c && IsOutOfSight(*c)) return c;
    return nullptr;
}

// The number of children follows from citizens times satisfaction, summed over the population
// classes. There are none during a siege or an epidemic, or with no town shown.
uint32_t CLightningView::GetChildCount() const {
    const CTown* town = ShownTown();
    if (!town || IsShownTownBesieged() || (town->situation & TownSituation::kEpidemic)) return 0;
    int64_t sum = 0;
    for (int i = 0; i < kPopulationClasses; ++i)
        sum += int64_t(town->citizens[size_t(i)]) * town->satisfaction[size_t(i)];
    // Rounds up, so any positive sum gives at least one child: 5000 gives 1 and 12500 gives 2. A
    // negative sum is cut to 0 before it could wrap in the unsigned result.
    return sum <= 0 ? 0 : uint32_t((sum + 9999) / 10000);
}

// --- A figure leaves -----------------------------------------------------------------

bool CLightningView::RemoveFromPopulation(CCreature* figure) {
    const int type = figure->GetClassFlags();
    if (type == kChildType) {
        // The last child fills the gap, so the order of the list is not kept.
        auto it = std::find(m_Children.begin(), m_Children.end(), figure);
        if (it == m_Children.end()) return false;
        *it = m_Children.back();
        m_Children.pop_back();
        return true;
    }
    for (int slot = 0; slot < kCitizenClasses; ++slot) {
        if (kClassFigure[slot] != type) continue;
        auto& v = m_Citizens[size_t(slot)];
        auto it = std::find(v.begin(), v.end(), figure);
        if (it == v.end()) return false;
        // Goes through RemoveCitizen rather than a plain erase, because the three run counts must
        // shrink together with the list.
        RemoveCitizen(slot, uint32_t(it - v.begin()));
        return true;
    }
    return false;
}

// Takes a bird or animal out of the table and puts a new one of the same type in the same table
// slot and list entry. True means the figure was found in one of the three lists, even if no new
// one could be placed. In that case the entry stays null, so readers of these lists must expect
// nulls.
bool CLightningView::ReplaceAmbientFigure(CCreature* figure, uint16_t slot) {
    const int type = figure->GetClassFlags();
    // Hands back the address of the list entry rather than the figure, so the same place can be
    // cleared and later refilled.
    auto find = [figure](std::span<CCreature*> list) -> CCreature** {
        for (CCreature*& c : list)
            if (c == figure) return &c;
        return nullptr;
    };
    CCreature** entry = type == kBirdType           ? find(m_Birds)
                        : type == kForestAnimalType ? find(m_ForestAnimals)
                        : type == kTownAnimalType   ? find(m_TownAnimals)
                                                    : nullptr;
    if (!entry) return false;
    // Read before RemoveAt, while the figure is still in the table; the new figure takes this
    // value over.
    const uint32_t value = g_citizenCalls.returnValue ? g_citizenCalls.returnValue(*figure) : 0;
    *entry = nullptr;
    m_Creatures.RemoveAt(slot);
    if (!m_AmbientEnabled) return true;
    int32_t x = 0, y = 0;
    if (type == kBirdType) {
        RandomPointOutsideView(50, 50, &x, &y);
        const auto direction = uint8_t(Rand() * 32);
        *entry = AddCreature(x * 65536, y * 65536, type, value, direction, slot, nullptr);
        return true;
    }
    // Animals come back only to a town, on their own kind of ground.
    if (!IsTownShown()) return true;
    const bool street = type == kTownAnimalType;
    IsoTile tile;
    // If the first search finds no tile, a second one runs with the third argument off. When both
    // fail, the animal is not replaced.
    if (!FindRandomPosition(&tile, street, true, false) && !FindRandomPosition(&tile, street, false, false)) return true;
    TilePoint(tile, &x, &y);
    // One of eight facings 32 apart: a random 13 gives 13 % 8 = 5 and so 160.
    const auto direction = uint8_t((Rand() % 8) * 32);
    // A forest animal gets the old value plus one, while a bird above keeps it unchanged. Town
    // animals start with 0.
    const uint32_t second = street ? 0 : (g_citizenCalls.returnValue ? value + 1 : 0);
    *entry = AddCreature(x * 65536, y * 65536, type, second, direction, slot, nullptr);
    return true;
}

// Draws one random point on the map and, if it falls within the view widened by mx and my, moves
// it to the other half of the map instead of drawing again.
void CLightningView::RandomPointOutsideView(int32_t mx, int32_t my, int32_t* x, int32_t* y) {
    const int32_t w = m_MapPixelWidth, h = m_MapPixelHeight;
    *x = *y = 0;
    // No map is shown before the first place and after one is left.
    if (w <= 0 || h <= 0) return;
    *x = Rand() % w;
    *y = Rand() % h;
    const bool inX = *x >= m_ScrollX - mx && *x <= m_ScrollX + GetWidth() + mx;
    const bool inY = *y >= m_ScrollY - my && *y <= m_ScrollY + GetHeight() + my;
    // A point that is outside on one axis is already out of view. Otherwise each axis is set to a
    // quarter point: with a map 4000 wide, a scroll of 2500 gives x = 1000 and a scroll of 500
    // gives x = 3000.
    if (!inX || !inY) return;
    *x = m_ScrollX > w / 2 ? w / 4 : w / 2 + w / 4;
    *y = m_ScrollY > h / 2 ? h / 4 : h / 2 + h / 4;
}

// --- The roads as if the town had been running ----------------------------------------

namespace {

// The facing along a road from one point to the next, by the signs of the
// step on the screen.
uint8_t RoadDirection(const TileShape& shape, const TownPoint& from, const TownPoint& to) {
    const TilePixel a = TileAnchor(shape, from.col, from.row), b = TileAnchor(shape, to.col, to.row);
    // Screen y grows downward. A step to the left and down gives 160; an equal x counts as left
    // and an equal y as up.
    const bool right = b.x > a.x, down = b.y > a.y;
    return right ? (down ? 96 : 32) : (down ? 160 : 224);
}

// The walking speed split into x and y, signed by the facing.
void SplitSpeed(uint32_t speed, uint8_t direction, int32_t& sx, int32_t& sy) {
    // The product is formed in 64 bits so that a large speed cannot overflow it. A speed of 1000
    // splits into 4633 and 2998 before the signs are set.
    sx = int32_t(int64_t(speed) * 2896 / 625);
    sy = int32_t(int64_t(speed) * 31856 / 10625);
    // Facings 32 and 96 go right, 96 and 160 go down; 224 therefore has both parts negative.
    if (direction != 32 && direction != 96) sx = -sx;
    if (direction != 96 && direction != 160) sy = -sy;
}

// Used as a divisor, so it never falls below 10: a growth of 40 gives 50, while no growth or a
// loss gives 10.
int64_t Weight(int64_t grown) { return std::max<int64_t>(grown + 10, 10); }

} // namespace

// The time between two arrivals of a class, shorter the more the class has grown since yesterday.
// With a scale of 2000000, a growth of 40 gives 40000 and no growth gives 200000.
uint32_t CLightningView::ArrivalStep(int slot, uint32_t scale) const {
    const CTown* town = ShownTown();
    if (!town) return scale / 10;
    // Citizen slots run opposite to the population classes, so slot 0 reads the last class.
    const size_t i = size_t(kPopulationClasses - 1 - slot);
    return uint32_t(scale / Weight(int64_t(town->citizens[i]) - town->citizensYesterday[i]));
}

// Mirrors ArrivalStep with the two days exchanged: a shrinking class leaves more often, while a
// growing one keeps the longest step.
uint32_t CLightningView::DepartureStep(int slot, uint32_t scale) const {
    const CTown* town = ShownTown();
    if (!town) return scale / 10;
    const size_t i = size_t(kPopulationClasses - 1 - slot);
    return uint32_t(scale / Weight(int64_t(town->citizensYesterday[i]) - town->citizens[i]));
}

// Without the call only position and facing are set; the speed and the progress along the road in
// start go unused.
void CLightningView::PlaceOnRoad(CCreature& citizen, const CitizenCalls::RoadStart& start) {
    if (g_citizenCalls.placeOnRoad)
        g_citizenCalls.placeOnRoad(citizen, start);
    else
        citizen.Reposition(start.x, start.y, start.direction);
}

// Fills the roads with citizens by playing time forward in steps. One cursor per road moves a tile
// at a time from the road's first point, and each step places at most one citizen where a randomly
// chosen cursor stands. It ends when every cursor is done.
void CLightningView::PrefillRoads() {
    constexpr int kRoads = 1, kRoadEnds = 2;
    constexpr int32_t kWallType = 47;
    constexpr uint32_t kStepMs = 1558, kScale = 2000000;
    struct Walk {
        IsoTile point;
        uint8_t direction = 32;
        size_t next = 1, limit = 0;
        bool done = true;
    };
    std::array<Walk, 3> walks;
    // The map keeps its roads in pixels, each point its tile's anchor; the
    // walk goes tile by tile.
    std::array<std::vector<TownPoint>, 3> roads;
    for (size_t r = 0; r < walks.size() && r < m_Paths[kRoads].size(); ++r)
        for (const TownPoint& p : m_Paths[kRoads][r]) {
            IsoTile t{};
            // A point off the map cuts the road short here; the points before it are still used.
            if (!PixelToTile(p.col, p.row, &t)) break;
            roads[r].push_back({t.col, t.row});
        }
    for (size_t r = 0; r < walks.size(); ++r) {
        const auto& points = roads[r];
        Walk& w = walks[r];
        const size_t ends = r < m_Paths[kRoadEnds].size() ? m_Paths[kRoadEnds][r].size() : 0;
        w.limit = std::min(points.size(), ends);
        // Fewer than two points give no facing, so such a road keeps done = true and receives
        // nobody.
        if (w.limit < 2 || !IsOnMap(points[0].col, points[0].row)) continue;
        w.point = {points[0].col, points[0].row};
        w.direction = RoadDirection(m_Shape, points[0], points[1]);
        w.done = false;
    }
    // With both clocks at zero every class is due from the first step on.
    m_NextArrival = m_NextDeparture = {};
    auto allDone = [&walks] { return std::all_of(walks.begin(), walks.end(), [](const Walk& w) { return w.done; }); };
    // Ends for certain, since each step either moves an open cursor one tile on or closes it, and
    // the map's edge closes it at the latest.
    for (uint32_t t = 0; !allDone(); t += kStepMs) {
        for (int slot = 0; slot < kCitizenClasses; ++slot) {
            const bool arrival = t >= m_NextArrival[size_t(slot)];
            // Arrival comes first when both are due; the departure then waits for a later step.
            if (!arrival && t < m_NextDeparture[size_t(slot)]) continue;
            const uint32_t r = uint32_t(Rand() % 3);
            const Walk& w = walks[r];
            if (arrival) {
                // The clock moves on before the road is checked, so a draw that hits a finished
                // road is lost and not made up for.
                m_NextArrival[size_t(slot)] += ArrivalStep(slot, kScale);
                if (w.done) break;
                // The position given here is replaced by PlaceOnRoad below. The second value holds
                // the road in its low part, with 1 above it for arriving and 2 for leaving
                // citizens.
                CCreature* c = MakeCitizen(slot, CitizenRun::Arriving, 256, 256, 32, 0x10000 + r);
                if (!c) break;
                CitizenCalls::RoadStart start;
                TileToPixel(&w.point, &start.x, &start.y);
                start.direction = w.direction;
                const CCreatureVars* vars = c->GetClassData();
                SplitSpeed(vars ? vars->speed : 0, start.direction, start.speedX, start.speedY);
                start.road = r;
                start.pointsDone = uint32_t(w.next);
                start.pointsLeft = uint32_t(w.limit - w.next);
                PlaceOnRoad(*c, start);
            } else {
                m_NextDeparture[size_t(slot)] += DepartureStep(slot, kScale);
                if (w.done) break;
                CCreature* c = MakeCitizen(slot, CitizenRun::Leaving, 5000, 5000, 32, 0x20000 + r);
                if (!c) break;
                // He walks back along the road beside the arriving ones.
                IsoTile side = w.point;
                // Turned by 64, a quarter of the 256-step circle; the cast wraps, so 32 becomes
                // 224. If that step fails he starts on the road tile itself.
                if (!StepTile(side, uint8_t(w.direction - 64))) side = w.point;
                CitizenCalls::RoadStart start;
                TileToPixel(&side, &start.x, &start.y);
                // Half a circle, so he faces against the cursor: 32 becomes 160.
                start.direction = uint8_t(w.direction - 128);
                const CCreatureVars* vars = c->GetClassData();
                SplitSpeed(vars ? vars->speed : 0, start.direction, start.speedX, start.speedY);
                start.road = r;
                // Done and left are exchanged compared with an arriving citizen, as he walks the
                // other way. With a limit of 6 and next at 2, he has 4 done and 2 left, the
                // arriving one 2 and 4.
                start.pointsDone = uint32_t(w.limit - w.next);
                start.pointsLeft = uint32_t(w.next);
                PlaceOnRoad(*c, start);
            }
            // Lower slots are asked first and take the step, so others that are due wait for the
            // next one.
            break;
        }
        for (size_t r = 0; r < walks.size(); ++r) {
            Walk& w = walks[r];
            if (w.done) continue;
            // The road ends at the map's edge and before the town wall.
            IsoTile ahead = w.point;
            const uint32_t* wall = StepTile(ahead, w.direction) ? CellAt(kLayerObjects, ahead.col, ahead.row) : nullptr;
            CStdObj* obj = wall ? m_Objects.Get(CellIndex(*wall)) : nullptr;
            // No cell ahead means the step failed or left the map.
            if (!wall || (obj && obj->GetType() == kWallType)) {
                w.done = true;
                continue;
            }
            w.point = ahead;
            const auto& points = roads[r];
            // The facing is kept until the cursor stands exactly on the next point's tile; only
            // there does the next leg begin.
            if (ahead.col != points[w.next].col || ahead.row != points[w.next].row) continue;
            if (++w.next >= w.limit) {
                w.done = true;
                continue;
            }
            w.direction = RoadDirection(m_Shape, points[w.next - 1], points[w.next]);
        }
    }
}

// --- Fish and ice ----------------------------------------------------------------------

bool CLightningView::IsWaterArea(int32_t col, int32_t row, int32_t s, bool emptyAbove) {
    constexpr int32_t kWaterType = 14;
    // Cells off a smaller map are no water.
    for (int32_t r = row - 2 * s; r <= row + 2 * s; ++r)
        for (int32_t c = col - s; c <= col + s; ++c) {
            const uint32_t* ground = CellAt(kLayerGround, c, r);
            CStdObj* obj = ground ? m_Objects.Get(CellIndex(*ground)) : nullptr;
            if (!obj || obj->GetType() != kWaterType) return false;
            // The ground test has already returned for cells off the map, so the object cell is
            // read without a null test.
            if (emptyAbove && CellIndex(*CellAt(kLayerObjects, c, r))) return false;
        }
    return true;
}

// Makes one attempt per call and does not look for another tile when the drawn one is not water,
// so the fish build up over repeated calls.
void CLightningView::SpawnFish() {
    const CTown* town = ShownTown();
    const uint32_t limit = !town                      ? 40
                           : town->population > 1000 ? 15
                           : town->population > 500  ? 10
                                                     : 5;
    if (m_FishCount >= limit) return;
    const IsoTile tile{Rand() % 117 + 4, Rand() % 208 + 6};
    if (!IsWaterArea(tile.col, tile.row, 0, false)) return;
    // Keeps two random bits and sets 0x20, which leaves the four diagonal facings 32, 96, 160 and
    // 224.
    const auto direction = uint8_t((Rand() & 0xC0) | 0x20);
    int32_t x = 0, y = 0;
    TileToPixel(&tile, &x, &y);
    if (AddCreature(x * 65536, y * 65536, kFishType, 0, direction, 0, nullptr)) ++m_FishCount;
}

// Places the floes once per spell of ice. m_IceSpawned blocks repeats and is cleared when the ice
// ends or no town is shown, so the next spell starts afresh.
void CLightningView::SpawnIceAnimations(uint32_t /*now*/) {
    constexpr int kSingleAnimType = 18;
    // A floe's delay comes from its place: pixel x 2500 and y 1200 give 3700 % 3000 = 700.
    constexpr int32_t kFadeInRate = 128, kFadeSpreadMs = 3000;
    const CTown* town = ShownTown();
    if (!town || !(town->situation & TownSituation::kIce)) {
        m_IceSpawned = 0;
        return;
    }
    if (m_IceSpawned) return;
    m_IceSpawned = 1;
    // Ice floes over a grid of the harbour's water, one per cell at most.
    for (int32_t gy = 0; gy <= 280; gy += 20)
        for (int32_t gx = 0; gx <= 140; gx += 10) {
            // The random shift stays smaller than the grid spacing, so neighbouring cells do not
            // mix. Scaling brings the result to columns 3 to 124 and rows 6 to 219.
            const int32_t col = (Rand() % 7 + gx) * 121 / 146 + 3;
            const int32_t row = (Rand() % 13 + gy) * 213 / 292 + 6;
            // The size decides both how much open water is needed and which value the figure gets:
            // s = 2 gives 711. With ambient life off, floes keep to size 1.
            const int32_t s = m_AmbientEnabled ? Rand() % 3 + 1 : 1;
            if (!IsWaterArea(col, row, s, true)) continue;
            const IsoTile tile{col, row};
            int32_t x = 0, y = 0;
            TileToPixel(&tile, &x, &y);
            CCreature* floe = AddCreature(x * 65536, y * 65536, kSingleAnimType, uint32_t(s * 256 + 199), 32, 0, nullptr);
            // The floes fade in one after another across the harbour.
            if (floe && g_oneShotFade) g_oneShotFade(*floe, uint32_t(std::abs(x + y) % kFadeSpreadMs), kFadeInRate);
        }
}

// --- Weather particles ----------------------------------------------------------------

void CLightningView::SetWeatherCount(uint32_t count, bool now) {
    m_WeatherCount = std::min<uint32_t>(count, kWeatherSlots);
    if (now) m_WeatherTarget = m_WeatherCount;
    if (m_WeatherCount > 0) {
        const uint8_t kind = WeatherKind();
        // The more particles, the shorter the interval: a count of 100 gives 90 for rain and 25
        // for snow.
        m_WeatherInterval = (kind == kRainType ? 9000u : 2500u) / m_WeatherCount;
        for (uint32_t i = 0; i < m_WeatherCount; ++i)
            if (!m_Weather[i]) m_Weather[i] = CreateCreature(kind);
    } else {
        m_WeatherInterval = 0;
    }
    if (!now) return;
    // The index stays put while a falling particle stands at i, so the loop relies on each removal
    // lowering m_WeatherActive. With 5 falling and a count of 2, three passes at i = 2 bring the
    // falling ones down to 2.
    for (uint32_t i = m_WeatherCount; i < kWeatherSlots;) {
        CCreature* p = m_Weather[i];
        if (p && i < m_WeatherActive) {
            // The last falling one takes its place and is looked at next.
            if (m_Creatures.GetAt(p->GetSlot()) == p)
                OnCreatureRemoved(p->GetSlot());
            else
                ReleaseWeatherParticle(i);
            continue;
        }
        // From here on the entry is an idle particle or null, and deleting null does nothing.
        delete p;
        m_Weather[i] = nullptr;
        ++i;
    }
}

// Deletes one falling particle and keeps the rest packed in places 0 to m_WeatherActive - 1. The
// position must lie within that range.
void CLightningView::ReleaseWeatherParticle(uint32_t position) {
    // A particle that is not in the table (its slot went elsewhere) only
    // leaves the falling ones.
    CCreature* p = m_Weather[position];
    const uint32_t last = --m_WeatherActive;
    // The last falling one fills the gap. p was saved before, because this place now holds another
    // particle.
    std::swap(m_Weather[position], m_Weather[last]);
    delete p;
    m_Weather[last] = nullptr;
}

void CLightningView::KeepInsideEdge(CCreature& particle, const Rect& rect) {
    const Rect v{m_ScrollX, m_ScrollY, m_ScrollX + GetWidth(), m_ScrollY + GetHeight()};
    // A strip is recognised by sharing its edges with the view. A rectangle covering the whole
    // view, or a strip along the bottom, leaves the particle where it is.
    const bool fullWidth = rect.left == v.left && rect.right == v.right;
    const bool fullHeight = rect.top == v.top && rect.bottom == v.bottom;
    const bool top = fullWidth && rect.top == v.top && !fullHeight;
    const bool left = fullHeight && rect.left == v.left && !fullWidth;
    const bool right = fullHeight && rect.right == v.right && !fullWidth;
    CreatureFrame f;
    if ((!top && !left && !right) || !particle.GetCurrentFrame(f)) return;
    // A particle started in a strip just come into sight shows whole at its
    // edge rather than cut by it.
    int32_t x = 0, y = 0;
    particle.GetPosition(x, y);
    if (top && y + f.offsetY < v.top) y = v.top - f.offsetY;
    if (left && x + f.offsetX < v.left) x = v.left - f.offsetX;
    // With the right edge at 800 and a frame 16 wide at offset -8, x = 795 would reach 803 and is
    // moved to 792.
    if (right && x + f.offsetX + f.source.width > v.right) x = v.right - f.offsetX - f.source.width;
    particle.Reposition(x, y, particle.direction);
    particle.Invalidate();
}

// Starts up to n particles within the rectangle, stopping early at m_WeatherCount. The result is
// the number now falling, not the number started.
int32_t CLightningView::SpawnWeatherParticles(const Rect* rect, int32_t n) {
    // An empty rectangle has no place to start one.
    if (!rect || rect->Width() <= 0 || rect->Height() <= 0) return int32_t(m_WeatherActive);
    const uint8_t kind = WeatherKind();
    const int32_t w = rect->Width(), h = rect->Height();
    while (n > 0 && m_WeatherActive < m_WeatherCount) {
        // One random number feeds place, speed and drift, so they are not independent. With r =
        // 1234 and an area of 800 by 600, the offsets are 434 and 34, the speed is 46, and the
        // drift is 4 for rain or -11 for snow.
        const int32_t r = Rand();
        const int32_t x = rect->left + r % w, y = rect->top + r % h;
        const int32_t speed = 60 - r % 20;
        const int32_t drift = kind == kRainType ? r % 60 - 30 : r % 10 - 15;
        // Speed goes in the top byte and drift in the one below, a negative drift as its two's
        // complement: 46 and -11 give 0x2EF50000.
        const uint32_t param = ((uint32_t(speed) << 8) | uint8_t(drift)) << 16;
        // A reference to the first idle place, so a particle created below is stored in the list
        // directly.
        CCreature*& p = m_Weather[m_WeatherActive];
        // An idle particle may remain from the other kind of weather; it is exchanged here, when
        // its turn comes.
        if (!p || p->GetClassFlags() != kind) {
            delete p;
            p = CreateCreature(kind);
        }
        if (!p) break;
        // The table deletes a figure it has no index for.
        if (!AddCreature(x * 65536, y * 65536, kind, param, 0, 0, p)) {
            // Cleared so that the list keeps no pointer to the deleted particle.
            p = nullptr;
            break;
        }
        KeepInsideEdge(*p, *rect);
        // Raised only once the particle is in the table, so a failed start leaves the falling
        // range unchanged.
        ++m_WeatherActive;
        --n;
    }
    return int32_t(m_WeatherActive);
}

} // namespace velmora
