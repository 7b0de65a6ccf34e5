/*
 * Loads small .ini scripts into textures, animations, filled rectangles and texture collections,
 * then checks their state and the pixels they draw on a 64 by 64 test screen. The fixtures write
 * one-colour pictures and scripts to a temporary directory and load them by bare file name. The
 * script cache, resource table and frame clock are globals that outlive a test, so the fixtures
 * reset them before and after. Animations look their pictures up by id in the resource table, so a
 * texture list has to be loaded before they can draw them. The last test uses the real data set
 * and does its own cleanup.
 */
#include "2DLib/2DAnimation.h"
#include "2DLib/FilledRect.h"
#include "2DLib/FrameClock.h"
#include "2DLib/Motion2D.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/TextureCollection.h"
#include "kit/GraphicsLibrary.h"
#include "kit/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace velmora {
namespace {

// A small uncompressed TGA (top-left origin) of one colour, with a white
// pixel at (1, 1) so that frame offsets can be told apart.
void WriteTga(const std::string& path, int w, int h, uint32_t argb) {
    // The 18-byte TGA header: type 2 is uncompressed true colour, and 0x28 means a top-left origin
    // with 8 alpha bits. Only the low bytes of width and height are written, so both must stay
    // below 256.
    std::vector<uint8_t> b(18, 0);
    b[2] = 2;
    b[12] = static_cast<uint8_t>(w);
    b[14] = static_cast<uint8_t>(h);
    b[16] = 32;
    b[17] = 0x28;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A picture needs at least 2 by 2 pixels to get the marker; in a 2 by 2 one it is the
            // last pixel.
            uint32_t c = (x == 1 && y == 1) ? 0xFFFFFFFF : argb;
            // TGA stores a pixel as blue, green, red, alpha, which is the ARGB value from its
            // lowest byte up.
            b.push_back(static_cast<uint8_t>(c));
            b.push_back(static_cast<uint8_t>(c >> 8));
            b.push_back(static_cast<uint8_t>(c >> 16));
            b.push_back(static_cast<uint8_t>(c >> 24));
        }
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before a test loads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
}

// Builds a section with two frames, the second giving only its x. The extra keys go last, and the
// closing newline keeps the next section header on a line of its own when sections are joined.
std::string Tex(int id, const std::string& extra = "") {
    return "[TEX" + std::to_string(id) + "]\nTextureFile = red.tga\nCount = 2\nOffsetNSize0 = 0 0 4 4\nOffsetNSize1 = 4\n" +
           extra + "\n";
}

class TextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::OpenTestScreen(64, 64));
        g_ScriptCache.Clear();
        g_ResourceTable.Clear();
        g_FrameClock = CFrameClock{};
        WriteTga(dir.File("red.tga"), 8, 8, 0xFFC00000);
        // Sections 20 to 23 vary the blend and filter keys, and 24 names a picture that is never
        // written. Lists 7, 8 and 9 overlap on purpose: 10 is in both 7 and 8, while 6 is in 9 but
        // in neither of them, which lets the reference counts be told apart.
        dir.Write("a.ini", Tex(10) + Tex(5) + Tex(6) + Tex(20, "UseFiltering = mask\nBlendMode = Additive\n") +
                               Tex(21, "BlendMode = psx2\n") + Tex(22, "BlendMode = screen\n") +
                               Tex(23, "BlendMode = Multiply\nUseFiltering = yes\nUseAlpha = TRUE\n") +
                               "[TEX24]\nTextureFile = missing.tga\nCount = 1\n" +
                               "[TEXLIST1]\nCount = 3\nIDs = 10 11\nFiles = a.ini b.ini\n"
                               "[TEXLIST2]\nCount = 2\nIDs = 5 6\nFiles = a.ini\n"
                               "[TEXLIST7]\nCount = 1\nIDs = 10\nFiles = a.ini\n"
                               "[TEXLIST8]\nCount = 2\nIDs = 10 5\nFiles = a.ini\n"
                               "[TEXLIST9]\nCount = 1\nIDs = 6\nFiles = a.ini\n"
                               "[TEXLIST30]\nIDs = 10\n");
        dir.Write("b.ini", Tex(11));
    }
    // Runs before the fixture's members are destroyed, so the temporary directory still exists
    // while the globals are emptied.
    void TearDown() override {
        g_ResourceTable.Clear();
        g_ScriptCache.Clear();
        g_FrameClock = CFrameClock{};
    }
    test::TempDir dir{true};
};

