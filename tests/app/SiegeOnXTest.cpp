// The prince's army before the player's home town in the real program on a
// virtual X server: the game is saved as the army's march nears its end,
// and the loaded game, its view taken by the town map beside it first to
// the map's top edge and then to the gate, shows the camp's tents by the
// roads where they come in, the army standing before the gate and its
// engines and archers shooting at the town, whose shooters stand on the
// wall.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
// First: the tile geometry comes before the X headers.
#include "app/TownOnX.h"

#include "kit/PrinceArmy.h"
#include "world/Merchant.h"

#include <algorithm>

using namespace velmora;
using namespace velmora::test;
using namespace velmora::test::xgrab;

namespace {

// The army's tile before the breach, on the view's map; none: -1.
int g_assemblyCol = -1, g_assemblyRow = -1;

// Game speed "Rápida": the siege's ticks pass eight or nine a second.
constexpr uint32_t kMsPerTick = 117;
// The army's march is this many ticks short of the walls in the save.
constexpr uint16_t kMarchLeft = 40;

// The prince's army near the end of its march before the home town.
void BesiegedHomeTown(const HomeTown& home, CGameState& state, uint16_t me) {
    const uint8_t town = state.world.GetMerchant(me)->homeTown;
    if (const CFuerst* a = PrincesArmyNearTheWalls(state, town, kMarchLeft)) {
        g_assemblyCol = a->assemblyX + home.map.gridCol;
        g_assemblyRow = a->assemblyY + home.map.gridRow;
    }
}

// The same army run on, before the game is saved, to the end of its march:
// it stands before the walls and its engines work at them.
void ArmyAtTheWalls(const HomeTown& home, CGameState& state, uint16_t me) {
    const uint8_t town = state.world.GetMerchant(me)->homeTown;
    if (const CFuerst* a = PrincesArmyNearTheWalls(state, town, 0); a && !a->breachOpen) {
        g_assemblyCol = a->assemblyX + home.map.gridCol;
        g_assemblyRow = a->assemblyY + home.map.gridRow;
    }
}

// The same army run on, before the game is saved, until its breach opens.
void BreachOpenAtHomeTown(const HomeTown& home, CGameState& state, uint16_t me) {
    const uint8_t town = state.world.GetMerchant(me)->homeTown;
    const CFuerst* a = PrincesArmyNearTheWalls(state, town, kMarchLeft);
    if (!a) return;
    const CTownGuard& guard = *state.world.GetTownGuard(town);
    RunAsLonePlayer(state, 30000, [&] { return !guard.army || guard.army->breachOpen; });
    if (guard.army && guard.army->breachOpen && guard.army->IsActive()) {
        g_assemblyCol = guard.army->assemblyX + home.map.gridCol;
        g_assemblyRow = guard.army->assemblyY + home.map.gridRow;
    }
}

// The camp's fires between its tents.
bool CampFire(const uint8_t* p) { return p[0] > 220 && p[1] > 110 && p[1] < 190 && p[2] < 100; }
// The army's red coats.
bool ArmyCoat(const uint8_t* p) { return p[0] > 90 && p[0] < 200 && p[1] * 20 < p[0] * 9 && p[2] * 20 < p[0] * 9; }
// The town's green coats.
bool TownCoat(const uint8_t* p) { return p[1] > 80 && p[1] < 150 && p[0] * 10 < p[1] * 6 && p[2] * 10 < p[1] * 7; }

// The grey dust of the ram's blows: a colourless mid grey, which the earth
// road's browns are not.
bool Dust(const uint8_t* p) {
    return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) <= 14 && p[0] >= 100 && p[0] <= 215;
}

// The pixels within a box of the screen that `is` accepts.
template <class Is> int CountIn(const Grab& g, const ScreenBox& b, Is is) {
    int n = 0;
    for (int y = std::max(b.top, 0); y < std::min(b.bottom, g.height); ++y)
        for (int x = std::max(b.left, 0); x < std::min(b.right, g.width); ++x) n += is(g.At(x, y));
    return n;
}

// The pixels of a box that differ between two grabs.
int ChangedPixels(const Grab& a, const Grab& b, const ScreenBox& box) {
    int n = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) {
            const uint8_t *p = a.At(x, y), *q = b.At(x, y);
            n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60;
        }
    return n;
}

// The pixels of a box that `is` accepts in one grab and not in the other:
// figures of that colour moving.
template <class Is> int MovedIn(const Grab& a, const Grab& b, const ScreenBox& box, Is is) {
    int n = 0;
    for (int y = std::max(box.top, 0); y < std::min(box.bottom, std::min(a.height, b.height)); ++y)
        for (int x = std::max(box.left, 0); x < std::min(box.right, std::min(a.width, b.width)); ++x)
            n += is(a.At(x, y)) != is(b.At(x, y));
    return n;
}

