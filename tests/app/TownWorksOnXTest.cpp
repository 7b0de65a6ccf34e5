// The player's home town at work in the real program on a virtual X server,
// in saved one-player games at a quick pace. In one, his wooden house is
// just built, a rival's brewery without its business stands beside it, the
// house catches fire a few days on, the town has begun a new piece of its
// wall (one the old ring does not stand in front of) and the yard builds him
// a ship: the grabs show the house burning, the rival's brewery still, the
// wall rising piece by piece, the tavern's chimney smoking and the yard at
// work. In the other, he orders a grain farm and a wooden house through the
// build menu as a player does: their sites appear, the house rises out of
// its site and the finished farm's field shows its growth stages days
// apart. The first game's buildings lie where the view opens on the town;
// in the second the player scrolls to open ground for his farm where the
// view's first look shows none.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
// First: the tile geometry comes before the X headers.
#include "app/TownOnX.h"

#include "rules/BuildingCommands.h"
#include "rules/BuildingFires.h"
#include "rules/GameCommand.h"
#include "rules/Shipyard.h"
#include "rules/TownBuildings.h"
#include "sidemenus/SideMenuBuild.h"
#include "world/BuildingKinds.h"
#include "world/Business.h"
#include "world/Event.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownUnit.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

using namespace velmora;
using namespace velmora::test;
using namespace velmora::test::xgrab;

