// The home town of a new one-player game in the real program on a virtual
// X server: what its simulation hands the view (from a game of the test's
// own, which builds the same town), where a map tile shows on the screen,
// and a view scrolled to the map's top edge and along it.
#pragma once

// Before the X headers, which name macros after the tile shape and other
// words these use.
#include "world/TileGeometry.h"
#include "kit/GraphicsLibrary.h"
#include "sidemenus/SideMenuBuild.h"
#include "townview/LightningView.h"

#include "app/ViewOnX.h"
#include "kit/GoldenGrab.h"
#include "kit/StandardGame.h"

#include "2DLib/ArchiveStream.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "rules/GameCommand.h"
#include "rules/TownBuildings.h"
#include "session/GameSession.h"
#include "session/MapSetup.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "townview/StdObj.h"
#include "world/Merchant.h"
#include "world/TownMapFile.h"
#include "world/TownTable.h"
#include "world/Town.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace velmora::test::xgrab {

// A tile's width on the screen.
inline constexpr int kTileWidth = 34;
// Two rows of tiles, one set off by half a tile, stand this high.
inline constexpr int kRowPairHeight = 22;
// The news lines along the view's top left may cover what lies below them.
constexpr int kNewsRight = 180, kNewsBottom = 200;
constexpr int32_t kStreetType = 23;

// A building's window at 800 x 600: centred on the town view.
constexpr int kWindowLeft = 42, kWindowTop = 65, kWindowRight = 467, kWindowBottom = 575;

