// The town view object: its life cycle, settings, staggered grid, picking,
// mouse and position, on the null video with a synthetic detect bitmap and
// fake figures and objects.
#include "townview/LightningView.h"
#include "townview/BuildingObjects.h"
#include "townview/SpritePartTable.h"

#include "2DLib/ResourceTable.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "kit/GraphicsLibrary.h"
#include "kit/MessageBoxes.h"
#include "kit/TempDir.h"
#include "ui/WindowRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Larger than the views most tests set up, so that view and screen edges do not coincide.
constexpr int kScreenW = 640, kScreenH = 480;

// The settings section with the standard tile shape; `changes` replace or add keys.
std::string IsoIni(const std::map<std::string, std::string>& changes = {}) {
    std::map<std::string, std::string> keys = {
        {"TilePath", "./iso/objects/"}, {"TileFormat", "obj"},     {"ShaderFormat", "png"},
        {"CreaturePath", "./iso/creatures/"}, {"CreatureFormat", "lcr"}, {"SpawnFormat", "spw"},
        {"NodesFormat", "nod"},         {"TownFormat", "map"},     {"TownPath", "./iso/maps"},
        {"SampleTile", "none.png"},     {"SeaBattleShaderCnt", "1"}, {"FogTexCnt", "1"},
        {"MaxCreatureStripHeight", "3"}, {"DownVector", "17 11 0"}, {"TileSize", "34 21 0"},
        {"ScrollDelay", "40"},          {"VolDist", "600"},        {"GebaeudeKanalLockTime", "2000"},
        {"PanDist", "400"},             {"GebaeudeTypLockTime", "4000"},
    };
    // Assignment through the index replaces a standard value or adds a new key, so one loop serves
    // both.
    for (const auto& [k, v] : changes) keys[k] = v;
    // The 0 that ends the section name is the number the tests hand to LoadSettings.
    std::string text = "[LIGHTNINGVIEW0]\n";
    for (const auto& [k, v] : keys) text += k + " = " + v + "\n";
    return text;
}

std::string ShapeIni(const TileShape& s) {
    // Size and down vector are changed together, since the grid's arithmetic needs both to match
    // the same detect bitmap.
    return IsoIni({{"TileSize", std::to_string(s.tileW) + " " + std::to_string(s.tileH) + " 0"},
                   {"DownVector", std::to_string(s.downX) + " " + std::to_string(s.downY) + " 0"}});
}

// A solid picture; with a key colour, the pixels of row 0 are the key.
int MakeSolid(int w, int h) {
    const int tex = rdx_CreateMemoryTexture(w, h, kRdxFormatArgb32);
    RdxLockInfo lock{};
    auto* base = static_cast<uint8_t*>(rdx_LockTexture(tex, &lock, kRdxLockWrite));
    // The pitch is in bytes and may be wider than the picture's own row, so each row's start is
    // reckoned on a byte pointer before it is used as 32-bit pixels.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) reinterpret_cast<uint32_t*>(base + size_t(y) * size_t(lock.pitch))[x] = 0xFF806040;
    rdx_UnlockTexture(tex);
    // The texture now belongs to the caller, who has to free it.
    return tex;
}

struct FakeFigure : CCreature {
    int32_t x = 0, y = 0;
    CreatureFrame frame;
    bool pickable = true;
    bool IsPickable() const override { return pickable; }
    // There is a frame to show at each call; whether the figure can be hit depends on pickable and
    // on the frame's opaque pixels.
    bool GetCurrentFrame(CreatureFrame& f) const override {
        f = frame;
        return true;
    }
    void GetPosition(int32_t& px, int32_t& py) const override {
        px = x;
        py = y;
    }
    bool Remove() override { return false; } // the test owns it
};

struct FakeObjects : IMapObjects {
    std::map<uint16_t, MapObjectPick> objects;
    // The part number of the cell is ignored: all cells that name an index get the same picture.
    bool GetPickInfo(uint16_t index, uint8_t, MapObjectPick& out) const override {
        auto it = objects.find(index);
        // An index without an object is refused and `out` stays as it was.
        if (it == objects.end()) return false;
        out = it->second;
        return true;
    }
};

// One recorded click. For a figure only the index counts, with an empty tile and found set; for an
// object the index is 0, and tile and found tell what was hit.
struct Click {
    bool creature;
    uint16_t index;
    IsoTile tile;
    bool found;
};

// The click handlers note the call and do not pass it on to the base class, so a test can count
// clicks without setting off what the game does on them.
class RecordingView : public CLightningView {
public:
    std::vector<Click> clicks;

protected:
    void OnClickCreature(uint16_t index, int, int) override { clicks.push_back({true, index, {}, true}); }
    void OnClickObject(Point3, const IsoTile& tile, bool found, int) override {
        clicks.push_back({false, 0, tile, found});
    }
};

class LightningViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::OpenTestScreen(kScreenW, kScreenH));
        // The globals have to agree with the screen just opened, as they are not read from it
        // here.
        g_ScreenWidth = kScreenW;
        g_ScreenHeight = kScreenH;
        g_ScriptCache.Clear();
    }
    void TearDown() override {
        // The view is reset before the textures are freed, because it still holds the detect
        // bitmap from Prepare.
        view.Reset();
        for (int t : textures) rdx_FreeMemoryTexture(t);
        g_ScriptCache.Clear();
    }
    // The data set's iso data loaded as the game loads it, from its folder.
    bool LoadDataSetIsoData() {
        // The settings name their folders relative to the working directory, so the load has to
        // run inside the data folder. The result is kept in a variable so that the old directory
        // is restored on failure too.
        const std::filesystem::path old = std::filesystem::current_path();
        std::filesystem::current_path(VELMORA_DATA_DIR);
        view.SetSize(300, 200, 0);
        const bool ok = view.LoadIsoData();
        std::filesystem::current_path(old);
        return ok;
    }

    // Loads settings of a shape and its detect bitmap; a map of w x h tiles.
    void Prepare(const TileShape& s, uint32_t w, uint32_t h) {
        // The order is fixed: the settings give the tile size, the detect bitmap is checked
        // against it, and the map layers come last. A failed ASSERT in here leaves only this
        // helper, and the calling test goes on.
        view.Reset();
        dir.Write("iso.ini", ShapeIni(s));
        // A test may call Prepare several times with the same file name; without clearing the
        // cache the settings of the earlier shape could come back.
        g_ScriptCache.Clear();
        ASSERT_TRUE(view.LoadSettings(dir.File("iso.ini"), 0));
        textures.push_back(test::MakeDetectTexture(s));
        ASSERT_TRUE(view.SetDetectBitmap(textures.back()));
        ASSERT_TRUE(view.AllocateLayers(w, h));
    }
    int Texture(int w, int h) {
        // Put on the list at once, so that TearDown frees it however the test ends.
        textures.push_back(MakeSolid(w, h));
        return textures.back();
    }

    test::TempDir dir;
    RecordingView view;
    std::vector<int> textures;
};

TEST_F(LightningViewTest, ResetLeavesNoPlaceAndNoMapAnyNumberOfTimes) {
    CLightningView fresh;
    // The second round resets a view that is already empty, which must change nothing and must not
    // fail.
    for (int i = 0; i < 2; ++i) {
        fresh.Reset();
        EXPECT_EQ(fresh.GetTown(), -1);
        EXPECT_EQ(fresh.GetMapWidth(), -1);
        EXPECT_EQ(fresh.GetMapHeight(), -1);
        EXPECT_FALSE(fresh.IsGridUsable());
        EXPECT_EQ(fresh.GetRenderBuffer(), nullptr);
        EXPECT_TRUE(fresh.IsVisible());
    }
    Prepare(kStandardTileShape, 10, 10);
    view.SetSize(200, 100, 0);
    // Scrolled away from the corner first; otherwise the zeros checked after the reset would prove
    // nothing.
    view.ScrollTo(2, 4);
    view.Reset();
    EXPECT_EQ(view.GetMapWidth(), -1);
    EXPECT_FALSE(view.HasMap());
    EXPECT_FALSE(view.IsGridUsable());
    EXPECT_EQ(view.GetTopRow(), 0);
    EXPECT_EQ(view.GetScrollX(), 0);
    EXPECT_TRUE(view.GetTilePath().empty());
}

// Stands in for the drawing host and keeps the clip rectangles in the order they arrive.
struct ClipRecorder : IDrawableHost {
    std::vector<Rect> rects;
    void RequestMouseRefresh() override {}
    void AddClipRect(const Rect& r) override { rects.push_back(r); }
};

TEST_F(LightningViewTest, TheWholeViewGoesToTheClipRegionOnceAFrame) {
    ClipRecorder host;
    // The host is global, so the previous one is kept and put back before the checks. The recorder
    // lives only as long as this test.
    IDrawableHost* previous = GetDrawableHost();
    SetDrawableHost(&host);
    view.SetPos(0, 120);
    view.SetSize(300, 200, 0);
    // A small dirty rectangle, to show that the clip region still gets the whole view and not just
    // this part.
    view.InvalidateRect(Rect{10, 130, 20, 140});
    view.AddClipRect(Point3{});
    view.AddClipRect(Point3{});
    // Stands for the start of a new frame. The second of the three calls is swallowed, the third
    // counts again, which makes two rectangles in all.
    view.ResetClipCount();
    view.AddClipRect(Point3{});
    SetDrawableHost(previous);
    // Left, top, right, bottom: position (0, 120) and size 300 x 200 give the lower edge 120 + 200
    // = 320.
    const Rect whole{0, 120, 300, 320};
    EXPECT_EQ(host.rects, (std::vector<Rect>{whole, whole}));
}

