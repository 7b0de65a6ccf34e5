#pragma once
// What the figure tests (and the figure benchmark) share: synthetic creature
// files written with the data generator's writer, a table of fake textures,
// and a walking figure that animates, moves and re-anchors as the figure
// classes do, drawing from class data loaded from such a file.

#include "2DLib/FrameClock.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "creatures/CreatureAnim.h"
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

#include <gtest/gtest.h>

#include <array>
#include <map>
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

} // namespace velmora::test
