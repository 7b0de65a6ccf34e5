// The home town's objects in the real program on a virtual X server: a new
// game's town shows the buildings, walls and office its simulation hands to
// the view, each on the tile its town grid gives it (map column = grid row
// + the grid's column offset, map row = grid column + the row offset), and
// a click on the town's information board opens the town information.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
#include "app/TownOnX.h"

#include <sstream>

using namespace velmora;
using namespace velmora::test::xgrab;

namespace {

// Something other than grass at the middle of a tile: most of five points
// around it.
bool Covered(const Grab& g, int x, int y) {
    int other = 0;
    for (auto [dx, dy] : {std::pair{0, 0}, {-8, 0}, {8, 0}, {0, -4}, {0, 4}}) other += !Grass(g.At(x + dx, y + dy));
    return other >= 3;
}

class TownObjectsOnX : public TownOnX {};

} // namespace

// The simulation's buildings, walls and the player's office stand where
// the map alone shows bare grass: on most of the tiles that their town grid
// cells map to, the view shows something other than grass. (Without them,
// the houses of the map in front leave fewer than a third of those tiles
// covered; a house variant the data lacks is not placed.)
TEST_F(TownObjectsOnX, TheHomeTownsBuildingsStandOnItsGrid) {
    m_serverSeconds = 300;
    std::string why;
    const std::optional<HomeTown> home = BuildHomeTown(why);
    ASSERT_TRUE(home) << why;
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    ASSERT_TRUE(StartNewGame()) << "no game screen; " << Log();
    // The town's middle: most of its public buildings lie there.
    ASSERT_TRUE(ToTheTopAndRight(home->map.startCol - 8)) << "the view did not scroll; " << Log();
    const TownMapData& map = home->map;
    int checked = 0, covered = 0;
    std::ostringstream bare;
    for (const Placed& p : home->placed) {
        if (p.type == kStreetType) continue;
        const int col = p.row + map.gridCol, row = p.col + map.gridRow;
        const size_t cell = size_t(row) * map.width + size_t(col);
        // Only where the map itself shows grass and nothing on it.
        if (col < 0 || row < 0 || col >= int(map.width) || row >= int(map.height) || map.objects[cell] ||
            !home->grass.count(map.ground[cell] & 0xFFFF))
            continue;
        // A building's picture stands on the tiles its footprint reaches
        // up from its anchor: the one two rows above (the footprint's top
        // tile, or the middle of a larger one) lies under its walls.
        const auto [x, y] = TileOnScreen(col, row - 2, m_left, 0);
        if (!InView(x, y, 12)) continue;
        ++checked;
        if (Covered(*m_grab, x, y)) ++covered;
        else bare << " type " << p.type << " at " << col << "," << row << " (" << x << "," << y << ")";
    }
    ASSERT_GE(checked, 10) << "too few of the town's objects in view at column " << m_left;
    EXPECT_GE(covered * 100 / checked, 60) << covered << " of " << checked << " objects shown; bare:" << bare.str();
}

// The board near the town's entry, at the top of the map, takes the click
// and opens the town information in the middle of the view.
TEST_F(TownObjectsOnX, TheInformationBoardOpensTheTownInformation) {
    m_serverSeconds = 300;
    std::string why;
    const std::optional<HomeTown> home = BuildHomeTown(why);
    ASSERT_TRUE(home) << why;
    ASSERT_GE(home->boardCol, 0) << "no information board on the home town's map";
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    ASSERT_TRUE(StartNewGame()) << "no game screen; " << Log();
    ASSERT_TRUE(ToTheTopAndRight(home->boardCol - 8)) << "the view did not scroll; " << Log();
    const auto [x, y] = TileOnScreen(home->boardCol, home->boardRow, m_left, 0);
    ASSERT_TRUE(InView(x, y, 20)) << "the board lies off the view at " << x << ", " << y;
    // The board stands on a post: the middle of what is not grass above its
    // tile.
    long sx = 0, sy = 0, n = 0;
    for (int py = std::max(kViewTop, y - 48); py <= y + 4; ++py)
        for (int px = x - 14; px <= x + 14; ++px)
            if (!Grass(m_grab->At(px, py))) sx += px, sy += py, ++n;
    ASSERT_GT(n, 20) << "no board drawn above its tile at " << x << ", " << y;
    const Grab before = *m_grab;
    ASSERT_FALSE(ParchmentOverView(before)) << "a parchment stands over the town before the click";
    Move(int(sx / n), int(sy / n));
    Click(int(sx / n), int(sy / n));
    std::optional<Grab> shown = Await([](const Grab& g) { return ParchmentOverView(g).has_value(); }, 15);
    ASSERT_TRUE(shown) << "no town information after a click at " << sx / n << ", " << sy / n << "; " << Log();
    // Centred on the view below the top bar and left of the side menus,
    // not on the whole screen.
    const ScreenBox info = *ParchmentOverView(*shown);
    EXPECT_NEAR(info.left + info.right, kViewLeft + kViewRight, 24);
    EXPECT_NEAR(info.top + info.bottom, kViewTop + kViewBottom, 24);
    EXPECT_TRUE(m_program.Running()) << Log();
}

#else

TEST(TownObjectsOnX, TheHomeTownsBuildingsStandOnItsGrid) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

TEST(TownObjectsOnX, TheInformationBoardOpensTheTownInformation) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

#endif