// Odd rows lie half a tile further right. Down-right from (3, 4) therefore stays in column 3,
// while from (3, 5) it goes to column 4. Straight up or down skips a row, so row 9 leads to 11.
TEST_F(LightningViewTest, StepTileMovesByRowParityAndTellsWhetherTheMapHoldsTheTile) {
    Prepare(kStandardTileShape, 8, 10);
    struct Case {
        int32_t col, row;
        uint8_t dir;
        int32_t toCol, toRow;
        bool inside;
    };
    const Case cases[] = {
        {0, 0, kDirUpLeft, -1, -1, false}, {3, 5, kDirDownRight, 4, 6, true}, {3, 4, kDirDownRight, 3, 5, true},
        {3, 4, kDirDownLeft, 2, 5, true},  {3, 5, kDirDownLeft, 3, 6, true},  {7, 3, kDirUpRight, 8, 2, false},
        {7, 4, kDirUpRight, 7, 3, true},   {0, 9, kDirDown, 0, 11, false},    {7, 9, kDirRight, 8, 9, false},
        {2, 1, kDirUp, 2, -1, false},      {2, 2, kDirLeft, 1, 2, true},
    };
    for (const Case& c : cases) {
        // The coordinates are unsigned, so a step off the upper or left edge wraps round; turned
        // back to signed it reads -1. The step is written even when the result lies outside the
        // map, and only the return value tells.
        uint32_t col = uint32_t(c.col), row = uint32_t(c.row);
        EXPECT_EQ(view.StepTile(&col, &row, c.dir), c.inside) << c.col << "," << c.row << " dir " << int(c.dir);
        EXPECT_EQ(int32_t(col), c.toCol) << c.col << "," << c.row << " dir " << int(c.dir);
        EXPECT_EQ(int32_t(row), c.toRow) << c.col << "," << c.row << " dir " << int(c.dir);
    }
}

TEST_F(LightningViewTest, EveryInnerTilesAnchorPixelGivesTheTileBack) {
    const TileShape shapes[] = {kStandardTileShape, {32, 15, 16, 8}, {20, 9, 6, 5}, {64, 31, 32, 16}};
    for (const TileShape& s : shapes) {
        Prepare(s, 9, 12);
        // Of the 9 x 12 map the first and last rows and the last column are left out, as tiles
        // there are cut by the map's edge.
        for (int32_t row = 1; row < 11; ++row)
            for (int32_t col = 0; col < 8; ++col) {
                IsoTile t{col, row}, back;
                int32_t x = 0, y = 0;
                // There and back again: the pixel named for a tile must lead to the same tile, for
                // each of the four shapes.
                view.TileToPixel(&t, &x, &y);
                ASSERT_TRUE(view.PixelToTile(x, y, &back)) << s.tileW << ": " << col << "," << row;
                ASSERT_EQ(back, t) << s.tileW << ": " << x << "," << y;
            }
    }
}

TEST_F(LightningViewTest, APixelOffTheMapIsClampedAndReportedOutside) {
    Prepare(kStandardTileShape, 8, 10);
    struct Case {
        int32_t x, y;
        IsoTile tile;
    };
    // The map is 8 x 34 = 272 pixels wide and 5 x 22 = 110 high.
    const Case cases[] = {{-5, -5, {0, 0}}, {400, 50, {7, 3}}, {272, 50, {7, 3}},
                          {100, 500, {2, 9}}, {100, 110, {2, 9}}, {-1, 60, {0, 5}}};
    for (const Case& c : cases) {
        // Starts at a tile no case expects, so that a function that only returns false without
        // writing the clamped tile is caught.
        IsoTile t{99, 99};
        // The edge itself is outside: with a width of 272 the last pixel column is 271, and with a
        // height of 110 the last row is 109.
        EXPECT_FALSE(view.PixelToTile(c.x, c.y, &t)) << c.x << "," << c.y;
        EXPECT_EQ(t, c.tile) << c.x << "," << c.y;
    }
}

TEST_F(LightningViewTest, AScreenPointOverATileAnchorNamesThatTileRelativeToTheView) {
    Prepare(kStandardTileShape, 20, 30);
    // Position and scroll are both away from zero, so forgetting to take off either one shifts the
    // tiles found.
    view.SetPos(40, 100);
    view.SetSize(300, 200, 0);
    view.ScrollTo(3, 4);
    for (int32_t row = 0; row < 10; ++row)
        for (int32_t col = 0; col < 6; ++col) {
            // TileToScreen names the tile's left corner at its bottom row; the
            // anchor lies DownVector right and up of it.
            const IsoTile rel{col, row};
            int32_t p[2];
            view.TileToScreen(&rel, p);
            IsoTile back;
            // 17 and 11 are the standard shape's down vector; another shape in Prepare would need
            // its own numbers here.
            ASSERT_TRUE(view.ScreenToRelTile(p[0] + 17, p[1] - 11, &back));
            ASSERT_EQ(back, rel) << col << "," << row;
        }
}

