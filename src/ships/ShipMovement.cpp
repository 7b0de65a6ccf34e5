// How a ship gets a sea path and follows it tick by tick: placing it in a
// town, planning, setting out, steering along the path in 16.16 fixed point
// with a compass heading, arriving, halting and restoring paths after a load.

#include "ships/Ship.h"

#include "ships/SeaNavigator.h"
#include "ships/ShipManager.h"
#include "sim/GameView.h"
#include "world/TownTable.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Just under half a pixel, so a centred ship has nearly equal slack on both sides before it enters
// a neighbouring pixel. SetCourse relies on this start.
constexpr int32_t kMidPixel = 0x7FFF;

// The approach point of a town in play ((0, 0) for anything else).
ChartPoint TownApproach(const CWorld& world, const CTownTable& towns, uint32_t town) {
    if (town >= world.GetTownCount()) return {};
    // Towns in play are numbered separately from the chart's table, so the index goes through
    // townTableIndex first.
    const TownTableEntry& p = towns.Get(world.townTableIndex[town]);
    return {static_cast<int16_t>(p.approachX), static_cast<int16_t>(p.approachY)};
}

// Packs a chart pixel into the high 16 bits and its fraction into the low 16. Going through
// uint16_t keeps a negative coordinate from spilling over: pixel 3 with fraction 0x7FFF gives
// 0x00037FFF, and pixel -1 with fraction 0 gives 0xFFFF0000.
int32_t Fixed(int chart, int32_t fraction) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(chart)) << 16 |
                                static_cast<uint32_t>(fraction & 0xFFFF));
}

// The local player's own ships tell the chart to redraw their routes.
bool IsLocal(const CShip& s, uint32_t localMerchant) { return s.owner == localMerchant; }

// An owner without a merchant record counts as not human.
bool IsHumanMerchantShip(const CWorld& world, const CShip& s) {
    const CMerchant* m = world.GetMerchant(s.owner);
    return m && m->IsHuman();
}

} // namespace

// Writes the position only. Steps, path, change flags and the ship's place in the x-ordered links
// stay as they were, so a caller that needs them updated does that itself.
void CShip::SetChartPos(int x, int y, uint16_t fraction) {
    posX = Fixed(x, fraction);
    posY = Fixed(y, fraction);
}

// Turns a direction into one of 16 codes: 1 points to smaller x, 5 to smaller y, 9 to larger x, 13
// to larger y. The signs pick a quadrant and the ratio of the two sides picks an offset of 0 to 4
// within it. For dx 10, dy -3 the base is 5, a is 3 and b is 10; 3/10 lies between about 0.196 and
// 0.589, so the offset is 3 and the code 8. A zero vector yields 5.
uint8_t HeadingCode(int32_t dx, int32_t dy) {
    int base;
    if (dx <= 0 && dy <= 0) base = 1;
    else if (dx > 0 && dy <= 0) base = 5;
    else if (dx > 0) base = 9;
    else base = 13;
    // Widened before taking the absolute value, because the lowest 32-bit value has no positive
    // counterpart and the products below exceed 32 bits.
    const int64_t ax = std::abs(static_cast<int64_t>(dx)), ay = std::abs(static_cast<int64_t>(dy));
    // Quadrants 1 and 9 start on the x axis and the other two on the y axis. Swapping the sides
    // lets one set of thresholds serve all four.
    const bool xFirst = base == 1 || base == 9;
    const int64_t a = xFirst ? ax : ay, b = xFirst ? ay : ax;
    int offset;
    if (a > b)
        offset = b * 65536 > a * 38604 ? 2 : (b * 65536 > a * 12868 ? 1 : 0);
    else
        offset = a * 65536 > b * 38604 ? 2 : (a * 65536 > b * 12868 ? 3 : 4);
    // The last quadrant's offset 4 gives 17, which wraps to 1, the code where the first quadrant
    // begins.
    return static_cast<uint8_t>((base + offset) & 15);
}

// Resets voyage, crew and links for a ship lying in a town, while cargo, weapons and hull are
// kept. The x links are simply overwritten and the neighbours are not told, so a ship that is
// still linked must be detached beforehand.
void CShip::PlaceInTown(const CWorld& world, const CTownTable& towns, uint8_t townIndex) {
    convoy = prevByX = nextByX = kNoIndex;
    const ChartPoint a = TownApproach(world, towns, townIndex);
    SetChartPos(a.x, a.y, 0);
    path.reset();
    ownPath = 0;
    stepX = stepY = speed = 0;
    pathIndex = 0;
    arrivalTick = 0;
    fromTown = destTown = town = townIndex;
    changeFlags = kShipChangedAll;
    chaseTarget = kNoIndex;
    crew = 0;
    captain = kNoIndex;
    supplies = 0;
    departureTick = world.tick;
    contacts[0] = contacts[1] = kNoIndex;
}