class SiegeOnX : public TownOnX {
protected:
    // The home town built and saved with the siege `shape` leaves at it,
    // and that save loaded in the program; `missing` says what the save
    // lacks when the shape found no army at the town.
    void LoadSiege(const char* save, void (*shape)(const HomeTown&, CGameState&, uint16_t), const char* missing,
                   std::optional<HomeTown>& home) {
        m_serverSeconds = 300;
        g_assemblyCol = g_assemblyRow = -1;
        std::string why;
        home = BuildHomeTown(why);
        ASSERT_TRUE(home) << why;
        ASSERT_NO_FATAL_FAILURE(SaveCouncillorsGame(
            *home, save, [&](CGameState& state, uint16_t me) { shape(*home, state, me); }, kMsPerTick));
        ASSERT_GE(g_assemblyCol, 0) << missing;
        ASSERT_TRUE(Start()) << "no menu; " << Log();
        Click(kTitleLoadX, kTitleLoadY);
        ASSERT_TRUE(LoadFirstSave());
    }
};

} // namespace

TEST_F(SiegeOnX, TheArmyCampsStandsBeforeTheGateAndShootsAtTheTown) {
    std::optional<HomeTown> home;
    ASSERT_NO_FATAL_FAILURE(LoadSiege("asedio", BesiegedHomeTown, "no army before the home town's gate", home));

    // The town map takes the view up the road from the gate to the map's
    // edge, where the army came in and camps, and then down to the gate
    // (which of the three gates the army breaks decides how far down).
    const MapPress top = PressFor(home->map, g_assemblyCol, 0);
    Click(top.x, top.y);
    const ScreenBox edge{kViewLeft, kViewTop, kViewRight, kViewTop + 60};
    const std::optional<Grab> camp = Await([&](const Grab& g) { return CountIn(g, edge, CampFire) >= 8; });
    if (std::optional<Grab> seen = camp ? camp : TakeGrab()) Keep(*seen, "siege_camp.png");
    ASSERT_TRUE(camp) << "no camp's fire at the map's edge; " << Log();
    const MapPress press = PressFor(home->map, g_assemblyCol, g_assemblyRow - 12);
    Click(press.x, press.y);
    const auto [ax, ay] = TileOnScreen(g_assemblyCol, g_assemblyRow, press.left, press.top);
    ASSERT_TRUE(InView(ax, ay, 40)) << "the gate at " << ax << ", " << ay << " lies off the view";
    // Before the gate, where the army stands beside the road before the
    // walls, which it leaves to its engines; above the gate the road up to
    // the trebuchet, over which stones and arrows fly.
    const ScreenBox gate{ax - 170, ay - 160, std::min(ax + 220, kViewRight), ay + 5},
        road{ax - 60, ay - 185, ax + 130, ay - 70};
    const std::optional<Grab> army = Await([&](const Grab& g) { return CountIn(g, gate, ArmyCoat) >= 200; });
    if (std::optional<Grab> seen = army ? army : TakeGrab()) Keep(*seen, "siege_army.png");
    ASSERT_TRUE(army) << "no army before the gate at " << ax << ", " << ay << "; " << Log();

    // Stones and arrows cross the road between the trebuchet and the wall:
    // grab after grab the road's picture changes in a few pixels.
    std::optional<Grab> last = army;
    int shots = 0;
    for (int i = 0; i < 12 && shots < 3; ++i) {
        std::optional<Grab> now = TakeGrab();
        ASSERT_TRUE(now) << Log();
        if (ChangedPixels(*last, *now, road) >= 12) {
            ++shots;
            Keep(*now, "siege_shots_" + std::to_string(shots) + ".png");
        }
        last = now;
    }
    EXPECT_GE(shots, 3) << "nothing flies over the road before the gate; " << Log();
    EXPECT_TRUE(m_program.Running()) << Log();
}