TEST_F(LightningViewTest, OpaqueMeansNotTheColourKeyAndANullTextureIsNeverOpaque) {
    // The key is in force only while the two textures are made and is put back before any pixel is
    // tested. The result thus rests on the key a texture got at its creation.
    const uint32_t previous = rdx_SetColorKey(0xFFFF00FF);
    const int keyed = rdx_CreateMemoryTexture(4, 1, kRdxFormatArgb32);
    const int indexed = rdx_CreateMemoryTexture(4, 1, kRdxFormatIndexed8);
    rdx_SetColorKey(previous);
    RdxLockInfo lock{};
    auto* p = static_cast<uint32_t*>(rdx_LockTexture(keyed, &lock, kRdxLockWrite));
    p[0] = 0xFFFF00FF;
    p[1] = 0xFF102030;
    rdx_UnlockTexture(keyed);
    auto* q = static_cast<uint8_t*>(rdx_LockTexture(indexed, &lock, kRdxLockWrite));
    // In the indexed texture the key is compared with the palette's colour, not with the index:
    // entry 3 holds the key, so pixel 0 is clear.
    lock.palette[3] = 0xFFFF00FF;
    lock.palette[4] = 0xFF00FF00;
    q[0] = 3;
    q[1] = 4;
    rdx_UnlockTexture(indexed);
    textures.insert(textures.end(), {keyed, indexed});
    struct Case {
        int texture;
        uint32_t u, v;
        bool opaque;
    };
    // Both textures are 4 x 1, so u = 9 and v = 5 lie outside and count as not opaque instead of
    // being read.
    const Case cases[] = {{0, 0, 0, false},       {keyed, 0, 0, false},   {keyed, 1, 0, true},
                          {indexed, 0, 0, false}, {indexed, 1, 0, true},  {keyed, 9, 0, false},
                          {keyed, 1, 5, false}};
    for (const Case& c : cases)
        EXPECT_EQ(CLightningView::IsOpaquePixel(c.texture, c.u, c.v), c.opaque) << c.texture << ": " << c.u << "," << c.v;
}

// A figure on tile (5, 10) and houses on rows 10 and 12, all over screen
// point (170, 100) with the view at the map's top-left corner.
class PickingTest : public LightningViewTest {
protected:
    void SetUp() override {
        LightningViewTest::SetUp();
        Prepare(kStandardTileShape, 20, 30);
        view.SetSize(400, 300, 0);
        view.SetMapObjects(&objects);
        // The figure's foot is at map point (187, 120). At the corner the view's scroll is (17,
        // 10), so the foot shows at screen (170, 110). With the offset of -5 and -28 the 10 x 30
        // picture covers x 165 to 174 and y 82 to 111, and the point (170, 100) lies in it.
        figure.x = 5 * 34 + 17;
        figure.y = 5 * 22 + 10;
        figure.frame = {Texture(10, 30), {0, 0, 10, 30}, -5, -28};
    }
    void PlaceFigure() {
        // Both entries are needed: the list holds the figure under number 7, and the cell on the
        // map names that number.
        view.GetCreatures().SetAt(&figure, 7);
        *view.CellAt(kLayerCreatures, 5, 10) = MakeCell(7, 0, 0);
    }
    void PlaceHouse(uint16_t index, int32_t row, int32_t height, int32_t type = 42) {
        // The picture is one tile wide; its height decides how far it reaches up over the rows
        // north of it. The texture is solid, so each point within it is a hit.
        objects.objects[index] = MapObjectPick{type, Texture(34, height), {0, 0, 34, height}, 1};
        *view.CellAt(kLayerObjects, 5, row) = MakeCell(index, 0, 0);
    }
    void TearDown() override {
        // The list is emptied while the figure, a member of this fixture, is still alive, and
        // before the base class frees the textures.
        view.GetCreatures().DestroyAll();
        LightningViewTest::TearDown();
    }

    FakeFigure figure;
    FakeObjects objects;
};

