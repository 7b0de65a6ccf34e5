// The town's trouble icons: each trouble's sentence and picture, the size
// taken from the picture, where an icon draws, and pictures too short for a
// trouble.
#include "2DLib/ResourceTable.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "common/Cp1252.h"
#include "kit/GraphicsLibrary.h"
#include "kit/TempDir.h"
#include "kit/TgaFile.h"
#include "parchments/ParchmentKit.h"
#include "parchments/TownStatusIcon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

constexpr int kFullPicture = 700;  // fifteen sub-images
constexpr int kShortPicture = 701; // seven: famine is the last it has
constexpr uint32_t kIconColour = 0xFF20A040;
constexpr uint32_t kGround = 0xFF000000;

// Sub-image i lies at (20 i, 0) and is 6 + i wide and 4 + i / 2 high, so
// every status reads a size of its own.
FrameRect SubImage(int i) { return FrameRect{20 * i, 0, 6 + i, 4 + i / 2}; }

class TownStatusIconTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::OpenTestScreen(64, 64));
        g_ScriptCache.Clear();
        g_ResourceTable.Clear();
        test::WriteTga(dir.File("troubles.tga"), 300, 20, kIconColour);
        std::vector<std::string> frames;
        for (int i = 0; i < 15; ++i) {
            const FrameRect r = SubImage(i);
            frames.push_back(std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
                             std::to_string(r.height));
        }
        const std::vector<std::string> seven(frames.begin(), frames.begin() + 7);
        dir.Write("troubles.ini", test::TexSection(kFullPicture, "troubles.tga", frames) +
                                      test::TexSection(kShortPicture, "troubles.tga", seven));
        ASSERT_TRUE(g_ResourceTable.LoadTexture("troubles.ini", kFullPicture));
        ASSERT_TRUE(g_ResourceTable.LoadTexture("troubles.ini", kShortPicture));
        CTownStatusIcon::SetPictureID(kFullPicture);
    }
    void TearDown() override {
        CTownStatusIcon::SetPictureID(0);
        g_ResourceTable.Clear();
        g_ScriptCache.Clear();
    }
    // The icon drawn alone over a black screen with an origin it must not
    // add; how many pixels it painted inside (x, y, w, h) and in all.
    struct Painted {
        int inside = 0, total = 0;
    };
    Painted DrawAlone(CTownStatusIcon& icon, int x, int y, int w, int h) {
        rdx_SetRenderDest(kRdxBackBuffer);
        rdx_SetClipRect(0, 0, 64, 64);
        rdx_SetConstantColor(kGround);
        rdx_FillSolidRect(0, 0, 64, 64);
        icon.Draw(kRdxBackBuffer, Point3{17, 23, 0});
        Painted p;
        for (int py = 0; py < 64; ++py)
            for (int px = 0; px < 64; ++px) {
                if (test::PixelAt(px, py) != kIconColour) continue;
                ++p.total;
                if (px >= x && px < x + w && py >= y && py < y + h) ++p.inside;
            }
        return p;
    }
    test::TempDir dir{true};
};

TEST_F(TownStatusIconTest, ANewOrResetIconIsHiddenWithoutStatus) {
    CTownStatusIcon icon;
    EXPECT_FALSE(icon.IsVisible());
    EXPECT_EQ(icon.GetStatus(), CTownStatusIcon::kNoStatus);
    EXPECT_EQ(icon.GetToolTipText(), "");
    EXPECT_EQ(icon.GetClassName(), "CDrawable");
    EXPECT_TRUE(icon.Load("troubles.ini", 3));

    icon.SetStatus(0x10);
    icon.SetVisible(true);
    icon.Reset();
    EXPECT_FALSE(icon.IsVisible());
    EXPECT_EQ(icon.GetStatus(), CTownStatusIcon::kNoStatus);
    int texture = -7;
    FrameRect rect{1, 2, 3, 4};
    EXPECT_FALSE(icon.GetPicture(&texture, rect));
    EXPECT_EQ(texture, -7);
    EXPECT_EQ(rect, (FrameRect{1, 2, 3, 4}));
}