TEST_F(TextureTest, PackedTextureSections) {
    // One object is loaded again and again, so each check also shows that nothing of the previous
    // section remains.
    CPackedTexture t;
    ASSERT_TRUE(t.Load("a.ini", 10));
    EXPECT_EQ(t.GetResourceID(), 10);
    EXPECT_EQ(t.GetFrameCount(), 2);
    int handle = 0;
    FrameRect r;
    ASSERT_TRUE(t.GetFrame(1, &handle, r));
    EXPECT_EQ(r, (FrameRect{4, 0, 4, 4})); // numbers a frame lacks come from the one before
    EXPECT_NE(handle, 0);
    EXPECT_FALSE(t.GetFrame(2, &handle, r));
    // With no blend, filter or alpha keys, a section gets interface loading, filtering and normal
    // blending.
    EXPECT_EQ(t.GetLoadFlags(), kLoadInterface | kLoadFiltering | kBlendNormal);

    struct Case {
        int id;
        // The name "screen" in section 22 is not a known blend mode here and falls back to normal
        // instead of failing the load.
        uint32_t blend;
    } blends[] = {{20, kBlendAdd}, {21, kBlendPsx}, {22, kBlendNormal}, {23, kBlendMultiply}};
    for (const auto& c : blends) {
        ASSERT_TRUE(t.Load("a.ini", c.id)) << c.id;
        EXPECT_EQ(t.GetBlendMode(), c.blend) << c.id;
    }
    ASSERT_TRUE(t.Load("a.ini", 20));
    EXPECT_TRUE(t.GetLoadFlags() & kLoadMask);
    EXPECT_FALSE(t.GetLoadFlags() & 0x2);
    ASSERT_TRUE(t.Load("a.ini", 23));
    // Compared as a whole because section 20 was loaded just before: its mask and additive flags
    // must be gone.
    EXPECT_EQ(t.GetLoadFlags(), kLoadInterface | kLoadFiltering | kLoadAlpha | kBlendMultiply);

    EXPECT_FALSE(t.Load("a.ini", 24)); // the file is missing
    EXPECT_FALSE(t.Load("a.ini", 99)); // no section: Invalid.tga with no frames
    // The object held two frames from section 23 earlier; failed loads leave it empty and do not
    // keep the old picture.
    EXPECT_FALSE(t.IsLoaded());
    EXPECT_EQ(t.GetFrameCount(), 0);
}

TEST_F(TextureTest, ListsShareTexturesByReference) {
    CResourceTable& table = g_ResourceTable;
    // Ids and files pair up by position, 10 with a.ini and 11 with b.ini. Count asks for a third
    // that is not written, and the list still reports success.
    EXPECT_TRUE(table.LoadTexList("a.ini", 1));
    ASSERT_NE(table.FindByID(10), nullptr);
    ASSERT_NE(table.FindByID(11), nullptr);
    EXPECT_EQ(table.FindByID(10)->GetScriptFile(), "a.ini");
    EXPECT_EQ(table.FindByID(11)->GetScriptFile(), "b.ini");
    EXPECT_EQ(table.GetTextureCount(), 2); // the third id is -1 and fails

    EXPECT_TRUE(table.LoadTexList("a.ini", 2)); // one file for both ids
    EXPECT_NE(table.FindByID(5), nullptr);
    EXPECT_NE(table.FindByID(6), nullptr);

    EXPECT_TRUE(table.LoadTexList("a.ini", 30)); // no Count: nothing loaded, not recorded
    EXPECT_EQ(table.GetListRefs(30), 0);
    EXPECT_FALSE(table.LoadTexList("a.ini", -1));

    // Starts the counting below from zero, since the lists loaded above also hold texture 10.
    table.Clear();
    table.LoadTexList("a.ini", 7);
    table.LoadTexList("a.ini", 7);
    // Two loads need two releases: the first leaves the texture in place, the second removes it,
    // and a third finds no list and fails.
    table.ReleaseTexList("a.ini", 7);
    EXPECT_NE(table.FindByID(10), nullptr);
    table.ReleaseTexList("a.ini", 7);
    EXPECT_EQ(table.FindByID(10), nullptr);
    EXPECT_FALSE(table.ReleaseTexList("a.ini", 7));

    // Releasing the first of three lists keeps the others and what they name.
    table.LoadTexList("a.ini", 7);
    table.LoadTexList("a.ini", 8);
    table.LoadTexList("a.ini", 8);
    table.LoadTexList("a.ini", 9);
    // List 7 holds texture 10 once and list 8 once, which makes 2 although list 8 was loaded
    // twice. Loading a list again raises the list's own count, not the counts of its textures.
    EXPECT_EQ(table.GetTextureRefs(10), 2);
    EXPECT_TRUE(table.ReleaseTexList("a.ini", 7));
    EXPECT_EQ(table.GetListRefs(8), 2);
    EXPECT_EQ(table.GetListRefs(9), 1);
    EXPECT_EQ(table.GetTextureRefs(10), 1);
    EXPECT_NE(table.FindByID(6), nullptr);
}

