#pragma once
// What the figure tests (and the figure benchmark) share: synthetic creature
// files written with the data generator's writer, a table of fake textures,
// and a walking figure that animates, moves and re-anchors as the figure
// classes do, drawing from class data loaded from such a file.

#include "2DLib/FrameClock.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "creatures/CreatureAnim.h"
#include "creatures/CreatureClasses.h"
#include "datagen/LcrWriter.h"
#include "kit/GraphicsLibrary.h"
#include "kit/SmallGame.h"
#include "kit/TempDir.h"
#include "kit/TestSession.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "townview/CreatureArray.h"
#include "townview/CreatureVars.h"
#include "townview/LightningView.h"
#include "townview/ObjectKit.h"
#include "world/Town.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmora::test {

// Textures by name: the names listed load (as handle 100 + order), any
// other fails; every load and release is noted.
struct FakeCreatureTextures {
    std::vector<std::string> available;
    std::vector<std::string> loads;
    std::vector<int> released;
    CreatureTextureSource Source() {
        return {[this](const std::string& name, uint32_t, uint32_t) {
                    loads.push_back(name);
                    for (size_t i = 0; i < available.size(); ++i)
                        if (available[i] == name) return int(100 + i);
                    return 0;
                },
                [this](int texture) { released.push_back(texture); }};
    }
};

// A figure of `directions` directions with `frames` frames each: frame f is
// a 10 x 16 box at (10 f, 16 d) of the texture, its hot point at the middle
// of its bottom edge; one part (the whole frame) anchors it; the shadow is
// the same box shifted right. Sequence 0 loops the frames, 1 is frame 0 alone.
inline datagen::LcrFile WalkerFile(uint32_t directions = 8, uint32_t frames = 4, const std::string& texture = "walker.tga",
                                   const std::string& shadow = "walker_shadow.tga") {
    datagen::LcrFile f;
    f.typeCode = 0;
    f.speed = 300;
    f.frameRate = 10;
    f.shadowTexture = shadow;
    f.texture = texture;
    f.sequences = {{0, frames - 1, 0}, {0, 0, 1}};
    f.directions.resize(directions);
    for (uint32_t d = 0; d < directions; ++d)
        for (uint32_t i = 0; i < frames; ++i) {
            datagen::LcrFrame fr;
            fr.left = 10 * i;
            fr.top = 16 * d;
            fr.right = fr.left + 9;
            fr.bottom = fr.top + 15;
            fr.hotX = fr.left + 5;
            fr.hotY = fr.top + 15;
            fr.parts = {{fr.left, fr.top, 10, 16}};
            fr.shadow = {fr.left, fr.top, 10, 16};
            fr.shadowAnchorX = fr.hotX - 4;
            fr.shadowAnchorY = fr.hotY;
            f.directions[d].push_back(fr);
        }
    return f;
}

// A siege engine's file as WalkerFile draws it in "engine.tga": the
// trebuchet (21) rolls on frames 0..1 (sequence 2), throws on 2..19 (15,
// firing frame 14, reload ticks 2 in its class words) and collapses on
// 20..23 (17); the ram (22) rolls on 0..1 and strikes on 2..9 (15).
inline datagen::LcrFile EngineFile(uint32_t typeCode, uint32_t speed = 2000) {
    const bool trebuchet = typeCode == 21;
    datagen::LcrFile f = WalkerFile(8, trebuchet ? 24 : 10, "engine.tga", "");
    f.typeCode = typeCode;
    f.speed = speed;
    if (trebuchet) {
        f.classWords = {0, 14, 2};
        f.sequences = {{0, 1, 2}, {2, 19, 15}, {20, 23, 17}};
    } else {
        f.sequences = {{0, 1, 2}, {2, 9, 15}};
    }
    return f;
}

