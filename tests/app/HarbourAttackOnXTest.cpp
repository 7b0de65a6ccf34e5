// A one-player game's attack on a town in the real program on a virtual X
// server: the player's armed convoy under the pirate flag reaches the town,
// the attack's question stands over the view, and "Dirigir manualmente"
// shows the town's harbour in the view on his ships with the battle's side
// menu. He selects them with a drag, goes to the town's guns by the town
// map beside the view and sends his ships at one with the right button:
// they sail in under its fire and lie off it, firing, until it smokes;
// the fight goes on until the gun is shot to pieces or his convoy sunk, and
// the end's report stands over the view.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
// First: the tile geometry comes before the X headers.
#include "app/TownOnX.h"

#include "app/ChartOnX.h"
#include "kit/TownRaid.h"
#include "world/HarbourCut.h"

#include <algorithm>
#include <vector>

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

// The gun's smoke: square puffs of a dark grey laid half over what was
// drawn there, rising from the gun's point, which lies 32 pixels above its
// tile's anchor (x, y). The pixels over the gun's tower in `now` that are
// `before`'s colour under such a puff, within the screen's rounding, and
// whose eight neighbours are too: the inside of a puff, not the edge of the
// tower's flag as it waves.
int SmokeOver(const Grab& before, const Grab& now, int x, int y) {
    const int left = std::max(kViewLeft, x - 24), right = std::min(kViewRight, x + 25);
    const int top = std::max(kViewTop, y - 112), bottom = std::min(kViewBottom, y - 36);
    if (right <= left || bottom <= top) return 0;
    const int w = right - left;
    std::vector<char> puff(size_t(w * (bottom - top)), 0);
    for (int py = top; py < bottom; ++py)
        for (int px = left; px < right; ++px) {
            const uint8_t* a = before.At(px, py);
            const uint8_t* b = now.At(px, py);
            bool p = std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 30;
            for (int c = 0; c < 3 && p; ++c) p = std::abs(b[c] - (88 * 144 + a[c] * (255 - 144)) / 255) <= 14;
            puff[size_t((py - top) * w + px - left)] = p;
        }
    int n = 0;
    for (int py = top + 1; py + 1 < bottom; ++py)
        for (int px = left + 1; px + 1 < right; ++px) {
            bool inside = true;
            for (int dy = -1; dy <= 1 && inside; ++dy)
                for (int dx = -1; dx <= 1 && inside; ++dx) inside = puff[size_t((py + dy - top) * w + px + dx - left)];
            n += inside;
        }
    return n;
}
constexpr int kLeastSmoke = 9;

// Cannon balls in flight near the gun: small squares of near black where
// `before` had none.
int BallsNear(const Grab& before, const Grab& now, int x, int y) {
    int balls = 0;
    for (int py = std::max(kViewTop + 2, y - 200); py < std::min(kViewBottom - 2, y + 200); ++py)
        for (int px = std::max(kViewLeft + 2, x - 250); px < std::min(kViewRight - 2, x + 250); ++px) {
            auto black = [](const uint8_t* p) { return p[0] < 64 && p[1] < 64 && p[2] < 64; };
            if (black(before.At(px, py)) || !black(now.At(px, py))) continue;
            // The middle of a five-pixel square.
            bool square = true;
            for (int d = -2; d <= 2 && square; ++d) square = black(now.At(px + d, py)) && black(now.At(px, py + d));
            balls += square;
        }
    return balls;
}

// The fight runs in the battle's own time, which a loaded machine slows:
// the server outlives the test's own waits.
class HarbourAttackOnX : public TownOnX {
protected:
    HarbourAttackOnX() { m_serverSeconds = 600; }
};

} // namespace

TEST_F(HarbourAttackOnX, ThePlayerSteersHisConvoysAttackOnATownInItsHarbour) {
    std::string why;
    const std::optional<HomeTown> home = BuildHomeTown(why);
    ASSERT_TRUE(home) << why;
    int target = -1;
    size_t ships = 0;
    Harbour harbour;
    ASSERT_NO_FATAL_FAILURE(SaveCouncillorsGame(*home, "ataque", [&](CGameState& state, uint16_t me) {
        // One gun on the shore and no patrol ship: the fight ends once his
        // ships have shot that gun to pieces.
        ConvoyOffATown(state, me, target, ships, 1);
        if (target < 0) return;
        ASSERT_EQ(state.ships.GetShip(state.world.GetTown(uint32_t(target))->hiredShip), nullptr) << "a patrol ship";
        // Twelve bombards a side, in every slot: a broadside that finds the
        // gun hits it hard enough to smoke, and a few shoot it to pieces,
        // racing its own fire on his ships.
        for (uint16_t i = state.world.GetMerchant(me)->firstShip; i < state.ships.ShipCount();
             i = state.ships.GetShip(i)->nextOfOwner) {
            CShip& s = *state.ships.GetShip(i);
            if (s.weapons[0] == kRaidWeapon) std::fill(std::begin(s.weapons), std::end(s.weapons), kRaidWeapon);
        }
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
    // the town map) into the reach of the guns' fire; a loaded machine
    // slows the battle's steps.
    const int gunOnMap = PressFor(harbour.map, harbour.gunCol, harbour.gunRow).x;
    const std::optional<Grab> underFire = Await(
        [&](const Grab& g) {
            const Dots d = ShipDots(g);
            return d.pixels > 0 && std::abs(d.x - gunOnMap) + 30 < std::abs(before.x - gunOnMap);
        },
        240);
    if (std::optional<Grab> seen = underFire ? underFire : TakeGrab()) Keep(*seen, "harbourattack_approach.png");
    EXPECT_TRUE(underFire) << "his ships did not come at the gun at " << harbour.gunCol << ", " << harbour.gunRow
                           << " from " << before.x << " on the town map; " << Log();

    // They lie off the gun and fire at it while it fires at them: balls fly
    // by its tower, and once his broadsides have hit it hard it smokes.
    std::optional<Grab> firing, smoking;
    for (int tries = 0; tries < 150 && !smoking && m_program.Running(); ++tries) {
        std::optional<Grab> g = TakeGrab();
        if (!g) continue;
        if (!firing && BallsNear(*ordered, *g, gunX, gunY) > 0) firing = g;
        if (SmokeOver(*ordered, *g, gunX, gunY) >= kLeastSmoke) smoking = g;
        else SleepMs(200);
    }
    if (firing) Keep(*firing, "harbourattack_firing.png");
    if (std::optional<Grab> seen = smoking ? smoking : TakeGrab()) Keep(*seen, "harbourattack_guns.png");
    EXPECT_TRUE(firing) << "no ball flew by the gun; " << Log();
    EXPECT_TRUE(smoking) << "the gun at " << gunX << ", " << gunY << " never smoked; " << Log();

    // The gun shot to pieces, or his convoy sunk under its fire, ends the
    // fight, with its report over the view.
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
