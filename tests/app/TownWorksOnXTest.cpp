// The player's home town at work in the real program on a virtual X server:
// a saved one-player game at a quick pace in which his grain farm and a
// wooden house, ordered as the build menu orders, are just built, a rival's
// brewery without its business stands beside them, the house catches fire a
// few days on and the town has begun a new piece of its wall. The grabs show
// the house burning, the field at its growth stages days apart, the rival's
// brewery still, and the wall rising piece by piece, all in one view.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
// First: the tile geometry comes before the X headers.
#include "app/TownOnX.h"

#include "rules/BuildingCommands.h"
#include "rules/BuildingFires.h"
#include "rules/GameCommand.h"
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
// Ten seconds a day: the field grows and the wall rises within the test.
constexpr uint32_t kQuickPace = 40;
// The house catches fire once the view has been scrolled to it.
constexpr uint32_t kFireAfterTicks = 14 * kTicksPerDay;

// Grid cells of what the shaped game holds; -1 when it could not be made.
struct Cell {
    int row = -1, col = -1;
};
Cell g_farm, g_house, g_brewery, g_wall;

// The free site of `kind` nearest to `near` on the town's grid, at least
// `apart` away (two columns make a row's height on the screen).
Cell SiteNear(const CTown& town, Cell near, uint8_t kind, int apart = 0) {
    Cell found;
    int best = 1 << 30;
    for (int r = 0; r < town.grid.rows; ++r)
        for (int c = 0; c < town.grid.cols; ++c) {
            const int d = (r - near.row) * (r - near.row) * 4 + (c - near.col) * (c - near.col);
            if (d >= apart * apart && d < best && town.grid.IsSiteOf(r, c, kind, 0)) best = d, found = {r, c};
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

void ShapeWorkingTown(CGameState& state, uint16_t me) {
    const uint8_t home = state.world.GetMerchant(me)->homeTown;
    CTown& town = *state.world.GetTown(home);
    state.world.GetMerchant(me)->cash = 100000000;
    for (int good : kBuildMaterialGoods) town.stock[size_t(good)] = 10000000;

    // The town lays out a wall ring; its first piece is begun once the
    // player's buildings stand.
    if (!town.GetBuilding(town.wallPlanHead))
        ExecuteCommand(state, ToCommand(cmd::LayOutWallRing{town.GetWallStage() + 1, int32_t(home)}));
    uint16_t piece = town.wallPlanHead;
    while (const CTownBuilding* b = town.GetBuilding(piece)) {
        if (b->kind == kKindWallPiece) break;
        piece = b->next;
    }
    const CTownBuilding* planned = town.GetBuilding(piece);
    if (!planned) return;
    const Cell wall{planned->row, planned->col};

    // The player's farm and house near it, clear of the wall's ground,
    // ordered as the build menu orders and finished by the builders.
    constexpr int kClearOfTheWall = 10;
    g_house = SiteNear(town, wall, kWoodenHouse, kClearOfTheWall);
    g_farm = g_house.row < 0 ? Cell{} : SiteNear(town, g_house, kGrainFarm, kClearOfTheWall);
    if (g_farm.row < 0 || !OrderAlmostBuilt(state, town, me, g_farm, kGrainFarm) ||
        !OrderAlmostBuilt(state, town, me, g_house, kWoodenHouse))
        return;
    FinishAllConstruction(state, town);
    ExecuteCommand(state, ToCommand(cmd::ExtendWalls{kTownPays, int32_t(home), 0}));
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
    fire.SetU8At(fire::kTown, home);
    fire.SetU8At(fire::kFirstRun, 1);

    // A rival's finished brewery beside them: he has no brewers there.
    uint16_t rival = 0;
    while (rival < state.world.GetMerchantCount() && (rival == me || state.world.GetMerchant(rival)->IsHuman())) ++rival;
    CKontor* office = rival < state.world.GetMerchantCount() ? state.world.FindKontor(rival, home, true) : nullptr;
    const Cell brewery = SiteNear(town, g_house, kBrewery);
    if (!office || brewery.row < 0) return;
    const uint16_t item = town.AllocBuildingItem();
    if (item == kNoBuilding) return;
    town.buildings[item] =
        CTownBuilding{uint8_t(brewery.row), uint8_t(brewery.col), uint8_t(rival), kBrewery, office->firstBuilding, 0, 32};
    town.grid.PlaceOrientedBuilding(brewery.row, brewery.col, kBrewery);
    office->firstBuilding = item;
    office->UpdateFromBuildings(state.world);
    for (uint16_t k = office->firstBusiness; k != 0xFFFF && state.world.GetBusiness(k); k = state.world.GetBusiness(k)->next)
        state.world.GetBusiness(k)->workers = 0;
    g_brewery = brewery;
}

// The grab's pixels in a box around a point: to compare looks.
std::vector<uint32_t> BoxAt(const Grab& g, int x, int y, int left, int up, int right, int down) {
    std::vector<uint32_t> px;
    for (int py = std::max(y - up, kViewTop); py < std::min(y + down, kViewBottom); ++py)
        for (int qx = std::max(x - left, kViewLeft); qx < std::min(x + right, kViewRight); ++qx) {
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

// The map tile of a grid cell: the grid's rows run along the map's columns.
std::pair<int, int> TileOf(const HomeTown& home, Cell c) {
    return {c.row + int(home.map.gridCol), c.col + int(home.map.gridRow)};
}

using TownWorksOnX = TownOnX;

} // namespace

TEST_F(TownWorksOnX, DISABLED_AFieldGrowsAHouseBurnsARivalsBreweryRestsAndTheWallRises) {
    m_serverSeconds = 600;
    std::string why;
    const std::optional<HomeTown> home = BuildHomeTown(why);
    ASSERT_TRUE(home) << why;
    // Sparks fly from the highest detail on; no event picture covers the
    // view while the days pass.
    m_dir.Write("VQ.CFG", "[OPTIONS]\nDETAILS=3\nVIDEOS=0\nAUTOSAVE=0\n");
    ASSERT_NO_FATAL_FAILURE(SaveCouncillorsGame(*home, "obras", ShapeWorkingTown, kQuickPace));
    ASSERT_GE(g_wall.row, 0) << "no wall piece planned";
    ASSERT_GE(g_farm.row, 0) << "no farm ordered";
    ASSERT_GE(g_house.row, 0) << "no house ordered";
    ASSERT_GE(g_brewery.row, 0) << "no rival's brewery";
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    Click(kTitleLoadX, kTitleLoadY);
    ASSERT_TRUE(LoadFirstSave()) << Log();

    // The farm, the house, the brewery and the wall's new piece in one view,
    // clear of the news lines at the top left, their rows in the middle.
    const auto farm = TileOf(*home, g_farm), house = TileOf(*home, g_house), brewery = TileOf(*home, g_brewery),
               wall = TileOf(*home, g_wall);
    const int minCol = std::min({farm.first, house.first, brewery.first, wall.first});
    const int midRow = (std::min({farm.second, house.second, brewery.second, wall.second}) +
                        std::max({farm.second, house.second, brewery.second, wall.second})) / 2;
    ASSERT_TRUE(ToTheTopAndRight(std::max(0, minCol - 6))) << "the view did not scroll; " << Log();
    ASSERT_TRUE(DownTo(std::max(0, midRow - 28))) << "the view did not scroll down; " << Log();
    auto screen = [&](std::pair<int, int> t) { return TileOnScreen(t.first, t.second, m_left, m_top); };
    const auto [fx, fy] = screen(farm);
    const auto [hx, hy] = screen(house);
    const auto [bx, by] = screen(brewery);
    const auto [wx, wy] = screen(wall);
    ASSERT_TRUE(InView(fx, fy, 40) && InView(hx, hy, 40) && InView(bx, by, 40) && InView(wx, wy, 40))
        << "farm " << fx << "," << fy << " house " << hx << "," << hy << " brewery " << bx << "," << by << " wall "
        << wx << "," << wy;

    // Grabs a second apart until the fire has come and gone and the field
    // has shown three looks (its site and two stages), or two minutes.
    std::optional<Grab> first = TakeGrab();
    ASSERT_TRUE(first) << Log();
    const std::vector<uint32_t> houseBefore = BoxAt(*first, hx, hy, 50, 90, 50, 20);
    const int flamesBefore = Flames(houseBefore);
    std::vector<std::vector<uint32_t>> fieldLooks{BoxAt(*first, fx, fy, 60, 40, 60, 30)};
    std::vector<uint32_t> breweryLast = BoxAt(*first, bx, by, 40, 90, 40, 0);
    std::vector<int> breweryChanges;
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
        SleepMs(500);
    }
    EXPECT_TRUE(fireSeen) << "no flames over the house; most " << mostFlames << " against " << flamesBefore;
    EXPECT_GE(fieldLooks.size(), 3u) << "the field did not grow through two stages";
    // Passers-by and the town's changes may cross it now and then; a working
    // brewery's steam changes it between any two grabs.
    ASSERT_FALSE(breweryChanges.empty());
    std::nth_element(breweryChanges.begin(), breweryChanges.begin() + breweryChanges.size() / 2, breweryChanges.end());
    EXPECT_LT(breweryChanges[breweryChanges.size() / 2], 30) << "the rival's brewery works";

    EXPECT_GE(wallLooks.size(), 3u) << "the wall did not rise piece by piece";

    EXPECT_TRUE(m_program.Running()) << Log();
}

#else

TEST(TownWorksOnX, AFieldGrowsAHouseBurnsARivalsBreweryRestsAndTheWallRises) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

#endif
