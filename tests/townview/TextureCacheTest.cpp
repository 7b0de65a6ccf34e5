// The object texture cache: one load per name, failures retried, and the
// snow that whitens palette entries 224..255 and goes away again.
#include "townview/ObjectKit.h"

#include "kit/GraphicsLibrary.h"
#include "kit/TempDir.h"
#include "townview/TextureCache.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Asks the static texture cache for pictures by name and checks the handle, the entry count and
// the palette each texture then holds. Every fixture test opens a small screen and empties the
// cache, writes its own pictures into a temporary directory and requests them by relative name.
// The cache is shared by the whole process, so it is cleared again afterwards. SnowColour is plain
// arithmetic on one palette entry and is tried from a table without the fixture.
class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::OpenTestScreen(32, 32));
        CTextureCache::Clear();
    }
    void TearDown() override { CTextureCache::Clear(); }

    // Copies the entry out before unlocking, because the palette pointer is only good during the
    // lock. A texture without a palette yields 0xDEADBEEF, so a comparison fails instead of
    // reading through null.
    static uint32_t PaletteEntry(int texture, int i) {
        RdxLockInfo info{};
        rdx_LockTexture(texture, &info, kRdxLockRead);
        const uint32_t v = info.palette ? info.palette[i] : 0xDEADBEEF;
        rdx_UnlockTexture(texture);
        return v;
    }

    test::TempDir dir{true};
};

TEST_F(TextureCacheTest, OtherLetterCaseHitsTheCache) {
    test::WritePicture(dir.File("iso/tex/Grass.tga"), 4, 4, 0xFF00FF00);
    int first = 0, second = 0, index = -1;
    ASSERT_TRUE(CTextureCache::GetTexture("iso/tex/Grass.tga", first, 0, 0, -1));
    // The fourth argument differs from the first call too, so neither letter case nor that flag
    // may lead to a second entry.
    ASSERT_TRUE(CTextureCache::GetTexture("ISO/TEX/grass.TGA", second, 0, 1, -1));
    EXPECT_EQ(first, second);
    EXPECT_EQ(CTextureCache::Count(), 1);
    EXPECT_EQ(CTextureCache::Find("iso/tex/grass.tga", index), first);
    EXPECT_EQ(index, 0);
    // The entry keeps the spelling of the first request, not the later one.
    EXPECT_STREQ(CTextureCache::GetName(first), "iso/tex/Grass.tga");
    std::string name;
    EXPECT_FALSE(CTextureCache::GetName(first + 100, name));
}

TEST_F(TextureCacheTest, FailedLoadIsNotCachedAndIsTriedAgain) {
    // Starts at 7 so that the 0 expected below must have been written by the failing call.
    int texture = 7;
    EXPECT_FALSE(CTextureCache::GetTexture("late.tga", texture, 0, 0, -1));
    EXPECT_EQ(texture, 0);
    EXPECT_EQ(CTextureCache::Count(), 0);
    test::WritePicture(dir.File("late.tga"), 2, 2, 0xFF0000FF);
    EXPECT_TRUE(CTextureCache::GetTexture("late.tga", texture, 0, 0, -1));
    EXPECT_NE(texture, 0);
    EXPECT_EQ(CTextureCache::Count(), 1);
}

TEST(SnowColour, WhitensTowardsTheBrightestByteAndLeavesTheRest) {
    auto rgb = [](int r, int g, int b) { return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); };
    struct Case {
        int entry;
        uint32_t saved;
        int amount;
        uint32_t expected;
    };
    // Each channel rises by the amount and stops at the target: 110, 120, 100 plus 40 would be
    // 150, 160, 140, and all end at 120 + 20 = 140.
    const Case cases[] = {
        {250, rgb(110, 120, 100), 40, rgb(140, 140, 140)}, // target = largest + 20
        {250, rgb(110, 120, 100), 10, rgb(120, 130, 110)}, // a step short of the target
        {250, rgb(240, 200, 100), 40, rgb(240, 240, 140)}, // largest 240 stays the target
        {225, rgb(100, 100, 100), 40, rgb(120, 120, 120)}, // shadowed: 0.7 of the amount (28), capped
        {225, rgb(60, 60, 60), 40, rgb(80, 80, 80)},       // ... capped at its target
        {243, rgb(0, 0, 0), 10, rgb(18, 18, 18)},          // light catching: 1.8 of the amount
        {255, rgb(250, 250, 250), 40, rgb(250, 250, 250)}, // already white
        {223, rgb(10, 20, 30), 40, rgb(10, 20, 30)},       // below the snow colours
        {0, rgb(10, 20, 30), 40, rgb(10, 20, 30)},
        {250, rgb(110, 120, 100), 0, rgb(110, 120, 100)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTextureCache::SnowColour(c.entry, c.saved, c.amount), c.expected) << c.entry << " " << c.amount;
    EXPECT_EQ(CTextureCache::SnowColour(250, 0x12000000u | 0x6E7864u, 40) >> 24, 0x12u); // alpha untouched
}

TEST_F(TextureCacheTest, SnowLevelChangesFlaggedPalettesAndZeroRestoresThem) {
    auto palette = test::RampPalette();
    palette[250] = 0xFF000000u | 110u << 16 | 120u << 8 | 100u;
    // The four columns use the indices 0, 80, 160 and 240.
    test::WriteIndexedTga(dir.File("snowy.tga"), 4, 4, palette, [](int x, int) { return uint8_t(x * 80); });
    test::WriteIndexedTga(dir.File("plain.tga"), 4, 4, palette, [](int x, int) { return uint8_t(x * 80); });
    int snowy = 0, plain = 0;
    // First asked for without snow (as a mask or by another object), then with it.
    ASSERT_TRUE(CTextureCache::GetTexture("snowy.tga", snowy, 0, 0, -1));
    // The name is already cached, so the wish for snow has to reach the existing entry. The plain
    // picture never gets it and serves as the control.
    ASSERT_TRUE(CTextureCache::GetTexture("snowy.tga", snowy, 0, 1, -1));
    ASSERT_TRUE(CTextureCache::GetTexture("plain.tga", plain, 0, 0, -1));

    CTextureCache::SetSnowLevel(40);
    EXPECT_EQ(PaletteEntry(snowy, 250) & 0xFFFFFF, 0x8C8C8Cu);
    for (int i : {0, 100, 223}) EXPECT_EQ(PaletteEntry(snowy, i), palette[size_t(i)]) << i;
    EXPECT_EQ(PaletteEntry(plain, 250), palette[250]);

    CTextureCache::SetSnowLevel(60);
    // Three different channels have all become 140 by now, so the old colours can only come back
    // from a saved palette, not by subtracting.
    CTextureCache::SetSnowLevel(0);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(PaletteEntry(snowy, i), palette[size_t(i)]) << i;
}

} // namespace
} // namespace velmora
