// The player's home town at work in the real program on a virtual X server:
// a saved one-player game at a quick pace in which his grain farm and a
// wooden house, ordered as the build menu orders, are just built, a rival's
// brewery without its business stands beside them, the house catches fire a
// few days on, a second wooden house is just ordered, the town has begun a
// new piece of its wall (one the old ring does not stand in front of) and
// the yard builds him a ship. All of it lies where the view opens on the
// town, so nothing is scrolled. The grabs show the house burning, the field
// at its growth stages days apart, the rival's brewery still, the wall and
// the second house rising piece by piece, the tavern's chimney smoking and
// the yard at work.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
// First: the tile geometry comes before the X headers.
#include "app/TownOnX.h"

#include "rules/BuildingCommands.h"
#include "rules/BuildingFires.h"
#include "rules/GameCommand.h"
#include "rules/Shipyard.h"
#include "rules/TownBuildings.h"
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
// The tavern as the town's plan hands it to the view.
constexpr int kTavernObject = 2;
constexpr uint8_t kTownPays = 255;
// Fifteen milliseconds a tick, under four seconds a day: the field grows and
// the wall rises within the test, and the house burns for a few seconds.
constexpr uint32_t kQuickPace = 15;
// The house catches fire once the view has been grabbed a few times.
constexpr uint32_t kFireAfterTicks = 3 * kTicksPerDay;

// Grid cells of what the shaped game holds; -1 when it could not be made.
struct Cell {
    int row = -1, col = -1;
};
Cell g_farm, g_house, g_brewery, g_wall, g_yard, g_rising, g_tavern;
// Where the shaping of the game stopped short, to say so.
std::string g_shortOf;

// The map tile of a grid cell: the grid's rows run along the map's columns.
std::pair<int, int> TileOf(const HomeTown& home, Cell c) {
    return {c.row + int(home.map.gridCol), c.col + int(home.map.gridRow)};
}

