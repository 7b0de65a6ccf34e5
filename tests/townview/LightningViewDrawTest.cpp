// The town view's picture on the null video: a small fixture town of ground,
// water, houses and figures drawn through every pass, checked where a player
// would look (a figure in front of or behind a house, a roof reaching up
// from below the view) and as a whole against its recorded picture; the
// parchments cut out of the view, the preview drawn last, the drag frame
// only while dragging, and the water glints.
#include "townview/LightningView.h"

#include "2DLib/FrameClock.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/GraphicsStartup.h"
#include "2DLib/ResourceTable.h"
#include "kit/GraphicsLibrary.h"
#include "kit/TgaFile.h"
#include "kit/TempDir.h"
#include "parchments/ParchmentBase.h"
#include "sim/GameState.h"
#include "townview/CreatureKit.h"
#include "townview/HarbourShipFigure.h"
#include "townview/StaticObjects.h"
#include "world/Random.h"
#include "world/Town.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace velmora {
namespace {

constexpr int kScreenW = 320, kScreenH = 240;
constexpr int kViewTop = 20, kViewW = 272, kViewH = 176;
constexpr int32_t kMapW = 16, kMapH = 40;
constexpr uint32_t kGrass = 0xFF3C8C32, kWater = 0xFF2850A0, kWall = 0xFFA05A28, kRoof = 0xFFC83C28;
constexpr uint32_t kFront = 0xFFF0E600, kBehind = 0xFF00E6F0, kStray = 0xFFFF00FF, kPreview = 0xFF2020FF;
constexpr uint16_t kGround = 1, kSea = 2, kHouse = 3, kTallHouse = 4, kShed = 5;

// A picture of one colour; with `diamond` only the tile's own diamond is
// opaque, the rest clear.
int MakePicture(int w, int h, uint32_t argb, bool diamond) {
    const int tex = rdx_CreateMemoryTexture(w, h, kRdxFormatArgb32);
    rdx_ChangeTextureFlags(tex, kRdxFlagAlpha);
    RdxLockInfo lock{};
    auto* base = static_cast<uint8_t*>(rdx_LockTexture(tex, &lock, kRdxLockWrite));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool inside = !diamond || DetectValueAt(kStandardTileShape, x, y) > kDetectOwnAbove;
            reinterpret_cast<uint32_t*>(base + size_t(y) * size_t(lock.pitch))[x] = inside ? argb : 0;
        }
    rdx_UnlockTexture(tex);
    return tex;
}

// A one-tile piece whose picture is one strip.
struct Piece : CStdObjGeneric {
    Piece(uint16_t index, uint8_t type, int texture, int w, int h) {
        m_Data.index = index;
        m_Data.type = type;
        m_Data.mainTexture = texture;
        m_Data.footprintLeft = m_Data.footprintRight = 1;
        m_Data.width = uint16_t(w);
        m_Data.height = uint16_t(h);
        m_Data.strips = {SpriteFrame{0, 0, uint16_t(w), uint16_t(h)}};
    }
    void SetFogMask(int mask) { m_Data.fogTexture = mask; }
    const CStdObjData& Data() const { return m_Data; }
    // Only the ground bakes into the render buffer; buildings are drawn each frame.
    void RenderStrip(CRenderBuffer& target, int x, int y, int strip) override {
        if (m_Data.type == 40 || m_Data.type == 14) CStdObjGeneric::RenderStrip(target, x, y, strip);
    }
};

// A piece that notes where it is asked to take its animation step.
struct AnimatedPiece : Piece {
    using Piece::Piece;
    void Animate(int x, int y, int strip) override { calls.push_back({x, y, strip}); }
    std::vector<std::array<int, 3>> calls;
};

// A figure drawn as a box at a screen place; it notes each time it is drawn.
struct Figure : CCreature {
    Figure(int texture, int x, int y, std::vector<int>* log, int id) : tex(texture), x(x), y(y), log(log), id(id) {}
    void Draw(int) override {
        log->push_back(id);
        const int previous = rdx_SetRenderSource(tex);
        rdx_DrawBitmapRect(0, 0, x, y, 10, 16);
        rdx_SetRenderSource(previous);
    }
    int tex, x, y;
    std::vector<int>* log;
    int id;
};

struct TestParchment : CParchmentBase {
    bool Load(std::string, int) override { return true; }
    bool LoadExtra(std::string) override { return false; }
    void ExcludeFromClip() override { rdx_SubClipRect_4i(GetX(), GetY(), GetX() + GetWidth(), GetY() + GetHeight()); }
};

uint32_t ViewHash() {
    uint32_t h = 2166136261u;
    for (int y = kViewTop; y < kViewTop + kViewH; ++y)
        for (int x = 0; x < kViewW; ++x) {
            const uint32_t p = test::PixelAt(x, y) & 0xFFFFFF;
            for (int b = 0; b < 3; ++b) h = (h ^ ((p >> (8 * b)) & 0xFF)) * 16777619u;
        }
    return h;
}

class ViewDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::OpenTestScreen(kScreenW, kScreenH));
        g_ScreenWidth = kScreenW;
        g_ScreenHeight = kScreenH;
        g_FrameClock.gameClock = 1000;
        // The pointer rests in the view: a frame's update scrolls nothing.
        g_MouseX = kViewW / 2;
        g_MouseY = kViewTop + kViewH / 2;
        g_MouseOutsidePicture = false;
        // A frame drawn whole, as after a mode switch: no dirty region.
        rdx_SetActiveClipper(0);
        rdx_Set2dClippingMode(kRdxClipRect);
        rdx_SetClipRect_4i(0, 0, kScreenW, kScreenH);
        dir.Write("iso.ini", "[LIGHTNINGVIEW0]\nTilePath=t\nTileFormat=t\nShaderFormat=t\nCreaturePath=t\n"
                             "CreatureFormat=t\nSpawnFormat=t\nNodesFormat=t\nTownFormat=map\nTownPath=" + dir.File("maps") + "\n"
                             "SampleTile=none\nSeaBattleShaderCnt=1\nFogTexCnt=1\nDownVector=17 11 0\n"
                             "TileSize=34 21 0\nScrollDelay=50\nPanDist=200\nVolDist=300\nShadowClipCorrect=4\n"
                             "MaxCreatureStripHeight=3\nWaterSparkleTexID=900\nGebaeudeTypLockTime=4000\n"
                             "GebaeudeKanalLockTime=2000\n");
        g_ScriptCache.Clear();
        ASSERT_TRUE(view.LoadSettings(dir.File("iso.ini"), 0));
        view.SetPos(0, kViewTop);
        view.SetSize(kViewW, kViewH, 0);
        detect = test::MakeDetectTexture();
        ASSERT_TRUE(view.SetDetectBitmap(detect));
        view.SetViewParams(CLightningView::kDetailRows[1]);
        auto put = [&](CStdObj* obj, uint16_t index) { ASSERT_TRUE(view.GetObjects().Put(obj, index)); };
        put(new Piece(kGround, 40, Texture(34, 22, kGrass, true), 34, 22), kGround);
        put(new Piece(kSea, 14, Texture(34, 22, kWater, true), 34, 22), kSea);
        put(new Piece(kHouse, 3, Texture(34, 40, kWall, false), 34, 40), kHouse);
        put(new Piece(kTallHouse, 3, Texture(34, 80, kRoof, false), 34, 80), kTallHouse);
        put(new Piece(kShed, 3, Texture(20, 20, kPreview, false), 20, 20), kShed);
        view.GetObjects().Finalize();
        ASSERT_TRUE(view.AllocateLayers(kMapW, kMapH));
        view.SetTown(0);
        // Grass on the left half, water on the right.
        for (int32_t r = 0; r < kMapH; ++r)
            for (int32_t c = 0; c < kMapW; ++c) *view.CellAt(kLayerGround, c, r) = c < 5 ? kGround : kSea;
        view.SetObjectAt(2, 8, kHouse, kLayerObjects, true);
        // Anchored below the bottom row the view walks; only its roof shows.
        view.SetObjectAt(4, 20, kTallHouse, kLayerObjects, true);
        // In front of the house (one row pair down) and behind it.
        AddFigure(2, 10, kFront, HouseX() + 12, HouseY() - 30, 1);
        AddFigure(2, 6, kBehind, HouseX() + 12, HouseY() - 30, 2);
        // The last tile of row 11: left of row 12's first cell only in memory.
        AddFigure(kMapW - 1, 11, kStray, 4, kViewTop + 4, 3);
        view.RedrawAll(true);
        Clear();
    }
    void TearDown() override {
        view.Reset();
        for (int t : textures) rdx_FreeMemoryTexture(t);
        if (detect) rdx_FreeMemoryTexture(detect);
        g_ScriptCache.Clear();
    }
    int Texture(int w, int h, uint32_t argb, bool diamond) {
        textures.push_back(MakePicture(w, h, argb, diamond));
        return textures.back();
    }
    void AddFigure(int32_t col, int32_t row, uint32_t colour, int x, int y, int id) {
        const uint16_t index = view.GetCreatures().FindFreeSlot();
        ASSERT_TRUE(view.GetCreatures().SetAt(new Figure(Texture(10, 16, colour, false), x, y, &drawn, id), index));
        *view.CellAt(kLayerCreatures, col, row) = MakeCell(index, 0, 0);
    }
    // The house's strip: the cell point of (2, 8) with the view at the map's corner.
    static int HouseX() { return 2 * 34 - 17; }
    static int HouseY() { return kViewTop + 11 * 9; }
    static void Clear() {
        rdx_SetRenderDest(kRdxBackBuffer);
        const uint32_t c = rdx_SetConstantColor(0xFF000000);
        rdx_FillSolidRect(0, 0, kScreenW, kScreenH);
        rdx_SetConstantColor(c);
    }
    void DrawFrame() {
        drawn.clear();
        view.RedrawAll(true);
        view.Draw(kRdxBackBuffer);
    }
    int Count(int id) const { return int(std::count(drawn.begin(), drawn.end(), id)); }

    test::TempDir dir;
    CLightningView view;
    int detect = 0;
    std::vector<int> textures;
    std::vector<int> drawn;
};