// The breach open in the save (the load closes it until the game's next
// tick opens it again), the loaded game's view taken to it shows the
// town's green-coated swordsmen and the army's red-coated ones at the
// breach, and their blows: grab after grab both colours move there.
TEST_F(SiegeOnX, TheSwordsmenFightAtTheOpenBreach) {
    std::optional<HomeTown> home;
    ASSERT_NO_FATAL_FAILURE(LoadSiege("brecha", BreachOpenAtHomeTown, "no open breach at the home town", home));

    const MapPress press = PressFor(home->map, g_assemblyCol, g_assemblyRow);
    Click(press.x, press.y);
    const auto [ax, ay] = TileOnScreen(g_assemblyCol, g_assemblyRow, press.left, press.top);
    ASSERT_TRUE(InView(ax, ay, 80)) << "the breach at " << ax << ", " << ay << " lies off the view";
    // Around the breach, within the view.
    const ScreenBox breach{std::max(ax - 110, kViewLeft), std::max(ay - 90, kViewTop), std::min(ax + 110, kViewRight),
                           std::min(ay + 60, kViewBottom)};
    const std::optional<Grab> sides = Await([&](const Grab& g) {
        return CountIn(g, breach, ArmyCoat) >= 60 && CountIn(g, breach, TownCoat) >= 30;
    });
    if (std::optional<Grab> seen = sides ? sides : TakeGrab()) Keep(*seen, "siege_breach.png");
    ASSERT_TRUE(sides) << "not both sides at the breach at " << ax << ", " << ay << "; " << Log();

    // The blows: about the breach and up the road before it, where the
    // town's men push the army back, red coats and green coats move grab
    // after grab (the roofs and the grass stand still).
    const ScreenBox fight{breach.left, std::max(ay - 170, kViewTop), breach.right, breach.bottom};
    std::optional<Grab> last = sides;
    int changes = 0;
    std::string moved;
    for (int i = 0; i < 12 && changes < 3; ++i) {
        std::optional<Grab> now = TakeGrab();
        ASSERT_TRUE(now) << Log();
        const int red = MovedIn(*last, *now, fight, ArmyCoat), green = MovedIn(*last, *now, fight, TownCoat);
        moved += " " + std::to_string(red) + "/" + std::to_string(green);
        if (red >= 15 && green >= 15) {
            ++changes;
            Keep(*now, "siege_melee_" + std::to_string(changes) + ".png");
        }
        last = now;
    }
    EXPECT_GE(changes, 3) << "no fight at the breach " << ax << ", " << ay << " (red/green pixels moved a grab:" << moved
                          << "); " << Log();
    EXPECT_TRUE(m_program.Running()) << Log();
}

// The army at the walls in the save: the loaded game's view, taken to the
// attacked gate, shows the ram's blows at the gate and the trebuchet up the
// road throwing. The ram stands up the road from the attack tile, behind
// the tower beside the gate, which hides it; the dust of its blows rises
// left of the tower, over the road and the wall, grab after grab. Above, the
// trebuchet's arm swings over as it throws. A ram made by the loaded view
// once set out from the map's edge and came to the gate some 800 ticks
// later.
TEST_F(SiegeOnX, TheRamStrikesTheGateAndTheTrebuchetThrows) {
    std::optional<HomeTown> home;
    ASSERT_NO_FATAL_FAILURE(LoadSiege("ariete", ArmyAtTheWalls, "no army at the home town's walls", home));

    const MapPress press = PressFor(home->map, g_assemblyCol, g_assemblyRow - 8);
    Click(press.x, press.y);
    const auto [ax, ay] = TileOnScreen(g_assemblyCol, g_assemblyRow, press.left, press.top);
    ASSERT_TRUE(InView(ax, ay - 245, 0) && InView(ax + 70, ay, 40))
        << "the gate at " << ax << ", " << ay << " or the road above it lies off the view";
    const ScreenBox blows{ax - 40, ay - 70, ax + 50, ay}, trebuchet{ax, ay - 245, ax + 70, ay - 170};
    std::optional<Grab> last = TakeGrab();
    ASSERT_TRUE(last) << Log();
    int struck = 0, thrown = 0;
    std::string seen;
    for (int i = 0; i < 14 && (struck < 3 || thrown < 2); ++i) {
        std::optional<Grab> now = TakeGrab();
        ASSERT_TRUE(now) << Log();
        const int dust = MovedIn(*last, *now, blows, Dust), arm = ChangedPixels(*last, *now, trebuchet);
        seen += " " + std::to_string(dust) + "/" + std::to_string(arm);
        if (dust >= 60) Keep(*now, "siege_ram_" + std::to_string(++struck) + ".png");
        if (arm >= 100) Keep(*now, "siege_throw_" + std::to_string(++thrown) + ".png");
        last = now;
    }
    EXPECT_GE(struck, 3) << "no ram's blows at the gate " << ax << ", " << ay << " (dust/arm pixels moved a grab:" << seen
                         << "); " << Log();
    EXPECT_GE(thrown, 2) << "the trebuchet above the gate " << ax << ", " << ay << " does not throw (dust/arm:" << seen
                         << "); " << Log();
    EXPECT_TRUE(m_program.Running()) << Log();
}

#else
TEST(SiegeOnX, TheArmyCampsStandsBeforeTheGateAndShootsAtTheTown) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}
TEST(SiegeOnX, TheSwordsmenFightAtTheOpenBreach) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}
TEST(SiegeOnX, TheRamStrikesTheGateAndTheTrebuchetThrows) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}
#endif