// Where a grid cell shows on the screen while the view shows the town as
// it opens.
std::pair<int, int> ScreenOf(const HomeTown& home, Cell c) {
    const auto [left, top] = StartView(home.map);
    const auto [col, row] = TileOf(home, c);
    return TileOnScreen(col, row, left, top);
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

// The free site of `kind` on the town's grid as it stands now whose box
// the view shows whole as the game loads, clear of what is `taken`,
// nearest to the view's middle: the generated ground decides where the
// buildings go, not fixed tiles.
Cell FreeSiteInView(const HomeTown& home, const CTown& town, uint8_t kind, Box box, const std::vector<Area>& taken) {
    Cell found;
    int best = 1 << 30;
    for (int r = 0; r < town.grid.rows; ++r)
        for (int c = 0; c < town.grid.cols; ++c) {
            if (!town.grid.IsSiteOf(r, c, kind, 0) || !FreeInView(AreaOf(home, {r, c}, box), box, taken)) continue;
            if (const int d = FromTheMiddle(home, {r, c}); d < best) best = d, found = {r, c};
        }
    return found;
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

std::function<void(CGameState&, uint16_t)> ShapeWorkingTown(const HomeTown& home) {
    return [&home](CGameState& state, uint16_t me) {
        const uint8_t homeTown = state.world.GetMerchant(me)->homeTown;
        CTown& town = *state.world.GetTown(homeTown);
        state.world.GetMerchant(me)->cash = 100000000;
        for (int good : kBuildMaterialGoods) town.stock[size_t(good)] = 10000000;
        // Builders enough that every site in the queue gets its day's work,
        // the town's own ones as well as the wall piece and the house.
        town.production[kBuildersUnit].workers = std::max<uint16_t>(town.production[kBuildersUnit].workers, 100);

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

        // The player's farm, then his house, ordered as the build menu
        // orders (each order takes its ground off the grid) and finished by
        // the builders.
        g_farm = FreeSiteInView(home, town, kGrainFarm, kFieldBox, taken);
        if (g_farm.row < 0) return void(g_shortOf = "no site for the farm in view");
        if (!OrderAlmostBuilt(state, town, me, g_farm, kGrainFarm)) return void(g_shortOf = "the farm was not ordered");
        taken.push_back(AreaOf(home, g_farm, kFieldBox));
        g_house = FreeSiteInView(home, town, kWoodenHouse, kHouseBox, taken);
        if (g_house.row < 0) return void(g_shortOf = "no site for the house in view");
        if (!OrderAlmostBuilt(state, town, me, g_house, kWoodenHouse)) return void(g_shortOf = "the house was not ordered");
        taken.push_back(AreaOf(home, g_house, kHouseBox));
        FinishAllConstruction(state, town);
        ExecuteCommand(state, ToCommand(cmd::ExtendWalls{kTownPays, int32_t(homeTown), 0}));
        if (town.buildings[piece].workLeft == 0) return void(g_shortOf = "the wall piece was not begun");
        g_wall = wall;
        // A second house, just ordered: the builders raise it over the
        // days.
        const Cell rising = FreeSiteInView(home, town, kWoodenHouse, kHouseBox, taken);
        if (rising.row < 0) return void(g_shortOf = "no site for the second house in view");
        if (!Order(state, town, me, rising, kWoodenHouse)) return void(g_shortOf = "the second house was not ordered");
        taken.push_back(AreaOf(home, rising, kHouseBox));
        g_rising = rising;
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
        const Cell brewery = FreeSiteInView(home, town, kBrewery, kBreweryBox, taken);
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

// Where the buildings' anchors show, to look for them in the grabs kept.
std::string Placements(const HomeTown& home) {
    std::string text = "anchors on the screen:";
    for (const auto& [what, c] : {std::pair{"farm", g_farm}, {"house", g_house}, {"brewery", g_brewery}, {"wall", g_wall}, {"yard", g_yard},
                                      {"second house", g_rising}, {"tavern", g_tavern}}) {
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

using TownWorksOnX = TownOnX;

} // namespace

TEST_F(TownWorksOnX, AFieldGrowsAHouseBurnsARivalsBreweryRestsAndTheWallRises) {
    m_serverSeconds = 600;
    std::string why;
    const std::optional<HomeTown> home = BuildHomeTown(why);
    ASSERT_TRUE(home) << why;
    // Sparks fly from the highest detail on; no event picture covers the
    // view while the days pass.
    m_dir.Write("VQ.CFG", "[OPTIONS]\nDETAILS=3\nVIDEOS=0\nAUTOSAVE=0\n");
    ASSERT_NO_FATAL_FAILURE(SaveCouncillorsGame(*home, "obras", ShapeWorkingTown(*home), kQuickPace));
    ASSERT_TRUE(g_shortOf.empty()) << g_shortOf;
    SCOPED_TRACE(Placements(*home));
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    Click(kTitleLoadX, kTitleLoadY);
    ASSERT_TRUE(LoadFirstSave()) << Log();

    // Grabs one after another until the fire has come and the field and the
    // wall have shown three looks each (the field its site and two stages),
    // or for as long as keeps the whole test under two minutes on a loaded
    // machine.
    std::optional<Grab> first = TakeGrab();
    ASSERT_TRUE(first) << Log();
    const std::vector<uint32_t> houseBefore = BoxAt(*first, *home, g_house, kHouseBox);
    const int flamesBefore = Flames(houseBefore);
    std::vector<std::vector<uint32_t>> fieldLooks{BoxAt(*first, *home, g_farm, kFieldBox)};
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
    // The second house's box as its site showed it, and the looks in which
    // more of it differed from the site than before: the house rising out
    // of its site, a part at a time.
    const std::vector<uint32_t> site = BoxAt(*first, *home, g_rising, kRisingBox);
    std::vector<uint32_t> risingLast = site;
    std::vector<int> risen{0};
    std::vector<uint32_t> smokeLast = BoxAt(*first, *home, g_tavern, kSmokeBox);
    std::vector<int> smokeChanges;
    int mostFlames = 0;
    bool fireSeen = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(70);
    while (std::chrono::steady_clock::now() < deadline && (!fireSeen || fieldLooks.size() < 3 || wallRises < 2 || risen.size() < 3)) {
        std::optional<Grab> g = TakeGrab();
        ASSERT_TRUE(g) << Log();
        // A letter a town sends covers the view: it is put away and the grab
        // is not read.
        if (ParchmentOverView(*g)) {
            Press(XK_Escape);
            SleepMs(500);
            continue;
        }
        const int flames = Flames(BoxAt(*g, *home, g_house, kHouseBox));
        if (flames > mostFlames) {
            mostFlames = flames;
            if (flames > flamesBefore + 40) Keep(*g, "town_house_burning.png");
        }
        fireSeen = fireSeen || flames > flamesBefore + 40;
        const std::vector<uint32_t> field = BoxAt(*g, *home, g_farm, kFieldBox);
        if (Changed(fieldLooks.back(), field) > 300) {
            fieldLooks.push_back(field);
            Keep(*g, "town_field_" + std::to_string(fieldLooks.size()) + ".png");
        }
        const std::vector<uint32_t> look = BoxAt(*g, *home, g_wall, kWallBox);
        if (Changed(wallLooks.back(), look) > 150) {
            wallLooks.push_back(look);
            wallStone.push_back(Stone(look));
            wallRises += wallStone.back() >= wallStone[wallStone.size() - 2] + 150;
            Keep(*g, "town_wall_" + std::to_string(wallLooks.size()) + ".png");
        }
        const std::vector<uint32_t> rising = BoxAt(*g, *home, g_rising, kRisingBox);
        if (const int built = Built(site, risingLast, rising); built >= risen.back() + 150) {
            risen.push_back(built);
            Keep(*g, "town_house_rising_" + std::to_string(risen.size() - 1) + ".png");
        }
        risingLast = rising;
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
    EXPECT_GE(fieldLooks.size(), 3u) << "the field did not grow through two stages";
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

    std::string built;
    for (int n : risen) built += " " + std::to_string(n);
    EXPECT_GE(risen.size(), 3u) << "the second house did not rise out of its site; its pixels off the site:" << built;
    // The tavern's chimney smokes: its puffs rise a little between any two
    // grabs.
    std::nth_element(smokeChanges.begin(), smokeChanges.begin() + smokeChanges.size() / 2, smokeChanges.end());
    EXPECT_GE(smokeChanges[smokeChanges.size() / 2], 8)
        << "no smoke moves over the tavern's roof; median " << smokeChanges[smokeChanges.size() / 2];

    EXPECT_TRUE(m_program.Running()) << Log();
}

#else

TEST(TownWorksOnX, AFieldGrowsAHouseBurnsARivalsBreweryRestsAndTheWallRises) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

#endif