TEST_F(ViewDrawTest, AFixtureTownDrawsItsGroundHousesFiguresAndTheRoofFromBelow) {
    DrawFrame();
    // Ground and water baked into the render buffer and copied to the screen.
    EXPECT_EQ(test::PixelAt(17, kViewTop + 60), kGrass);
    EXPECT_EQ(test::PixelAt(220, kViewTop + 60), kWater);
    // The figure in front covers the house; the one behind is covered by it.
    const int figureX = HouseX() + 15, figureY = HouseY() - 24;
    EXPECT_EQ(test::PixelAt(figureX, figureY), kFront);
    EXPECT_EQ(test::PixelAt(HouseX() + 5, figureY), kWall);
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_LT(std::find(drawn.begin(), drawn.end(), 2) - drawn.begin(),
              std::find(drawn.begin(), drawn.end(), 1) - drawn.begin());
    // The tall house stands two row pairs below the view; its roof reaches up.
    EXPECT_EQ(test::PixelAt(4 * 34 - 17 + 10, kViewTop + kViewH - 3), kRoof);
    // With the view at column 0 no chain left of the first column is drawn.
    EXPECT_EQ(Count(3), 0);
    EXPECT_NE(test::PixelAt(8, kViewTop + 8), kStray);
    // Nothing outside the view is touched.
    EXPECT_EQ(test::PixelAt(kViewW + 5, kViewTop + 40), 0xFF000000u);
    EXPECT_EQ(test::PixelAt(40, kViewTop - 1), 0xFF000000u);
    EXPECT_EQ(test::PixelAt(40, kViewTop + kViewH), 0xFF000000u);
    // The whole picture, as recorded; a second frame draws it the same.
    const uint32_t first = ViewHash();
    EXPECT_EQ(first, 0x723ff785u) << std::hex << first;
    Clear();
    DrawFrame();
    EXPECT_EQ(ViewHash(), first);
}

TEST_F(ViewDrawTest, TheGroundIsShadedByThePlacesPictureAndUnshadedWithoutOne) {
    // No picture for the place: the ground as its pieces draw it.
    DrawFrame();
    ASSERT_FALSE(view.HasGroundTexture());
    const uint32_t unshaded = ViewHash();
    EXPECT_EQ(test::PixelAt(17, kViewTop + 60), kGrass);
    // A grey shading picture over the whole map darkens the ground.
    const std::string file = "maps/" + std::to_string(view.GetTownMapNumber(0)) + ".t";
    std::filesystem::create_directories(dir.Path() / "maps");
    test::WriteTga(dir.File(file), 8, 8, 0xFF808080);
    view.LoadGroundTexture();
    ASSERT_TRUE(view.HasGroundTexture());
    DrawFrame();
    EXPECT_NE(test::PixelAt(17, kViewTop + 60), kGrass);
    EXPECT_NE(ViewHash(), unshaded);
    // The picture gone: the ground shows unshaded again, not stale or dark.
    std::filesystem::remove(dir.File(file));
    view.LoadGroundTexture();
    EXPECT_FALSE(view.HasGroundTexture());
    DrawFrame();
    EXPECT_EQ(ViewHash(), unshaded);
}

// Turning the scroll buffer off drops the place's shading picture: the
// ground shows unshaded and the town map is drawn again without it; turned
// on again, the picture comes back.
TEST_F(ViewDrawTest, TheScrollBufferOffDropsTheGroundPicture) {
    view.SetViewParams(CLightningView::kDetailRows[0]);
    DrawFrame();
    const uint32_t unshaded = ViewHash();
    const std::string file = "maps/" + std::to_string(view.GetTownMapNumber(0)) + ".t";
    std::filesystem::create_directories(dir.Path() / "maps");
    test::WriteTga(dir.File(file), 8, 8, 0xFF808080);
    view.SetViewParams(CLightningView::kDetailRows[3]);
    ASSERT_TRUE(view.HasGroundTexture());
    ASSERT_NE(dynamic_cast<CScrollRenderBuffer*>(view.GetRenderBuffer()), nullptr);
    DrawFrame();
    ASSERT_NE(ViewHash(), unshaded);

    view.SetViewParams(CLightningView::kDetailRows[0]);
    EXPECT_FALSE(view.HasGroundTexture());
    EXPECT_TRUE(view.GetTownMapDirty());
    EXPECT_EQ(dynamic_cast<CScrollRenderBuffer*>(view.GetRenderBuffer()), nullptr);
    DrawFrame();
    EXPECT_EQ(ViewHash(), unshaded);
    view.SetViewParams(CLightningView::kDetailRows[1]);
    EXPECT_TRUE(view.HasGroundTexture());
}

TEST_F(ViewDrawTest, TheTileLeftOfTheFirstColumnLendsItsFiguresOnlyWhenItExists) {
    struct Case {
        int32_t leftCol;
        int strayDraws;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}}) {
        view.ScrollTo(c.leftCol, 0);
        DrawFrame();
        EXPECT_EQ(Count(3), c.strayDraws) << c.leftCol;
    }
    // A figure on the tile left of the view's first column steps into it.
    AddFigure(0, 4, kFront, 0, kViewTop, 4);
    view.ScrollTo(1, 0);
    DrawFrame();
    EXPECT_EQ(Count(4), 1);
    view.ScrollTo(0, 0);
    DrawFrame();
    EXPECT_EQ(Count(4), 1) << "drawn in its own column now";
}