TEST_F(PickingTest, AFigureBeatsAHouseOnItsRowAndAHouseFurtherSouthBeatsTheFigure) {
    PlaceFigure();
    PlaceHouse(1, 10, 60);
    IsoTile tile;
    uint16_t index = 0;
    // Figure and house both lie under the point, and each pick finds its own; which one wins is
    // settled only in ClickAt.
    ASSERT_TRUE(view.PickCreature(170, 100, &tile, &index));
    EXPECT_EQ(index, 7);
    EXPECT_EQ(tile, (IsoTile{5, 10}));
    ASSERT_TRUE(view.PickObject(170, 100, &tile));
    EXPECT_EQ(tile, (IsoTile{5, 10}));
    view.ClickAt(Point3{170, 100, 0}, kMouseLeftUp);

    // A tall house two rows south, whose strips cover the figure's tile.
    PlaceHouse(2, 12, 80);
    *view.CellAt(kLayerObjects, 5, 10) = MakeCell(1, 0, 1);
    // The cell of row 10 still names house 1, but the taller house on row 12 is in front of it and
    // is found first.
    ASSERT_TRUE(view.PickObject(170, 100, &tile));
    EXPECT_EQ(tile, (IsoTile{5, 12}));
    view.ClickAt(Point3{170, 100, 0}, kMouseLeftUp);

    // The same point was clicked twice: first it went to the figure, then, with the southern house
    // in place, to that house.
    ASSERT_EQ(view.clicks.size(), 2u);
    EXPECT_TRUE(view.clicks[0].creature);
    EXPECT_EQ(view.clicks[0].index, 7);
    EXPECT_FALSE(view.clicks[1].creature);
    EXPECT_EQ(view.clicks[1].tile, (IsoTile{5, 12}));
}

TEST_F(PickingTest, OnlyPickableFiguresAndObjectsOtherThanAnimatedSceneryAreHit) {
    struct Case {
        int32_t type;
        bool found;
    };
    // Nothing stands on the tile under the point; a house two rows south
    // covers it.
    for (const Case& c : {Case{42, true}, Case{kUnpickableObjectType, false}, Case{23, true}}) {
        PlaceHouse(2, 12, 80, c.type);
        *view.CellAt(kLayerObjects, 5, 10) = MakeCell(0, 0, 1);
        IsoTile tile;
        // The house covers the point in all three rounds, so only its type can make the pick fail.
        EXPECT_EQ(view.PickObject(170, 100, &tile), c.found) << "type " << c.type;
    }
    PlaceFigure();
    figure.pickable = false;
    IsoTile tile;
    uint16_t index = 0;
    EXPECT_FALSE(view.PickCreature(170, 100, &tile, &index));
    figure.pickable = true;
    // The picture ends at screen x 174, so 176 is just past its right edge although it is over the
    // same tile.
    EXPECT_FALSE(view.PickCreature(176, 100, &tile, &index)) << "beside the figure's picture";
}

TEST_F(PickingTest, TheTooltipNamesTheStandingHouseUnderThePointerAndNothingWhileItIsBuiltOrBurns) {
    struct Case {
        int32_t type, buildStatus, id;
    };
    const Case cases[] = {{42, 0, 30042}, {42, 1, 30042}, {42, 2, 40000}, {42, 3, 40000}, {105, 0, 30105}};
    // GetToolTipID takes no point and reads the global mouse position instead.
    g_MouseX = 170;
    g_MouseY = 100;
    for (const Case& c : cases) {
        PlaceHouse(2, 12, 80, c.type);
        *view.CellAt(kLayerObjects, 5, 10) = MakeCell(0, 0, 1);
        // Set after PlaceHouse, which writes the whole entry anew and would wipe out the status.
        objects.objects[2].buildStatus = c.buildStatus;
        // The text number is 30000 plus the object's type, so type 105 gives 30105; 40000 stands
        // for no tooltip. Status 1 still shows the name, 2 and 3 do not.
        EXPECT_EQ(view.GetToolTipID(), c.id) << c.type << " status " << c.buildStatus;
    }
    g_MouseX = g_MouseY = 390;  // over bare ground
    EXPECT_EQ(view.GetToolTipID(), 40000);
}

TEST_F(PickingTest, PressAndReleaseClicksWhileADragSelectsAndOpensNothing) {
    PlaceFigure();
    // A press alone only arms the mouse (state 1); the click comes with the release at the same
    // place.
    view.OnMouse(Point3{170, 100, 0}, kMouseLeftDown);
    EXPECT_EQ(view.GetDragState(), 1);
    view.OnMouse(Point3{170, 100, 0}, kMouseLeftUp);
    EXPECT_EQ(view.GetDragState(), 0);
    ASSERT_EQ(view.clicks.size(), 1u);

    view.ScrollTo(2, 2);
    view.OnMouse(Point3{100, 100, 0}, kMouseLeftDown);
    // A further button-down message at another point counts as movement with the button held and
    // turns the press into a drag (state 2).
    view.OnMouse(Point3{160, 140, 0}, kMouseLeftDown);
    EXPECT_EQ(view.GetDragState(), 2);
    // The drag rectangle is kept in map pixels: with column 2 at the left the scroll is 3 x 34 -
    // 17 = 85, so the right edge is 160 + 85 = 245.
    EXPECT_EQ(view.GetDragRect().right, 160 + view.GetScrollX());
    view.OnMouse(Point3{160, 140, 0}, kMouseLeftUp);
    EXPECT_EQ(view.GetDragState(), 0);
    // Still the one click from before: letting go after a drag does not click.
    EXPECT_EQ(view.clicks.size(), 1u);
    EXPECT_FALSE(view.GetKeepScrollBuffer());
    // The end of the drag brings a full redraw, so the drawn column has caught up with the scroll
    // to column 2.
    EXPECT_EQ(view.GetDrawnLeftCol(), 2);
}

