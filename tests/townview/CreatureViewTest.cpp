// Figures in the town view: a placed figure stands in the chain of the tile
// under its feet, a move leaves the old tile for the new one and marks one
// rectangle over its old and new picture (shadow included), and a removed
// figure leaves its tile.
#include "townview/LightningView.h"

#include "2DLib/FrameClock.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "kit/GraphicsLibrary.h"
#include "kit/TempDir.h"
#include "townview/CreatureKit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace velmora {
namespace {

using test::TestWalker;

// The view's dirty rectangles as the figures hand them in.
class RecordingView : public CLightningView {
public:
    void InvalidateRect(const Rect& rect) override { rects.push_back(rect); }
    std::vector<Rect> rects;
};

class CreatureViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::OpenTestScreen(640, 480));
        g_FrameClock.gameClock = 1000;
        // The figures' clock starts now.
        view.GetCreatures().UpdateAll();
        dir.Write("iso.ini", "[LIGHTNINGVIEW0]\nTilePath=t\nTileFormat=t\nShaderFormat=t\nCreaturePath=t\n"
                             "CreatureFormat=t\nSpawnFormat=t\nNodesFormat=t\nTownFormat=map\nTownPath=m\n"
                             "SampleTile=none\nSeaBattleShaderCnt=1\nFogTexCnt=1\nDownVector=17 11 0\n"
                             "TileSize=34 21 0\nScrollDelay=50\nPanDist=200\nVolDist=300\n"
                             "MaxCreatureStripHeight=3\nGebaeudeTypLockTime=4000\nGebaeudeKanalLockTime=2000\n");
        g_ScriptCache.Clear();
        ASSERT_TRUE(view.LoadSettings(dir.File("iso.ini"), 0));
        view.SetPos(0, 20);
        view.SetSize(400, 300, 0);
        // The grid finds a tile through the standard shape's detect picture.
        const TileShape& shape = kStandardTileShape;
        detect = rdx_CreateMemoryTexture(shape.tileW + 1, shape.tileH + 2, kRdxFormatIndexed8);
        const std::vector<uint8_t> values = MakeDetectBitmap(shape);
        RdxLockInfo lock{};
        auto* base = static_cast<uint8_t*>(rdx_LockTexture(detect, &lock, kRdxLockWrite));
        for (int y = 0; y < shape.tileH + 2; ++y)
            std::memcpy(base + size_t(y) * size_t(lock.pitch), values.data() + size_t(y) * size_t(shape.tileW + 1),
                        size_t(shape.tileW + 1));
        rdx_UnlockTexture(detect);
        ASSERT_TRUE(view.SetDetectBitmap(detect));
        ASSERT_TRUE(view.AllocateLayers(20, 40));
        textures.available = {"walker.tga", "walker_shadow.tga"};
        ICreatureFileReader reader;
        ASSERT_TRUE(TestWalker::Variants().Add().Load(datagen::WriteLcr(test::WalkerFile()), "walker.lcr", 0, reader,
                                                      textures.Source()));
    }
    void TearDown() override {
        view.Reset();
        if (detect) rdx_FreeMemoryTexture(detect);
        TestWalker::Variants().Release();
        g_ScriptCache.Clear();
    }
    // A figure whose feet stand at the middle of a tile.
    TestWalker* Place(int32_t col, int32_t row, uint8_t direction) {
        int32_t x = 0, y = 0;
        const IsoTile tile{col, row};
        view.TileToPixel(&tile, &x, &y);
        auto* w = static_cast<TestWalker*>(view.AddCreature(x << 16, (y - 1) << 16, 0, 0, direction, 0, new TestWalker));
        return w;
    }
    std::vector<uint16_t> ChainAt(int32_t col, int32_t row) {
        std::vector<uint16_t> order;
        const uint32_t cell = *view.CellAt(kLayerCreatures, col, row);
        uint8_t cursor = CellPart(cell);
        for (const CCreature* c = view.GetCreatures().GetAt(CellIndex(cell)); c && order.size() < 10;
             c = c->NextInTileChain(cursor))
            order.push_back(c->GetSlot());
        return order;
    }
    static Rect Unite(const Rect& a, const Rect& b) {
        return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
    }
    test::TempDir dir;
    int detect = 0;
    RecordingView view;
    test::FakeCreatureTextures textures;
};