TEST_F(ViewDrawTest, VisibleObjectsAndThoseReachingUpFromBelowAnimateOnceAFrame) {
    auto* shown = new AnimatedPiece(6, 3, Texture(34, 40, kWall, false), 34, 40);
    auto* reaching = new AnimatedPiece(7, 3, Texture(34, 80, kRoof, false), 34, 80);
    auto* hidden = new AnimatedPiece(8, 3, Texture(34, 40, kWall, false), 34, 40);
    for (auto [obj, index] : {std::pair{shown, 6}, std::pair{reaching, 7}, std::pair{hidden, 8}})
        ASSERT_TRUE(view.GetObjects().Put(obj, uint16_t(index)));
    view.SetObjectAt(3, 6, 6, kLayerObjects, true);
    view.SetObjectAt(6, 20, 7, kLayerObjects, true);
    view.SetObjectAt(6, 30, 8, kLayerObjects, true);
    view.AnimateVisibleObjects();
    ASSERT_EQ(shown->calls.size(), 1u);
    // At the point of its cell, as the objects pass draws it.
    EXPECT_EQ(shown->calls[0], (std::array<int, 3>{3 * 34 - 17, kViewTop + 11 * 7, 0}));
    EXPECT_EQ(reaching->calls.size(), 1u) << "found through the cover bytes, once";
    EXPECT_TRUE(hidden->calls.empty());
}

TEST_F(ViewDrawTest, NoPassDrawsUnderAnOpenParchment) {
    TestParchment parchment;
    parchment.SetPos(60, 50);
    parchment.SetSize(120, 80, 0);
    parchment.Open();
    // What the parchment shows, every pixel different, grabbed before the
    // view's frame and compared after it.
    RdxLockInfo lock{};
    auto* base = static_cast<uint8_t*>(rdx_LockTexture(kRdxBackBufferTexture, &lock, kRdxLockWrite));
    ASSERT_NE(base, nullptr);
    for (int y = 0; y < kScreenH; ++y)
        for (int x = 0; x < kScreenW; ++x)
            reinterpret_cast<uint32_t*>(base + size_t(y) * size_t(lock.pitch))[x] = 0xFF000000u | uint32_t(y << 9 | x);
    rdx_UnlockTexture(kRdxBackBufferTexture);
    DrawFrame();
    for (int y = 50; y < 130; ++y)
        for (int x = 60; x < 180; ++x) ASSERT_EQ(test::PixelAt(x, y), 0xFF000000u | uint32_t(y << 9 | x)) << x << "," << y;
    EXPECT_EQ(test::PixelAt(40, 60), kGrass) << "beside it the view is drawn";
    parchment.Close();
    DrawFrame();
    EXPECT_NE(test::PixelAt(100, 90), 0xFF000000u);
}

TEST_F(ViewDrawTest, ThePreviewIsDrawnLastAndTheDragFrameOnlyWhileDragging) {
    // The drag frame: not on a press, only once the pointer moved far enough.
    const int x0 = 150, y0 = 80;
    view.OnMouse(Point3{x0, y0, 0}, kMouseLeftDown);
    ASSERT_EQ(view.GetDragState(), 1);
    DrawFrame();
    const uint32_t plain = test::PixelAt(x0, y0 + 10);
    view.OnMouse(Point3{x0 + 40, y0 + 30, 0}, kMouseLeftDown);
    ASSERT_EQ(view.GetDragState(), 2);
    DrawFrame();
    const uint32_t framed = test::PixelAt(x0, y0 + 10);
    EXPECT_NE(framed, plain);
    EXPECT_GE(framed & 0xFF, std::min<uint32_t>((plain & 0xFF) + 0x64, 0xFF));
    view.OnMouse(Point3{x0 + 40, y0 + 30, 0}, kMouseLeftUp);

    // The preview over the figure in front of the house.
    view.SetHighlightObject(kShed);
    view.OnMouse(Point3{HouseX() + 30, HouseY() + 20, 0}, kMouseMove);
    // The preview's tile point from the same rule the view places it with.
    IsoTile rel;
    view.ScreenToRelTile(HouseX() + 30, HouseY() + 20, &rel);
    int32_t at[2] = {};
    view.TileToScreen(&rel, at);
    AddFigure(3, 12, kFront, at[0] + 5, at[1] - 18, 5);
    DrawFrame();
    ASSERT_EQ(Count(5), 1);
    const uint32_t p = test::PixelAt(at[0] + 10, at[1] - 10);
    EXPECT_NE(p, kFront);
    EXPECT_GT(p & 0xFF, 0xA0u) << std::hex << p;
    view.SetHighlightObject(0);
}