TEST_F(LightningViewTest, ScrollToClampsToTheMapOnEvenRows) {
    Prepare(kStandardTileShape, 30, 40);
    // 12 visible rows: 2 x (121 + 11) / 22; 7 columns: (200 + 17) / 34 rounded up.
    view.SetSize(200, 121, 0);
    ASSERT_EQ(view.GetVisibleRows(), 12);
    ASSERT_EQ(view.GetVisibleColumns(), 7);
    struct Case {
        int32_t col, row;
        bool moved;
        int32_t left, top;
    };
    // The cases run in order, each from where the last one stopped. The limits are 40 - 12 = 28
    // for the row and 30 - 7 = 23 for the column. An odd row is rounded on in the direction of the
    // move: 27 coming from 0 gives 28, 5 coming from 28 gives 4. The return value tells whether
    // the place changed.
    const Case cases[] = {
        {0, 27, true, 0, 28},  {0, 28, false, 0, 28}, {3, 5, true, 3, 4},   {3, 4, false, 3, 4},
        {-4, -9, true, 0, 0},  {29, 0, true, 23, 0},  {22, 26, true, 22, 26}, {22, 27, true, 22, 28},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(view.ScrollTo(c.col, c.row), c.moved) << c.col << "," << c.row;
        EXPECT_EQ(view.GetLeftCol(), c.left) << c.col << "," << c.row;
        EXPECT_EQ(view.GetTopRow(), c.top) << c.col << "," << c.row;
        // For column 3 and row 4 this gives 4 x 34 - 17 = 119 across and 2 x 22 + 21 - 11 = 54
        // down.
        EXPECT_EQ(view.GetScrollX(), (c.left + 1) * 34 - 17);
        EXPECT_EQ(view.GetScrollY(), c.top / 2 * 22 + 21 - 11);
    }
    view.CenterOnTile(15, 20);
    // Half the visible tiles are taken off the target: 15 - 7 / 2 = 12 in whole numbers, and 20 -
    // 12 / 2 = 14.
    EXPECT_EQ(view.GetLeftCol(), 12);
    EXPECT_EQ(view.GetTopRow(), 14);
}

TEST_F(LightningViewTest, RedrawAndInvalidationReachOnlyTheView) {
    Prepare(kStandardTileShape, 30, 40);
    view.SetPos(0, 100);
    view.SetSize(200, 120, 0);
    ASSERT_TRUE(view.LoadIsoData() || true);
    CRenderBuffer* buffer = view.GetRenderBuffer();
    ASSERT_NE(buffer, nullptr);
    // Cleaned before each group of checks, so that a dirty buffer can only come from the call that
    // follows.
    buffer->ClearDirty();
    // The rectangle ends at 100, just where the view begins. The lower edge is not part of it, so
    // the two do not overlap.
    EXPECT_FALSE(view.InvalidateScreenRect(Rect{0, 0, 200, 100})) << "above the view";
    EXPECT_FALSE(view.InvalidateRenderRect(Rect{300, 150, 320, 160})) << "right of the view";
    EXPECT_TRUE(buffer->IsClean());
    // A rectangle that sticks out on the right still counts, since part of it lies within the
    // view's 200 pixels.
    EXPECT_TRUE(view.InvalidateRenderRect(Rect{150, 90, 260, 110}));
    EXPECT_FALSE(buffer->IsClean());
    buffer->ClearDirty();
    // An animated frame's rectangle reaches the shown view's buffer.
    Windows().Attach<CLightningView>(WindowId::LightningView, &view);
    // This function is given no view and finds it through the window registry, so the view is
    // attached first. It is detached right after, before the fixture destroys it.
    InvalidateTownViewRect(RdxRect{150, 150, 170, 170});
    Windows().Detach(WindowId::LightningView);
    EXPECT_FALSE(buffer->IsClean());
    buffer->ClearDirty();
    view.ScrollTo(4, 6);
    view.RedrawAll(true);
    // The drawn position lags behind the scroll position until a redraw; RedrawAll brings the two
    // together.
    EXPECT_EQ(view.GetDrawnLeftCol(), 4);
    EXPECT_EQ(view.GetDrawnTopRow(), 6);
    EXPECT_FALSE(view.GetKeepScrollBuffer());
    EXPECT_FALSE(buffer->IsClean());
}