// Plans from the ship's present pixel to a town, or to the point x, y when toTown is not a town in
// play; destTown is then 255. The ship is left with zero steps: it gets a course when Move finds
// it on the pixel of point 0 and ReachPoint turns it towards point 1.
void CShip::PlanRoute(const SeaWay& sea, uint32_t toTown, int x, int y, uint16_t shipIndex) {
    std::vector<ChartPoint> input{{ChartX(), ChartY()}, {}};
    if (toTown < sea.world.GetTownCount()) {
        input[1] = TownApproach(sea.world, sea.towns, toTown);
        destTown = static_cast<uint8_t>(toTown);
    } else {
        input[1] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
        destTown = 255;
    }
    posX = Fixed(ChartX(), kMidPixel);
    posY = Fixed(ChartY(), kMidPixel);
    pathIndex = replanIndex = 0;
    stepX = stepY = 0;
    path.reset();
    ownPath = 0;
    SeaRoutePtr route;
    // ownPath keeps FindRoute's answer. CopyCourse reads it later to choose between duplicating
    // the route and sharing it.
    ownPath = sea.navigator.FindRoute(sea.world, sea.towns, input, route) ? 1 : 0;
    path = std::move(route);
    // Without a route the travel time is 0, so the arrival tick is the current one.
    arrivalTick = static_cast<int32_t>(sea.world.tick + GetTravelTicks(path.get()));
    if (IsLocal(*this, sea.localMerchant)) GameView().FreeShipRoute(shipIndex);
}

// Starts a voyage from the town's approach point. A path that was planned earlier is kept along
// with its arrival tick; only a ship without one gets a new route to destTown.
void CShip::SetOut(const CWorld& world, const CTownTable& towns, const CSeaNavigator& navigator) {
    fromTown = town;
    stepX = stepY = 0;
    const ChartPoint a = TownApproach(world, towns, town);
    SetChartPos(a.x, a.y, 0);
    if (!path) {
        SeaRoutePtr route;
        ownPath = navigator.FindRoute(world, towns, {a, TownApproach(world, towns, destTown)}, route) ? 1 : 0;
        path = std::move(route);
        arrivalTick = static_cast<int32_t>(world.tick + GetTravelTicks(path.get()));
    }
    pathIndex = replanIndex = 0;
    // Codes 0 to 7 turn by half of eight, so 1 becomes 5 and 6 becomes 2; codes from 8 up become
    // 2.
    heading = heading >= 8 ? 2 : static_cast<uint8_t>((heading - 4) & 7);
}

// Splits the leg into n equal ticks. With dx 10 and speed 160, n is 1 + 128 * 10 / 160 = 9 and
// stepX is (655360 + 32768) / 9 = 76458. Nine steps from the middle of pixel 0 end just below
// pixel 11, so the ship stands in pixel 10 on the ninth tick. The added half pixel only works out
// if the ship starts centred, which is why ReachPoint recentres it first.
void CShip::SetCourse(uint32_t speedValue, int x, int y) {
    const int64_t dx = x - ChartX();
    const int64_t dy = y - ChartY();
    const double len = std::sqrt(static_cast<double>(dx * dx + dy * dy));
    // A stopped ship (speed 0) still gets a finite leg.
    const int64_t n = 1 + static_cast<int64_t>(128.0 * len / static_cast<double>(speedValue ? speedValue : 1));
    auto step = [n](int64_t d) -> int32_t {
        // An axis with no distance must stay still; the rounding term alone would make it drift.
        if (d == 0) return 0;
        return static_cast<int32_t>(d > 0 ? (d * 65536 + 0x8000) / n : (d * 65536 - 0x7FFF) / n);
    };
    stepX = step(dx);
    stepY = step(dy);
    heading = HeadingCode(stepX, stepY);
}