// The grab's pixels within a box of the screen, right and bottom outside it.
inline GoldenPicture PictureOfBox(const Grab& g, int left, int top, int right, int bottom) {
    std::vector<uint32_t> pixels;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint8_t* p = g.At(x, y);
            pixels.push_back(0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    return PictureOf(std::move(pixels), right - left);
}

// The whole grab in the tests' output, to look at.
inline void Keep(const Grab& g, const std::string& name) {
    const std::filesystem::path file = std::filesystem::path(VELMORA_TEST_OUTPUT_DIR) / "app" / name;
    std::filesystem::create_directories(file.parent_path());
    EXPECT_TRUE(WriteGoldenPng(file, PictureOfBox(g, 0, 0, g.width, g.height))) << file;
}

// The view is 505 pixels wide and 552 high: a scroll is measured while
// some columns (row pairs) of the view before it still show.
inline constexpr int kMostColumnsScrolled = 12, kMostPairsScrolled = 20;

// The signed shift among `1..most` steps of `step` pixels either way that
// explains `after` as `before` scrolled, by the best match; 0 when none
// does. On a loaded machine a press may last several frames and each frame
// scrolls several steps, so a press is measured, not counted.
inline int StepsScrolled(const Grab& before, const Grab& after, int stepX, int stepY, int most) {
    int best = 0, bestMatch = 80;
    for (int n = -most; n <= most; ++n)
        if (const int m = n ? ShiftMatch(before, after, n * stepX, n * stepY) : 0; m > bestMatch) best = n, bestMatch = m;
    return best;
}

// The columns by which `after` shows `before` scrolled to the right
// (negative: to the left).
inline int ColumnsScrolled(const Grab& before, const Grab& after) {
    return StepsScrolled(before, after, kTileWidth, 0, kMostColumnsScrolled);
}

// The row pairs by which `after` shows `before` scrolled down (negative: up).
inline int PairsScrolled(const Grab& before, const Grab& after) {
    return StepsScrolled(before, after, 0, kRowPairHeight, kMostPairsScrolled);
}

// The screen point of the middle of map tile (col, row) while the view's
// top-left tile is (left, top), `top` even: the view finds the tile under
// a point from the tile's anchor and scrolls by the anchor of its top-left
// tile, which lies at the view's corner.
inline std::pair<int, int> TileOnScreen(int col, int row, int left, int top) {
    const TilePixel at = TileAnchor(kStandardTileShape, col, row), corner = TileAnchor(kStandardTileShape, left, top);
    return {kViewLeft + at.x - corner.x, kViewTop + at.y - corner.y};
}

// The view's top-left tile (col, row) when it opens on the town: centred on
// the map's start tile by half the whole columns and rows it shows, kept on
// the map, on an even row.
inline std::pair<int, int> StartView(const TownMapData& map) {
    const auto& s = kStandardTileShape;
    const int columns = (kViewRight - kViewLeft + s.downX + s.tileW - 1) / s.tileW;
    const int rows = (2 * (kViewBottom - kViewTop + s.downY) + s.tileH) / (s.tileH + 1);
    int col = std::min(map.startCol - columns / 2, int(map.width) - columns);
    int row = map.startRow - rows / 2;
    if (row >= int(map.height) - rows - 1) row = int(map.height) - rows;
    return {std::max(col, 0), std::max(row, 0) & ~1};
}

// The town map's panel beside the view at 800 x 600; a map that fits it
// shows unshrunk in its middle, two pixels a column and one a row, else it
// is stretched over the whole panel.
constexpr int kPanelLeft = 521, kPanelTop = 74, kPanelWidth = 279, kPanelHeight = 250;
// The view shows this many columns and rows from its top-left tile.
constexpr int kViewColumns = 16, kViewRows = 52;

// Where a press on the town map centres the view on tile (col, row), and
// the view's top-left tile then, as the map and the view reckon them.
struct MapPress {
    int x = 0, y = 0, left = 0, top = 0;
};
inline MapPress PressFor(const TownMapData& map, int col, int row) {
    const int cols = int(map.width), rows = int(map.height);
    const int wide = 2 * cols + 1;
    const int mapW = std::min(wide, kPanelWidth), mapH = std::min(rows, kPanelHeight);
    const int mapLeft = kPanelLeft + (kPanelWidth - mapW) / 2, mapTop = kPanelTop + (kPanelHeight - mapH) / 2;
    // The map takes the pixel pair's column and the row scaled back to the
    // map's: the first pixel pair and row that reach the tile.
    const int pair = (col * mapW + wide - 1) / wide;
    const int y = rows > 1 ? (row * mapH + rows - 2) / (rows - 1) : 0;
    const int atCol = pair * wide / mapW, atRow = rows > 1 ? y * (rows - 1) / mapH : 0;
    MapPress p{mapLeft + 2 * pair + 1, mapTop + y, atCol - kViewColumns / 2, atRow - kViewRows / 2};
    p.left = std::clamp(p.left, 0, cols - kViewColumns);
    p.top = p.top >= rows - kViewRows - 1 ? rows - kViewRows : std::max(p.top, 0);
    p.top &= ~1;
    return p;
}

inline bool InView(int x, int y, int margin) {
    return x >= kViewLeft + margin && x < kViewRight - margin && y >= kViewTop + margin && y < kViewBottom - margin &&
           !(x < kNewsRight && y < kNewsBottom);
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

inline std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline uint32_t ObjectIndexOf(const std::string& file) {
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
    int town = -1;
    int layout = -1; // the number of its map files
    TownMapData map;
    std::vector<Placed> placed;
    std::set<uint32_t> grass; // the map's grass pieces
    int boardCol = -1, boardRow = -1;
};

inline std::optional<HomeTown> BuildHomeTown(std::string& why) {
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
    h.town = home;
    h.layout = town->layoutId;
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

// The program's own town view, on the null video of the test's process,
// showing a town of a game as the program shows it once that game is
// loaded: the town's map file with what the game hands the view. Asked as
// the build menu asks it whether a house or business put on a plot stands
// on open ground: the town's grid leaves free some ground that buildings
// of the view stand on, and the menu refuses a plot over them.
class TownViewOfGame : private IGameView {
public:
    // False when the view could not be made.
    bool Show(const CGameState& state, uint8_t town) {
        m_screen = {g_ScreenWidth, g_ScreenHeight};
        g_ScreenWidth = 800;
        g_ScreenHeight = 600;
        g_ScriptCache.Clear();
        if (!OpenTestScreen(800, 600) || !m_view.LoadIsoData()) return false;
        m_view.SetGameState(&state);
        m_view.SetTown(town);
        if (!m_view.LoadTown() || !m_view.HasMap()) return false;
        IGameView* was = SetGameView(this);
        RefreshIsoObjects(state, *state.world.GetTown(town), uint16_t(state.seat.localMerchant));
        SetGameView(was);
        return true;
    }
    ~TownViewOfGame() override {
        m_view.SetGameState(nullptr);
        m_view.Reset();
        g_ObjectView = {};
        g_ResourceTable.Clear();
        g_ScriptCache.Clear();
        if (m_screen.first) g_ScreenWidth = m_screen.first, g_ScreenHeight = m_screen.second;
    }

    // Whether a building of `kind` in the look `key` (as the build menu
    // picks the object that follows the pointer), on grid cell (row, col),
    // covers nothing the view shows but open ground and scenery.
    bool OnOpenGround(int kind, uint32_t key, int row, int col) {
        const uint16_t ghost = m_view.FindObjectOfType(CSideMenu_Build::ObjectTypeOfKind(kind), key, 1);
        if (!ghost) return false;
        if (ghost != m_view.GetPlacementObject()) m_view.SetHighlightObject(ghost);
        return m_view.FootprintOnOpenGround(row, col);
    }

private:
    bool ShowsTown(uint8_t town) const override { return m_view.ShowsTown(town); }
    void PlaceTownObject(uint8_t town, uint8_t row, uint8_t col, uint8_t type, int32_t first, int32_t second) override {
        if (ShowsTown(town)) m_view.PlaceObject(row, col, type, uint32_t(first), uint8_t(second));
    }
    void RemoveTownObject(uint8_t town, uint8_t row, uint8_t col) override {
        if (ShowsTown(town)) m_view.RemoveObjectAt(row, col);
    }

    CLightningView m_view;
    std::pair<int32_t, int32_t> m_screen{0, 0};
};

// The rank whose holder sits in his town's council.
inline constexpr uint8_t kCouncillorRank = 4;

// A one-player game of the standard map with its merchant in `home`'s town,
// made a councillor there, shaped further by `shape` (the state and the
// merchant) and saved as `name` among the one-player games of the working
// folder, where the program's load screen lists it. A pace other than 0
// (milliseconds a tick) is the game's speed in the save.
inline void SaveCouncillorsGame(const HomeTown& home, const std::string& name,
                                const std::function<void(CGameState&, uint16_t)>& shape = {}, uint32_t msPerTick = 0) {
    CGameSession game;
    ASSERT_TRUE(StartStandardGame(game, 1, static_cast<uint8_t>(home.town)));
    CGameState& state = game.MutableState();
    const auto local = static_cast<uint16_t>(game.localMerchant);
    CMerchant& me = *state.world.GetMerchant(local);
    ASSERT_EQ(int(me.homeTown), home.town);
    me.townRank[me.homeTown] = kCouncillorRank;
    if (shape) shape(state, local);
    if (msPerTick) game.msPerTick = msPerTick;
    CGameCommand save(kSaveGameMsg, game.ownSlot);
    save.SetTextPiece(8, name, 12);
    std::string error;
    ASSERT_FALSE(game.SaveGame(save, &error)) << error;
    ASSERT_TRUE(std::filesystem::exists("Save/Ein/" + name + ".vlm"));
}

// The home town made one end of a land route of the rules, the route with
// `taskDays` days of league work: no route starts at the standard map's
// first home town, so the home trades its table entry with the route's
// first town (the save keeps the entry in the town's record). The town at
// the route's other end, or -1 with a failure.
inline int OnALandRoute(CGameState& state, uint8_t home, uint16_t taskDays) {
    CWorld& world = state.world;
    const LandRoute* route = nullptr;
    for (const LandRoute& r : kLandRoutes)
        if (r.taskDays == taskDays) route = &r;
    if (!route) {
        ADD_FAILURE() << "no land route of " << taskDays << " days";
        return -1;
    }
    int first = -1, other = -1;
    for (uint8_t t = 0; t < world.GetTownCount(); ++t) {
        if (world.townTableIndex[t] == route->townA) first = t;
        if (world.townTableIndex[t] == route->townB) other = t;
    }
    if (first < 0 || other < 0 || other == home) {
        ADD_FAILURE() << "the route's towns are not in play";
        return -1;
    }
    std::swap(world.townTableIndex[home], world.townTableIndex[first]);
    std::swap(world.GetTown(home)->tableId, world.GetTown(static_cast<uint32_t>(first))->tableId);
    return other;
}

class TownOnX : public GameOnX {
protected:
    // A new game with its home town in view, scrolled to the map's top
    // edge and then right from its left edge until `wantLeft` columns are
    // passed (by no more than a few): the view's top-left tile is then
    // (m_left, 0). Fails, saying where, when the view did not follow.
    ::testing::AssertionResult ToTheTopAndRight(int wantLeft) {
        std::optional<Grab> town = Await(TownShown);
        if (!town) return Lost("no town shown");
        // Held long, the keys run the view to the map's edges; the last of
        // the presses finds it there already.
        std::optional<Grab> last = town;
        for (int tries = 0; tries < 6; ++tries) {
            Press(XK_Up, 1500);
            Press(XK_Left, 1500);
            std::optional<Grab> now = TakeGrab();
            if (!now) return Lost("no grab");
            const bool still = ShiftMatch(*last, *now, 0, 0) > 90;
            last = now;
            if (still && tries > 0) break;
        }
        m_left = m_top = 0;
        m_grab = last;
        return StepTo(m_left, wantLeft, XK_Right, XK_Left, ColumnsScrolled, 1, "right");
    }

    // Then down from the top edge until `wantTop` rows are passed: the
    // view's top-left tile is then (m_left, m_top). A press scrolls by
    // whole row pairs.
    ::testing::AssertionResult DownTo(int wantTop) {
        if (!m_grab) return Lost("no view to scroll down");
        return StepTo(m_top, wantTop, XK_Down, XK_Up, PairsScrolled, 2, "down");
    }

    // A grab of the view once two grabs in a row show it unmoved.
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

    // The side menus slide, one rolling up before the next unrolls: the
    // grab once the side panel has stayed as it is for gapMs (a menu that
    // slides slowly on a loaded machine needs the longer gap), or none if
    // it never came to rest within forty seconds.
    std::optional<Grab> PanelAtRest(int gapMs) {
        std::optional<Grab> last = TakeGrab();
        for (int waited = 0; waited < 40000 && last && m_program.Running(); waited += gapMs) {
            SleepMs(gapMs);
            std::optional<Grab> now = TakeGrab();
            if (now && Changed(*last, *now, kMenuLeft, kMenuTop, kMenuRight, kMenuBottom) == 0) return now;
            last = now;
        }
        return std::nullopt;
    }

    // The build button on the command row: the build menu takes the side
    // panel's place, its houses listed first.
    static constexpr int kBuildButtonX = 681, kBuildButtonY = 340;

    // The build menu unrolled by the build button and at rest; fails when
    // the side panel did not change.
    ::testing::AssertionResult OpenBuildMenu() {
        const std::optional<Grab> before = TakeGrab();
        if (!before) return ::testing::AssertionFailure() << "no grab";
        Move(kBuildButtonX, kBuildButtonY);
        Click(kBuildButtonX, kBuildButtonY);
        if (!Await([&](const Grab& g) { return Changed(*before, g, kMenuLeft, kMenuTop, kMenuRight, kMenuBottom) > 30; }))
            return ::testing::AssertionFailure() << "the build button unrolled no menu";
        SleepMs(500);
        m_grab = PanelAtRest(1000);
        if (!m_grab) return ::testing::AssertionFailure() << "the build menu did not come to rest";
        return ::testing::AssertionSuccess();
    }

    // In the open build menu, a category's icon on the menu's carved row
    // (0 houses, 1 public buildings, 2 military, 3 farms, 4 workshops; not
    // the one shown), then the `button`th building of its list: the menu
    // shows its price and the building follows the pointer over the town.
    // Fails when a click changed nothing in the menu.
    ::testing::AssertionResult ChooseBuilding(int category, int button) {
        for (const auto& [x, y] : {BuildCategoryIcon(category), BuildListButton(button)}) {
            const std::optional<Grab> before = TakeGrab();
            if (!before) return ::testing::AssertionFailure() << "no grab";
            Move(x, y);
            Click(x, y);
            m_grab = Await([&](const Grab& g) { return Changed(*before, g, kMenuLeft, kMenuTop, kMenuRight, kMenuBottom) > 2; }, 10);
            if (!m_grab) return ::testing::AssertionFailure() << "the build menu did not answer a click at " << x << "," << y;
        }
        return ::testing::AssertionSuccess();
    }

    // A click on map tile (col, row) while the view's top-left tile is
    // (left, top): the building that follows the pointer is ordered there.
    // The point is the tile's anchor, which the view reckons the tile's own.
    void PlaceChosenBuilding(int col, int row, int left, int top) {
        const auto [x, y] = TileOnScreen(col, row, left, top);
        Move(x, y);
        Click(x, y);
    }

    // The icons of the build menu's categories lie in one row in the order
    // houses, public buildings, farms, workshops, military.
    static std::pair<int, int> BuildCategoryIcon(int category) {
        constexpr int kFirstX = 556, kStep = 51, kY = 376;
        constexpr int kPlace[] = {0, 1, 4, 2, 3};
        return {kFirstX + kStep * kPlace[std::clamp(category, 0, 4)], kY};
    }
    // The building buttons of a category's list, one under the other.
    static std::pair<int, int> BuildListButton(int button) {
        constexpr int kX = 625, kFirstY = 461, kStep = 30;
        return {kX, kFirstY + kStep * button};
    }

    int m_left = 0, m_top = 0;
    std::optional<Grab> m_grab;

private:
    // Presses `forth` until `at` reaches `want`, and `back` when a press ran
    // further than the slack allows; each press is measured by `scrolled`
    // (steps of `unit` tiles) once the view rests.
    template <class Scrolled>
    ::testing::AssertionResult StepTo(int& at, int want, KeySym forth, KeySym back, Scrolled scrolled, int unit,
                                      const char* way) {
        constexpr int kSlack = 3;
        for (int presses = 0; at < want || at > want + kSlack * unit; ++presses) {
            if (presses == 40) return Lost(std::string("no end to the scroll ") + way);
            // A short press: seen by one frame or two.
            Press(at < want ? forth : back, 20);
            if (!Await([&](const Grab& g) { return scrolled(*m_grab, g) != 0; }, 10))
                return Lost(std::string("the view did not scroll ") + way + " from " + std::to_string(at));
            std::optional<Grab> after = Settled();
            if (!after) return Lost("the view did not come to rest");
            const int n = scrolled(*m_grab, *after);
            if (n == 0) return Lost(std::string("the scroll ") + way + " from " + std::to_string(at) + " was not measured");
            at += n * unit;
            m_grab = after;
            // Past the map's start nothing is shown: the measure went wrong.
            if (at < 0) return Lost(std::string("the scroll ") + way + " was measured past the map's edge");
        }
        return ::testing::AssertionSuccess();
    }

    // A failed scroll: what went wrong, the last grab kept to look at.
    ::testing::AssertionResult Lost(const std::string& why) {
        if (m_grab) Keep(*m_grab, "scroll_lost.png");
        return ::testing::AssertionFailure() << why << "; ";
    }
};

} // namespace velmora::test::xgrab