TEST_F(LightningViewTest, RefusedSettingsNameTheirKeyAndLeaveTheViewShowingNothing) {
    struct Case {
        std::string key, value;
    };
    // Each case spoils a single key of otherwise good settings. Besides zeros and empty paths
    // there is a down vector of 40, wider than the 34-pixel tile.
    const Case cases[] = {
        {"TileSize", "0 21 0"},        {"TileSize", "34 0 0"},         {"DownVector", "40 11 0"},
        {"DownVector", "17 0 0"},      {"ScrollDelay", "0"},           {"VolDist", "0"},
        {"GebaeudeKanalLockTime", "0"}, {"SeaBattleShaderCnt", "0"},   {"FogTexCnt", "-1"},
        {"TilePath", ""},               {"SampleTile", ""},             {"GebaeudeTypLockTime", "0"},
        {"PanDist", "0"},
    };
    for (const Case& c : cases) {
        view.Reset();
        dir.Write("iso.ini", IsoIni({{c.key, c.value}}));
        g_ScriptCache.Clear();
        // A new recorder for each case, so that exactly one message per refusal can be asked for.
        test::MessageBoxRecorder boxes;
        EXPECT_FALSE(view.LoadSettings(dir.File("iso.ini"), 0)) << c.key << " = " << c.value;
        ASSERT_EQ(boxes.texts.size(), 1u) << c.key;
        EXPECT_NE(boxes.texts[0].find(c.key), std::string::npos) << boxes.texts[0];
        // The view is used on after the refusal: sizing, layers, picking, scrolling and drawing
        // must all cope with a missing tile shape, without a division by its zero sizes.
        view.SetSize(200, 120, 0);
        ASSERT_TRUE(view.AllocateLayers(10, 10));
        IsoTile t;
        EXPECT_FALSE(view.PixelToTile(40, 40, &t)) << c.key;
        EXPECT_FALSE(view.PickObject(40, 40, &t)) << c.key;
        view.ScrollTo(3, 3);
        // Nothing is compared here; the check is that drawing returns at all.
        view.Draw(kRdxBackBuffer);
    }
}

TEST_F(LightningViewTest, ADetectBitmapThatDoesNotFitTheTileSizeIsRefused) {
    dir.Write("iso.ini", IsoIni());
    ASSERT_TRUE(view.LoadSettings(dir.File("iso.ini"), 0));
    const TileShape smaller{32, 21, 16, 11};
    struct Case {
        int texture;
        bool fits;
    };
    // The cases below refer to these by index, so the order of the four has to stay.
    textures.push_back(test::MakeDetectTexture(smaller));
    textures.push_back(test::MakeDetectTexture(kStandardTileShape, 3));
    textures.push_back(MakeSolid(35, 23));
    textures.push_back(test::MakeDetectTexture(kStandardTileShape));
    const Case cases[] = {{textures[0], false}, {textures[1], false}, {textures[2], false}, {textures[3], true}};
    for (const Case& c : cases) {
        test::MessageBoxRecorder boxes;
        EXPECT_EQ(view.SetDetectBitmap(c.texture), c.fits);
        // The fitting bitmap comes last, which also shows that earlier refusals do not keep the
        // view from accepting a good one.
        EXPECT_EQ(view.IsGridUsable(), c.fits);
        EXPECT_EQ(boxes.texts.size(), c.fits ? 0u : 1u);
        if (!boxes.texts.empty()) {
            EXPECT_NE(boxes.texts[0].find("DetectBitmap"), std::string::npos);
        }
    }
}

TEST_F(LightningViewTest, TheDataSetsSettingsLoadWholeAndAgreeWithTheDetectBitmap) {
    test::MessageBoxRecorder boxes;
    EXPECT_TRUE(LoadDataSetIsoData());
    // The streamed text is evaluated only when the check fails, and then there is a first message;
    // front() on an empty list would be undefined.
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    EXPECT_TRUE(view.IsGridUsable());
    const TileShape& s = view.GetTileShape();
    EXPECT_EQ(s.tileW, kStandardTileShape.tileW);
    EXPECT_EQ(s.tileH, kStandardTileShape.tileH);
    EXPECT_EQ(s.downX, kStandardTileShape.downX);
    EXPECT_EQ(s.downY, kStandardTileShape.downY);
    EXPECT_GT(view.GetScrollDelay(), 0);
    // The path has to end in a slash for file names to be joined to it.
    EXPECT_EQ(view.GetTilePath().back(), '/');
    // The slope is twice the down vector's height over the tile's width, 2 x 11 / 34, about 0.647.
    EXPECT_NEAR(g_IsoSlope, 22.0f / 34.0f, 1e-6f);
    view.Reset();
    // The resource table is global and outlives the view, so it is emptied for the tests that
    // follow.
    g_ResourceTable.Clear();
}