namespace {
// The rarer steps of a tick at sea stand apart from the common one (a ship
// sailing on along its leg), which then runs in a few registers.

// A ship at sea without a path.
[[gnu::noinline]] bool SailWithoutPath(CShip& s, const SeaWay& sea, uint16_t shipIndex, RouteRequest* ask) {
    const CWorld& world = sea.world;
    // Other ships without a path just lie where they are. For a human's ship, the test below
    // spreads requests over 64 ticks: ship 70 asks at ticks 6, 70, 134 and so on.
    if (IsHumanMerchantShip(world, s)) {
        s.hostile = 0;
        // A human's ship stranded at sea keeps asking for a route home
        // or to its goal; the route is planned when the answer arrives,
        // on every machine alike.
        if (ask && ((shipIndex ^ world.tick) & 63) == 0) {
            // The merchant pointer needs no check here, since IsHumanMerchantShip has already
            // found the record.
            const uint8_t target = s.destTown < world.GetTownCount() ? s.destTown : world.GetMerchant(s.owner)->homeTown;
            const ChartPoint a = TownApproach(world, sea.towns, target);
            *ask = RouteRequest{shipIndex, target, a.x, a.y};
        }
    }
    return true;
}

// The ship has reached the point its path's `pathIndex` names: on to the
// next one, or at the path's end into a town, or adrift without a path.
[[gnu::noinline]] bool ReachPoint(CShip& s, const SeaWay& sea, uint16_t shipIndex, int count) {
    const CWorld& world = sea.world;
    ++s.pathIndex;
    if (s.pathIndex < count) {
        // Drops the fraction left over from the finished leg, so that rounding errors do not add
        // up from leg to leg and SetCourse starts from the centre.
        s.posX = Fixed(s.ChartX(), kMidPixel);
        s.posY = Fixed(s.ChartY(), kMidPixel);
        const uint32_t speed = s.GetSpeed();
        const ChartPoint nextPoint = s.path.At(s.pathIndex).point;
        s.SetCourse(speed, nextPoint.x, nextPoint.y);
        if ((speed ^ static_cast<uint32_t>(s.speed)) & ~0xFu) s.changeFlags |= kShipChangedMove;
        // The field holds a scaled figure, not the result of GetSpeed: 150 is stored as 150 * 64 /
        // 115 + 4 = 87. The course above is set with the unscaled speed.
        s.speed = static_cast<int32_t>(speed * 64 / 115 + 4);
        return true;
    }

    s.changeFlags |= kShipChangedMove;
    s.stepX = s.stepY = s.speed = 0;
    ChartPoint approach;
    // A result of kChartTowns or more means that no town lies here.
    const uint32_t found = FindTownAtPosition(world, sea.towns, s.ChartX(), s.ChartY(), &approach);
    if (found < kChartTowns) {
        s.changeFlags |= kShipChangedState | kShipChangedTown;
        if (s.hostile) {
            // A hostile ship that came along a path of several points goes into battle at the town
            // and leaves the sailing state. With a single-point path it remains at sea without a
            // town.
            if (count > 1) {
                s.state = kShipInBattle;
                s.town = static_cast<uint8_t>(found);
                return false;
            }
            s.town = s.destTown = 255;
            return true;
        }
        // A peaceful arrival snaps to the exact approach point. The path stays attached, and false
        // tells the caller that the ship is no longer sailing.
        s.SetChartPos(approach.x, approach.y, 0);
        s.town = static_cast<uint8_t>(found);
        return false;
    }
    // The path ended in open water. Once it is dropped, later ticks go through SailWithoutPath.
    s.path.reset();
    s.ownPath = 0;
    s.arrivalTick = 0;
    if (IsLocal(s, sea.localMerchant)) GameView().FreeShipRoute(shipIndex);
    s.changeFlags |= kShipChangedTown;
    if (IsHumanMerchantShip(world, s))
        GameView().InterruptForEvent(s.owner, 0, s.ChartX(), s.ChartY(), 8, shipIndex);
    return true;
}
} // namespace

// Gives the bound below which owners lose hull this tick: all merchants on every fourth tick,
// nobody on the others. Ships whose owner number is at or above the merchant count therefore never
// wear in Move.
uint32_t HullWearBelow(const CWorld& world) { return (world.tick & 3) == 0 ? world.GetMerchantCount() : 0; }

// Works out the wear bound for a single ship. A loop over many ships can compute it once per tick
// and call the other overload.
bool CShip::Move(const SeaWay& sea, uint16_t shipIndex, RouteRequest* ask) {
    return Move(sea, shipIndex, HullWearBelow(sea.world), ask);
}