TEST_F(ViewDrawTest, SparklesStartOnlyOnWaterAndNeverBeforeAPlaceIsShown) {
    // A glint of four frames, found by the id the settings name.
    test::WriteTga(dir.File("sparkle.tga"), 64, 16, 0xFFFFFFF0);
    dir.Write("tex.ini", "[TEX900]\nTextureFile = " + dir.File("sparkle.tga") +
                             "\nCount = 4\nOffsetNSize0 = 0 0 16 16\nOffsetNSize1 = 16 0 16 16\n"
                             "OffsetNSize2 = 32 0 16 16\nOffsetNSize3 = 48 0 16 16\n");
    ASSERT_TRUE(g_ResourceTable.LoadTexture(dir.File("tex.ini"), 900));
    InterfaceRand().Seed(7);
    view.ClearSparkles();
    int started = 0, ended = 0;
    std::vector<uint8_t> last(kSparkleCount, kSparkleFree);
    for (uint32_t t = 1000; t < 30000; t += 100) {
        g_FrameClock.gameClock = t;
        view.UpdateSparkles();
        for (int i = 0; i < kSparkleCount; ++i) {
            const WaterSparkle& s = view.GetSparkle(i);
            if (s.frame == 0 && last[size_t(i)] == kSparkleFree) {
                ++started;
                IsoTile tile;
                ASSERT_TRUE(view.PixelToTile(s.x, s.y, &tile));
                EXPECT_EQ(*view.CellAt(kLayerGround, tile.col, tile.row), kSea) << s.x << "," << s.y;
            }
            if (s.frame == kSparkleFree && last[size_t(i)] == 3) ++ended;
            last[size_t(i)] = s.frame;
        }
    }
    EXPECT_GT(started, 20);
    EXPECT_GT(ended, 20);
    DrawFrame();
    g_ResourceTable.ReleaseTexture(900);

    // After Reset there is no map: no point is taken, nothing divides by 0.
    view.Reset();
    const uint32_t before = InterfaceRand().State();
    view.UpdateSparkles();
    view.AnimateVisibleObjects();
    view.DrawObjects();
    view.DrawShadows();
    view.DrawGround();
    view.Draw(kRdxBackBuffer);
    EXPECT_EQ(InterfaceRand().State(), before);
}

constexpr uint32_t kFigure = 0xFF20C040;

// The fixture's figures replaced by two walkers of a creature file, one in
// front of the house (slot 1) and one behind it (slot 2).
class WalkersDrawTest : public ViewDrawTest {
protected:
    void SetUp() override {
        ViewDrawTest::SetUp();
        view.GetCreatures().DestroyAll();
        for (const IsoTile t : {IsoTile{2, 10}, IsoTile{2, 6}, IsoTile{kMapW - 1, 11}})
            *view.CellAt(kLayerCreatures, t.col, t.row) = 0;
        ASSERT_NO_FATAL_FAILURE(LoadWalkerFile());
        // Feet at the middle of the tiles in front of and behind the house.
        for (const IsoTile t : {IsoTile{2, 10}, IsoTile{2, 6}}) {
            int32_t x = 0, y = 0;
            view.TileToPixel(&t, &x, &y);
            ASSERT_NE(view.AddCreature(x << 16, (y - 1) << 16, 0, 0, 128, 0, new test::TestWalker), nullptr);
        }
        ASSERT_EQ(CellIndex(*view.CellAt(kLayerCreatures, 2, 10)), 1);
        ASSERT_EQ(CellIndex(*view.CellAt(kLayerCreatures, 2, 6)), 2);
    }
    void TearDown() override {
        view.ResetWeatherTint();
        view.SetGameState(nullptr);
        view.GetCreatures().DestroyAll();
        test::TestWalker::Variants().Release();
        ViewDrawTest::TearDown();
    }
    void LoadWalkerFile() {
        const int figure = Texture(10, 40, kFigure, false), shadow = Texture(14, 6, 0xFF606060, false);
        datagen::LcrFile file;
        file.texture = "figure.tga";
        file.shadowTexture = "figure_s.tga";
        file.sequences = {{0, 0, 0}};
        datagen::LcrFrame frame;
        frame.right = 9;
        frame.bottom = 39;
        frame.hotX = 5;
        frame.hotY = 39;
        frame.parts = {{0, 0, 10, 40}};
        frame.shadow = {0, 0, 14, 6};
        frame.shadowAnchorX = 3;
        frame.shadowAnchorY = 36;
        file.directions = {{frame}};
        CreatureTextureSource source{[&](const std::string& name, uint32_t, uint32_t) {
                                         return name == "figure.tga" ? figure : name == "figure_s.tga" ? shadow : 0;
                                     },
                                     [](int) {}};
        ICreatureFileReader reader;
        ASSERT_TRUE(test::TestWalker::Variants().Add().Load(datagen::WriteLcr(file), "figure.lcr", 0, reader, source));
    }
    // The town shown, for its weather.
    CGameState state;
};

// Figures drawn from a loaded creature file, placed through the view: the
// one in front of the house covers its wall, the one behind is covered by
// it and shows above its top; their shadows darken the ground; the picture
// is the recorded one and the next frame draws it again the same.
TEST_F(WalkersDrawTest, FiguresOfACreatureFileStandBeforeAndBehindAHouse) {
    DrawFrame();
    EXPECT_EQ(test::PixelAt(68, 110), kFigure) << "in front of the wall";
    EXPECT_EQ(test::PixelAt(68, 82), kWall) << "behind the wall";
    EXPECT_EQ(test::PixelAt(68, 60), kFigure) << "above the roof line";
    EXPECT_NE(test::PixelAt(74, 128), kGrass) << "the shadow on the grass";
    const uint32_t first = ViewHash();
    EXPECT_EQ(first, 0x34ea7519u) << std::hex << first;
    Clear();
    DrawFrame();
    EXPECT_EQ(ViewHash(), first) << "every shadow is due again in the next frame";
}