// A town gate's leaf as WalkerFile draws it in "gate.tga": four
// directions, swinging on frames 0..5 (sequence 14) and breaking on 6..11
// (17); either sequence may be left out.
inline datagen::LcrFile GateFile(bool swing = true, bool breaking = true) {
    datagen::LcrFile f = WalkerFile(4, 12, "gate.tga", "");
    f.typeCode = 25;
    f.sequences.clear();
    if (swing) f.sequences.push_back({0, 5, 14});
    if (breaking) f.sequences.push_back({6, 11, 17});
    return f;
}

// A one-shot animation file playing `number` (variant number `sub`):
// `frames` frames of one direction, as WalkerFile draws them in
// "oneshot.tga", played by sequence 2 at 10 frames a second.
inline datagen::LcrFile OneShotFile(uint8_t number, uint32_t sub = 0, uint32_t frames = 4) {
    datagen::LcrFile f = WalkerFile(1, frames, "oneshot.tga", "");
    f.typeCode = 18;
    f.variant = sub;
    f.speed = 0;
    f.classWords = {number};
    f.sequences = {{0, frames - 1, 2}};
    return f;
}

// A carriage file: eight directions of ten frames as WalkerFile draws them
// in "carriage.tga": driving 0..1 (sequence 2), turning right 2..5
// (sequence 9) and left 6..9 (sequence 10).
inline datagen::LcrFile CarriageFile() {
    datagen::LcrFile f = WalkerFile(8, 10, "carriage.tga", "");
    f.typeCode = 31;
    f.speed = 400;
    f.sequences = {{0, 1, 2}, {2, 5, 9}, {6, 9, 10}};
    return f;
}

// A fisher boat file: eight directions of fourteen frames as WalkerFile
// draws them in "boat.tga", two to each of its sequences: sailing (2),
// turning right (0x89) and left (0x8A), stopping (0x8C), fishing (0x0D),
// the last cast (0x0F) and hauling in (0x92); speed 2000.
inline datagen::LcrFile FisherBoatFile() {
    datagen::LcrFile f = WalkerFile(8, 14, "boat.tga", "");
    f.typeCode = 24;
    f.speed = 2000;
    f.sequences = {{0, 1, 2}, {2, 3, 9}, {4, 5, 10}, {6, 7, 12}, {8, 9, 13}, {10, 11, 15}, {12, 13, 18}};
    return f;
}

// A soldier's file of type `type` (8 swordsman ... 11 musketeer): eight
// directions of twelve frames as WalkerFile draws them in "soldier.tga",
// two to walking (2), and one or two to standing (5), firing (11), aiming
// (12), reloading (13), taking aim (15), falling and lying (17) and
// lowering the weapon (19); `speed` pixels per ten seconds.
inline datagen::LcrFile SoldierFile(uint32_t type, uint32_t speed = 300) {
    datagen::LcrFile f = WalkerFile(8, 12, "soldier.tga", "soldier_shadow.tga");
    f.typeCode = type;
    f.speed = speed;
    f.sequences = {{0, 1, 2}, {2, 2, 5}, {3, 4, 11}, {5, 6, 12}, {7, 7, 13}, {8, 8, 15}, {9, 10, 17}, {11, 11, 19}};
    return f;
}

// A weather figure's file of type `type` and variant number `variant`: one
// direction of `frames` frames as WalkerFile draws them in "weather.tga"
// (10 x 16, the point at the middle of the bottom edge), 10 frames a
// second, `speed`, and the class chunk `classWords`.
inline datagen::LcrFile WeatherFile(uint32_t type, uint32_t variant, std::vector<uint32_t> classWords = {},
                                    uint32_t frames = 4, uint32_t speed = 300) {
    datagen::LcrFile f = WalkerFile(1, frames, "weather.tga", "");
    f.typeCode = type;
    f.variant = variant;
    f.speed = speed;
    f.classWords = std::move(classWords);
    f.sequences = {{0, frames - 1, 0}};
    return f;
}