TEST_F(TextureTest, AddAndReleaseTextures) {
    // A local table, so its counts do not depend on what the global one holds.
    CResourceTable table;
    EXPECT_FALSE(table.AddTexture(nullptr));
    EXPECT_FALSE(table.AddTexture(std::make_unique<CPackedTexture>())); // no frames
    auto t = std::make_unique<CPackedTexture>();
    ASSERT_TRUE(t->Load("a.ini", 5));
    // Kept because the move below empties t; the table owns the object from then on, and this
    // pointer serves only to release by address.
    const CPackedTexture* raw = t.get();
    EXPECT_TRUE(table.AddTexture(std::move(t)));
    EXPECT_TRUE(table.LoadTexture("a.ini", 5));
    // One reference from AddTexture and one from LoadTexture with the same id. Releasing by
    // pointer and by id draw on the same count, so the pair brings it to zero and removes the
    // texture.
    EXPECT_EQ(table.GetTextureRefs(5), 2);
    EXPECT_TRUE(table.ReleaseTexture(raw));
    EXPECT_TRUE(table.ReleaseTexture(5));
    EXPECT_EQ(table.FindByID(5), nullptr);
    EXPECT_FALSE(table.ReleaseTexture(5));
    EXPECT_FALSE(table.LoadTexture("a.ini", 24));
    EXPECT_EQ(table.GetTextureCount(), 0);
}

class AnimationTest : public TextureTest {
protected:
    void SetUp() override {
        // Must come first: it empties the resource table and writes the a.ini from which the
        // texture list is loaded below.
        TextureTest::SetUp();
        // A piece is eight numbers, among them texture id, frame, x, y and, in sixth and seventh
        // place, width and height. So "10 1 2 3 0 4 4 0" is frame 1 of texture 10 at (2, 3), 4 by
        // 4 pixels. A comma separates the pieces of one sequence, as in ANIM5.
        dir.Write("anim.ini",
                  "[ANIM1]\nCount = 3\nFrameCount0 = 1\nFrame0 = 10 0 0 0 0 4 4 0\n"
                  "FrameCount1 = 2\nFrame1 = 10 1 2 3 0 4 4 0\nFrameCount2 = 1\nFrame2 = 10 0 0 0 0 9 2 0\n"
                  "TimerCount = 1\nTimers = anim.ini\nTimerIDs = 1\nPos =\n"
                  "[TIMER1]\nCount = 2\nTimes = 100 200\n"
                  "[ANIM2]\nCount = 1\nFrameCount0 = 1\nFrame0 = 10 0 0 0 0 4 4 0\nPos = 7 8\n"
                  "[ANIM3]\nCount = 4\nFrameCount0 = 1\nFrameCount1 = 1\nFrameCount2 = 1\nFrameCount3 = 1\n"
                  "TimerCount = 1\nTimers = \"anim.ini\"\nTimerIDs = 3\n"
                  "[TIMER3]\nCount = 3\nTimes = 100 200 300\n"
                  "[ANIM4]\nCount = 1\nFrameCount0 = 1\nFrame0 = 10 0 0 0 0 4 4 0\n"
                  "TimerCount = 1\nTimers = anim.ini\nTimerIDs = 3\n"
                  "[ANIM5]\nCount = 1\nFrameCount0 = 2\nFrame0 = 10 0 2 2 0 4 4 0, 999 0 10 10 0 6 5 0\n"
                  "TimerCount = 1\nTimers = anim.ini\nTimerIDs = 1\n");
        // List 7 brings in texture 10 only, so id 999 in ANIM5 stays unresolved.
        g_ResourceTable.LoadTexList("a.ini", 7);
    }
};