// In fog the houses are drawn again over it through their fog masks, the
// roof reaching up from below the view too; a figure standing in front of a
// house stays in front of it, one behind stays hidden, and the open ground
// lies under the fog.
TEST_F(WalkersDrawTest, InFogAFigureInFrontOfAHouseStaysInFront) {
    static_cast<Piece*>(view.GetObjects().Get(kHouse))->SetFogMask(Texture(34, 40, 0xFFFFFFFF, false));
    static_cast<Piece*>(view.GetObjects().Get(kTallHouse))->SetFogMask(Texture(34, 80, 0xFFFFFFFF, false));
    state.world.AppendTown(0, 0, state.names);
    state.world.GetTown(0)->viewByte3 = 1;  // fog
    view.SetGameState(&state);
    view.SetWeatherOption(2);
    view.SetViewParams(CLightningView::kDetailRows[1]);
    ASSERT_EQ(view.GetFogStripColour(), 0xFFFFFFFFu) << "the houses come out whole over the fog";
    DrawFrame();
    EXPECT_EQ(test::PixelAt(68, 110), kFigure) << "in front of the wall";
    EXPECT_EQ(test::PixelAt(60, 110), kWall) << "the wall beside the figure, clear of the fog";
    EXPECT_EQ(test::PixelAt(68, 82), kWall) << "behind the wall";
    EXPECT_EQ(test::PixelAt(4 * 34 - 17 + 10, kViewTop + kViewH - 3), kRoof) << "the roof from below the view";
    EXPECT_NE(test::PixelAt(17, kViewTop + 60), kGrass) << "the grass under the fog";
}

// An 8-bit picture, as the town's houses and their fog masks are.
int MakeIndexed(int w, int h, const std::function<uint8_t(int, int)>& value) {
    const int tex = rdx_CreateMemoryTexture(w, h, kRdxFormatIndexed8);
    RdxLockInfo lock{};
    auto* base = static_cast<uint8_t*>(rdx_LockTexture(tex, &lock, kRdxLockWrite));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) base[size_t(y) * size_t(lock.pitch) + size_t(x)] = value(x, y);
    rdx_UnlockTexture(tex);
    return tex;
}

// A house of the town in fog is laid again through its mask over what the
// objects' pass drew, and where the mask is full over all it shows it is
// not drawn under the fog at all: whatever the mask, the fogged frame is the
// one a plain piece of the same pictures gives.
TEST_F(WalkersDrawTest, InFogATownHouseLooksAsAPlainPieceOfItsPictures) {
    state.world.AppendTown(0, 0, state.names);
    state.world.GetTown(0)->viewByte3 = 1;  // fog
    view.SetGameState(&state);
    view.SetWeatherOption(2);
    view.SetViewParams(CLightningView::kDetailRows[1]);
    ASSERT_EQ(view.GetFogStripColour(), 0xFFFFFFFFu);
    constexpr int kKeyed = 4;
    std::array<uint32_t, 256> palette{};
    palette[1] = kWall;
    const int wall = MakeIndexed(34, 40, [](int x, int) { return uint8_t(x < kKeyed ? 2 : 1); });
    textures.push_back(wall);
    palette[2] = 0xFF000000 | rdx_GetColorKey(wall);
    RdxLockInfo lock{};
    rdx_LockTexture(wall, &lock, kRdxLockWrite);
    std::memcpy(lock.palette, palette.data(), sizeof palette);
    rdx_UnlockTexture(wall);
    rdx_ChangeTextureFlags(wall, kRdxFlagColorKey);
    struct Case {
        const char* what;
        Rect hole;  // mask 128 inside
        bool covers;
    };
    const Case cases[] = {
        {"full", {}, true},
        {"open over the key colour only", {0, 0, kKeyed, 40}, true},
        {"open over part of the wall", {10, 8, 20, 14}, false},
    };
    for (const Case& c : cases) {
        const int mask = MakeIndexed(34, 40, [&](int x, int y) {
            return uint8_t(x >= c.hole.left && x < c.hole.right && y >= c.hole.top && y < c.hole.bottom ? 128 : 255);
        });
        textures.push_back(mask);
        auto* piece = new Piece(kHouse, 3, wall, 34, 40);
        piece->SetFogMask(mask);
        view.GetObjects().Remove(kHouse, true);
        ASSERT_TRUE(view.GetObjects().Put(piece, kHouse));
        Clear();
        DrawFrame();
        const uint32_t plain = ViewHash();
        CStdObjData& look = CWohnhaus::Look(0);
        look.Clear();
        look.mainTexture = wall;
        look.fogTexture = mask;
        look.strips = piece->Data().strips;
        look.footprintLeft = look.footprintRight = 1;
        look.width = 34;
        look.height = 40;
        look.type = 3;
        look.index = kHouse;
        EXPECT_EQ(look.FogMaskCoversStrip(0), c.covers) << c.what;
        view.GetObjects().Remove(kHouse, true);
        ASSERT_TRUE(view.GetObjects().Put(new CWohnhaus, kHouse));
        Clear();
        DrawFrame();
        EXPECT_EQ(ViewHash(), plain) << c.what;
        EXPECT_EQ(test::PixelAt(60, 110), kWall) << c.what;
    }
    CWohnhaus::ClearLooks();
}

