#pragma once
// The siege tests' shared ground: a real town view of a small open map (its
// upper rows inside the walls, three roads, camp spots) over a town of a
// real world with an army laying siege before a closed breach; plain
// stand-in figures for the siege's types, and real shots over it.

#include "2DLib/FrameClock.h"
#include "2DLib/ScriptCache.h"
#include "battles/Fuerst.h"
#include "battles/TownGuard.h"
#include "creatures/Shots.h"
#include "datagen/LcrWriter.h"
#include "kit/GraphicsLibrary.h"
#include "kit/TempDir.h"
#include "sim/GameState.h"
#include "townview/Creature.h"
#include "townview/CreatureKit.h"
#include "townview/LightningView.h"
#include "townview/ObjectKit.h"
#include "townview/SiegeView.h"
#include "world/TileGeometry.h"
#include "world/TownMapFile.h"
#include "world/Town.h"
#include "world/TownDayKit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace velmora::test {

constexpr uint8_t kSiegeTown = 1;
constexpr int32_t kMapW = 40, kMapH = 120;
// Map rows (town grid columns) above this lie inside the walls.
constexpr int32_t kWallRow = 30;
constexpr uint16_t kOpenGround = 1, kWater = 2, kShallows = 3;
// A walk on the town wall, laid on the object layer where a test needs it,
// and the ground before the walls.
constexpr uint16_t kWallWalk = 4, kBeforeWalls = 5;

// The gathering route, where a taken town's army leaves: from an open place
// inside the walls down to the right, through a fence of wall pieces, to
// the first open tile beyond (the army's exit tile).
constexpr TownPoint kGatheringFrom{6, 8}, kGatheringToward{7, 10};
constexpr int kFenceSteps = 3;
// The tile `steps` steps down to the right of the route's start.
constexpr TownPoint GatheringStep(int steps) {
    uint32_t c = uint32_t(kGatheringFrom.col), r = uint32_t(kGatheringFrom.row);
    for (int i = 0; i < steps; ++i) StepTileCoords(c, r, kDirDownRight);
    return {int32_t(c), int32_t(r)};
}
constexpr TownPoint kExitTile = GatheringStep(kFenceSteps + 1);

inline constexpr const char* kSiegeIsoIni = "[LIGHTNINGVIEW0]\n"
                           "TilePath = ./iso/objects/\nTileFormat = obj\nShaderFormat = tga\n"
                           "CreaturePath = ./iso/creatures/\nCreatureFormat = lcr\nSpawnFormat = spw\n"
                           "NodesFormat = nod\nTownFormat = map\nTownPath = maps\nSampleTile = none.png\n"
                           "SeaBattleShaderCnt = 2\nFogTexCnt = 1\nDownVector = 17 11 0\nTileSize = 34 21 0\n"
                           "ScrollDelay = 40\nVolDist = 600\nGebaeudeKanalLockTime = 2000\n"
                           "PanDist = 600\nGebaeudeTypLockTime = 2000\n";

// The siege's figure types with a plain figure class; the prince, the
// ladder soldiers and the archers' class are left out where a test says so.
constexpr int kSiegeTypes[] = {8, 9, 10, 11, 18, 21, 22, 23, 25};
// A figure that only remembers what it was made as.
class SiegeFigure : public CCreature {
public:
    explicit SiegeFigure(int type) : type(type) {}
    bool Spawn(int32_t px, int32_t py, uint32_t first, uint16_t slot, uint32_t second) override {
        param = second;
        facing = first;
        return CCreature::Spawn(px, py, first, slot, second);
    }
    int type;
    uint32_t param = 0, facing = 0;
};
template <int Type> CCreature* MakeFigure() { return new SiegeFigure(Type); }
constexpr CreatureMaker kMakers[] = {&MakeFigure<8>,  &MakeFigure<9>,  &MakeFigure<10>, &MakeFigure<11>, &MakeFigure<18>,
                                     &MakeFigure<21>, &MakeFigure<22>, &MakeFigure<23>, &MakeFigure<25>};

