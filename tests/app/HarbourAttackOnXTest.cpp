// A one-player game's attack on a town in the real program on a virtual X
// server: the player's armed convoy under the pirate flag reaches the town,
// the attack's question stands over the view, and "Dirigir manualmente"
// shows the town's harbour in the view on his ships with the battle's side
// menu. He selects them with a drag, goes to the town's guns by the town
// map beside the view and sends his ships at one with the right button:
// they sail in under the guns' fire, and the end's report stands over the
// view.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
// First: the tile geometry comes before the X headers.
#include "app/TownOnX.h"

#include "app/ChartOnX.h"
#include "kit/TownRaid.h"
#include "world/HarbourCut.h"

#include <algorithm>

using namespace velmora;
using namespace velmora::test;
using namespace velmora::test::xgrab;

namespace {

// The answer button at the foot of a parchment: the lowest run of rows
// across the parchment's middle that are largely not paper; none without.
std::optional<std::pair<int, int>> ButtonAtFoot(const Grab& g, const ScreenBox& paper) {
    const int middle = (paper.left + paper.right) / 2;
    int last = -1, first = -1;
    for (int y = std::min(g.height - 1, paper.bottom + 20); y > paper.top + paper.Height() / 2; --y) {
        int other = 0;
        for (int x = middle - 50; x < middle + 50; ++x) other += !ParchmentPaper(g.At(x, y));
        const bool button = other > 70;
        if (button && last < 0) last = y;
        if (button) first = y;
        else if (last >= 0 && y < first - 2) break;
    }
    if (last < 0) return std::nullopt;
    return std::pair<int, int>{middle, (first + last) / 2};
}

// The attacked town's harbour as the view reads it, and one of its guns.
struct Harbour {
    TownMapData map;
    int gunCol = -1, gunRow = -1;
};

// His ships' dots on the town map, the selected ones blinking grey: blue
// with as much red as green. Their mean x and their number of pixels.
struct Dots {
    int x = 0, pixels = 0;
};
Dots ShipDots(const Grab& g) {
    long sum = 0;
    Dots d;
    for (int y = kPanelTop; y < kPanelTop + kPanelHeight; ++y)
        for (int x = kPanelLeft; x < kPanelLeft + kPanelWidth; ++x) {
            const uint8_t* p = g.At(x, y);
            if (p[2] > p[0] + 40 && p[2] > p[1] + 40 && std::abs(p[0] - p[1]) < 12) sum += x, ++d.pixels;
        }
    if (d.pixels) d.x = int(sum / d.pixels);
    return d;
}

// The ships' hulls: wood, red over green over blue.
bool Wood(const uint8_t* p) { return p[0] > p[1] && p[1] > p[2] && p[0] - p[2] > 40; }

// Pixels of the view that are wood in `after` but were not in `before`.
int NewWood(const Grab& before, const Grab& after) {
    int n = 0;
    for (int y = kViewTop; y < kViewBottom; y += 2)
        for (int x = kViewLeft; x < kViewRight; x += 2) n += Wood(after.At(x, y)) && !Wood(before.At(x, y));
    return n;
}

using HarbourAttackOnX = TownOnX;

} // namespace