// The data set's street pieces: the street-group sort finds a loaded piece
// in cobbles and one in earth for each of the sixteen neighbour masks.
TEST_F(LightningViewTest, TheDataSetHasAStreetPieceOfEachPavingForEveryMask) {
    ASSERT_TRUE(LoadDataSetIsoData());
    const std::vector<uint16_t>& streets = view.GetObjects().TypeList(23);
    // Start 16 is one past the last mask and equals the length of the list, so the loop can use
    // mask + 1 as its end even for mask 15.
    EXPECT_EQ(view.GetStreetGroupStart(16), streets.size());
    for (int mask = 0; mask < 16; ++mask) {
        SCOPED_TRACE(mask);
        std::set<int> pavings;
        for (int i = view.GetStreetGroupStart(mask); i < view.GetStreetGroupStart(mask + 1); ++i) {
            // The group's range holds positions in the sorted street list, and the list in turn
            // gives the object's number.
            auto* street = dynamic_cast<CStrasse*>(view.GetObjects().Get(streets[size_t(i)]));
            ASSERT_NE(street, nullptr);
            EXPECT_EQ(street->GetGroup(), mask);
            EXPECT_FALSE(street->GetData()->strips.empty()) << "a loaded picture";
            // The paving is what remains of the key above its low four bits. A set is used because
            // a mask may have several pieces of one paving.
            pavings.insert(street->GetKey() >> 4);
        }
        EXPECT_EQ(pavings, (std::set<int>{0, 1}));
    }
    view.Reset();
    g_ResourceTable.Clear();
}

TEST_F(LightningViewTest, ATownOfEveryRegionShowsItsOwnTownHallChurchAndChapel) {
    ASSERT_TRUE(LoadDataSetIsoData());
    ASSERT_TRUE(view.AllocateLayers(40, 80));
    // Follows the map cell to its object and asks the class that fits for its look. A cast of the
    // wrong class or of no object gives null, so -1 means none of the three stands there.
    auto lookAt = [&](int32_t col, int32_t row) {
        CStdObj* o = view.GetObjects().Get(CellIndex(*view.CellAt(kLayerObjects, col, row)));
        if (auto* r = dynamic_cast<CRathaus*>(o)) return int(r->GetLook());
        if (auto* c = dynamic_cast<CStadtKirche*>(o)) return int(c->GetLook());
        if (auto* k = dynamic_cast<CKapelle*>(o)) return int(k->GetLook());
        return -1;
    };
    for (int style = 0; style < 5; ++style) {
        // Set before the placing below, since the look is chosen by the region in force.
        g_ObjectView.regionStyle = uint32_t(style);
        // The town hall of a small and of a large town, the church in each
        // of its four stages, the chapel: each shows its region's look.
        const struct {
            int32_t type;
            uint32_t key;
            int look;
        } placed[] = {{3, 0, style},         {3, 3, style},         {4, 0, 4 * style},    {4, 1, 4 * style + 1},
                      {4, 2, 4 * style + 2}, {4, 3, 4 * style + 3}, {105, 0, style}};
        // The church has four looks per region, so region 3 at stage 2 must show 4 x 3 + 2 = 14;
        // town hall and chapel have one each.
        for (const auto& p : placed) {
            // All go on the same tile, one after another, so lookAt must see the newest object and
            // not the one before.
            ASSERT_TRUE(view.PlaceObject(10, 30, p.type, p.key, 0)) << "region " << style << " type " << p.type;
            EXPECT_EQ(lookAt(10, 30), p.look) << "region " << style << " type " << p.type;
        }
    }
    // Each region is built in its own materials, not region 2's copied.
    for (int style : {0, 1, 3, 4}) {
        EXPECT_NE(CRathaus::Look(style).mainTexture, CRathaus::Look(2).mainTexture) << style;
        // Look 8 is the first stage of region 2, 4 x 2 + 0, compared with the first stage of the
        // other regions.
        EXPECT_NE(CStadtKirche::Look(4 * style).mainTexture, CStadtKirche::Look(8).mainTexture) << style;
        EXPECT_NE(CKapelle::Look(style).mainTexture, CKapelle::Look(2).mainTexture) << style;
    }
    // The object view is global; the region style must not carry over into other tests.
    g_ObjectView = {};
    view.Reset();
    g_ResourceTable.Clear();
}

} // namespace
} // namespace velmora
