// Object files: what a good file loads into its data, and that every damaged
// file is refused with a message naming it, never read out of bounds.
#include "townview/ObjectKit.h"

#include "kit/GraphicsLibrary.h"
#include "kit/MessageBoxes.h"
#include "kit/TempDir.h"
#include "2DLib/ArchiveStream.h"
#include "townview/TextureCache.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::HouseSpec;
using test::TestObject;

// Builds object files in memory from a spec, loads them through a TestObject and compares the
// resulting CStdObjData with the spec. SetUp opens a small screen, empties the global texture
// cache and writes the pictures that the house fixture names, so both texture lookups and the
// checks of strips against texture sizes have real pictures to work on. The tests then go from
// intact files, through absent textures and refused chunks, to bytes spoiled one field at a time
// and files cut at each length. Damage must give false and one message box, while a main texture
// that is merely absent gives false without a box.
class ObjectFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::OpenTestScreen(64, 64));
        CTextureCache::Clear();
        // The sizes matter: the fixture's three 16-pixel strips span exactly these 48 pixels, so a
        // damaged case needs only one pixel more to fall outside.
        test::WritePicture(dir.File("tex/house.tga"), 48, 48, 0xFF806040);
        test::WritePicture(dir.File("tex/fogmaps/house.tga"), 48, 48, 0xFFFFFFFF);
        test::WritePicture(dir.File("tex/site.tga"), 32, 16, 0xFF404040);
        test::WritePicture(dir.File("tex/fogmaps/site.tga"), 32, 16, 0xFFFFFFFF);
        test::WritePicture(dir.File("tex/house_w3.tga"), 48, 48, 0xFFF0F0F0);
    }
    // The cache is global and outlives the fixture, so it is emptied here lest the next test find
    // textures of a folder that is gone.
    void TearDown() override { CTextureCache::Clear(); }

    // Parses the bytes straight from memory, bypassing the archive layer; "house.let" is only a
    // name passed along, and no such file need exist.
    bool Load(const ObjectFileSpec& spec, TestObject& obj) {
        const auto bytes = WriteObjectFile(spec);
        return obj.LoadObjectImage(bytes, "house.let", obj.data);
    }

    // Relative names are looked up in this folder: tests write through dir.File("peek.let") but
    // open plain "peek.let".
    test::TempDir dir{true};
};

