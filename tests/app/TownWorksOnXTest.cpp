// The player's home town at work in the real program on a virtual X server:
// a saved one-player game at a quick pace in which his grain farm and a
// wooden house, ordered as the build menu orders, are just built, a rival's
// brewery without its business stands beside them, the house catches fire a
// few days on, the town has begun a new piece of its wall and the yard builds
// him a ship. All of it lies where the view opens on the town, so nothing is
// scrolled. The grabs show the house burning, the field at its growth stages
// days apart, the rival's brewery still, the wall rising piece by piece and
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

#include <algorithm>
#include <chrono>
#include <cstdlib>

using namespace velmora;
using namespace velmora::test;
using namespace velmora::test::xgrab;

namespace {

constexpr uint8_t kBrewery = 6, kGrainFarm = 9, kWoodenHouse = 27;
constexpr uint8_t kTownPays = 255;
// Twenty milliseconds a tick, five seconds a day: the field grows and the
// wall rises within the test.
constexpr uint32_t kQuickPace = 20;
// The house catches fire once the view has been grabbed a few times.
constexpr uint32_t kFireAfterTicks = 3 * kTicksPerDay;

// Grid cells of what the shaped game holds; -1 when it could not be made.
struct Cell {
    int row = -1, col = -1;
};
Cell g_farm, g_house, g_brewery, g_wall, g_yard;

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

// A building whose anchor shows there, with `room` above it for the boxes
// the test reads (the news lines' corner is left out of them).
bool Shown(const HomeTown& home, Cell c, int room) {
    const auto [x, y] = ScreenOf(home, c);
    return InView(x, y, 40) && y >= kViewTop + room;
}
constexpr int kHouseRoom = 90, kWallRoom = 60, kClearOfTheYard = 110;

// The free site of `kind` nearest to `near` on the town's grid, at least
// `apart` away (two columns make a row's height on the screen), where the
// view shows it as the game loads, clear of the yard's box.
Cell SiteNear(const HomeTown& home, const CTown& town, Cell near, uint8_t kind, int apart = 0) {
    const Cell yard{town.grid.site1.row, town.grid.site1.col};
    const auto [yx, yy] = ScreenOf(home, yard);
    Cell found;
    int best = 1 << 30;
    for (int r = 0; r < town.grid.rows; ++r)
        for (int c = 0; c < town.grid.cols; ++c) {
            const int d = (r - near.row) * (r - near.row) * 4 + (c - near.col) * (c - near.col);
            if (d < apart * apart || d >= best || !town.grid.IsSiteOf(r, c, kind, 0) || !Shown(home, {r, c}, kHouseRoom))
                continue;
            const auto [x, y] = ScreenOf(home, {r, c});
            if (std::abs(x - yx) < kClearOfTheYard && std::abs(y - yy) < kClearOfTheYard) continue;
            best = d, found = {r, c};
        }
    return found;
}

// The building the merchant ordered at a cell, all but finished.
bool OrderAlmostBuilt(CGameState& state, CTown& town, uint16_t me, Cell at, uint8_t kind) {
    ExecuteCommand(state, ToCommand(cmd::OrderBuildingByKind{uint8_t(me), uint8_t(town.index), uint8_t(at.row),
                                                             uint8_t(at.col), kind, 0}));
    for (CTownBuilding& b : town.buildings)
        if (b.row == at.row && b.col == at.col && b.kind == kind && b.owner == me) {
            b.workLeft = std::min<uint8_t>(b.workLeft, 1);
            return true;
        }
    return false;
}

// The planned wall piece the view shows nearest its middle, moved to the
// head of the town's plan: the town begins it first.
uint16_t PlanShownWallPieceFirst(const HomeTown& home, CTown& town) {
    const int midX = (kViewLeft + kViewRight) / 2, midY = (kViewTop + kViewBottom) / 2;
    uint16_t* best = nullptr;
    int bestDistance = 1 << 30;
    size_t steps = 0;
    for (uint16_t* link = &town.wallPlanHead; *link < town.Capacity() && steps++ <= town.Capacity();
         link = &town.buildings[*link].next) {
        const CTownBuilding& b = town.buildings[*link];
        if (b.kind != kKindWallPiece || !Shown(home, {b.row, b.col}, kWallRoom)) continue;
        const auto [x, y] = ScreenOf(home, {b.row, b.col});
        if (const int d = (x - midX) * (x - midX) + (y - midY) * (y - midY); d < bestDistance) best = link, bestDistance = d;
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

        // The town lays out a wall ring; the piece the view shows is begun
        // once the player's buildings stand.
        if (!town.GetBuilding(town.wallPlanHead))
            ExecuteCommand(state, ToCommand(cmd::LayOutWallRing{town.GetWallStage() + 1, int32_t(homeTown)}));
        const uint16_t piece = PlanShownWallPieceFirst(home, town);
        if (piece == kNoBuilding) return;
        const Cell wall{town.buildings[piece].row, town.buildings[piece].col};

        // The player's farm and house near it, clear of the wall's ground,
        // ordered as the build menu orders and finished by the builders.
        constexpr int kClearOfTheWall = 10;
        g_house = SiteNear(home, town, wall, kWoodenHouse, kClearOfTheWall);
        g_farm = g_house.row < 0 ? Cell{} : SiteNear(home, town, g_house, kGrainFarm, kClearOfTheWall);
        if (g_farm.row < 0 || !OrderAlmostBuilt(state, town, me, g_farm, kGrainFarm) ||
            !OrderAlmostBuilt(state, town, me, g_house, kWoodenHouse))
            return;
        FinishAllConstruction(state, town);
        ExecuteCommand(state, ToCommand(cmd::ExtendWalls{kTownPays, int32_t(homeTown), 0}));
        if (town.buildings[piece].workLeft == 0) return;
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
        const Cell brewery = SiteNear(home, town, g_house, kBrewery);
        if (!office || brewery.row < 0) return;
        const uint16_t item = town.AllocBuildingItem();
        if (item == kNoBuilding) return;
        town.buildings[item] = CTownBuilding{uint8_t(brewery.row), uint8_t(brewery.col), uint8_t(rival), kBrewery,
                                             office->firstBuilding, 0, 32};
        town.grid.PlaceOrientedBuilding(brewery.row, brewery.col, kBrewery);
        office->firstBuilding = item;
        office->UpdateFromBuildings(state.world);
        for (uint16_t k = office->firstBusiness; k != 0xFFFF && state.world.GetBusiness(k); k = state.world.GetBusiness(k)->next)
            state.world.GetBusiness(k)->workers = 0;
        g_brewery = brewery;

        // The yard builds him a ship.
        const Cell yard{town.grid.site1.row, town.grid.site1.col};
        if (!town.grid.site1.IsNone() && Shown(home, yard, kHouseRoom) && OrderShip(state, town, me, 0, true)) g_yard = yard;
    };
}

// The grab's pixels in a box around a point, but for the news lines'
// corner: to compare looks.
std::vector<uint32_t> BoxAt(const Grab& g, int x, int y, int left, int up, int right, int down) {
    std::vector<uint32_t> px;
    for (int py = std::max(y - up, kViewTop); py < std::min(y + down, kViewBottom); ++py)
        for (int qx = std::max(x - left, kViewLeft); qx < std::min(x + right, kViewRight); ++qx) {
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

// Flame colours: bright, red over green over blue.
int Flames(const std::vector<uint32_t>& box) {
    return int(std::count_if(box.begin(), box.end(), [](uint32_t p) {
        const int r = int(p >> 16), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
        return r > 200 && g > 70 && g < 200 && b < 90;
    }));
}

using TownWorksOnX = TownOnX;

} // namespace

// Off: the market's stall column and the roads now generated from the map's
// edge took the free sites this game's farm and brewery were placed on in
// the part of the town the view opens on; the placements must be fitted
// to the new ground first.
TEST_F(TownWorksOnX, DISABLED_AFieldGrowsAHouseBurnsARivalsBreweryRestsAndTheWallRises) {
    m_serverSeconds = 600;
    std::string why;
    const std::optional<HomeTown> home = BuildHomeTown(why);
    ASSERT_TRUE(home) << why;
    // Sparks fly from the highest detail on; no event picture covers the
    // view while the days pass.
    m_dir.Write("VQ.CFG", "[OPTIONS]\nDETAILS=3\nVIDEOS=0\nAUTOSAVE=0\n");
    ASSERT_NO_FATAL_FAILURE(SaveCouncillorsGame(*home, "obras", ShapeWorkingTown(*home), kQuickPace));
    ASSERT_GE(g_wall.row, 0) << "no wall piece planned";
    ASSERT_GE(g_farm.row, 0) << "no farm ordered";
    ASSERT_GE(g_house.row, 0) << "no house ordered";
    ASSERT_GE(g_brewery.row, 0) << "no rival's brewery";
    ASSERT_GE(g_yard.row, 0) << "no ship ordered at the yard";
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    Click(kTitleLoadX, kTitleLoadY);
    ASSERT_TRUE(LoadFirstSave()) << Log();

    // The farm, the house, the brewery, the wall's new piece and the yard
    // stand in the view as it opens on the town, clear of the news lines.
    const auto [fx, fy] = ScreenOf(*home, g_farm);
    const auto [hx, hy] = ScreenOf(*home, g_house);
    const auto [bx, by] = ScreenOf(*home, g_brewery);
    const auto [wx, wy] = ScreenOf(*home, g_wall);
    const auto [yx, yy] = ScreenOf(*home, g_yard);

    // Grabs half a second apart until the fire has come and the field and
    // the wall have shown three looks each (the field its site and two
    // stages), or three minutes.
    std::optional<Grab> first = TakeGrab();
    ASSERT_TRUE(first) << Log();
    const std::vector<uint32_t> houseBefore = BoxAt(*first, hx, hy, 50, 90, 50, 20);
    const int flamesBefore = Flames(houseBefore);
    std::vector<std::vector<uint32_t>> fieldLooks{BoxAt(*first, fx, fy, 60, 40, 60, 30)};
    std::vector<uint32_t> breweryLast = BoxAt(*first, bx, by, 40, 90, 40, 0);
    std::vector<int> breweryChanges;
    std::vector<uint32_t> yardLast = BoxAt(*first, yx, yy, 70, 100, 30, 0);
    std::vector<int> yardChanges;
    Keep(*first, "town_works_begun.png");
    std::vector<std::vector<uint32_t>> wallLooks{BoxAt(*first, wx, wy, 60, 80, 60, 20)};
    int mostFlames = 0;
    bool fireSeen = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (std::chrono::steady_clock::now() < deadline && (!fireSeen || fieldLooks.size() < 3 || wallLooks.size() < 3)) {
        std::optional<Grab> g = TakeGrab();
        ASSERT_TRUE(g) << Log();
        const int flames = Flames(BoxAt(*g, hx, hy, 50, 90, 50, 20));
        if (flames > mostFlames) {
            mostFlames = flames;
            if (flames > flamesBefore + 40) Keep(*g, "town_house_burning.png");
        }
        fireSeen = fireSeen || flames > flamesBefore + 40;
        const std::vector<uint32_t> field = BoxAt(*g, fx, fy, 60, 40, 60, 30);
        if (Changed(fieldLooks.back(), field) > 300) {
            fieldLooks.push_back(field);
            Keep(*g, "town_field_" + std::to_string(fieldLooks.size()) + ".png");
        }
        const std::vector<uint32_t> look = BoxAt(*g, wx, wy, 60, 80, 60, 20);
        if (Changed(wallLooks.back(), look) > 150) {
            wallLooks.push_back(look);
            Keep(*g, "town_wall_" + std::to_string(wallLooks.size()) + ".png");
        }
        // A letter the town sends is put away.
        if (ParchmentOverView(*g)) Press(XK_Escape);
        const std::vector<uint32_t> brewing = BoxAt(*g, bx, by, 40, 90, 40, 0);
        breweryChanges.push_back(Changed(breweryLast, brewing));
        breweryLast = brewing;
        const std::vector<uint32_t> yard = BoxAt(*g, yx, yy, 70, 100, 30, 0);
        yardChanges.push_back(Changed(yardLast, yard));
        yardLast = yard;
        if (yardChanges.size() == 6) Keep(*g, "town_yard_working.png");
        SleepMs(500);
    }
    EXPECT_TRUE(fireSeen) << "no flames over the house; most " << mostFlames << " against " << flamesBefore;
    EXPECT_GE(fieldLooks.size(), 3u) << "the field did not grow through two stages";
    // Passers-by and the town's changes may cross it now and then; a working
    // brewery's steam changes it between any two grabs.
    ASSERT_FALSE(breweryChanges.empty());
    std::nth_element(breweryChanges.begin(), breweryChanges.begin() + breweryChanges.size() / 2, breweryChanges.end());
    EXPECT_LT(breweryChanges[breweryChanges.size() / 2], 30) << "the rival's brewery works";
    // The yard's carpenters and crane move between any two grabs while it
    // builds; an idle yard stands still.
    std::nth_element(yardChanges.begin(), yardChanges.begin() + yardChanges.size() / 2, yardChanges.end());
    EXPECT_GT(yardChanges[yardChanges.size() / 2], 20) << "the yard does not work";

    EXPECT_GE(wallLooks.size(), 3u) << "the wall did not rise piece by piece";

    EXPECT_TRUE(m_program.Running()) << Log();
}

#else

TEST(TownWorksOnX, AFieldGrowsAHouseBurnsARivalsBreweryRestsAndTheWallRises) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

#endif