// A shot's file: eight directions of three frames (rising, top, falling)
// as WalkerFile draws them in "shot.tga", flying 1000 pixels in 10 seconds;
// its class chunk names the projectile key and the arc's base and range.
inline datagen::LcrFile ShotFile(uint32_t key, uint32_t arcBase, uint32_t arcRange, uint32_t speed = 1000) {
    datagen::LcrFile f = WalkerFile(8, 3, "shot.tga", "shot_shadow.tga");
    f.typeCode = 23;
    f.speed = speed;
    f.sequences = {{0, 0, 0}};
    f.classWords = {key, arcBase, arcRange};
    return f;
}

// A soldier's file as SoldierFile draws it, in look `variant` with the
// class chunk `words`.
inline datagen::LcrFile ArmedSoldierFile(uint32_t type, std::vector<uint32_t> words, uint32_t variant = 0) {
    datagen::LcrFile f = SoldierFile(type);
    f.variant = variant;
    f.classWords = std::move(words);
    return f;
}

// A splinter's file: eight directions of two tumbling frames in
// "splinter.tga"; the class chunk gives the peak's and the length's base
// and range.
inline datagen::LcrFile SplinterFile(uint32_t peakBase, uint32_t peakRange, uint32_t lengthBase, uint32_t lengthRange,
                                     uint32_t speed = 1000) {
    datagen::LcrFile f = WalkerFile(8, 2, "splinter.tga", "");
    f.typeCode = 19;
    f.speed = speed;
    f.sequences = {{0, 1, 0}};
    f.classWords = {peakBase, peakRange, lengthBase, lengthRange};
    return f;
}

// A harbour ship's picture file: eight directions of one 10 x 16 frame (as
// WalkerFile draws them, in "ship.tga"), the class chunk (class, pose, top
// offset, damage look), the marker (highest bob 3, a bob step every 100 ms,
// a 12 x 8 picture), the state pictures of kinds 1, 2, 3 and 5, told apart
// by their widths (6, 8, 10 and 14; 5 high), and `flagPoints` flag points,
// point i at (i, 2).
inline datagen::LcrFile ShipFile(std::vector<uint32_t> classWords, uint32_t flagPoints = 8) {
    datagen::LcrFile f = WalkerFile(8, 1, "ship.tga", "");
    f.typeCode = 13;
    f.speed = 0;
    f.sequences = {{0, 0, 0}};
    f.classWords = std::move(classWords);
    f.trailer.push_back(datagen::LcrPictureItem(0, {3, 100}, {{0, 200, 12, 8}}));
    const uint16_t widths[] = {6, 8, 10, 0, 14};
    for (uint32_t kind : {1u, 2u, 3u, 5u})
        f.trailer.push_back(datagen::LcrPictureItem(kind, {}, {{uint16_t(20 * kind), 210, widths[kind - 1], 5}}));
    std::vector<datagen::LcrPicture> points;
    for (uint32_t i = 0; i < flagPoints; ++i) points.push_back({uint16_t(i), 2, 0, 0});
    f.trailer.push_back(datagen::LcrPictureItem(4, {}, points));
    return f;
}

// A person of the town's people: eight directions of sixteen frames as
// WalkerFile draws them, at `speed`; walking (2) and running (6) play 0..3,
// the gestures 3 and 4 play 4..5 and 6..7, standing (5) 8..9, seated (7)
// 10..11, the seated gesture (8) 12..13, sitting down (14) 14..15. The
// crier's and the juggler's files have the two class words.
inline datagen::LcrFile PersonFile(uint32_t typeCode, uint32_t speed = 300, uint32_t variant = 0) {
    datagen::LcrFile f = WalkerFile(8, 16);
    f.typeCode = typeCode;
    f.variant = variant;
    f.speed = speed;
    f.sequences = {{0, 3, 2}, {0, 3, 6}, {4, 5, 3}, {6, 7, 4}, {8, 9, 5}, {10, 11, 7}, {12, 13, 8}, {14, 15, 14}};
    if (typeCode == 5 || typeCode == 6) f.classWords = {6, 4};
    return f;
}