TEST_F(ObjectFileTest, FileLoadsHeaderStripsTextureAndEveryChunk) {
    const auto spec = HouseSpec();
    const auto bytes = WriteObjectFile(spec);
    std::filesystem::create_directories(dir.File("iso/objects"));
    std::ofstream(dir.File("iso/objects/house.let"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    TestObject obj;
    // Through the archive layer, with Windows separators and other case.
    ASSERT_TRUE(obj.Load("ISO\\Objects\\House.LET"));
    const CStdObjData& d = obj.data;
    EXPECT_EQ(d.index, 7);
    EXPECT_EQ(d.type, 14);
    EXPECT_EQ(d.snow, 1);
    EXPECT_EQ((SpriteFrame{d.sourceX, d.sourceY, d.width, d.height}), spec.image);
    EXPECT_EQ(d.footprintLeft, 2);
    EXPECT_EQ(d.footprintRight, 2);
    EXPECT_EQ(d.strips, spec.strips);
    EXPECT_NE(d.mainTexture, 0);
    EXPECT_STREQ(CTextureCache::GetName(d.mainTexture), "tex/house.tga");
    EXPECT_STREQ(CTextureCache::GetName(d.fogTexture), "tex/fogmaps/house.tga");

    ASSERT_TRUE(d.shadow);
    // The shadow chunk carries an empty texture name, which means it shares the object's main
    // texture; the site chunk below names its own.
    EXPECT_EQ(d.shadow->Texture(), d.mainTexture);
    EXPECT_EQ(d.shadow->OffsetX(), -4);
    EXPECT_EQ(d.shadow->FrameCount(), 1);
    ASSERT_TRUE(d.site);
    EXPECT_STREQ(CTextureCache::GetName(d.site->Texture()), "tex/site.tga");
    EXPECT_EQ(d.site->Parameters(), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_STREQ(CTextureCache::GetName(d.siteFogTexture), "tex/fogmaps/site.tga");

    ASSERT_TRUE(d.winter);
    // The only winter chunk fills slot 3. Slot 0 nevertheless holds the main texture, and a slot
    // that no chunk names stays 0.
    EXPECT_EQ((*d.winter)[0], d.mainTexture);
    EXPECT_STREQ(CTextureCache::GetName((*d.winter)[3]), "tex/house_w3.tga");
    EXPECT_EQ((*d.winter)[1], 0);

    // Two chunks of the same track type append to one track in file order, so the second chunk,
    // whose parameter 1 is 1, becomes entry 1.
    ASSERT_EQ(d.tracks.size(), 1u);
    ASSERT_EQ(d.tracks[0].size(), 2u);
    EXPECT_EQ(d.tracks[0][1]->Parameter(1), 1u);
    EXPECT_EQ(d.tracks[0][1]->Texture(), d.mainTexture);
}

TEST_F(ObjectFileTest, NoChunksNoTablesAndMissingFogIsNoError) {
    auto spec = HouseSpec();
    spec.chunks.clear();
    spec.texture = "tex/site.tga"; // has a fog mask
    // The house's 48 x 40 image would not fit the 32 x 16 site picture and the load would be
    // refused, so image and strips shrink to 30 x 16, still as three strips.
    spec.image = {0, 0, 30, 16};
    spec.strips = {{0, 0, 10, 16}, {10, 0, 10, 16}, {20, 0, 10, 16}};
    TestObject obj;
    ASSERT_TRUE(Load(spec, obj));
    EXPECT_FALSE(obj.data.shadow);
    EXPECT_FALSE(obj.data.site);
    EXPECT_FALSE(obj.data.winter);
    EXPECT_TRUE(obj.data.tracks.empty());

    std::filesystem::remove(dir.File("tex/fogmaps/site.tga"));
    // Without this the fog mask loaded by the first object could still be served from the cache,
    // and removing its file would prove nothing.
    CTextureCache::Clear();
    TestObject again;
    ASSERT_TRUE(Load(spec, again));
    EXPECT_EQ(again.data.fogTexture, 0);
}

TEST_F(ObjectFileTest, MissingMainTextureGivesFalseButReadsTheRest) {
    auto spec = HouseSpec();
    spec.texture = "tex/nowhere.tga";
    test::MessageBoxRecorder boxes;
    TestObject obj;
    // False alone does not mean damage: the data is filled all the same, and the empty box list is
    // what tells this case from a refused file.
    EXPECT_FALSE(Load(spec, obj));
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(obj.data.index, 7);
    EXPECT_TRUE(obj.data.site);
    EXPECT_EQ(obj.data.tracks.size(), 1u);
}

TEST_F(ObjectFileTest, RefusedChunkIsSkippedWholeAndTheNextOneReads) {
    auto spec = HouseSpec();
    // A named texture (with its colour key) inside the refused chunk tests
    // that the skip steps over the key too.
    spec.chunks = {{9, {{7, 7, 7}, 1, 1, {{1, 1, 1, 1}, {2, 2, 2, 2}}, "tex/site.tga", 0x123456}},
                   {4, {{50, 0}, 0, 0, {{0, 0, 2, 2}}, "", 0}},
                   {kChunkFirstTrack + CStdObj::kMaxTracks, {{}, 0, 0, {}, "", 0}},
                   {3, {{60, 0}, 0, 0, {{0, 0, 3, 3}}, "", 0}}};
    TestObject obj;
    // TestObject::ReadChunk returns false for this type with the cursor just behind the type
    // field, so the caller has to step over the rest of the chunk. The track 1 chunk comes before
    // the track 0 chunk in the file, which shows that the type, not the order, picks the track.
    obj.refuseChunk = 9;
    ASSERT_TRUE(Load(spec, obj));
    ASSERT_EQ(obj.data.tracks.size(), 2u); // tracks 0 and 1; chunk 9 refused, the far type skipped
    ASSERT_EQ(obj.data.tracks[0].size(), 1u);
    EXPECT_EQ(obj.data.tracks[0][0]->Parameter(0), 60u);
    ASSERT_EQ(obj.data.tracks[1].size(), 1u);
    EXPECT_EQ(obj.data.tracks[1][0]->Parameter(0), 50u);
}

// The folder goes in behind the last slash; a name without a slash gets it in front, and one
// ending in a slash gets it at the end.
TEST(FogTextureName, GoesBeforeTheFileName) {
    const std::pair<const char*, const char*> cases[] = {
        {"a/b", "a/fogmaps/b"},
        {"b", "fogmaps/b"},
        {"iso/tex/ground.png", "iso/tex/fogmaps/ground.png"},
        {"dir/", "dir/fogmaps/"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(FogTextureName(in), out) << in;
}

// Where a field of the house fixture's bytes lies.
size_t OffsetOfName(const ObjectFileSpec& s) { return 40 + 4 * s.headerValues.size() + 16 * s.strips.size(); }
// Behind the name's 4-byte length come its characters and a closing zero: 96 + 4 + 13 + 1 = 114
// for the house.
size_t OffsetOfChunks(const ObjectFileSpec& s) { return OffsetOfName(s) + 4 + s.texture.size() + 1; }

// Overwrites four bytes in little-endian order without a range check, so the caller keeps at + 4
// within the buffer.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + size_t(k)] = uint8_t(v >> (8 * k));
}

TEST_F(ObjectFileTest, DamagedFilesAreRefusedWithAMessageNamingThem) {
    const auto spec = HouseSpec();
    const auto good = WriteObjectFile(spec);
    const size_t name = OffsetOfName(spec), chunks = OffsetOfChunks(spec);
    // For the house this is 122. The shadow table has no parameters, so its frame count lies 12
    // bytes on, behind the parameter count and two offsets, and its name length another 4 + 16 on,
    // behind the single frame. Giving the shadow parameters or more frames would shift the offsets
    // used below.
    const size_t firstTable = chunks + 8; // behind the count and the shadow chunk's type
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    // Each entry spoils one field. The strip case moves the third strip from x 32 to 40, so it
    // ends at 56 in a texture 48 wide. The name length 0x7FFFFFF0 is chosen near the signed limit:
    // added to position 100 in 32 bits it would wrap negative and slip past a careless bounds
    // check.
    const Case cases[] = {
        {"wrong mark", [](auto& b) { b[1] = 'S'; }},
        {"type above 105", [](auto& b) { Put32(b, 4, 106); }},
        {"index 0", [](auto& b) { b[2] = b[3] = 0; }},
        {"negative header count", [](auto& b) { Put32(b, 36, 0xFFFFFFFF); }},
        {"header count past the end", [](auto& b) { Put32(b, 36, 0x10000000); }},
        {"no footprint", [](auto& b) { Put32(b, 28, 0), Put32(b, 32, 0); }},
        {"strips past the end", [](auto& b) { Put32(b, 28, 255), Put32(b, 32, 255); }},
        {"name length past the end", [&](auto& b) { Put32(b, name, 0x7FFFFFF0); }},
        {"name length 0", [&](auto& b) { Put32(b, name, 0); }},
        {"name not closed", [&](auto& b) { b[chunks - 1] = 'x'; }},
        {"chunk count past the end", [&](auto& b) { Put32(b, chunks, 100000); }},
        {"parameter count past the end", [&](auto& b) { Put32(b, firstTable, 0xFFFF); }},
        {"frame count past the end", [&](auto& b) { Put32(b, firstTable + 12, 0xFFFF); }},
        {"table name past the end", [&](auto& b) { Put32(b, firstTable + 16 + 16, 0x40000000); }},
        {"strip outside the texture", [](auto& b) { Put32(b, 40 + 8 + 16 * 2, 40); }},
        {"image outside the texture", [](auto& b) { Put32(b, 20, 49); }},
    };
    for (const Case& c : cases) {
        // A fresh copy keeps one case's damage out of the next.
        auto bytes = good;
        c.spoil(bytes);
        test::MessageBoxRecorder boxes;
        TestObject obj;
        EXPECT_FALSE(obj.LoadObjectImage(bytes, "iso/objects/bad.let", obj.data)) << c.what;
        ASSERT_EQ(boxes.texts.size(), 1u) << c.what;
        EXPECT_NE(boxes.texts[0].find("iso/objects/bad.let"), std::string::npos) << c.what;
        // Even when the fault sits in a late chunk, after the strips were read, nothing
        // half-loaded may remain in the data.
        EXPECT_TRUE(obj.data.strips.empty() && !obj.data.site && obj.data.tracks.empty()) << c.what;
    }
}

TEST_F(ObjectFileTest, HeaderPeeksReadIndexTypeAndValuesOrRefuseShortFiles) {
    const auto good = WriteObjectFile(HouseSpec());
    struct Case {
        size_t length;
        bool index, type, block;
    };
    // The index needs 4 bytes and the type 8. At 44 bytes the count still promises two values but
    // only one is there, so the block is refused.
    const Case cases[] = {{good.size(), true, true, true}, {44, true, true, false}, {40, true, true, true},
                          {8, true, true, false},          {5, true, false, false}, {3, false, false, false}};
    for (const Case& c : cases) {
        auto bytes = good;
        bytes.resize(c.length);
        // Cut at 40 the file ends right behind the value count, which still says 2; setting it to
        // 0 makes an empty but complete block.
        if (c.length == 40) Put32(bytes, 36, 0); // no values
        std::ofstream(dir.File("peek.let"), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        CArchiveStream stream;
        ASSERT_TRUE(stream.Open("peek.let"));
        uint16_t index = 0;
        int32_t type = 0;
        std::vector<int32_t> values;
        EXPECT_EQ(ReadObjectIndex(stream, index), c.index) << c.length;
        EXPECT_EQ(ReadObjectType(stream, type), c.type) << c.length;
        EXPECT_EQ(ReadHeaderBlock(stream, values), c.block) << c.length;
        // A failed read leaves the caller's zero in place.
        EXPECT_EQ(index, c.index ? 7 : 0) << c.length;
        EXPECT_EQ(type, c.type ? 14 : 0) << c.length;
        const std::vector<int32_t> expected = c.block && c.length > 40 ? std::vector<int32_t>{1, 9} : std::vector<int32_t>{};
        EXPECT_EQ(values, expected) << c.length;
        stream.Close();
    }
}

TEST_F(ObjectFileTest, WinterSlotOutsideZeroToFourIsRefused) {
    // 4 is the last slot and 5 the first beyond it; 0x80000000 is negative when read as signed, so
    // a check of the upper bound alone would let it through.
    for (uint32_t slot : {0u, 4u, 5u, 0x80000000u}) {
        auto spec = HouseSpec();
        spec.chunks = {{kChunkWinter, {{slot}, 0, 0, {}, "tex/house_w3.tga", 0}}};
        test::MessageBoxRecorder boxes;
        TestObject obj;
        const bool ok = Load(spec, obj);
        EXPECT_EQ(ok, slot <= 4) << slot;
        EXPECT_EQ(boxes.texts.size(), slot <= 4 ? 0u : 1u) << slot;
    }
}

TEST_F(ObjectFileTest, EveryCutOfAFileIsRefused) {
    const auto good = WriteObjectFile(HouseSpec());
    test::MessageBoxRecorder boxes;
    // Stops one byte short of the full length, since the whole file is good; n = 0 covers the
    // empty file.
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
        TestObject obj;
        EXPECT_FALSE(obj.LoadObjectImage(cut, "cut.let", obj.data)) << n;
    }
    // The recorder spans the whole loop, so the total shows that no cut was refused silently,
    // provided none reported twice.
    EXPECT_EQ(boxes.texts.size(), good.size());
}

} // namespace
} // namespace velmora
