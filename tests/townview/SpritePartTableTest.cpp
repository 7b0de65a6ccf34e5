// Sprite-part tables: reading from a file image, frames cut to the strip
// they are drawn on, invalidation of the whole frame, and the loops over an
// object's animation tracks.
#include "townview/ObjectKit.h"

#include "kit/GraphicsLibrary.h"
#include "kit/TempDir.h"
#include "townview/ProductionBuildings.h"
#include "townview/TextureCache.h"

#include <gtest/gtest.h>

#include <functional>

namespace velmora {
namespace {

// A table read from a writer's bytes.
std::unique_ptr<CSpritePartTable> MakeTable(const PartTableSpec& spec, int defaultTexture = 0) {
    ByteWriter w;
    WritePartTable(w, spec);
    ByteReader r(w.Data());
    auto t = std::make_unique<CSpritePartTable>();
    EXPECT_TRUE(t->Load(r, defaultTexture, -1));
    EXPECT_TRUE(r.AtEnd());
    return t;
}

TEST(SpritePartTable, FrameIsCutToTheStripColumns) {
    // Strip 2 of an object: image columns 40..60, 30 high at image row 10.
    const SpriteFrame strip{40, 10, 20, 30};
    struct Case {
        const char* what;
        int16_t offsetX;
        uint16_t width;
        bool drawn;
        FrameBlit blit;
    };
    // Frame at texture (100, 50), 8 high, offset y 12; strip drawn at (200, 300).
    const int dy = 300 + 12 - 10 - 30;
    const Case cases[] = {
        {"inside", 45, 10, true, {100, 50, 205, dy, 10, 8}},
        {"starts left of the strip", 35, 10, true, {105, 50, 200, dy, 5, 8}},
        {"ends right of the strip", 55, 10, true, {100, 50, 215, dy, 5, 8}},
        {"wider than the strip", 30, 40, true, {110, 50, 200, dy, 20, 8}},
        {"ends at the strip's left edge", 30, 10, false, {}},
        {"starts at the strip's right edge", 60, 10, false, {}},
        {"far outside", -200, 10, false, {}},
    };
    for (const Case& c : cases) {
        const auto t = MakeTable({{}, c.offsetX, 12, {{100, 50, c.width, 8}}, "", 0});
        FrameBlit b;
        ASSERT_EQ(t->ClipFrame(200, 300, strip, 0, b), c.drawn) << c.what;
        if (c.drawn) {
            EXPECT_EQ(b, c.blit) << c.what;
        }
    }
    const auto t = MakeTable({{}, 45, 12, {{100, 50, 10, 8}}, "", 0});
    FrameBlit b;
    EXPECT_FALSE(t->ClipFrame(200, 300, strip, 1, b)); // no frame 1
    EXPECT_FALSE(t->ClipFrame(200, 300, strip, -1, b));
}

TEST(SpritePartTable, InvalidateMarksTheWholeFrameNotCutToTheStrip) {
    const auto t = MakeTable({{}, 30, 12, {{100, 50, 40, 8}}, "", 0});
    const SpriteFrame strip{40, 10, 20, 30};
    const RdxRect r = t->InvalidateFrame(200, 300, strip, 0);
    EXPECT_EQ(r.left, 190);
    EXPECT_EQ(r.right, 230);
    EXPECT_EQ(r.top, 300 + 12 - 10 - 30);
    EXPECT_EQ(r.bottom, r.top + 8);
}

TEST(SpritePartTable, DrawFrameLeavesEverythingOutsideTheStripAlone) {
    test::TempDir dir(true);
    ASSERT_TRUE(test::OpenTestScreen(64, 64));
    CTextureCache::Clear();
    test::WritePicture(dir.File("red.tga"), 32, 32, 0xFFFF0000);
    const auto t = MakeTable({{}, -5, 20, {{0, 0, 30, 10}}, "red.tga", 0});
    ASSERT_NE(t->Texture(), 0);
    rdx_SetRenderDest(kRdxBackBuffer);
    rdx_SetConstantColor(0xFFFFFFFF);
    rdx_SetConstantColor(0xFF000000);
    rdx_FillSolidRect(0, 0, 64, 64);
    rdx_SetConstantColor(0xFFFFFFFF);
    // Strip of 12 columns at image x 0, 20 high: drawn at (10, 40).
    t->DrawFrame(10, 40, {0, 0, 12, 20}, 0);
    // Rows 40 + 20 - 20 = 40 .. 49, columns 10 .. 21.
    for (int x = 0; x < 64; ++x)
        for (int y : {39, 40, 45, 49, 50}) {
            const bool inside = x >= 10 && x < 22 && y >= 40 && y < 50;
            EXPECT_EQ(test::PixelAt(x, y) & 0xFFFFFF, inside ? 0xFF0000u : 0u) << x << "," << y;
        }
    CTextureCache::Clear();
}

TEST(SpritePartTable, MaskedFrameDrawsOnlyWhereTheMaskIsSet) {
    test::TempDir dir(true);
    ASSERT_TRUE(test::OpenTestScreen(64, 64));
    CTextureCache::Clear();
    test::WritePicture(dir.File("red.tga"), 32, 32, 0xFFFF0000);
    // The mask keeps the frame's left eight columns.
    test::WriteIndexedTga(dir.File("mask.tga"), 32, 32, test::RampPalette(),
                          [](int x, int) { return uint8_t(x < 8 ? 255 : 0); });
    int mask = 0;
    ASSERT_TRUE(CTextureCache::GetTexture("mask.tga", mask, 0, 0, -1));
    const auto t = MakeTable({{}, 0, 20, {{0, 0, 30, 10}}, "red.tga", 0});
    rdx_SetRenderDest(kRdxBackBuffer);
    rdx_SetConstantColor(0xFF000000);
    rdx_FillSolidRect(0, 0, 64, 64);
    rdx_SetConstantColor(0xFFFFFFFF);
    t->DrawFrameMasked(10, 40, {0, 0, 20, 20}, 0, mask);
    EXPECT_EQ(test::PixelAt(12, 45) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(test::PixelAt(20, 45) & 0xFFFFFF, 0u);
    EXPECT_EQ(test::PixelAt(35, 45) & 0xFFFFFF, 0u); // beyond the strip
    CTextureCache::Clear();
}

TEST(SpritePartTable, NamelessTableDrawsFromTheDefaultAndSkipStepsOverTheKeyOnlyWithAName) {
    const auto plain = MakeTable({{1, 2}, 0, 0, {{1, 2, 3, 4}}, "", 0}, 42);
    EXPECT_EQ(plain->Texture(), 42);
    EXPECT_EQ(plain->Parameters(), (std::vector<uint32_t>{1, 2}));
    for (const char* name : {"", "no/such/texture.tga"}) {
        ByteWriter w;
        w.I32(5);
        WritePartTable(w, {{9}, 0, 0, {{0, 0, 1, 1}}, name, 0xABCDEF});
        w.U32(0x5EED);
        ByteReader r(w.Data());
        ASSERT_TRUE(CSpritePartTable::SkipData(r)) << name;
        EXPECT_EQ(r.U32(), 0x5EEDu) << name;
    }
}

// A controller that records its updates and shows a fixed frame.
class FakeController : public IAnimController {
public:
    FakeController(uint8_t state, uint8_t frame) : m_state(state), m_frame(frame) {}
    void Update(const PartTableList& sequences, int, int, const SpriteFrame&, const CStdObjData&, bool run) override {
        updates.push_back({sequences.size(), run});
    }
    void Stop(const PartTableList&, int, int, const SpriteFrame&, const CStdObjData&) override {}
    uint8_t TrackState() const override { return m_state; }
    uint8_t CurrentFrame() const override { return m_frame; }
    std::vector<std::pair<size_t, bool>> updates;

private:
    uint8_t m_state, m_frame;
};

TEST(AnimationTracks, StoppedTrackUpdatesButIsNotDrawn) {
    test::TempDir dir(true);
    ASSERT_TRUE(test::OpenTestScreen(64, 64));
    CTextureCache::Clear();
    test::WritePicture(dir.File("blue.tga"), 16, 16, 0xFF0000FF);
    int blue = 0;
    ASSERT_TRUE(CTextureCache::GetTexture("blue.tga", blue, 0, 0, -1));
    CStdObjData data; // one tile: its only strip stands at the cell's point
    data.footprintLeft = data.footprintRight = 1;
    data.strips = {{0, 0, 40, 40}};
    data.tracks.resize(3);
    // Track 0: two sequences at columns 0 and 20; track 1 one at 10; track 2 none.
    for (auto [track, offset] : {std::pair{0, 0}, {0, 20}, {1, 10}}) {
        ByteWriter w;
        WritePartTable(w, {{100, 0}, int16_t(offset), 40, {{0, 0, 4, 4}, {4, 0, 4, 4}}, "", 0});
        ByteReader r(w.Data());
        ASSERT_TRUE(AppendPartTable(data.tracks[size_t(track)], r, blue));
    }
    FakeController playing(1, 1), stopped(kTrackStopped | 0, 0);
    IAnimController* controllers[] = {&playing, &stopped, nullptr};

    RunAnimationTracks(0, 0, data.strips[0], data, controllers, true);
    ASSERT_EQ(playing.updates.size(), 1u);
    EXPECT_EQ(playing.updates[0], (std::pair<size_t, bool>{2, true}));
    ASSERT_EQ(stopped.updates.size(), 1u);
    RunAnimationTracks(0, 0, data.strips[0], data, {}, false); // no controllers: nothing
    EXPECT_EQ(playing.updates.size(), 1u);

    rdx_SetRenderDest(kRdxBackBuffer);
    rdx_SetConstantColor(0xFF000000);
    rdx_FillSolidRect(0, 0, 64, 64);
    rdx_SetConstantColor(0xFFFFFFFF);
    DrawAnimationTracks(0, 40, 0, data, controllers);
    EXPECT_EQ(test::PixelAt(21, 41) & 0xFFFFFF, 0x0000FFu); // sequence 1 of track 0 at column 20
    EXPECT_EQ(test::PixelAt(1, 41) & 0xFFFFFF, 0u);         // sequence 0 not shown
    EXPECT_EQ(test::PixelAt(11, 41) & 0xFFFFFF, 0u);        // the stopped track
    DrawAnimationTracks(0, 40, 1, data, controllers);       // no strip 1: nothing, no fault
    FreePartTables(data.tracks[0]);
    EXPECT_TRUE(data.tracks[0].empty());
    CTextureCache::Clear();
}

TEST(AnimationTracks, FramesStandOnTheRightEdgeStripsTheyBelongTo) {
    test::TempDir dir(true);
    ASSERT_TRUE(test::OpenTestScreen(64, 64));
    CTextureCache::Clear();
    test::WritePicture(dir.File("red.tga"), 16, 16, 0xFFFF0000);
    int red = 0;
    ASSERT_TRUE(CTextureCache::GetTexture("red.tga", red, 0, 0, -1));
    // A 1 x 2 building 20 wide: strip 0 (image columns 0..9) is the anchor,
    // strip 1 (columns 10..19) the right front edge, drawn one strip width
    // right of its cell's point. A frame near that strip's right edge
    // covers image columns 16..18, rows 36..39 of the screen.
    const auto shape = [&](CStdObjData& d) {
        d.footprintLeft = 1;
        d.footprintRight = 2;
        d.width = d.height = 20;
        d.strips = {{0, 0, 10, 20}, {10, 0, 10, 20}};
    };
    ByteWriter w;
    WritePartTable(w, {{100, 0}, 16, 16, {{0, 0, 3, 4}}, "", 0});
    const auto frameTable = [&] {
        ByteReader r(w.Data());
        auto t = std::make_unique<CSpritePartTable>();
        EXPECT_TRUE(t->Load(r, red, -1));
        return t;
    };
    CStdObjData tracked;
    shape(tracked);
    tracked.tracks.resize(1);
    tracked.tracks[0].push_back(frameTable());
    FakeController playing(0, 0);
    IAnimController* controllers[] = {&playing};
    // The sawmill draws its sawyer's resting frame by hand.
    shape(CSaegewerk::Look(0));
    CSaegewerk::Tables()[3] = frameTable();
    CSaegewerk mill;

    const std::pair<const char*, std::function<void(int, int, int)>> draws[] = {
        {"a track", [&](int x, int y, int s) { DrawAnimationTracks(x, y, s, tracked, controllers); }},
        {"a hand-animated part", [&](int x, int y, int s) { mill.DrawStrip(x, y, s); }},
    };
    for (const auto& [what, draw] : draws) {
        rdx_SetRenderDest(kRdxBackBuffer);
        rdx_SetConstantColor(0xFF000000);
        rdx_FillSolidRect(0, 0, 64, 64);
        rdx_SetConstantColor(0xFFFFFFFF);
        // Strip 1's cell at (30, 40): the strip stands at columns 40..49.
        draw(30, 40, 1);
        draw(30, 40, 0); // the frame lies beyond strip 0: nothing
        for (int x = 30; x < 56; ++x) {
            const bool onFrame = x >= 46 && x < 49;
            EXPECT_EQ(test::PixelAt(x, 37) & 0xFFFFFF, onFrame ? 0xFF0000u : 0u) << what << " at column " << x;
        }
    }
    mill.ReleaseData(); // its look and tables
    CTextureCache::Clear();
}

} // namespace
} // namespace velmora