// Runs one tick at sea: wear, then the step, then the test for the next path point. False means
// either that the hull is gone or that the ship reached a town or battle, so a caller has to look
// at hull to tell these apart.
bool CShip::Move(const SeaWay& sea, uint16_t shipIndex, uint32_t wearBelow, RouteRequest* ask) {
    if (owner < wearBelow) --hull;
    if (hull <= 0) return false;
    if (!path) return SailWithoutPath(*this, sea, shipIndex, ask);

    // Whether the ship has crossed into another pixel follows no pattern the
    // processor could learn over hundreds of ships: the mark is set without
    // a branch.
    const uint32_t oldX = static_cast<uint32_t>(posX), oldY = static_cast<uint32_t>(posY);
    // Added as unsigned numbers, because signed overflow would be undefined behaviour.
    posX = static_cast<int32_t>(oldX + static_cast<uint32_t>(stepX));
    posY = static_cast<int32_t>(oldY + static_cast<uint32_t>(stepY));
    // Only a change in the upper halves survives the shift: 0x0003FFF0 plus 0x20 is 0x00040010,
    // which differs in the pixel part, while a move within one pixel leaves 0.
    const uint32_t crossed = ((static_cast<uint32_t>(posX) ^ oldX) | (static_cast<uint32_t>(posY) ^ oldY)) >> 16;
    changeFlags = static_cast<uint16_t>(changeFlags | (crossed != 0 ? kShipChangedPos : 0));

    const ShipPath::Ahead ahead = path.At(pathIndex);
    const int count = ahead.count;
    if (pathIndex >= count) return true;
    // A replanIndex of 0 means none is set. It is dropped once the ship is more than 72 pixels
    // from that point on either axis.
    if (replanIndex >= 1 && replanIndex <= count - 1) {
        const ChartPoint& r = path->points[replanIndex];
        if (std::abs(r.x - ChartX()) > 72 || std::abs(r.y - ChartY()) > 72) replanIndex = 0;
    }
    // Both axes must stand on the point's pixel in the same tick, which is what SetCourse's
    // rounding arranges for.
    if (ChartX() != ahead.point.x || ChartY() != ahead.point.y) return true;
    return ReachPoint(*this, sea, shipIndex, count);
}

void CShip::ClearPath(uint32_t localMerchant, uint16_t shipIndex) {
    path.reset();
    ownPath = 0;
    if (IsLocal(*this, localMerchant)) GameView().FreeShipRoute(shipIndex);
    pathIndex = replanIndex = 0;
}

// Stops the ship where it is and makes its current town the destination. The return value is that
// town field, 255 included.
uint8_t CShip::Halt(uint32_t localMerchant, uint16_t shipIndex) {
    ClearPath(localMerchant, shipIndex);
    arrivalTick = 0;
    changeFlags |= kShipChangedMove | kShipChangedState | kShipChangedTown;
    SetChartPos(ChartX(), ChartY(), 0);
    stepX = stepY = speed = 0;
    pathIndex = replanIndex = 0;
    destTown = town;
    return town;
}

// Moves only the position, to the first valid one of current, departure and destination town, or
// else to town 0. The town fields themselves are not corrected.
void CShip::PutAtTown(const CWorld& world, const CTownTable& towns) {
    const uint32_t count = world.GetTownCount();
    uint32_t t = 0;
    if (town < count) t = town;
    else if (fromTown < count) t = fromTown;
    else if (destTown < count) t = destTown;
    const ChartPoint a = TownApproach(world, towns, t);
    SetChartPos(a.x, a.y, 0);
    changeFlags |= kShipChangedPos;
}

void CShip::CopyCourse(const CShip& other) {
    // Does nothing if this ship already has a path or the other has none, so an existing course is
    // never replaced.
    if (path || !other.path) return;
    posX = other.posX;
    posY = other.posY;
    stepX = other.stepX;
    stepY = other.stepY;
    speed = other.speed;
    pathIndex = other.pathIndex;
    replanIndex = other.replanIndex;
    if (other.ownPath) {
        // A route of the other ship's own is duplicated, so a change to one ship's points cannot
        // reach the other. Other routes are shared through the pointer.
        path = std::make_shared<SeaRoute>(*other.path);
        ownPath = 1;
    } else {
        path = other.path;
        ownPath = 0;
    }
}