// The view reaches the harbour ships through their chain: each pass calls
// every ship, and each ship's flag flies in its owner's colour while the
// towers' flags keep the view's own.
TEST_F(ViewDrawTest, HarbourShipsAreDrawnPassByPassWithTheirFlagsInTheirColours) {
    struct Log {
        std::vector<std::string> calls;
    } log;
    struct Flag : CCreature {
        Log* log = nullptr;
        void Draw(int) override { log->calls.push_back("flag " + std::to_string(GetView()->GetFlagColour())); }
    };
    struct Ship : CCreature, CHarbourShipFigure {
        Log* log = nullptr;
        std::string name;
        CCreature* flag = nullptr;
        uint32_t colour = 0;
        void Note(const char* pass) { log->calls.push_back(std::string(pass) + " " + name); }
        void DrawHull() override { Note("hull"); }
        void DrawTargetArrow() override { Note("arrow"); }
        void DrawStateOverlay() override { Note("overlay"); }
        void DrawNameLabel() override { Note("label"); }
        Rect GetFrameRect() const override { return {}; }
        void FlashMarker() override {}
        CCreature* GetFlag() const override { return flag; }
        uint32_t GetOwnerColour() const override { return colour; }
    };
    auto* flag = new Flag;
    flag->log = &log;
    ASSERT_TRUE(view.GetCreatures().SetAt(flag, view.GetCreatures().FindFreeSlot()));
    Ship own, rival;
    own.log = rival.log = &log;
    own.name = "own";
    own.flag = flag;
    own.colour = 0xFF0000FF;
    rival.name = "rival";
    rival.LinkShip();
    own.LinkShip();
    ASSERT_EQ(CHarbourShipFigure::ChainHead(), &own);
    const uint32_t viewColour = view.GetFlagColour();
    DrawFrame();
    std::vector<std::string> shipCalls;
    for (const std::string& c : log.calls)
        if (c.rfind("hull", 0) != 0) shipCalls.push_back(c);
    EXPECT_EQ(shipCalls, (std::vector<std::string>{"arrow own", "arrow rival", "flag " + std::to_string(0xFF0000FFu),
                                                   "overlay own", "overlay rival", "label own", "label rival"}));
    EXPECT_EQ(view.GetFlagColour(), viewColour);
    // A ship leaving the chain is drawn no more; the chain is empty after.
    own.UnlinkShip();
    EXPECT_EQ(CHarbourShipFigure::ChainHead(), &rival);
    CHarbourShipFigure::ClearChain();
    EXPECT_EQ(CHarbourShipFigure::ChainHead(), nullptr);
}

// A stir in the harbour refracts the drawn water in the frame's back buffer
// through the real graphics layer: the sea changes inside the stirred
// blocks, nowhere else, and not at all at a level without water; calmed, the
// sea is the still picture again. (The land is left out: the frame's update
// may send figures walking there.)
TEST_F(ViewDrawTest, StirredWaterRefractsTheDrawnPictureInsideItsBlocksOnly) {
    const int pokeX = 200, pokeY = 80, seaLeft = 5 * 34;
    ASSERT_EQ(*view.CellAt(kLayerGround, 6, 14), kSea);
    view.SetMillisecondsPerTick(300);
    for (const int level : {1, 2}) {
        view.SetViewParams(CLightningView::kDetailRows[level]);
        const bool water = level >= 2;
        DrawFrame();
        std::vector<uint32_t> still;
        for (int y = kViewTop; y < kViewTop + kViewH; ++y)
            for (int x = 0; x < kViewW; ++x) still.push_back(test::PixelAt(x, y));
        ASSERT_EQ(test::PixelAt(pokeX, kViewTop + pokeY), kWater);
        view.DisturbWaterAt(uint16_t(view.GetScrollX() + pokeX), uint16_t(view.GetScrollY() + pokeY));
        g_FrameClock.gameClock = view.GetWaterTime() + 1000;
        view.Update();
        ASSERT_EQ(view.GetWater().ActiveCount() > 0, water) << level;
        DrawFrame();
        std::vector<bool> stirred(still.size(), false);
        for (int i = 0; i < view.GetWater().ActiveCount(); ++i) {
            const CWaterRipple::ActiveBlock& b = view.GetWater().Active(i);
            for (int y = 8 * b.by; y < 8 * b.by + 8; ++y)
                for (int x = 8 * b.bx; x < 8 * b.bx + 8; ++x)
                    if (x < kViewW && y >= kViewTop && y < kViewTop + kViewH)
                        stirred[size_t(y - kViewTop) * kViewW + size_t(x)] = true;
        }
        int changed = 0;
        for (int y = kViewTop; y < kViewTop + kViewH; ++y)
            for (int x = seaLeft; x < kViewW; ++x) {
                const size_t at = size_t(y - kViewTop) * kViewW + size_t(x);
                if (test::PixelAt(x, y) == still[at]) continue;
                ++changed;
                ASSERT_TRUE(stirred[at]) << "changed outside the stirred blocks at " << x << "," << y << ", level " << level;
            }
        if (water)
            EXPECT_GT(changed, 40) << "the rings show on the water";
        else
            EXPECT_EQ(changed, 0);
        if (!water) continue;
        // Once the rings have died out, and their blocks were drawn once
        // more at rest, the sea is the still picture again.
        for (int step = 0; step < 2000; ++step) {
            if (view.GetWater().ActiveCount() == 0 && view.GetWater().RetiredCount() == 0) break;
            g_FrameClock.gameClock = view.GetWaterTime() + 100;
            view.Update();
        }
        ASSERT_EQ(view.GetWater().ActiveCount(), 0) << "the water never calms";
        DrawFrame();
        int differ = 0;
        for (int y = kViewTop; y < kViewTop + kViewH; ++y)
            for (int x = seaLeft; x < kViewW; ++x)
                differ += test::PixelAt(x, y) != still[size_t(y - kViewTop) * kViewW + size_t(x)];
        EXPECT_EQ(differ, 0) << "the calmed sea differs from the still picture";
    }
}