namespace {

constexpr uint8_t kBrewery = 6, kGrainFarm = 9, kWoodenHouse = 27;
// The wooden house's button in the build menu's list of a merchant's
// houses: after the warehouse.
constexpr int kWoodenHouseButton = 1;
// The tavern as the town's plan hands it to the view.
constexpr int kTavernObject = 2;
constexpr uint8_t kTownPays = 255;
// Fifteen milliseconds a tick, under four seconds a day: the wall rises
// within the test, and the house burns for a few seconds.
constexpr uint32_t kQuickPace = 15;
// Eight milliseconds a tick, two seconds a day: the builders raise the farm
// in ten days and the house as well, and the field takes a day a stage.
constexpr uint32_t kBuildPace = 8;
// The house catches fire once the view has been grabbed a few times.
constexpr uint32_t kFireAfterTicks = 3 * kTicksPerDay;

// Grid cells of what the shaped game holds; -1 when it could not be made.
struct Cell {
    int row = -1, col = -1;
};
Cell g_house, g_brewery, g_wall, g_yard, g_tavern;
// The plots the player orders his farm and his house on through the build
// menu, and the farm's button in the menu's list of farms; the farm's
// plots to choose from, each with the house's plots on the ground it leaves.
Cell g_farmPlot, g_housePlot;
std::vector<std::pair<Cell, std::vector<Cell>>> g_buildPlots;
int g_farmButton = -1;
// Where the shaping of the game stopped short, to say so.
std::string g_shortOf;

// The map tile of a grid cell: the grid's rows run along the map's columns.
std::pair<int, int> TileOf(const HomeTown& home, Cell c) {
    return {c.row + int(home.map.gridCol), c.col + int(home.map.gridRow)};
}

// The view's top-left map tile: where the view opens on the town until the
// test scrolls it.
std::pair<int, int> g_corner;

// Where a grid cell shows on the screen while the view's top-left tile is
// `g_corner`.
std::pair<int, int> ScreenOf(const HomeTown& home, Cell c) {
    const auto [col, row] = TileOf(home, c);
    return TileOnScreen(col, row, g_corner.first, g_corner.second);
}

// The part of the screen the test reads around a building's anchor: so
// far left, up, right and down of it.
struct Box {
    int left, up, right, down;
};
constexpr Box kFieldBox{60, 40, 60, 30}, kHouseBox{50, 90, 50, 20}, kBreweryBox{40, 90, 40, 0},
    kWallBox{60, 80, 60, 20}, kYardBox{70, 100, 30, 0};
// The tavern's chimney smoke rises over its roof, right above its anchor;
// the path and its walkers pass further left.
constexpr Box kSmokeBox{10, 105, 14, -50};
// A wooden house's own pixels over its site, clear of the walkers beside it.
constexpr Box kRisingBox{28, 70, 28, 10};
// A grain farm's field right of its anchor, clear of the farmhouse behind
// it, and the farmhouse, whose white walls show whole (some 310 pixels of
// them) once it is finished; a chicken or a pig of the yard in front of
// them adds or hides a few.
constexpr Box kFieldOnlyBox{-15, 40, 45, -12}, kFarmhouseBox{22, 81, 18, -34};
// Both of them: what of the farm must show in the view (the rest of its
// picture may reach past the view's edge).
constexpr Box kFarmReadBox{22, 81, 45, -12};
constexpr int kWholeFarmhouseWalls = 260;
// The top bar's date.
constexpr int kDateLeft = 680, kDateTop = 10, kDateRight = 752, kDateBottom = 30;

// A box placed at a cell's anchor on the screen.
struct Area {
    int left, top, right, bottom;
};
Area AreaOf(const HomeTown& home, Cell c, Box b) {
    const auto [x, y] = ScreenOf(home, c);
    return {x - b.left, y - b.up, x + b.right, y + b.down};
}

// Whole in the view as the game loads, its anchor clear of the news lines'
// corner (their pixels are left out of what is read), and apart from the
// boxes already `taken` by a few pixels (an image reaches a little beyond
// the part the test reads).
bool FreeInView(Area a, Box b, const std::vector<Area>& taken) {
    constexpr int kGap = 2;
    if (a.left < kViewLeft || a.right > kViewRight || a.top < kViewTop || a.bottom > kViewBottom) return false;
    if (a.left + b.left < kNewsRight && a.top + b.up < kNewsBottom) return false;
    return std::none_of(taken.begin(), taken.end(), [&](const Area& t) {
        return a.left < t.right + kGap && t.left < a.right + kGap && a.top < t.bottom + kGap && t.top < a.bottom + kGap;
    });
}

// The screen distance of a box's anchor from the middle of the view.
int FromTheMiddle(const HomeTown& home, Cell c) {
    const auto [x, y] = ScreenOf(home, c);
    const int dx = x - (kViewLeft + kViewRight) / 2, dy = y - (kViewTop + kViewBottom) / 2;
    return dx * dx + dy * dy;
}

// The free sites of `kind` (in one of the `facings`) on the town's ground
// as it stands now that pass `shown` and, where `accepts` is given, ones it
// accepts, nearest to the view's middle first: the generated ground decides
// where the buildings go, not fixed tiles.
std::vector<Cell> SitesWhere(const HomeTown& home, const CTownGrid& ground, uint8_t kind,
                             const std::function<bool(Cell)>& shown, std::initializer_list<uint8_t> facings,
                             const std::function<bool(Cell)>& accepts) {
    std::vector<std::pair<int, Cell>> found;
    for (int r = 0; r < ground.rows; ++r)
        for (int c = 0; c < ground.cols; ++c) {
            if (std::none_of(facings.begin(), facings.end(), [&](uint8_t f) { return ground.IsSiteOf(r, c, kind, f); }) ||
                !shown({r, c}) || (accepts && !accepts({r, c})))
                continue;
            found.emplace_back(FromTheMiddle(home, {r, c}), Cell{r, c});
        }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Cell> sites;
    for (const auto& [distance, cell] : found) sites.push_back(cell);
    return sites;
}

// Those whose box the view shows whole, clear of what is `taken`.
std::vector<Cell> SitesInView(const HomeTown& home, const CTownGrid& ground, uint8_t kind, Box box,
                              const std::vector<Area>& taken, std::initializer_list<uint8_t> facings = {0},
                              const std::function<bool(Cell)>& accepts = {}) {
    return SitesWhere(
        home, ground, kind, [&](Cell at) { return FreeInView(AreaOf(home, at, box), box, taken); }, facings, accepts);
}

// The nearest of them to the view's middle; row -1 when there is none.
Cell FreeSiteInView(const HomeTown& home, const CTownGrid& ground, uint8_t kind, Box box, const std::vector<Area>& taken,
                    std::initializer_list<uint8_t> facings = {0}, const std::function<bool(Cell)>& accepts = {}) {
    const std::vector<Cell> sites = SitesInView(home, ground, kind, box, taken, facings, accepts);
    return sites.empty() ? Cell{} : sites.front();
}

// The view's top-left tile that shows a cell a little left of and above the
// view's middle, kept on the map, on an even row: the scroll that aims there
// may pass it by a few columns and rows, which moves the cell up and left.
std::pair<int, int> Centring(const HomeTown& home, Cell c) {
    const auto [col, row] = TileOf(home, c);
    return {std::clamp(col - kViewColumns / 2, 0, int(home.map.width) - kViewColumns),
            std::clamp(row - kViewRows / 2, 0, int(home.map.height) - kViewRows) & ~1};
}

// The building the merchant ordered at a cell, as the build menu orders it.
CTownBuilding* Order(CGameState& state, CTown& town, uint16_t me, Cell at, uint8_t kind) {
    ExecuteCommand(state, ToCommand(cmd::OrderBuildingByKind{uint8_t(me), uint8_t(town.index), uint8_t(at.row),
                                                             uint8_t(at.col), kind, 0}));
    for (CTownBuilding& b : town.buildings)
        if (b.row == at.row && b.col == at.col && b.kind == kind && b.owner == me) return &b;
    return nullptr;
}

// The building the merchant ordered at a cell, all but finished.
bool OrderAlmostBuilt(CGameState& state, CTown& town, uint16_t me, Cell at, uint8_t kind) {
    CTownBuilding* b = Order(state, town, me, at, kind);
    if (b) b->workLeft = std::min<uint8_t>(b->workLeft, 1);
    return b != nullptr;
}

// Whether a standing piece of the town's walls (its old ring, its gates
// and towers) is drawn in front of a new wall piece at `at`: it stands
// lower on the screen, within the piece's box and a tile beside it. Where
// the new ring runs behind the old one, the old blocks hide the new piece
// while it rises.
bool OldRingInFront(const HomeTown& home, const CTown& town, Cell at) {
    const auto [x, y] = ScreenOf(home, at);
    size_t steps = 0;
    for (uint16_t i = town.defenceHead; i < town.Capacity() && steps++ <= town.Capacity(); i = town.buildings[i].next) {
        const CTownBuilding& b = town.buildings[i];
        if (b.workLeft != 0) continue;
        const auto [ox, oy] = ScreenOf(home, {b.row, b.col});
        if (oy > y && oy - y <= kWallBox.up + kWallBox.down && std::abs(ox - x) < kWallBox.left + kTileWidth) return true;
    }
    return false;
}

// The planned wall piece the view shows whole nearest its middle, clear of
// what is `taken` and not behind the old ring, moved to the head of the
// town's plan: the town begins it first.
uint16_t PlanShownWallPieceFirst(const HomeTown& home, CTown& town, const std::vector<Area>& taken) {
    uint16_t* best = nullptr;
    int bestDistance = 1 << 30;
    size_t steps = 0;
    for (uint16_t* link = &town.wallPlanHead; *link < town.Capacity() && steps++ <= town.Capacity();
         link = &town.buildings[*link].next) {
        const CTownBuilding& b = town.buildings[*link];
        const Cell at{b.row, b.col};
        if (b.kind != kKindWallPiece || !FreeInView(AreaOf(home, at, kWallBox), kWallBox, taken) ||
            OldRingInFront(home, town, at))
            continue;
        if (const int d = FromTheMiddle(home, at); d < bestDistance) best = link, bestDistance = d;
    }
    if (!best) return kNoBuilding;
    const uint16_t piece = *best;
    *best = town.buildings[piece].next;
    town.buildings[piece].next = town.wallPlanHead;
    town.wallPlanHead = piece;
    return piece;
}

// Money for whatever the merchant builds, the materials in the town's
// market, and builders enough that every site in the town's queue gets its
// day's work, the town's own ones as well as his.
void ReadyToBuild(CGameState& state, CTown& town, uint16_t me) {
    state.world.GetMerchant(me)->cash = 100000000;
    for (int good : kBuildMaterialGoods) town.stock[size_t(good)] = 10000000;
    town.production[kBuildersUnit].workers = std::max<uint16_t>(town.production[kBuildersUnit].workers, 100);
}

std::function<void(CGameState&, uint16_t)> ShapeWorkingTown(const HomeTown& home) {
    return [&home](CGameState& state, uint16_t me) {
        const uint8_t homeTown = state.world.GetMerchant(me)->homeTown;
        CTown& town = *state.world.GetTown(homeTown);
        ReadyToBuild(state, town, me);

        // Every box the test reads lies apart from the others, so that what
        // one building does is not taken for another's doing.
        std::vector<Area> taken;
        const Cell yard{town.grid.site1.row, town.grid.site1.col};
        if (town.grid.site1.IsNone() || !FreeInView(AreaOf(home, yard, kYardBox), kYardBox, taken))
            return void(g_shortOf = "the yard is not in view");
        taken.push_back(AreaOf(home, yard, kYardBox));
        // The tavern's smoke, where the town's plan put the tavern.
        for (const Placed& p : home.placed)
            if (p.type == kTavernObject) g_tavern = {p.row, p.col};
        if (g_tavern.row < 0 || !FreeInView(AreaOf(home, g_tavern, kSmokeBox), kSmokeBox, taken))
            return void(g_shortOf = "the tavern's chimney is not in view");
        taken.push_back(AreaOf(home, g_tavern, kSmokeBox));

        // The town lays out a wall ring; the piece the view shows is begun
        // once the player's buildings stand.
        if (!town.GetBuilding(town.wallPlanHead))
            ExecuteCommand(state, ToCommand(cmd::LayOutWallRing{town.GetWallStage() + 1, int32_t(homeTown)}));
        const uint16_t piece = PlanShownWallPieceFirst(home, town, taken);
        if (piece == kNoBuilding) return void(g_shortOf = "no planned wall piece in view");
        const Cell wall{town.buildings[piece].row, town.buildings[piece].col};
        taken.push_back(AreaOf(home, wall, kWallBox));

        // The player's house, ordered as the build menu orders and finished
        // by the builders.
        g_house = FreeSiteInView(home, town.grid, kWoodenHouse, kHouseBox, taken);
        if (g_house.row < 0) return void(g_shortOf = "no site for the house in view");
        if (!OrderAlmostBuilt(state, town, me, g_house, kWoodenHouse)) return void(g_shortOf = "the house was not ordered");
        taken.push_back(AreaOf(home, g_house, kHouseBox));
        FinishAllConstruction(state, town);
        ExecuteCommand(state, ToCommand(cmd::ExtendWalls{kTownPays, int32_t(homeTown), 0}));
        if (town.buildings[piece].workLeft == 0) return void(g_shortOf = "the wall piece was not begun");
        g_wall = wall;
        uint16_t houseItem = kNoBuilding;
        for (uint16_t i = 0; i < town.Capacity(); ++i)
            if (town.buildings[i].row == g_house.row && town.buildings[i].col == g_house.col) houseItem = i;
        // A fire breaks out in it a few days on.
        CEvent& fire = *state.events.GetEvent(state.events.ScheduleIndex(state.world.tick + kFireAfterTicks));
        fire.type = EREIGNIS_BELAGERUNGSFEUER;
        fire.params.fill(0);
        fire.SetU16At(fire::kItem, houseItem);
        fire.SetU8At(fire::kTown, homeTown);
        fire.SetU8At(fire::kFirstRun, 1);

        // A rival's finished brewery beside them: he has no brewers there.
        uint16_t rival = 0;
        while (rival < state.world.GetMerchantCount() && (rival == me || state.world.GetMerchant(rival)->IsHuman())) ++rival;
        CKontor* office = rival < state.world.GetMerchantCount() ? state.world.FindKontor(rival, homeTown, true) : nullptr;
        if (!office) return void(g_shortOf = "no rival's office in the town");
        const Cell brewery = FreeSiteInView(home, town.grid, kBrewery, kBreweryBox, taken);
        if (brewery.row < 0) return void(g_shortOf = "no site for the brewery in view");
        const uint16_t item = town.AllocBuildingItem();
        if (item == kNoBuilding) return void(g_shortOf = "no room for the brewery in the town's list");
        town.buildings[item] = CTownBuilding{uint8_t(brewery.row), uint8_t(brewery.col), uint8_t(rival), kBrewery,
                                             office->firstBuilding, 0, 32};
        town.grid.PlaceOrientedBuilding(brewery.row, brewery.col, kBrewery);
        office->firstBuilding = item;
        office->UpdateFromBuildings(state.world);
        for (uint16_t k = office->firstBusiness; k != 0xFFFF && state.world.GetBusiness(k); k = state.world.GetBusiness(k)->next)
            state.world.GetBusiness(k)->workers = 0;
        g_brewery = brewery;

        // The yard builds him a ship.
        if (!OrderShip(state, town, me, 0, true)) return void(g_shortOf = "no ship ordered at the yard");
        g_yard = yard;
    };
}

// A game in which the player may build a grain farm and a wooden house in
// his home town; the plots he orders them on through the build menu, and
// the farm's place in the menu's list of farms.
std::function<void(CGameState&, uint16_t)> ShapeBuildingTown(const HomeTown& home) {
    return [&home](CGameState& state, uint16_t me) {
        CTown& town = *state.world.GetTown(state.world.GetMerchant(me)->homeTown);
        ReadyToBuild(state, town, me);
        // The town's own sites are finished: his are the builders' only
        // work.
        FinishAllConstruction(state, town);
        // The build menu lists only the farms a town works well; his home
        // town is made one that grows grain well.
        uint16_t& grain = town.production[kGrainFarm].typeEfficiency;
        grain = std::max<uint16_t>(grain, CSideMenu_Build::kProductionShown + 100);
        int listed = 0;
        for (int kind : CSideMenu_Build::ProductionKinds(3)) {
            if (town.production[size_t(kind)].typeEfficiency <= CSideMenu_Build::kProductionShown) continue;
            if (kind == kGrainFarm) g_farmButton = listed;
            ++listed;
        }
        if (g_farmButton < 0 || g_farmButton >= CSideMenu_Build::kKindButtons)
            return void(g_shortOf = "the build menu lists no grain farm in the town");
        // The plots where the menu lets the farm stand, anywhere in the
        // town and nearest the view's middle as it opens first, each with
        // plots for the house on the ground the farm leaves that a view
        // centred on the farm shows. The town's grid leaves free some
        // ground that buildings of the view stand on, and the menu refuses
        // a plot over them: the program's view, showing the town as it will
        // load, says which plots lie on open ground.
        TownViewOfGame view;
        if (!view.Show(state, uint8_t(town.index))) return void(g_shortOf = "no town view of the game");
        g_buildPlots.clear();
        const std::pair<int, int> opens = g_corner;
        for (Cell farm : SitesWhere(
                 home, town.grid, kGrainFarm, [](Cell) { return true; }, {kFacingPlain}, [&](Cell at) {
                     return view.OnOpenGround(kGrainFarm, CSideMenu_Build::kAnyLook, at.row, at.col);
                 })) {
            g_corner = Centring(home, farm);
            CTownGrid ground = town.grid;
            ground.MarkBuilding(farm.row, farm.col, kGrainFarm, 0);
            // The menu turns the house either way the plot takes it: open
            // ground for each.
            std::vector<Cell> houses = SitesInView(
                home, ground, kWoodenHouse, kHouseBox, {AreaOf(home, farm, kFieldBox), AreaOf(home, farm, kFarmReadBox)},
                {kFacingPlain, kFacingMirrored}, [&](Cell at) {
                    for (uint8_t facing : {kFacingPlain, kFacingMirrored})
                        if (ground.IsSiteOf(at.row, at.col, kWoodenHouse, facing) &&
                            !view.OnOpenGround(kWoodenHouse, uint32_t{facing} << 16, at.row, at.col))
                            return false;
                    return true;
                });
            if (!houses.empty()) g_buildPlots.emplace_back(farm, std::move(houses));
        }
        g_corner = opens;
        if (g_buildPlots.empty()) return void(g_shortOf = "no plots for the farm and the house in the town");
    };
}

// Where the buildings' anchors show, to look for them in the grabs kept.
std::string Placements(const HomeTown& home) {
    std::string text = "anchors on the screen:";
    for (const auto& [what, c] : {std::pair{"house", g_house}, {"brewery", g_brewery}, {"wall", g_wall}, {"yard", g_yard},
                                  {"tavern", g_tavern}, {"farm's plot", g_farmPlot}, {"house's plot", g_housePlot}}) {
        if (c.row < 0) continue;
        const auto [x, y] = ScreenOf(home, c);
        text += std::string(" ") + what + " " + std::to_string(x) + "," + std::to_string(y);
    }
    return text;
}

// The grab's pixels in a building's box, but for the news lines' corner:
// to compare looks.
std::vector<uint32_t> BoxAt(const Grab& g, const HomeTown& home, Cell c, Box box) {
    const Area a = AreaOf(home, c, box);
    std::vector<uint32_t> px;
    for (int py = std::max(a.top, kViewTop); py < std::min(a.bottom, kViewBottom); ++py)
        for (int qx = std::max(a.left, kViewLeft); qx < std::min(a.right, kViewRight); ++qx) {
            if (qx < kNewsRight && py < kNewsBottom) continue;
            const uint8_t* p = g.At(qx, py);
            px.push_back(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    return px;
}

int Changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int n = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        const int d = std::abs(int(a[i] >> 16) - int(b[i] >> 16)) + std::abs(int(a[i] >> 8 & 0xFF) - int(b[i] >> 8 & 0xFF)) +
                      std::abs(int(a[i] & 0xFF) - int(b[i] & 0xFF));
        n += d > 40;
    }
    return n;
}

// The pixels of a look that differ from the bare site but stood the same in
// the grab before: what has been built there, not a walker passing.
int Built(const std::vector<uint32_t>& site, const std::vector<uint32_t>& before, const std::vector<uint32_t>& now) {
    int n = 0;
    for (size_t i = 0; i < std::min({site.size(), before.size(), now.size()}); ++i)
        n += Changed({site[i]}, {now[i]}) > 0 && Changed({before[i]}, {now[i]}) == 0;
    return n;
}

// Grey stone: the wall's blocks, which nothing else rising in the wall's box
// shows (its site and the ground along the ring are brown, the grass green).
int Stone(const std::vector<uint32_t>& box) {
    return int(std::count_if(box.begin(), box.end(), [](uint32_t p) {
        const int r = int(p >> 16), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
        return std::max({r, g, b}) - std::min({r, g, b}) < 24 && r >= 90 && r <= 230;
    }));
}

// The white of a half-timbered house's walls (its thatch is yellower).
int WhiteWalls(const std::vector<uint32_t>& box) {
    return int(std::count_if(box.begin(), box.end(), [](uint32_t p) {
        const int r = int(p >> 16), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
        return std::min({r, g, b}) >= 190 && std::max({r, g, b}) - std::min({r, g, b}) < 40;
    }));
}

// Smoke: a light grey, the upper half of the stone's ramp.
bool Smoky(uint32_t p) {
    const int r = int(p >> 16), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
    return std::max({r, g, b}) - std::min({r, g, b}) < 24 && r >= 120;
}

// The pixels of smoke that came, went or moved between two looks.
int SmokeMoved(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int n = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        n += (Smoky(a[i]) || Smoky(b[i])) && Changed({a[i]}, {b[i]}) > 0;
    return n;
}

// Grass: green over red and well over blue. Open ground shows it; what
// stands there or in front of it does not.
int Grass(const std::vector<uint32_t>& box) {
    return int(std::count_if(box.begin(), box.end(), [](uint32_t p) {
        const int r = int(p >> 16), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
        return g > r && g > b + 20;
    }));
}

// Flame colours: bright, red over green over blue.
int Flames(const std::vector<uint32_t>& box) {
    return int(std::count_if(box.begin(), box.end(), [](uint32_t p) {
        const int r = int(p >> 16), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
        return r > 200 && g > 70 && g < 200 && b < 90;
    }));
}

// The brewery's steam: the town's palette has nothing else this bright and
// blue but snow, which a summer town has none of, and a white bird or two.
bool Steamy(uint32_t p) {
    const int r = int(p >> 16), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
    return r >= 200 && g >= 205 && b >= 220 && b >= r;
}

// The pixels of steam that came, went or moved between two looks.
int SteamMoved(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int n = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        n += (Steamy(a[i]) || Steamy(b[i])) && Changed({a[i]}, {b[i]}) > 0;
    return n;
}

class TownWorksOnX : public TownOnX {
protected:
    // The home town built and saved as `shape` leaves it, at the highest
    // detail (sparks fly from it on) and with no event picture to cover the
    // view while the days pass, and that save loaded in the program.
    void LoadWorksSave(const char* save, std::function<void(CGameState&, uint16_t)> (*shape)(const HomeTown&),
                       uint32_t pace, std::optional<HomeTown>& home) {
        m_serverSeconds = 600;
        std::string why;
        home = BuildHomeTown(why);
        ASSERT_TRUE(home) << why;
        g_corner = StartView(home->map);
        m_dir.Write("VQ.CFG", "[OPTIONS]\nDETAILS=3\nVIDEOS=0\nAUTOSAVE=0\n");
        ASSERT_NO_FATAL_FAILURE(SaveCouncillorsGame(*home, save, shape(*home), pace));
        ASSERT_TRUE(g_shortOf.empty()) << g_shortOf;
        ASSERT_TRUE(Start()) << "no menu; " << Log();
        Click(kTitleLoadX, kTitleLoadY);
        ASSERT_TRUE(LoadFirstSave()) << Log();
    }

