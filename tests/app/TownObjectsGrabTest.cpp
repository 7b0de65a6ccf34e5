// The home town's objects in the real program on a virtual X server: a new
// game's town shows the buildings, walls and office its simulation hands to
// the view, each on the tile its town grid gives it (map column = grid row
// + the grid's column offset, map row = grid column + the row offset), and
// a click on the town's information board opens the town information.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
// Before the X headers, which name a macro after the tile shape.
#include "world/TileGeometry.h"

#include "app/ViewOnX.h"

#include "2DLib/ArchiveStream.h"
#include "rules/GameCommand.h"
#include "rules/TownBuildings.h"
#include "session/GameSession.h"
#include "session/MapSetup.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "townview/StdObj.h"
#include "world/TownMapFile.h"
#include "world/Town.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

using namespace velmora;
using namespace velmora::test::xgrab;

namespace {

// A tile's width on the screen.
constexpr int kTileWidth = 34;
// The news lines along the view's top left may cover what lies below them.
constexpr int kNewsRight = 180, kNewsBottom = 200;
constexpr int32_t kStreetType = 23;

// The whole columns (up to eight) by which `after` shows `before` scrolled
// to the right: the best match, or 0 when none explains it.
int ColumnsScrolled(const Grab& before, const Grab& after) {
    int best = 0, bestMatch = 80;
    for (int n = 1; n <= 8; ++n)
        if (const int m = ShiftMatch(before, after, n * kTileWidth, 0); m > bestMatch) best = n, bestMatch = m;
    return best;
}

// The screen point of the middle of map tile (col, row) while the view's
// top-left tile is (left, top), `top` even: the view finds the tile under
// a point from the tile's anchor and scrolls by the anchor of its top-left
// tile, which lies at the view's corner.
std::pair<int, int> TileOnScreen(int col, int row, int left, int top) {
    const TilePixel at = TileAnchor(kStandardTileShape, col, row), corner = TileAnchor(kStandardTileShape, left, top);
    return {kViewLeft + at.x - corner.x, kViewTop + at.y - corner.y};
}

bool InView(int x, int y, int margin) {
    return x >= kViewLeft + margin && x < kViewRight - margin && y >= kViewTop + margin && y < kViewBottom - margin &&
           !(x < kNewsRight && y < kNewsBottom);
}

// Something other than grass at the middle of a tile: most of five points
// around it.
bool Covered(const Grab& g, int x, int y) {
    int other = 0;
    for (auto [dx, dy] : {std::pair{0, 0}, {-8, 0}, {8, 0}, {0, -4}, {0, 4}}) other += !Grass(g.At(x + dx, y + dy));
    return other >= 3;
}

// An object the simulation hands to the view, at a grid cell.
struct Placed {
    int row, col, type;
};

// The view's side of the model while a test's own game builds the town.
class RecordingView : public IGameView {
public:
    std::vector<Placed> placed;
    void PlaceTownObject(uint8_t, uint8_t row, uint8_t col, uint8_t type, int32_t, int32_t) override {
        placed.push_back({row, col, type});
    }
};

std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t ObjectIndexOf(const std::string& file) {
    CArchiveStream stream;
    if (!stream.Open(file.c_str())) return 0;
    uint16_t index = 0;
    const bool read = ReadObjectIndex(stream, index);
    stream.Close();
    return read ? index : 0;
}

// The home town of a new one-player game of the standard map: its map file,
// the objects its simulation hands to the view, and its board's tile. The
// town's first buildings follow from the map and the town table alone, so a
// game of the test's own shows what the program's game shows.
struct HomeTown {
    TownMapData map;
    std::vector<Placed> placed;
    std::set<uint32_t> grass; // the map's grass pieces
    int boardCol = -1, boardRow = -1;
};

std::optional<HomeTown> BuildHomeTown(std::string& why) {
    CMapSetup setup;
    if (!setup.Load("Standard24")) return why = "no standard map", std::nullopt;
    // The settings start from town 9 and settle on a town a merchant may
    // live in.
    const int home = setup.PrevHomeTown(setup.NextHomeTown(9));
    if (home < 0) return why = "no home town on the map", std::nullopt;
    auto session = std::make_unique<CGameSession>();
    if (session->HostGame(1, false, "Sola", false) != 1) return why = "no game hosted", std::nullopt;
    CGameState& state = session->MutableState();
    if (!state.townTable.LoadAll()) return why = "no town table", std::nullopt;
    state.names.Load();
    if (!session->LoadMapSetup("Standard24")) return why = "no standard map", std::nullopt;
    session->StartNewGame(1);
    session->IssueCommand(CGameCommand(kCreatePlayerMerchant, 0, CGameCommand::Pack8(0, uint8_t(home), 0, 3), 1, 0));
    session->ProcessCommands(0);
    const CTown* town = state.world.GetTown(uint32_t(home));
    if (!town) return why = "no home town in the game", std::nullopt;

    HomeTown h;
    RecordingView recorder;
    IGameView* was = SetGameView(&recorder);
    RefreshIsoObjects(state, *town, uint16_t(session->localMerchant));
    SetGameView(was);
    h.placed = std::move(recorder.placed);
    const std::string file = "iso/maps/" + std::to_string(town->layoutId) + ".map";
    if (std::string bad = ParseTownFile(Bytes(file), 0xFFFF, h.map); !bad.empty())
        return why = file + ": " + bad, std::nullopt;
    for (int n = 1; n <= 4; ++n) h.grass.insert(ObjectIndexOf("iso/objects/grass_" + std::to_string(n) + ".obj"));
    const uint32_t board = ObjectIndexOf("iso/objects/town_board.obj");
    for (uint32_t row = 0; row < h.map.height && board; ++row)
        for (uint32_t col = 0; col < h.map.width; ++col)
            if ((h.map.objects[size_t(row) * h.map.width + col] & 0xFFFF) == board) h.boardCol = int(col), h.boardRow = int(row);
    return h;
}

class TownObjectsOnX : public ProgramOnX {
protected:
    // A new game with its home town in view, scrolled to the map's top
    // edge and then right from its left edge until `wantLeft` columns are
    // passed: the view's top-left tile is then (m_left, 0). False when the
    // view did not follow.
    bool ToTheTopAndRight(int wantLeft) {
        std::optional<Grab> town = Await(TownShown);
        if (!town) return false;
        // Held long, the keys run the view to the map's edges; the last of
        // the presses finds it there already.
        std::optional<Grab> last = town;
        for (int tries = 0; tries < 6; ++tries) {
            Press(XK_Up, 1500);
            Press(XK_Left, 1500);
            std::optional<Grab> now = TakeGrab();
            if (!now) return false;
            const bool still = ShiftMatch(*last, *now, 0, 0) > 90;
            last = now;
            if (still && tries > 0) break;
        }
        m_left = 0;
        m_grab = last;
        while (m_left < wantLeft) {
            Press(XK_Right);
            // A press held a little long on a busy machine steps more than
            // once: once the view moves, measure only when it has come to
            // rest.
            if (!Await([&](const Grab& g) { return ColumnsScrolled(*m_grab, g) > 0; }, 10)) return false;
            std::optional<Grab> after = Settled();
            if (!after) return false;
            const int n = ColumnsScrolled(*m_grab, *after);
            if (n == 0) return false;
            m_left += n;
            m_grab = after;
        }
        return true;
    }

    // A grab of the view once two grabs in a row show it unmoved.
    std::optional<Grab> Settled() {
        std::optional<Grab> last = TakeGrab();
        for (int tries = 0; last && tries < 30; ++tries) {
            SleepMs(200);
            std::optional<Grab> now = TakeGrab();
            if (!now) return std::nullopt;
            if (ShiftMatch(*last, *now, 0, 0) > 90) return now;
            last = now;
        }
        return std::nullopt;
    }

    int m_left = 0;
    std::optional<Grab> m_grab;
};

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