TEST_F(HarbourAttackOnX, ThePlayerSteersHisConvoysAttackOnATownInItsHarbour) {
    m_serverSeconds = 300;
    std::string why;
    const std::optional<HomeTown> home = BuildHomeTown(why);
    ASSERT_TRUE(home) << why;
    int target = -1;
    size_t ships = 0;
    Harbour harbour;
    ASSERT_NO_FATAL_FAILURE(SaveCouncillorsGame(*home, "ataque", [&](CGameState& state, uint16_t me) {
        ConvoyOffATown(state, me, target, ships);
        if (target < 0) return;
        // A convoy worn by its voyage, its sails still whole: the guns sink
        // it sooner once it comes within their reach.
        for (uint16_t i = state.world.GetMerchant(me)->firstShip; i < state.ships.ShipCount();
             i = state.ships.GetShip(i)->nextOfOwner)
            state.ships.GetShip(i)->hull = state.ships.GetShip(i)->maxHull * 11 / 20;
        const uint32_t number = TownMapNumber(&state.world, target) | kBattleHarbourBit;
        const std::string file = "iso/maps/" + std::to_string(number) + ".map";
        ASSERT_EQ(ParseTownFile(Bytes(file), 0xFFFF, harbour.map), "") << file;
        // A building's first byte is its column in the view, shifted by
        // the harbour's grid offset.
        const CTown& town = *state.world.GetTown(uint32_t(target));
        const CTownBuilding& gun = town.buildings[town.defenceHead];
        harbour.gunCol = gun.row + harbour.map.gridCol;
        harbour.gunRow = gun.col + harbour.map.gridRow;
    }));
    ASSERT_GE(harbour.gunCol, 0);
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    Click(kTitleLoadX, kTitleLoadY);
    // The question comes with the first steps of the loaded game and stands
    // over the view for ten seconds of the slowed time: the load is done
    // once either the town or the question shows, and the answer is given
    // from the grab that found it.
    ASSERT_TRUE(LoadFirstSave([](const Grab& g) { return TownShown(g) || ParchmentOverView(g).has_value(); }));
    const std::optional<Grab> asked = Await([](const Grab& g) { return ParchmentOverView(g).has_value(); }, 20);
    if (std::optional<Grab> seen = asked ? asked : TakeGrab()) Keep(*seen, "harbourattack_question.png");
    ASSERT_TRUE(asked) << "no question of the attack on town " << target << "; " << Log();
    const std::optional<ScreenBox> paper = ParchmentOverView(*asked);
    ASSERT_TRUE(paper);
    const std::optional<std::pair<int, int>> steer = ButtonAtFoot(*asked, *paper);
    ASSERT_TRUE(steer) << "no button below the question";
    Click(steer->first, steer->second);
    // The attacked town's harbour replaces the home town in the view, the
    // question gone, and the battle's side menu lists his ships.
    // The view opens on his ships at sea, the question gone, and the
    // battle's side menu lists them.
    const std::optional<Grab> opened = Await(
        [&](const Grab& g) {
            return !ParchmentOverView(g) && Changed(*asked, g, kViewLeft, kViewTop, kViewRight, kViewBottom) > 40 &&
                   Changed(*asked, g, kMenuLeft, kMenuTop, kMenuRight, kMenuBottom) > 20;
        },
        30);
    if (std::optional<Grab> seen = opened ? opened : TakeGrab()) Keep(*seen, "harbourattack_harbour.png");
    ASSERT_TRUE(opened) << "no harbour after \"Dirigir manualmente\" at " << steer->first << ", " << steer->second
                        << "; " << Log();
    EXPECT_LT(ViewShare(*opened, Grass), 5) << "the harbour opened on land";
    EXPECT_GT(NewWood(*asked, *opened), 40) << "no ship where the harbour opened";

    // A click on open water clears the selection and the side menu goes;
    // a drag over the view selects his ships again and it comes back.
    Click(kViewLeft + 20, kViewBottom - 20);
    const std::optional<Grab> cleared = Await(
        [&](const Grab& g) { return Changed(*opened, g, kMenuLeft, kMenuTop, kMenuRight, kMenuBottom) > 20; }, 20);
    ASSERT_TRUE(cleared) << "the click on the water kept the selection; " << Log();
    Move(kViewRight - 8, kViewBottom - 8);
    Button(1, true);
    for (int step = 1; step <= 4; ++step)
        Move(kViewRight - 8 - step * (kViewRight - kViewLeft - 30) / 4, kViewBottom - 8 - step * (kViewBottom - kViewTop - 30) / 4);
    Button(1, false);
    const std::optional<Grab> selected = Await(
        [&](const Grab& g) { return Changed(*cleared, g, kMenuLeft, kMenuTop, kMenuRight, kMenuBottom) > 20; }, 20);
    if (std::optional<Grab> seen = selected ? selected : TakeGrab()) Keep(*seen, "harbourattack_selected.png");
    ASSERT_TRUE(selected) << "the drag selected none of his ships; " << Log();

    // The town map beside the view takes the view to the guns on the
    // town's shore, where he sends his ships at one with the right button.
    const MapPress press = PressFor(harbour.map, harbour.gunCol, harbour.gunRow);
    Click(press.x, press.y);
    const std::optional<Grab> shore =
        Await([&](const Grab& g) { return Changed(*selected, g, kViewLeft, kViewTop, kViewRight, kViewBottom) > 40; }, 20);
    ASSERT_TRUE(shore) << "the town map did not take the view to the shore at " << press.x << ", " << press.y;
    const auto [gunX, gunY] = TileOnScreen(harbour.gunCol, harbour.gunRow, press.left, press.top);
    ASSERT_TRUE(InView(gunX, gunY, 20)) << gunX << ", " << gunY;
    Click(gunX, gunY, 3);
    Move(kViewLeft + (kViewRight - kViewLeft) / 2, kViewTop + 60);
    const std::optional<Grab> ordered = TakeGrab();
    ASSERT_TRUE(ordered);
    Keep(*ordered, "harbourattack_gunorder.png");
    const Dots before = ShipDots(*ordered);
    ASSERT_GT(before.pixels, 0) << "none of his ships on the town map";

    // His ships sail at the gun, fifteen columns nearer (thirty pixels of
    // the town map) into the reach of the guns' fire, and the fight ends
    // with its report over the view; a loaded machine slows the battle's
    // steps.
    const int gunOnMap = PressFor(harbour.map, harbour.gunCol, harbour.gunRow).x;
    const std::optional<Grab> underFire = Await(
        [&](const Grab& g) {
            const Dots d = ShipDots(g);
            return d.pixels > 0 && std::abs(d.x - gunOnMap) + 30 < std::abs(before.x - gunOnMap);
        },
        240);
    if (std::optional<Grab> seen = underFire ? underFire : TakeGrab()) Keep(*seen, "harbourattack_guns.png");
    EXPECT_TRUE(underFire) << "his ships did not come at the gun at " << harbour.gunCol << ", " << harbour.gunRow
                           << " from " << before.x << " on the town map; " << Log();
    const std::optional<Grab> ended = Await([](const Grab& g) { return ParchmentOverView(g).has_value(); }, 300);
    if (std::optional<Grab> seen = ended ? ended : TakeGrab()) Keep(*seen, "harbourattack_end.png");
    EXPECT_TRUE(ended) << "no end's report of the attack; " << Log();
    EXPECT_TRUE(m_program.Running()) << Log();
}

#else

TEST(HarbourAttackOnX, ThePlayerSteersHisConvoysAttackOnATownInItsHarbour) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

#endif