// The walking figure: spawned with a direction (param), it walks at its
// class's speed and plays its loop, re-anchoring at every change.
class TestWalker : public CCreature {
public:
    static CCreatureVarsList& Variants() {
        static CCreatureVarsList list;
        return list;
    }
    CCreatureVarsList* GetVariantList() override { return &Variants(); }
    const CCreatureVars* GetClassData() const override { return Variants().At(0); }

    bool Spawn(int32_t px, int32_t py, uint32_t param, uint16_t slot, uint32_t) override {
        const CCreatureVars* vars = GetClassData();
        if (!vars) return false;
        x = px;
        y = py;
        index = slot;
        direction = uint8_t(param);
        AllocateLinks(vars->largestPartCount);
        const uint8_t start = m_anim.SetSequence(*vars, 0);
        frame = start == CCreatureAnim::kNoSequence ? 0 : start;
        AnchorAndInvalidate(vars, nullptr);
        return true;
    }
    bool Update() override {
        const CCreatureVars* vars = GetClassData();
        CCreatureArray* table = GetTable();
        if (!vars || !table) return false;
        Rect old;
        UnanchorAndInvalidate(vars, &old);
        frame = m_anim.Update(*vars, *this, nullptr);
        // Speed in pixels per 10 seconds, along the direction's axis.
        const int32_t step = int32_t(int64_t(table->GetElapsed()) * vars->speed * 65536 / 10000);
        x += (direction == 64 ? step : direction == 192 ? -step : 0);
        y += (direction == 128 ? step : direction == 0 ? -step : 0);
        // Now and then a turn to one of the four directions it walks.
        if (CreatureRandBelow(turnEvery) == 0 && turnEvery) direction = uint8_t(64 * CreatureRandBelow(4));
        AnchorAndInvalidate(vars, &old);
        return --stepsLeft == 0;
    }
    int stepsLeft = -1;
    // One step in this many turns (0: never).
    uint32_t turnEvery = 0;

private:
    struct Player : CCreatureAnim {
        void ChooseNext(const CCreatureVars&) override {}
    };
    Player m_anim;
};

// The view's dirty rectangles as the figures hand them in.
class RecordingView : public CLightningView {
public:
    void InvalidateRect(const Rect& rect) override { rects.push_back(rect); }
    std::vector<Rect> rects;
};

// A town view of 20 x 40 tiles of the standard shape on the null screen,
// its 400 x 300 rectangle at (0, 20), the figures' clock started at 1000 ms
// and the test walker's class loaded; the small game on demand.
class ViewFiguresTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(OpenTestScreen(640, 480));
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
        detect = MakeDetectTexture();
        ASSERT_TRUE(view.SetDetectBitmap(detect));
        ASSERT_TRUE(view.AllocateLayers(20, 40));
        textures.available = {"walker.tga", "walker_shadow.tga"};
        ICreatureFileReader reader;
        ASSERT_TRUE(TestWalker::Variants().Add().Load(datagen::WriteLcr(WalkerFile()), "walker.lcr", 0, reader,
                                                      textures.Source()));
    }
    void TearDown() override {
        view.Reset();
        if (detect) rdx_FreeMemoryTexture(detect);
        TestWalker::Variants().Release();
        if (game) {
            view.SetGameState(nullptr);
            EndSmallGame(TestSession());
        }
        g_ScriptCache.Clear();
    }
    // A figure whose feet stand at the middle of a tile.
    TestWalker* Place(int32_t col, int32_t row, uint8_t direction) {
        int32_t x = 0, y = 0;
        const IsoTile tile{col, row};
        view.TileToPixel(&tile, &x, &y);
        return static_cast<TestWalker*>(view.AddCreature(x << 16, (y - 1) << 16, 0, 0, direction, 0, new TestWalker));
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
    // The view's game, made at the first call.
    CGameState& Game() {
        if (!game) {
            MakeSmallGame(TestSession());
            game = true;
            view.SetGameState(&TestSession().MutableState());
        }
        return TestSession().MutableState();
    }
    // Time passes and every figure takes its step.
    void Step(uint32_t ms) {
        g_FrameClock.gameClock += ms;
        view.GetCreatures().UpdateAll();
    }
    TempDir dir;
    int detect = 0;
    bool game = false;
    RecordingView view;
    FakeCreatureTextures textures;
};

