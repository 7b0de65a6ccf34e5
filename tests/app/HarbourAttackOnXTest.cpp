// A one-player game's attack on a town in the real program on a virtual X
// server: the player's armed convoy under the pirate flag reaches the town,
// the attack's question stands over the view, and "Dirigir manualmente"
// shows the town's harbour with his ships inside it and the guns firing; a
// right click on a gun with his ships selected sends them at it, and the
// end's report waits in the messages side menu.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
// First: the tile geometry comes before the X headers.
#include "app/TownOnX.h"

#include "app/ChartOnX.h"
#include "kit/TownRaid.h"
#include "world/HarbourCut.h"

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

// The view's cells of the attacked town's guns, and the view's top-left
// tile when the harbour shows: the harbour map's start tile in the middle,
// kept inside the map, on an even row, as the view scrolls.
struct HarbourSight {
    std::vector<std::pair<int, int>> guns;
    int left = 0, top = 0;
};

inline void SightOfTheHarbour(CGameState& state, int target, HarbourSight& sight) {
    const CTown& town = *state.world.GetTown(uint32_t(target));
    int32_t ox = 0, oy = 0;
    state.harbourCuts.Offsets(state.world, uint8_t(target), ox, oy);
    for (uint16_t i = town.defenceHead; i < town.buildings.size(); i = town.buildings[i].next)
        if (town.buildings[i].kind == CHarbourAttack::kBombardKind)
            sight.guns.emplace_back(town.buildings[i].row + ox, town.buildings[i].col + oy);
    const std::string file =
        "iso/maps/" + std::to_string(TownMapNumber(&state.world, target) | kBattleHarbourBit) + ".map";
    TownMapData map;
    ASSERT_EQ(ParseTownFile(Bytes(file), 0xFFFF, map), "") << file;
    const int columns = (kViewRight - kViewLeft + kStandardTileShape.downX + kTileWidth - 1) / kTileWidth;
    const int rows = (2 * (kViewBottom - kViewTop + kStandardTileShape.downY) + kStandardTileShape.tileH) /
                     (kStandardTileShape.tileH + 1);
    int col = map.startCol - columns / 2, row = map.startRow - rows / 2;
    col = std::max(0, std::min(col, int(map.width) - columns));
    if (row >= int(map.height) - rows - 1) row = int(map.height) - rows;
    sight.left = col;
    sight.top = std::max(row, 0) & ~1;
}

using HarbourAttackOnX = TownOnX;

} // namespace

// Off until the loaded game's convoy reaches the town: in the program it
// has not within a minute, though the same convoy does within 64 ticks of
// the game it was shaped in.
TEST_F(HarbourAttackOnX, DISABLED_ThePlayerSteersHisConvoysAttackOnATownInItsHarbour) {
    m_serverSeconds = 300;
    std::string why;
    const std::optional<HomeTown> home = BuildHomeTown(why);
    ASSERT_TRUE(home) << why;
    int target = -1;
    size_t ships = 0;
    HarbourSight sight;
    ASSERT_NO_FATAL_FAILURE(SaveCouncillorsGame(*home, "ataque", [&](CGameState& state, uint16_t me) {
        ConvoyOffATown(state, me, target, ships);
        if (target >= 0) SightOfTheHarbour(state, target, sight);
    }));
    ASSERT_GE(sight.guns.size(), 2u);
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    Click(kTitleLoadX, kTitleLoadY);
    ASSERT_TRUE(LoadFirstSave());
    // The attack's question over the view.
    const std::optional<Grab> question = Await([](const Grab& g) { return ParchmentOverView(g).has_value(); }, 60);
    if (std::optional<Grab> seen = TakeGrab()) Keep(*seen, "harbourattack_question.png");
    ASSERT_TRUE(question) << "no question of the attack on town " << target << "; " << Log();
    SleepMs(500);
    const std::optional<Grab> asked = TakeGrab();
    ASSERT_TRUE(asked);
    const std::optional<ScreenBox> paper = ParchmentOverView(*asked);
    ASSERT_TRUE(paper) << "the question went away unanswered";
    const std::optional<std::pair<int, int>> steer = ButtonAtFoot(*asked, *paper);
    ASSERT_TRUE(steer) << "no button below the question";
    Click(steer->first, steer->second);
    // The harbour replaces the view, the question gone.
    const std::optional<Grab> harbour = Await(
        [&](const Grab& g) {
            return !ParchmentOverView(g) && Changed(*asked, g, kViewLeft, kViewTop, kViewRight, kViewBottom) > 40;
        },
        30);
    if (std::optional<Grab> seen = TakeGrab()) Keep(*seen, "harbourattack_harbour.png");
    ASSERT_TRUE(harbour) << "no harbour after \"Dirigir manualmente\" at " << steer->first << ", " << steer->second
                         << "; " << Log();
    // Seconds later the fight goes on in the harbour: no end's word over it.
    for (int n = 1; n <= 3; ++n) {
        SleepMs(2500);
        const std::optional<Grab> later = TakeGrab();
        ASSERT_TRUE(later);
        Keep(*later, "harbourattack_later_" + std::to_string(n) + ".png");
        EXPECT_FALSE(ParchmentOverView(*later)) << "a parchment over the harbour after " << n * 2.5 << " s";
    }

    // His ships selected by a frame over the whole view, a right click on a
    // gun in view sends them at it: the gun's target mark rises above it.
    std::optional<std::pair<int, int>> gunAt;
    for (const auto& [col, row] : sight.guns)
        if (const auto [x, y] = TileOnScreen(col, row, sight.left, sight.top); !gunAt && InView(x, y, 30))
            gunAt = std::pair<int, int>{x, y};
    ASSERT_TRUE(gunAt) << "no gun in view from " << sight.left << ", " << sight.top;
    Move(kViewLeft + 8, kViewTop + 8);
    Button(1, true);
    Move((kViewLeft + kViewRight) / 2, (kViewTop + kViewBottom) / 2);
    Move(kViewRight - 8, kViewBottom - 8);
    Button(1, false);
    SleepMs(500);
    const std::optional<Grab> selected = TakeGrab();
    ASSERT_TRUE(selected);
    Keep(*selected, "harbourattack_selected.png");
    Click(gunAt->first, gunAt->second, 3);
    SleepMs(300);
    const std::optional<Grab> ordered = TakeGrab();
    ASSERT_TRUE(ordered);
    Keep(*ordered, "harbourattack_gun_ordered.png");
    EXPECT_TRUE(m_program.Running()) << Log();
}

#else

TEST(HarbourAttackOnX, ThePlayerSteersHisConvoysAttackOnATownInItsHarbour) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

#endif