    // A grab of the town view into `g`; a letter a town sends covers the
    // view: it is put away instead, and `g` is left empty for that round.
    // Fails when the program gave no grab.
    ::testing::AssertionResult GrabTown(std::optional<Grab>& g) {
        g = TakeGrab();
        if (!g) return ::testing::AssertionFailure() << "no grab; " << Log();
        if (ParchmentOverView(*g)) {
            Press(XK_Escape);
            SleepMs(500);
            g.reset();
        }
        return ::testing::AssertionSuccess();
    }
};

} // namespace

TEST_F(TownWorksOnX, AHouseBurnsARivalsBreweryRestsTheWallRisesAndTheYardWorks) {
    std::optional<HomeTown> home;
    ASSERT_NO_FATAL_FAILURE(LoadWorksSave("obras", ShapeWorkingTown, kQuickPace, home));
    SCOPED_TRACE(Placements(*home));

    // Grabs one after another until the fire has come and the wall has
    // risen twice, or for as long as keeps the whole test under two minutes
    // on a loaded machine.
    std::optional<Grab> first = TakeGrab();
    ASSERT_TRUE(first) << Log();
    const std::vector<uint32_t> houseBefore = BoxAt(*first, *home, g_house, kHouseBox);
    const int flamesBefore = Flames(houseBefore);
    std::vector<uint32_t> breweryLast = BoxAt(*first, *home, g_brewery, kBreweryBox);
    std::vector<int> breweryChanges;
    std::vector<uint32_t> yardLast = BoxAt(*first, *home, g_yard, kYardBox);
    std::vector<int> yardChanges;
    Keep(*first, "town_works_begun.png");
    std::vector<std::vector<uint32_t>> wallLooks{BoxAt(*first, *home, g_wall, kWallBox)};
    // The looks of the wall's box in which its stone grew: the piece rising
    // under its soft top, a part at a time.
    std::vector<int> wallStone{Stone(wallLooks.back())};
    int wallRises = 0;
    std::vector<uint32_t> smokeLast = BoxAt(*first, *home, g_tavern, kSmokeBox);
    std::vector<int> smokeChanges;
    int mostFlames = 0;
    bool fireSeen = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(70);
    // The yard's and the chimney's medians want a good many grabs: on a
    // loaded machine a few in a row may catch the carpenters at rest.
    constexpr size_t kLooks = 16;
    while (std::chrono::steady_clock::now() < deadline && (!fireSeen || wallRises < 2 || yardChanges.size() < kLooks)) {
        std::optional<Grab> g;
        ASSERT_TRUE(GrabTown(g));
        if (!g) continue;
        const int flames = Flames(BoxAt(*g, *home, g_house, kHouseBox));
        if (flames > mostFlames) {
            mostFlames = flames;
            if (flames > flamesBefore + 40) Keep(*g, "town_house_burning.png");
        }
        fireSeen = fireSeen || flames > flamesBefore + 40;
        const std::vector<uint32_t> look = BoxAt(*g, *home, g_wall, kWallBox);
        if (Changed(wallLooks.back(), look) > 150) {
            wallLooks.push_back(look);
            wallStone.push_back(Stone(look));
            wallRises += wallStone.back() >= wallStone[wallStone.size() - 2] + 150;
            Keep(*g, "town_wall_" + std::to_string(wallLooks.size()) + ".png");
        }
        const std::vector<uint32_t> smoke = BoxAt(*g, *home, g_tavern, kSmokeBox);
        smokeChanges.push_back(SmokeMoved(smokeLast, smoke));
        smokeLast = smoke;
        const std::vector<uint32_t> brewing = BoxAt(*g, *home, g_brewery, kBreweryBox);
        breweryChanges.push_back(SteamMoved(breweryLast, brewing));
        breweryLast = brewing;
        const std::vector<uint32_t> yard = BoxAt(*g, *home, g_yard, kYardBox);
        yardChanges.push_back(Changed(yardLast, yard));
        yardLast = yard;
        if (yardChanges.size() == 6) Keep(*g, "town_yard_working.png");
    }
    EXPECT_TRUE(fireSeen) << "no flames over the house; most " << mostFlames << " against " << flamesBefore;
    // A working brewery's steam moves between any two grabs; passers-by and
    // the town's changes move the rest of its box, and a white bird may
    // cross it now and then.
    ASSERT_FALSE(breweryChanges.empty());
    std::nth_element(breweryChanges.begin(), breweryChanges.begin() + breweryChanges.size() / 2, breweryChanges.end());
    EXPECT_LT(breweryChanges[breweryChanges.size() / 2], 10) << "the rival's brewery steams";
    // The yard's carpenters and crane move between any two grabs while it
    // builds; an idle yard stands still.
    std::nth_element(yardChanges.begin(), yardChanges.begin() + yardChanges.size() / 2, yardChanges.end());
    EXPECT_GT(yardChanges[yardChanges.size() / 2], 20) << "the yard does not work";

    std::string stone;
    for (int n : wallStone) stone += " " + std::to_string(n);
    EXPECT_GE(wallRises, 2) << "the wall did not rise piece by piece; its stone in the looks:" << stone;

    // The tavern's chimney smokes: its puffs rise a little between any two
    // grabs.
    std::nth_element(smokeChanges.begin(), smokeChanges.begin() + smokeChanges.size() / 2, smokeChanges.end());
    EXPECT_GE(smokeChanges[smokeChanges.size() / 2], 8)
        << "no smoke moves over the tavern's roof; median " << smokeChanges[smokeChanges.size() / 2];

    EXPECT_TRUE(m_program.Running()) << Log();
}