// The figure classes' stand-in wherever the view makes figures by their
// type codes: a figure of any code that draws nothing, stands 24 x 40 on
// its point and notes how it was started and how many of its kind live.
struct StandInFigure : CCreature {
    explicit StandInFigure(uint8_t code) : code(code) { ++Alive(); }
    ~StandInFigure() override { --Alive(); }
    uint8_t GetClassFlags() const override { return code; }
    bool Spawn(int32_t px, int32_t py, uint32_t firstValue, uint16_t slot, uint32_t secondValue) override {
        x = px;
        y = py;
        index = slot;
        direction = uint8_t(firstValue);
        first = firstValue;
        second = secondValue;
        return true;
    }
    void Reposition(int32_t px, int32_t py, uint8_t dir) override {
        x = px * 65536;
        y = py * 65536;
        direction = dir;
    }
    int32_t GetHeight() const override { return 40; }
    uint8_t code;
    uint32_t first = 0, second = 0;
    static int& Alive() {
        static int alive = 0;
        return alive;
    }
};

template <size_t... Code>
constexpr std::array<CreatureMaker, sizeof...(Code)> StandInMakers(std::index_sequence<Code...>) {
    return {[]() -> CCreature* { return new StandInFigure(uint8_t(Code)); }...};
}

// While it lives, every figure code of the view makes a stand-in.
struct StandInClasses {
    static constexpr int kCodes = 37;
    StandInClasses() {
        static constexpr auto makers = StandInMakers(std::make_index_sequence<kCodes>{});
        for (int code = 0; code < kCodes; ++code) SetCreatureMaker(code, makers[size_t(code)]);
    }
    ~StandInClasses() {
        for (int code = 0; code < kCodes; ++code) SetCreatureMaker(code, nullptr);
    }
    StandInClasses(const StandInClasses&) = delete;
    StandInClasses& operator=(const StandInClasses&) = delete;
};

// An animal's file: eight directions of `frames` frames as WalkerFile draws
// them in "animal.tga" (shadows in "animal_shadow.tga"), with the class's
// sequences and its parameter record.
inline datagen::LcrFile AnimalFile(uint32_t typeCode, std::vector<uint32_t> record,
                                   std::vector<datagen::LcrSequence> sequences, uint32_t frames = 22,
                                   uint32_t variant = 0) {
    datagen::LcrFile f = WalkerFile(8, frames, "animal.tga", "animal_shadow.tga");
    f.typeCode = typeCode;
    f.variant = variant;
    f.speed = 100;
    f.classWords = std::move(record);
    f.sequences = std::move(sequences);
    return f;
}

// The town view's figures on ground of their own: a map of grass (which no
// walker enters) on which a test lays water, streets and open land, the
// town's grid spanning the map (its bit 7 marks the town's own ground), and
// town 0 of the small game shown.
class GroundFiguresTest : public ViewFiguresTest {
protected:
    // Ground kinds by index in the view's object table.
    enum Ground : uint16_t { kNoGround, kWaterGround, kStreetGround, kOpenLandGround, kGrassGround };
    // The map's size in tiles; the town's grid has the same.
    static constexpr int32_t kCols = 20, kRows = 40;
    void SetUp() override {
        ViewFiguresTest::SetUp();
        const std::pair<Ground, uint8_t> types[] = {
            {kWaterGround, 14}, {kStreetGround, 23}, {kOpenLandGround, 40}, {kGrassGround, 12}};
        for (const auto& [index, type] : types) ASSERT_TRUE(view.GetObjects().Put(new TestObject(nullptr, type), index));
        Game().world.GetTown(0)->grid.Resize(kCols, kRows);
        view.SetTown(0);
        ASSERT_TRUE(view.ShowsTown(0));
        Fill(kGrassGround);
    }
    void Fill(Ground ground, bool townBit = false) {
        for (int32_t row = 0; row < kRows; ++row)
            for (int32_t col = 0; col < kCols; ++col) Lay({col, row}, ground, townBit);
    }
    void Lay(const IsoTile& t, Ground ground, bool townBit) {
        *view.CellAt(kLayerGround, t.col, t.row) = ground;
        Game().world.GetTown(0)->grid.SetCell(t.col, t.row, townBit ? 0x80 : 0);
    }
    // The neighbour of a tile in a diagonal direction.
    IsoTile Toward(IsoTile t, uint8_t direction) {
        view.StepTile(t, direction);
        return t;
    }
    // A figure of a type code standing at the middle of a tile.
    CCreature* PlaceAt(const IsoTile& t, int type, uint8_t direction, uint32_t param = 0) {
        int32_t x = 0, y = 0;
        view.TileToPixel(&t, &x, &y);
        return view.AddCreature(x << 16, y << 16, type, param, direction, 0, nullptr);
    }
};