TEST_F(CreatureViewTest, AMoveLeavesTheOldTileForTheNewAndDirtiesOneRectangleOverBoth) {
    TestWalker* a = Place(4, 10, 128);
    TestWalker* b = Place(4, 10, 128);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(ChainAt(4, 10), (std::vector<uint16_t>{1, 2}));
    ASSERT_EQ(view.rects.size(), 2u) << "each placement marks its picture";
    const Rect before = a->PictureRectOnScreen(a->GetClassData());
    EXPECT_EQ(view.rects[0], before);
    EXPECT_GT(before.right, a->FrameRectOnScreen(a->GetClassData()).right) << "the shadow reaches further right";

    // Down the screen far enough to stand on the tile below.
    view.rects.clear();
    view.GetCreatures().RemoveAt(2);
    EXPECT_EQ(ChainAt(4, 10), (std::vector<uint16_t>{1})) << "a removed figure leaves its tile";
    view.rects.clear();
    const int32_t startY = a->WholeY();
    g_FrameClock.gameClock += 1000; // 300 pixels in 10 s: 30 pixels
    view.GetCreatures().UpdateAll();
    const Rect after = a->PictureRectOnScreen(a->GetClassData());
    ASSERT_EQ(view.rects.size(), 1u);
    EXPECT_EQ(view.rects[0], Unite(before, after));
    EXPECT_EQ(a->WholeY(), startY + 30);
    EXPECT_TRUE(ChainAt(4, 10).empty());
    IsoTile now;
    int32_t px = 0, py = 0;
    a->GetPosition(px, py);
    view.PixelToTile(px, int32_t(a->GetSortKey()), &now);
    EXPECT_EQ(ChainAt(now.col, now.row), (std::vector<uint16_t>{1}));
}

TEST_F(CreatureViewTest, MarkingAllDirtyMakesEveryShadowDueAgain) {
    for (int i = 0; i < 6; ++i) Place(2 + i, 8 + 2 * i, uint8_t(64 * (i % 4)));
    EXPECT_EQ(view.GetCreatures().GetHighestIndex(), 6u);
    for (uint16_t i = 1; i <= 6; ++i) view.GetCreatures().GetAt(i)->shadowDue = 0;
    view.GetCreatures().MarkAllDirty();
    for (uint16_t i = 1; i <= 6; ++i) EXPECT_EQ(view.GetCreatures().GetAt(i)->shadowDue, 1) << i;
}

// The view makes a figure by its type code through the maker its class
// entered; a code with no maker, or one that names no class, makes none.
TEST_F(CreatureViewTest, AFigureIsMadeByItsCodeOnceItsClassEnteredItsMaker) {
    const CreatureMaker make = []() -> CCreature* { return new TestWalker; };
    EXPECT_EQ(view.AddCreature(100 << 16, 100 << 16, 0, 0, 128, 0, nullptr), nullptr);
    for (int type : {0, 12, 37, -1}) SetCreatureMaker(type, make);
    EXPECT_NE(dynamic_cast<TestWalker*>(view.AddCreature(100 << 16, 100 << 16, 0, 0, 128, 0, nullptr)), nullptr);
    EXPECT_EQ(view.GetCreatures().GetHighestIndex(), 1u);
    for (int type : {12, 37, -1}) EXPECT_EQ(std::unique_ptr<CCreature>(CreateCreature(type)), nullptr) << type;
    SetCreatureMaker(0, nullptr);
    EXPECT_EQ(std::unique_ptr<CCreature>(CreateCreature(0)), nullptr);
}

} // namespace
} // namespace velmora