namespace {
// Whether a ship on its current leg reaches point P exactly.
bool OnCourse(const CShip& s, ChartPoint p) {
    const int64_t tx = static_cast<int64_t>(p.x) * 65536, ty = static_cast<int64_t>(p.y) * 65536;
    // Rebuilds the signed position from its halves in 64 bits, so that the products with the tick
    // count below cannot overflow.
    const int64_t px = static_cast<int16_t>(static_cast<uint32_t>(s.posX) >> 16) * int64_t{65536} +
                       (static_cast<uint32_t>(s.posX) & 0xFFFF);
    const int64_t py = static_cast<int16_t>(static_cast<uint32_t>(s.posY) >> 16) * int64_t{65536} +
                       (static_cast<uint32_t>(s.posY) & 0xFFFF);
    auto chart = [](int64_t v) { return static_cast<int64_t>(std::floor(static_cast<double>(v) / 65536.0)); };
    if (s.stepX != 0 && s.stepY != 0) {
        // Each axis gives its own estimate of the arrival tick, and the true one lies near them.
        // The search covers that span plus two ticks for truncation, and never looks into the
        // past.
        const int64_t ix = (tx - px) / s.stepX, iy = (ty - py) / s.stepY;
        const int64_t from = std::max<int64_t>(0, std::min(ix, iy));
        const int64_t to = std::max(ix, iy) + 2;
        // A leg never takes more ticks than this; a damaged record is off course.
        if (to - from > 1 << 16) return false;
        for (int64_t i = from; i <= to; ++i)
            if (chart(px + i * s.stepX) == p.x && chart(py + i * s.stepY) == p.y) return true;
        return false;
    }
    // The idle axis must already match the point, and the moving one must be on it or heading
    // towards it.
    if (s.stepX != 0) return p.y == s.ChartY() && (s.stepX > 0 ? p.x >= s.ChartX() : p.x <= s.ChartX());
    if (s.stepY != 0) return p.x == s.ChartX() && (s.stepY > 0 ? p.y >= s.ChartY() : p.y <= s.ChartY());
    return p.x == s.ChartX() && p.y == s.ChartY();
}
} // namespace

// Keeps a loaded path if the current leg still leads to its next point, and otherwise plans again
// to the same goal.
void CShip::RestorePath(const SeaWay& sea, CShipManager& ships, uint16_t shipIndex) {
    if (!path) return;
    if (pathIndex < path->Count() && OnCourse(*this, path->points[pathIndex])) return;
    // The cast turns negative coordinates into large ones, so one comparison catches both ends of
    // the chart.
    if (static_cast<uint16_t>(ChartX()) > 2400 || static_cast<uint16_t>(ChartY()) > 1800) {
        // The ship leaves the x-ordered links before its x changes and is inserted again
        // afterwards; moving it while linked would break their order.
        ships.DetachShipLinks(shipIndex);
        SetChartPos(100, 100, 0);
        ships.InsertByX(shipIndex, kNoIndex);
    }
    // Copied by value, because PlanRoute discards the old path. It serves as the goal when
    // destTown is no town in play.
    const ChartPoint last = path->points.empty() ? ChartPoint{ChartX(), ChartY()} : path->points.back();
    PlanRoute(sea, destTown < sea.world.GetTownCount() ? destTown : 255, last.x, last.y, shipIndex);
}

void CShip::RepathToNearestOpenTown(const SeaWay& sea, const CShipManager& ships, uint16_t shipIndex,
                                    uint32_t avoidTown) {
    const CWorld& world = sea.world;
    uint32_t closed = 0x4000E00;
    const CConvoy* c = ships.GetConvoy(convoy);
    if ((shipClass & 3) < 2 || (c && c->classMask >= 2)) closed |= 0x1;
    uint32_t best = 0;
    int bestDistance = 1 << 30;
    for (uint32_t t = 0; t < world.GetTownCount(); ++t) {
        if (t == avoidTown || (world.GetTown(t)->situation & closed)) continue;
        // Distance is measured from the avoided town, not from the ship. On a tie the lower town
        // index wins, and if every town is ruled out the ship heads for town 0.
        const int d = world.GetTownDistance(t, avoidTown);
        if (d < bestDistance) {
            bestDistance = d;
            best = t;
        }
    }
    PlanRoute(sea, best, 0, 0, shipIndex);
}

int TownIndexAtPosition(const CWorld& world, const CTownTable& towns, int x, int y) {
    ChartPoint out;
    const uint32_t t = FindTownAtPosition(world, towns, x, y, &out);
    return t < kChartTowns ? static_cast<int>(t) : -1;
}

// Measures a route with the same 16 and 7 weights as GetTravelTicks and squeezes it into a byte. A
// sum of 5200 gives (320 + 288) >> 8 = 2. A null route gives 0 and an existing one at least 1, so
// 0 stands for no route; long ones stop at 255.
uint8_t GetRouteDistanceByte(const SeaRoute* route) {
    if (!route) return 0;
    int64_t s = 0;
    for (size_t i = 1; i < route->points.size(); ++i) {
        const int dx = std::abs(route->points[i].x - route->points[i - 1].x);
        const int dy = std::abs(route->points[i].y - route->points[i - 1].y);
        s += 16 * std::max(dx, dy) + 7 * std::min(dx, dy);
    }
    return static_cast<uint8_t>(std::min<int64_t>(255, (32 * s / 520 + 288) >> 8));
}

} // namespace velmora
