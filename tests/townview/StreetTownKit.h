#pragma once
// A town of the game shown in the view on a map of plain ground: street
// and grass tiles the test lays, the town's grid beside it, and stand-in
// soldier figures that note where they were started. For the tests of
// where figures appear and how the guards are kept.

#include "kit/GraphicsLibrary.h"
#include "kit/TempDir.h"
#include "2DLib/ScriptCache.h"
#include "sim/GameState.h"
#include "townview/Creature.h"
#include "townview/LightningView.h"
#include "townview/ObjectKit.h"
#include "world/Town.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <memory>

namespace velmora::test {

// A soldier that stays where it was started.
class SoldierStandIn : public CCreature {
public:
    bool Spawn(int32_t px, int32_t py, uint32_t first, uint16_t slot, uint32_t second) override {
        facing = first;
        param = second;
        return CCreature::Spawn(px, py, first, slot, second);
    }
    void GetPosition(int32_t& px, int32_t& py) const override {
        px = x >> 16;
        py = y >> 16;
    }
    uint32_t facing = 0, param = 0;
};

class StreetTown : public ::testing::Test {
protected:
    static constexpr uint16_t kStreet = 1, kGrass = 2;
    static constexpr int32_t kCols = 60, kRows = 120;

    void SetUp() override {
        ASSERT_TRUE(OpenTestScreen(640, 480));
        g_ScriptCache.Clear();
        dir.Write("iso.ini", "[LIGHTNINGVIEW0]\n"
                             "TilePath = ./iso/objects/\nTileFormat = obj\nShaderFormat = tga\n"
                             "CreaturePath = ./iso/creatures/\nCreatureFormat = lcr\nSpawnFormat = spw\n"
                             "NodesFormat = nod\nTownFormat = map\nTownPath = maps\nSampleTile = none.png\n"
                             "SeaBattleShaderCnt = 2\nFogTexCnt = 1\nDownVector = 17 11 0\nTileSize = 34 21 0\n"
                             "ScrollDelay = 40\nVolDist = 600\nPanDist = 600\n"
                             "GebaeudeKanalLockTime = 2000\nGebaeudeTypLockTime = 2000\n");
        ASSERT_TRUE(view.LoadSettings("iso.ini", 0));
        view.SetSize(640, 480, 0);
        state.world.AppendTown(0, 0, state.names);
        Town().grid.Resize(kCols, kRows);
        view.SetGameState(&state);
        view.SetTown(0);
        for (auto [index, type] : {std::pair<uint16_t, uint8_t>{kStreet, 23}, {kGrass, 40}}) {
            // One tile each.
            auto* ground = new TestObject(nullptr, type);
            ground->data.index = index;
            ground->data.footprintLeft = ground->data.footprintRight = 1;
            ground->data.strips.assign(1, SpriteFrame{0, 0, 16, 21});
            ASSERT_TRUE(view.GetObjects().Put(ground, index));
        }
        view.GetObjects().Finalize();
        ASSERT_TRUE(view.AllocateLayers(kCols, kRows));
        Lay([](int32_t, int32_t) { return kGrass; });
        for (int type = CLightningView::kFirstGuardType; type < CLightningView::kFirstGuardType + 4; ++type)
            SetCreatureMaker(type, []() -> CCreature* { return new SoldierStandIn; });
    }
    void TearDown() override {
        for (int type = CLightningView::kFirstGuardType; type < CLightningView::kFirstGuardType + 4; ++type)
            SetCreatureMaker(type, nullptr);
        view.Reset();
        g_ScriptCache.Clear();
    }
    CTown& Town() { return *state.world.GetTown(0); }
    // The ground of every map tile.
    void Lay(const std::function<uint16_t(int32_t col, int32_t row)>& ground) {
        for (int32_t r = 0; r < kRows; ++r)
            for (int32_t c = 0; c < kCols; ++c) view.SetObjectAt(uint32_t(c), uint32_t(r), ground(c, r), kLayerGround, false);
    }
    // Marks the town's grid cell of a map tile as street.
    void MarkStreet(int32_t col, int32_t row) {
        Town().grid.SetCell(col - view.GetGridOriginX(), row - view.GetGridOriginY(), 0x80);
    }
    bool InSight(const IsoTile& t) const {
        int32_t x = 0, y = 0;
        view.TileToPixel(&t, &x, &y);
        return !view.IsOutOfSight(x, y);
    }

    TempDir dir{true};
    CGameState state;
    CLightningView view;
};

} // namespace velmora::test