TEST_F(AnimationTest, LoadsSequencesTimerAndPosition) {
    C2DAnimation a;
    ASSERT_TRUE(a.Load("anim.ini", 1));
    EXPECT_EQ(a.GetSequenceCount(), 3);
    EXPECT_EQ(a.GetPieceCount(1), 1); // two announced, one written
    EXPECT_EQ(a.GetTag(), 1);
    EXPECT_TRUE(a.IsVisible());
    EXPECT_EQ(a.GetOffsetX(), 1); // an empty Pos reads nothing: 1, 1
    EXPECT_EQ(a.GetOffsetY(), 1);
    int frame = -1;
    EXPECT_NE(a.GetPiece(1, 0, frame), nullptr);
    EXPECT_EQ(frame, 1);
    EXPECT_EQ(a.GetPiece(1, 1, frame), nullptr);
    Point3 size;
    EXPECT_TRUE(a.GetSequenceExtent(1, size));
    // The extent is measured from the animation's origin, so it includes the piece's offset: 2 + 4
    // = 6 and 3 + 4 = 7.
    EXPECT_EQ(size, (Point3{6, 7, 0}));
    EXPECT_FALSE(a.GetSequenceExtent(3, size));

    C2DAnimation noTimer;
    // ANIM2 has a valid frame and position but no timer. That alone fails the load, and the
    // sequence already described is not kept.
    EXPECT_FALSE(noTimer.Load("anim.ini", 2));
    EXPECT_EQ(noTimer.GetSequenceCount(), 0);
    EXPECT_FALSE(noTimer.IsVisible());
    C2DAnimation missing;
    EXPECT_FALSE(missing.Load("anim.ini", 40));
    // A section that does not exist leaves the offset at 0, unlike the empty Pos above, which
    // gives 1.
    EXPECT_EQ(missing.GetOffsetX(), 0);
}

TEST_F(AnimationTest, TimingRulePicksTheSequence) {
    C2DAnimation a;
    ASSERT_TRUE(a.Load("anim.ini", 3));
    g_FrameClock.gameClock = 1000;
    a.Start(true, false);
    struct Case {
        uint32_t at;
        // Timer 3 has steps at 100, 200 and 300 and the start is at 1000. The sequence changes
        // halfway to a step: 40 elapsed still gives 0, 60 gives 1, and 260 already gives 3. Past
        // the end it stays on the last one.
        int sequence;
    } cases[] = {{1040, 0}, {1060, 1}, {1260, 3}, {1300, 3}, {1500, 3}};
    for (const auto& c : cases) {
        g_FrameClock.gameClock = c.at;
        EXPECT_EQ(a.GetCurrentSequence(), c.sequence) << c.at;
    }
    EXPECT_FALSE(a.IsRunning());

    C2DAnimation one;
    // One sequence under a timer of three steps: the index must stay within the sequences,
    // whatever step the timer has reached.
    ASSERT_TRUE(one.Load("anim.ini", 4));
    one.Start(true, true);
    for (uint32_t t : {0u, 150u, 299u}) {
        g_FrameClock.gameClock = t;
        EXPECT_EQ(one.GetCurrentSequence(), 0);
    }
    // A copy keeps the timer's state: stopped on its last sequence.
    g_FrameClock.gameClock = 1500;
    C2DAnimation copy;
    a.CopyTo(copy);
    EXPECT_EQ(copy.GetSequenceCount(), 4);
    EXPECT_EQ(copy.GetCurrentSequence(), 3);
}