// The figure view showing town 0 of the small game on the ground above,
// every tile a street of the town's grid unless a test lays other ground,
// the town's people's classes registered and loaded (one variant each,
// three for the poor), for the tests of the walking figures.
class WalkerTownTest : public GroundFiguresTest {
protected:
    void SetUp() override {
        GroundFiguresTest::SetUp();
        if (HasFatalFailure()) return;
        Fill(kStreetGround, true);
        RegisterCreatureClasses();
        Load(0, 3);
        for (uint32_t type : {1u, 2u, 3u, 4u, 5u, 6u, 7u}) Load(type, 1);
    }
    void TearDown() override {
        view.Reset();
        for (int type = 0; type <= 7; ++type) {
            if (std::unique_ptr<CCreature> c{CreateCreature(type)}) c->ReleaseClassData();
            // Later tests of the view make stand-ins or nothing for these codes.
            SetCreatureMaker(type, nullptr);
        }
        GroundFiguresTest::TearDown();
    }
    CTown& Town() { return *Game().world.GetTown(0); }
    // Loads `count` variants (variant numbers 0, 1, ...) of a class from
    // files made by `file`; false when one was refused.
    bool Load(uint32_t type, uint32_t count, datagen::LcrFile (*file)(uint32_t, uint32_t, uint32_t) = &PersonFile,
              uint32_t speed = 300) {
        std::unique_ptr<CCreature> reader{CreateCreature(int(type))};
        if (!reader) return false;
        bool all = true;
        for (uint32_t v = 0; v < count; ++v) {
            CCreatureVarsList& list = *reader->GetVariantList();
            if (!list.Add().Load(datagen::WriteLcr(file(type, speed, v)), "person" + std::to_string(type) + ".lcr", 0,
                                 *reader, textures.Source())) {
                list.DropLast();
                all = false;
            }
        }
        return all;
    }
    std::pair<int32_t, int32_t> Pixel(int32_t col, int32_t row) const {
        int32_t x = 0, y = 0;
        const IsoTile tile{col, row};
        view.TileToPixel(&tile, &x, &y);
        return {x, y};
    }
    // A figure of a type at a tile's point (or a whole pixel), started as
    // the view starts it; null when it was not placed.
    template <class T = CCreature>
    T* Make(int type, std::pair<int32_t, int32_t> at, uint8_t direction, uint32_t second = 0) {
        return dynamic_cast<T*>(view.AddCreature(at.first << 16, at.second << 16, type, second, direction, 0, nullptr));
    }
    // Whether the table still holds the figure (which may be gone: the
    // pointer is only compared).
    bool Alive(const CCreature* c) {
        CCreatureArray& table = view.GetCreatures();
        for (uint32_t i = 1; c && i <= table.GetHighestIndex(); ++i)
            if (table.GetAt(uint16_t(i)) == c) return true;
        return false;
    }
};

} // namespace velmora::test