TEST_F(TownStatusIconTest, EachTroubleHasItsSentenceAndSubImage) {
    struct Case {
        int32_t status;
        int subImage;
        std::string_view toolTip;
    };
    const Case cases[] = {
        {0x8, 10, "Hay una epidemia de peste en la ciudad."_cp},
        {0x10, 8, "La ciudad está siendo asediada."_cp},
        {0x200, 12, "El puerto está bloqueado"_cp},
        {0x400, 13, "La ciudad está sufriendo un boicot"_cp},
        {0x800, 9, "La ciudad está siendo atacada por piratas."_cp},
        {0x1000, 6, "Hay hambruna en la ciudad"_cp},
        {0x8000, 11, "Hay un incendio en la ciudad."_cp},
        {0x4000000, 14, "Las aguas del puerto están completamente heladas"_cp},
    };
    int withoutFullStop = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        CTownStatusIcon icon;
        icon.SetStatus(c.status);
        EXPECT_EQ(icon.GetToolTipText(), c.toolTip);
        withoutFullStop += icon.GetToolTipText().back() != '.';
        const FrameRect expected = SubImage(c.subImage);
        EXPECT_EQ(icon.GetWidth(), expected.width);
        EXPECT_EQ(icon.GetHeight(), expected.height);
        int texture = 0;
        FrameRect rect;
        ASSERT_TRUE(icon.GetPicture(&texture, rect));
        EXPECT_EQ(rect, expected);
        EXPECT_EQ(texture, g_ResourceTable.FindByID(kFullPicture)->GetTexture());
        // Setting the status shows nothing yet: the town view does that.
        EXPECT_FALSE(icon.IsVisible());
    }
    EXPECT_EQ(withoutFullStop, 4);

    // Any other word, a combination of two troubles among them, is no
    // trouble: no sentence, no picture, no room.
    for (int32_t other : {0, 0x1, 0x20, 0x2000, 0x8 | 0x10, 0x7FFFFFFF, -1}) {
        SCOPED_TRACE(other);
        CTownStatusIcon icon;
        icon.SetStatus(0x8);
        icon.SetStatus(other);
        EXPECT_EQ(icon.GetToolTipText(), "");
        EXPECT_EQ(icon.GetWidth(), 0);
        EXPECT_EQ(icon.GetHeight(), 0);
        int texture = -7;
        FrameRect rect{1, 2, 3, 4};
        EXPECT_FALSE(icon.GetPicture(&texture, rect));
        EXPECT_EQ(texture, -7);
        EXPECT_EQ(rect, (FrameRect{1, 2, 3, 4}));
    }
}

TEST_F(TownStatusIconTest, DrawsItsSubImageAtItsOwnPlaceOnlyWhileShown) {
    CTownStatusIcon icon;
    icon.SetStatus(0x800);
    icon.SetPos(10, 12);
    const FrameRect pirates = SubImage(9);
    EXPECT_EQ(DrawAlone(icon, 10, 12, pirates.width, pirates.height).total, 0) << "hidden";
    icon.SetVisible(true);
    const Painted shown = DrawAlone(icon, 10, 12, pirates.width, pirates.height);
    EXPECT_EQ(shown.inside, pirates.width * pirates.height);
    EXPECT_EQ(shown.total, shown.inside) << "the origin handed down is not added";
}

TEST_F(TownStatusIconTest, APictureTooShortForATroubleGivesNoSizeAndDrawsNothing) {
    struct Case {
        int picture;
        int32_t status;
        bool drawn;
    };
    // Famine needs seven sub-images, the frozen harbour fifteen; a picture
    // the resource table does not hold serves none.
    for (const Case& c : {Case{kShortPicture, 0x1000, true}, Case{kShortPicture, 0x4000000, false},
                          Case{kShortPicture, 0x8, false}, Case{kFullPicture, 0x4000000, true},
                          Case{0, 0x1000, false}, Case{999, 0x8, false}}) {
        SCOPED_TRACE(std::to_string(c.picture) + " " + std::to_string(c.status));
        CTownStatusIcon::SetPictureID(c.picture);
        CTownStatusIcon icon;
        icon.SetStatus(c.status);
        icon.SetPos(4, 4);
        icon.SetVisible(true);
        const FrameRect r = SubImage(CTownStatusIcon::SubImageOf(c.status));
        EXPECT_EQ(icon.GetWidth(), c.drawn ? r.width : 0);
        EXPECT_EQ(icon.GetHeight(), c.drawn ? r.height : 0);
        EXPECT_EQ(DrawAlone(icon, 4, 4, r.width, r.height).total, c.drawn ? r.width * r.height : 0);
        // The sentence does not depend on the picture.
        EXPECT_FALSE(icon.GetToolTipText().empty());
    }
}

} // namespace
} // namespace velmora