TEST_F(AnimationTest, DrawsPiecesAndOutlinesMissingOnes) {
    C2DAnimation a;
    ASSERT_TRUE(a.Load("anim.ini", 5));
    a.SetPos(20, 30);
    rdx_SetRenderDest(kRdxBackBuffer);
    // This colour is both the background and the value Draw must put back, although it draws the
    // outline in grey and black.
    rdx_SetConstantColor(0xFF102030);
    rdx_FillSolidRect(0, 0, 64, 64);
    a.Draw(kRdxBackBuffer);
    // The texture piece at (22, 32): red, with its white marker at (1, 1).
    EXPECT_EQ(test::PixelAt(22, 32), 0xFFC00000u);
    EXPECT_EQ(test::PixelAt(23, 33), 0xFFFFFFFFu);
    // The piece whose texture is missing is outlined: 6 x 5 at (30, 40).
    EXPECT_EQ(test::PixelAt(30, 42), 0xFFAAAAAAu); // left edge
    // The outline lies inside the piece's box: 30 + 6 - 1 = 35 for the right edge and 40 + 5 - 1 =
    // 44 for the bottom.
    EXPECT_EQ(test::PixelAt(35, 42), 0xFF000000u); // right edge
    EXPECT_EQ(test::PixelAt(32, 40), 0xFFAAAAAAu); // top edge
    EXPECT_EQ(test::PixelAt(32, 44), 0xFF000000u); // bottom edge
    EXPECT_EQ(test::PixelAt(32, 42), 0xFF102030u); // inside untouched
    EXPECT_EQ(a.GetLastDrawn(), 0);
    EXPECT_EQ(rdx_GetConstantColor(), 0xFF102030u);
}

TEST_F(TextureTest, FilledRectDrawsFillAndBevel) {
    CFilledRect r;
    EXPECT_FALSE(r.IsEnabled());
    r.SetSize(10, 6, 0);
    r.SetPos(4, 4);
    r.SetFillColor(0xFF00FF00);
    // A plain colour gives fill mode -1.
    EXPECT_EQ(r.GetFillMode(), -1);
    rdx_SetRenderDest(kRdxBackBuffer);
    rdx_SetConstantColor(0xFF000080);
    rdx_FillSolidRect(0, 0, 64, 64);
    r.Draw(kRdxBackBuffer);
    EXPECT_EQ(test::PixelAt(8, 7), 0xFF00FF00u);   // fill
    EXPECT_EQ(test::PixelAt(4, 7), 0xFFAAAAAAu);   // left edge grey
    EXPECT_EQ(test::PixelAt(14, 7), 0xFF000000u);  // right edge black, covering width + 1
    EXPECT_EQ(test::PixelAt(8, 4), 0xFFAAAAAAu);   // top grey
    EXPECT_EQ(test::PixelAt(8, 10), 0xFF000000u);  // bottom black
    EXPECT_EQ(test::PixelAt(15, 7), 0xFF000080u);  // outside untouched
    // Refused values leave the frame settings alone; the word read back below is still the
    // default.
    EXPECT_FALSE(r.SetFrameThickness(3));
    EXPECT_FALSE(r.SetFrameWordAt(3, 1));
    EXPECT_EQ(r.GetFrameWordAt(1), 0x3333);
    // Special colour values select a texture rather than a colour, so the mode changes from -1 to
    // the texture's index.
    r.SetFillColor(CFilledRect::kFillTexture1);
    EXPECT_EQ(r.GetFillMode(), 1);
}

TEST_F(TextureTest, FilledRectShowsItsTextureUntinted) {
    dir.Write("fill.ini", "[TEX15001]\nTextureFile = red.tga\nCount = 1\nOffsetNSize0 = 0 0 8 8\n");
    // The section number in fill.ini has to match this constant, as the rectangle gets its texture
    // from the global table. No fill colour is set here.
    ASSERT_TRUE(g_ResourceTable.LoadTexture("fill.ini", CFilledRect::kTextureId0));
    CFilledRect r;
    r.SetSize(10, 6, 0);
    r.SetPos(4, 4);
    r.SetFrameThickness(0);
    rdx_SetRenderDest(kRdxBackBuffer);
    // Chosen to expose tinting: pure blue multiplied with the texture's pure red would give black.
    rdx_SetConstantColor(0xFF000080);
    rdx_FillSolidRect(0, 0, 64, 64);
    r.Draw(kRdxBackBuffer);
    EXPECT_EQ(test::PixelAt(9, 8), 0xFFC00000u); // the texture's red, not black
    EXPECT_EQ(rdx_GetConstantColor(), 0xFF000080u);
}