// The besieged town of a small world: its upper map rows inside the walls
// and six swordsmen of its own.
inline void MakeSiegeTown(CGameState& state) {
    MakeTownWorld(state, 3, 2);
    CTown& town = *state.world.GetTown(kSiegeTown);
    town.grid.Resize(kMapW, kMapH);
    for (int32_t x = 0; x < kMapW; ++x)
        for (int32_t y = 0; y < kWallRow; ++y) town.grid.SetCell(x, y, 0x80);
    town.guards = {6, 0, 0, 0};
}

// An army laying siege before the town's closed breach at (20, 31).
inline void LaySiege(CGameState& state) {
    const CTown& town = *state.world.GetTown(kSiegeTown);
    CTownGuard& guard = *state.world.GetTownGuard(kSiegeTown);
    guard.army.emplace();
    CFuerst& a = *guard.army;
    a.town = kSiegeTown;
    CFuerst::SetSoldiers(a.attackers[0], 20);
    CFuerst::SetSoldiers(a.attackers[1], 5);
    a.assemblyX = 20;
    a.assemblyY = 31;
    a.innerX = 20;
    a.innerY = 28;
    a.passageX = {19, 21};
    a.passageY = {32, 28};
    a.wallCursors.fill(town.Capacity());
    a.approachLength = a.withdrawalLength = 2304;
    a.holdingLength = 2560;
    a.campSize = 3;
}

class SiegeViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(OpenTestScreen(640, 480));
        g_ScriptCache.Clear();
        dir.Write("iso.ini", kSiegeIsoIni);
        ASSERT_TRUE(view.LoadSettings("iso.ini", 0));
        view.SetSize(640, 480, 0);
        for (auto [index, type] : {std::pair{kOpenGround, uint8_t(40)}, std::pair{kWater, uint8_t(14)},
                                   std::pair{kShallows, uint8_t(19)}, std::pair{kWallWalk, uint8_t(46)},
                                   std::pair{kBeforeWalls, uint8_t(24)}}) {
            auto* obj = new TestObject(nullptr, type);
            obj->data.index = index;
            obj->data.footprintLeft = obj->data.footprintRight = 1;
            obj->data.strips.assign(1, SpriteFrame{0, 0, 16, 21});
            ASSERT_TRUE(view.GetObjects().Put(obj, index));
        }
        view.GetObjects().Finalize();
        // A point of the map's lists finds its tile through the tile
        // shape's picture.
        detect = MakeDetectTexture();
        ASSERT_TRUE(view.SetDetectBitmap(detect));
        for (size_t i = 0; i < std::size(kSiegeTypes); ++i) SetCreatureMaker(kSiegeTypes[i], kMakers[i]);

        MakeSiegeTown(state);
        view.SetGameState(&state);
        WritePlaceFiles();
        view.SetPlace(kSiegeTown);
        view.LoadTown();
        ASSERT_EQ(view.GetMapWidth(), kMapW);
        ASSERT_TRUE(view.ShowsTown(kSiegeTown));
        LaySiege(state);
        ASSERT_TRUE(Army().IsActive());
    }
    void TearDown() override {
        view.Reset();
        for (int t : kSiegeTypes) SetCreatureMaker(t, nullptr);
        g_ScriptCache.Clear();
        if (detect) rdx_FreeMemoryTexture(detect);
        detect = 0;
    }

    // The town's map of open ground, its three roads (the first comes in
    // from the south to the breach), the camp spots by the first and the
    // gathering route of a taken town, out of the walls toward the south.
    void WritePlaceFiles() {
        TownMapData map;
        map.width = kMapW;
        map.height = kMapH;
        map.ground.assign(size_t(kMapW) * kMapH, kOpenGround);
        map.objects.assign(size_t(kMapW) * kMapH, 0);
        const TownPoint fence = GatheringStep(kFenceSteps);
        map.objects[size_t(fence.row) * kMapW + size_t(fence.col)] = kWallWalk;
        SpawnLists spawn;
        spawn[4] = {{18, 100}, {22, 100}, {20, 96}, {20, 104}, {2, 70}, {37, 70}};
        PathLists paths;
        // The map keeps its roads and routes in world pixels.
        auto pixels = [this](std::vector<TownPoint> tiles) {
            for (TownPoint& p : tiles) p = Pixel({p.col, p.row});
            return tiles;
        };
        paths[1] = {pixels({{20, 110}, {20, 60}, {20, 33}}), pixels({{0, 70}, {10, 40}}), pixels({{39, 70}, {30, 40}})};
        paths[5] = {pixels({kGatheringFrom, kGatheringToward})};
        const std::string base = "maps/" + std::to_string(view.GetTownMapNumber(kSiegeTown));
        for (const auto& [file, bytes] : {std::pair{base + ".map", WriteTownFile(map)},
                                          std::pair{base + ".spw", WriteSpawnFile(spawn)},
                                          std::pair{base + ".nod", WritePathFile(paths)}}) {
            std::filesystem::create_directories(dir.Path() / "maps");
            std::ofstream(dir.File(file), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
    }
    CFuerst& Army() { return *state.world.GetTownGuard(kSiegeTown)->army; }
    TownPoint Pixel(IsoTile t) const {
        int32_t x = 0, y = 0;
        view.TileToPixel(&t, &x, &y);
        return {x, y};
    }
    IsoTile TileOf(const CCreature* c) const {
        IsoTile t{};
        view.PixelToTile(c->x >> 16, c->y >> 16, &t);
        return t;
    }
    // The view's own siege, made by its frame update.
    CSiegeView& Siege() {
        if (!view.GetSiegeView()) view.Update();
        return *view.GetSiegeView();
    }
    size_t LiveFigures() {
        size_t n = 0;
        for (uint32_t i = 1; i <= view.GetCreatures().GetHighestIndex(); ++i) n += view.GetCreatures().GetAt(uint16_t(i)) != nullptr;
        return n;
    }
    std::vector<SiegeFigure*> Figures(int type) {
        std::vector<SiegeFigure*> out;
        for (uint32_t i = 1; i <= view.GetCreatures().GetHighestIndex(); ++i)
            if (auto* c = dynamic_cast<SiegeFigure*>(view.GetCreatures().GetAt(uint16_t(i))); c && c->type == type)
                out.push_back(c);
        return out;
    }

    TempDir dir{true};
    CLightningView view;
    CGameState state;
    int detect = 0;
};

// Real shots over the siege: arrows and stones from their class files.
class SiegeShotTest : public SiegeViewTest {
protected:
    void SetUp() override {
        SiegeViewTest::SetUp();
        SetCreatureMaker(CSchuss::kTypeCode, []() -> CCreature* { return new CSchuss; });
        CSchuss prototype;
        for (auto [name, key] : {std::pair{"arrow.lcr", CSchuss::kArrow}, std::pair{"stone.lcr", CSchuss::kStone}}) {
            const std::vector<uint8_t> bytes = datagen::WriteLcr(ShotFile(key, 32, 0));
            dir.Write(name, std::string(bytes.begin(), bytes.end()));
            prototype.Load(dir.File(name));
        }
        ASSERT_EQ(CSchuss::Variants().Count(), 2u);
        g_FrameClock.gameClock = 1000;
        view.GetCreatures().UpdateAll();
    }
    void TearDown() override {
        view.Reset();
        CSchuss().ReleaseClassData();
        SiegeViewTest::TearDown();
    }
    // A finished gate gun behind the breach, the army's first gun.
    void AddGateGun() {
        CTown& town = *state.world.GetTown(kSiegeTown);
        CTownBuilding gun;
        gun.row = 20;
        gun.col = 25;
        gun.kind = 51;
        gun.owner = 0xFF;
        gun.workLeft = 0;
        town.buildings.push_back(gun);
        Army().wallCursors.fill(town.Capacity());
        Army().guns.push_back({0, uint32_t(town.Capacity() - 1)});
    }
    // Flies every shot home.
    void FlyAll() {
        for (int i = 0; i < 400 && !Shots().empty(); ++i) {
            g_FrameClock.gameClock += 50;
            view.GetCreatures().UpdateAll();
        }
    }
    std::vector<CSchuss*> Shots() {
        std::vector<CSchuss*> out;
        for (uint32_t i = 1; i <= view.GetCreatures().GetHighestIndex(); ++i)
            if (auto* c = dynamic_cast<CSchuss*>(view.GetCreatures().GetAt(uint16_t(i)))) out.push_back(c);
        return out;
    }
};

} // namespace velmora::test