// The game's frames redraw only what changed and hand only that to the
// screen. A frame between two water steps that redraws a patch of the
// stirred water (a figure passing over it) shows it as the step's frame
// did: the water is not refracted again over its own refraction in the back
// buffer, where the patch's pixels fetch their picture from. Each frame
// changes the sea only inside the stirred blocks; calmed, the screen shows
// the still sea again.
TEST_F(ViewDrawTest, FramesOfDirtyRegionsShowTheRingsSteadyAndTheStillSeaOnceCalm) {
    const int seaLeft = 5 * 34, lineY = 80;
    const int clipper = rdx_GetRectClipper();
    const int previousClipper = GetScreenClipper();
    SetScreenClipper(clipper);
    view.SetMillisecondsPerTick(300);
    view.SetViewParams(CLightningView::kDetailRows[2]);
    // One frame of the game's loop: the view draws the frame's region, the
    // region goes to the screen, and the next frame's region starts empty.
    auto frame = [&](const Rect& dirty) {
        rdx_SetActiveClipper(clipper);
        if (!dirty.IsEmpty()) rdx_AddClipRect_4i(dirty.left, dirty.top, dirty.right, dirty.bottom);
        const int mode = rdx_Set2dClippingMode(kRdxClipRegion);
        view.Draw(kRdxBackBuffer);
        rdx_SetActiveClipper(clipper);
        const int src = rdx_SetRenderSource(kRdxBackBuffer), dst = rdx_SetRenderDest(kRdxScreen);
        rdx_Blt_RC(0);
        rdx_SetRenderSource(src);
        rdx_SetRenderDest(dst);
        rdx_Set2dClippingMode(mode);
        rdx_ResetClipper();
    };
    auto screenSea = [&] {
        std::vector<uint32_t> sea;
        for (int y = kViewTop; y < kViewTop + kViewH; ++y)
            for (int x = seaLeft; x < kViewW; ++x) sea.push_back(test::PixelAt(x, y, kRdxScreen) & 0xFFFFFF);
        return sea;
    };
    auto differ = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
        return n;
    };
    auto nextStep = [&] {
        g_FrameClock.gameClock = view.GetWaterTime() + view.GetWaterStep() + 1;
        view.Update();
    };
    frame(Rect{0, 0, kScreenW, kScreenH});
    const std::vector<uint32_t> still = screenSea();
    for (int k = 0; k < 12; ++k)
        view.DisturbWaterAt(uint16_t(view.GetScrollX() + seaLeft + 12 + 6 * k), uint16_t(view.GetScrollY() + lineY + k % 2));
    // The changed pixels of the sea lie in blocks active in this frame.
    auto outsideActive = [&](const std::vector<uint32_t>& sea) {
        std::vector<bool> stirred(sea.size(), false);
        const int w = kViewW - seaLeft;
        for (int i = 0; i < view.GetWater().ActiveCount(); ++i) {
            const CWaterRipple::ActiveBlock& b = view.GetWater().Active(i);
            for (int y = std::max(8 * b.by, kViewTop); y < std::min(8 * b.by + 8, kViewTop + kViewH); ++y)
                for (int x = std::max(8 * b.bx, seaLeft); x < std::min(8 * b.bx + 8, kViewW); ++x)
                    stirred[size_t(y - kViewTop) * size_t(w) + size_t(x - seaLeft)] = true;
        }
        int outside = 0;
        for (size_t i = 0; i < sea.size(); ++i) outside += sea[i] != still[i] && !stirred[i];
        return outside;
    };
    for (int step = 0; step < 6; ++step) {
        nextStep();
        frame(Rect{});
    }
    const std::vector<uint32_t> rings = screenSea();
    ASSERT_GT(differ(rings, still), 40) << "the rings show";
    EXPECT_EQ(outsideActive(rings), 0);
    // Frames before the next step, each redrawing a patch on the rings.
    for (int f = 0; f < 3; ++f) {
        frame(Rect{seaLeft + 40, kViewTop + lineY - 6, seaLeft + 52, kViewTop + lineY + 6});
        EXPECT_EQ(differ(screenSea(), rings), 0) << "pixels changed in frame " << f << " after the step";
    }
    int steps = 0;
    for (; steps < 2000; ++steps) {
        if (view.GetWater().ActiveCount() == 0 && view.GetWater().RetiredCount() == 0) break;
        nextStep();
        frame(Rect{});
        frame(Rect{seaLeft + 40, kViewTop + lineY - 6, seaLeft + 52, kViewTop + lineY + 6});
        ASSERT_EQ(outsideActive(screenSea()), 0) << "step " << steps;
    }
    EXPECT_LT(steps, 2000) << "the water never calms";
    EXPECT_EQ(differ(screenSea(), still), 0) << "pixels of the calmed sea unlike the still picture";
    SetScreenClipper(previousClipper);
    rdx_FreeRectClipper(clipper);
}

} // namespace
} // namespace velmora