TEST_F(TextureTest, CollectionsShareTheirTextures) {
    std::filesystem::create_directories(dir.File("pics"));
    WriteTga(dir.File("pics/ship_b.tga"), 2, 2, 0xFF0000FF);
    // The capital S checks that the mask ship*.tga matches without regard to case.
    WriteTga(dir.File("pics/Ship_a.tga"), 2, 2, 0xFF00FF00);
    WriteTga(dir.File("pics/other.tga"), 2, 2, 0xFF00FF00);
    dir.Write("col.ini", "[TEXCOL3]\nCount = 2\nFileMask0 = pics/ship*.tga\nFileMask1 = pics/none*.tga\n"
                         "[TEXCOL4]\nCount = 2\nFileMask0 = pics/*.tga\nFileMask1 =\n");
    CTextureCollection c;
    // A mask that matches no file still makes a set, with no frames, and does not fail the load.
    ASSERT_TRUE(c.Load("col.ini", 3));
    EXPECT_EQ(c.GetSetCount(), 2);
    EXPECT_EQ(c.GetFrameCount(0), 2);
    EXPECT_EQ(c.GetFrameCount(1), 0);
    EXPECT_EQ(c.GetFrameCount(2), 0);
    int first = c.GetTexture(0, 0);
    EXPECT_NE(first, 0);
    EXPECT_EQ(c.GetTexture(0, 2), 0);
    {
        CTextureCollection copy = c;
        EXPECT_EQ(c.GetShareCount(), 2);
        // Gives up only this object's share, so the textures pass to the copy alone and are freed
        // when it leaves the block.
        c.Clear();
        RdxTextureInfo info{};
        EXPECT_NE(rdx_GetTextureInfo(copy.GetTexture(0, 0), &info), 0); // still alive in the copy
        EXPECT_EQ(info.width, 2);
    }
    RdxTextureInfo info{};
    EXPECT_EQ(rdx_GetTextureInfo(first, &info), 0); // the last share freed it

    CTextureCollection d;
    EXPECT_FALSE(d.Load("col.ini", 4)); // an empty mask ends the load
    // The set read before the empty mask is kept even though Load returned false.
    EXPECT_EQ(d.GetFrameCount(0), 3);
}

TEST(DataSetTextures, StandardResourcesLoad) {
    ASSERT_TRUE(test::OpenTestScreen(64, 64));
    std::filesystem::path old = std::filesystem::current_path();
    // The script and picture paths are relative to the data set. From here on the checks are
    // EXPECT, because a failing ASSERT would return at once and leave later tests in this
    // directory.
    std::filesystem::current_path(VELMORA_DATA_DIR);
    g_ScriptCache.Clear();
    g_ResourceTable.Clear();
    const char* file = "./scripts/default.ini";
    EXPECT_TRUE(g_ResourceTable.LoadTexList(file, 15000));
    for (int id : {15000, 15001, 15002, 15003}) EXPECT_NE(g_ResourceTable.FindByID(id), nullptr) << id;
    C2DAnimation pointer0, pointer1, button;
    EXPECT_TRUE(pointer0.Load(file, 15000));
    EXPECT_TRUE(pointer1.Load(file, 15001));
    EXPECT_EQ(pointer1.GetSequenceCount(), 4);
    EXPECT_TRUE(button.Load(file, 0));
    C2DMotion motion;
    EXPECT_TRUE(motion.Load(file, 0));
    EXPECT_EQ(motion.GetWaypoints().size(), 2u);
    CPackedTexture invalid;
    EXPECT_FALSE(invalid.Load(file, 12345)); // no section: Invalid.tga exists but has no frames
    int fallback = LoadTextureFile("Invalid.tga", kLoadInterface);
    EXPECT_NE(fallback, 0);
    // This handle was loaded directly and never entered the resource table, so clearing the table
    // would not free it.
    rdx_FreeMemoryTexture(fallback);
    g_ResourceTable.Clear();
    g_ScriptCache.Clear();
    std::filesystem::current_path(old);
}

} // namespace
} // namespace velmora