TEST_F(TownWorksOnX, AFarmAndAHouseOrderedFromTheBuildMenuRiseAndTheFieldGrows) {
    std::optional<HomeTown> home;
    ASSERT_NO_FATAL_FAILURE(LoadWorksSave("granja", ShapeBuildingTown, kBuildPace, home));

    // He pauses the game while he chooses and places his buildings; the
    // plots as they lie before the orders. The farm's plot, then the
    // house's, where the most of them will show: the ground there shows as
    // open grass now. Buildings standing in front of a plot (lower on the
    // screen) hide what rises on it. Where none of the plots the view shows
    // lies on open grass, he scrolls to the nearest plot not yet looked at,
    // a few times at most.
    Press(XK_Pause);
    std::optional<Grab> bare;
    std::vector<bool> lookedAt(g_buildPlots.size());
    std::vector<Cell> houses;
    std::string views;
    for (int scrolls = 0;; ++scrolls) {
        bare = scrolls ? Settled() : TakeGrab();
        ASSERT_TRUE(bare) << Log();
        Keep(*bare, "town_build_bare_" + std::to_string(scrolls) + ".png");
        views += " " + std::to_string(g_corner.first) + "," + std::to_string(g_corner.second);
        houses.clear();
        int mostGrass = -1;
        for (size_t k = 0; k < g_buildPlots.size(); ++k) {
            const auto& [farm, near] = g_buildPlots[k];
            if (!FreeInView(AreaOf(*home, farm, kFarmReadBox), kFarmReadBox, {})) continue;
            lookedAt[k] = true;
            const std::vector<Area> taken{AreaOf(*home, farm, kFieldBox), AreaOf(*home, farm, kFarmReadBox)};
            std::vector<Cell> shown;
            for (Cell house : near)
                if (FreeInView(AreaOf(*home, house, kHouseBox), kHouseBox, taken)) shown.push_back(house);
            if (shown.empty()) continue;
            if (const int n = Grass(BoxAt(*bare, *home, farm, kFieldOnlyBox)) + Grass(BoxAt(*bare, *home, farm, kFarmhouseBox));
                n > mostGrass)
                mostGrass = n, g_farmPlot = farm, houses = std::move(shown);
        }
        if (!houses.empty()) {
            const std::vector<uint32_t> field = BoxAt(*bare, *home, g_farmPlot, kFieldOnlyBox);
            if (Grass(field) * 2 > int(field.size())) break;
        }
        const auto next = std::find(lookedAt.begin(), lookedAt.end(), false);
        ASSERT_TRUE(next != lookedAt.end() && scrolls < 4)
            << "every farm's plot in the views lies behind buildings; views at" << views;
        const auto [wantLeft, wantTop] = Centring(*home, g_buildPlots[size_t(next - lookedAt.begin())].first);
        ASSERT_TRUE(ToTheTopAndRight(wantLeft)) << "the view did not scroll; " << Log();
        ASSERT_TRUE(DownTo(wantTop)) << "the view did not scroll down; " << Log();
        g_corner = {m_left, m_top};
    }
    int mostGrass = -1;
    for (Cell house : houses)
        if (const int n = Grass(BoxAt(*bare, *home, house, kRisingBox)); n > mostGrass) mostGrass = n, g_housePlot = house;
    SCOPED_TRACE(Placements(*home));
    const std::vector<uint32_t> bareField = BoxAt(*bare, *home, g_farmPlot, kFieldOnlyBox);
    const auto [left, top] = g_corner;
    const auto [farmCol, farmRow] = TileOf(*home, g_farmPlot);
    const auto [houseCol, houseRow] = TileOf(*home, g_housePlot);
    // The build menu's farms: the grain farm, on its plot. Then its
    // houses: a wooden house, on its plot.
    ASSERT_TRUE(OpenBuildMenu()) << Log();
    Keep(*m_grab, "town_build_menu.png");
    ASSERT_TRUE(ChooseBuilding(3, g_farmButton)) << Log();
    Keep(*m_grab, "town_build_farm_chosen.png");
    PlaceChosenBuilding(farmCol, farmRow, left, top);
    ASSERT_TRUE(ChooseBuilding(0, kWoodenHouseButton)) << Log();
    Keep(*m_grab, "town_build_house_chosen.png");
    PlaceChosenBuilding(houseCol, houseRow, left, top);
    // A right click gives the next house up and rolls the menu up.
    const auto [houseX, houseY] = TileOnScreen(houseCol, houseRow, left, top);
    Click(houseX, houseY, 3);

    // The orders took: both sites appear on their plots.
    const std::vector<uint32_t> bareHouse = BoxAt(*bare, *home, g_housePlot, kRisingBox);
    std::optional<Grab> ordered = Await([&](const Grab& g) {
        return Changed(bareHouse, BoxAt(g, *home, g_housePlot, kRisingBox)) > 150 &&
               Changed(bareField, BoxAt(g, *home, g_farmPlot, kFieldOnlyBox)) > 150;
    });
    if (!ordered) ordered = TakeGrab();
    ASSERT_TRUE(ordered) << Log();
    Keep(*ordered, "town_build_ordered.png");
    ASSERT_GT(Changed(bareHouse, BoxAt(*ordered, *home, g_housePlot, kRisingBox)), 150) << "no house's site appeared";
    ASSERT_GT(Changed(bareField, BoxAt(*ordered, *home, g_farmPlot, kFieldOnlyBox)), 150) << "no farm's site appeared";
    Press(XK_Pause);

    // Then grabs one after another while the days pass: the house rises
    // out of its site a part at a time; the farm is built and its field
    // shows one growth stage and, a day or more later, another. What was
    // seen when is told when a check fails.
    const auto start = std::chrono::steady_clock::now();
    std::string seen;
    auto note = [&](const std::string& what) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        seen += " " + what + " at " + std::to_string(ms.count() / 1000.0).substr(0, 4) + " s;";
    };
    const std::vector<uint32_t> site = BoxAt(*ordered, *home, g_housePlot, kRisingBox);
    std::vector<uint32_t> risingLast = site;
    std::vector<int> risen{0};
    // The field's looks, its site first, the farmhouse as it stood then,
    // and the days each look showed for. The site changes as well while
    // the farm is built, and the farmhouse rises.
    std::vector<std::vector<uint32_t>> fieldLooks{BoxAt(*ordered, *home, g_farmPlot, kFieldOnlyBox)};
    std::vector<int> walls{WhiteWalls(BoxAt(*ordered, *home, g_farmPlot, kFarmhouseBox))};
    std::vector<int> daysOfLook{0};
    // Two looks of the field beside the farmhouse standing whole, the first
    // shown for a day or more before the second came: the finished farm's
    // field at two stages days apart.
    auto grown = [&] {
        const auto whole = [&](size_t k) { return walls[k] >= kWholeFarmhouseWalls; };
        for (size_t k = 1; k + 1 < fieldLooks.size(); ++k)
            if (daysOfLook[k] > 0 && whole(k) && whole(k + 1)) return true;
        return false;
    };
    Grab last = *ordered;
    while (std::chrono::steady_clock::now() < start + std::chrono::seconds(70) && (risen.size() < 3 || !grown())) {
        std::optional<Grab> g;
        ASSERT_TRUE(GrabTown(g));
        if (!g) continue;
        if (Changed(last, *g, kDateLeft, kDateTop, kDateRight, kDateBottom) > 0) ++daysOfLook.back();
        last = *g;
        const std::vector<uint32_t> rising = BoxAt(*g, *home, g_housePlot, kRisingBox);
        if (const int built = Built(site, risingLast, rising); built >= risen.back() + 150) {
            risen.push_back(built);
            note("house " + std::to_string(built));
            Keep(*g, "town_build_house_rising_" + std::to_string(risen.size() - 1) + ".png");
        }
        risingLast = rising;
        const std::vector<uint32_t> field = BoxAt(*g, *home, g_farmPlot, kFieldOnlyBox);
        const int white = WhiteWalls(BoxAt(*g, *home, g_farmPlot, kFarmhouseBox));
        if (Changed(fieldLooks.back(), field) > 300) {
            note("field look " + std::to_string(fieldLooks.size()) + " after " + std::to_string(daysOfLook.back()) +
                 " days, the farmhouse's walls " + std::to_string(white));
            fieldLooks.push_back(field);
            walls.push_back(white);
            daysOfLook.push_back(0);
            Keep(*g, "town_build_field_" + std::to_string(fieldLooks.size() - 1) + ".png");
        }
    }
    Keep(last, "town_build_end.png");
    EXPECT_GE(risen.size(), 3u) << "the house did not rise out of its site; seen:" << seen;
    EXPECT_TRUE(grown()) << "the field did not show two stages a day apart; seen:" << seen;
    EXPECT_TRUE(m_program.Running()) << Log();
}

#else

TEST(TownWorksOnX, AHouseBurnsARivalsBreweryRestsTheWallRisesAndTheYardWorks) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

TEST(TownWorksOnX, AFarmAndAHouseOrderedFromTheBuildMenuRiseAndTheFieldGrows) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

#endif
