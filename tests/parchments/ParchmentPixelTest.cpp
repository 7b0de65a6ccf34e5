// The data set's parchments under the null video: a plain and a scroll
// dialog and a ticker strip drawn over a stand-in screen, read back pixel by
// pixel: paper, rollers, shadows and centred text where they belong.
#include "2DLib/RDXFont.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "kit/DataSetScreen.h"
#include "kit/GraphicsLibrary.h"
#include "kit/MessageBoxes.h"
#include "kit/ParchmentResources.h"
#include "kit/TempDir.h"
#include "parchments/DialogBG.h"
#include "parchments/DynGfxTextBox.h"
#include "parchments/FormattedText.h"
#include "parchments/ParchmentPainter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace velmora {
namespace {

constexpr int kScreenW = 800, kScreenH = 600;

using test::At;
using test::Colour;
using test::CountIn;
using test::IsPaper;
using test::IsSea;
using test::Show;

bool IsOak(Colour c) { return c.r < 170 && c.r >= 40 && c.r > c.g && c.g > c.b; }
bool IsInk(Colour c) { return c.r < 90 && c.g < 90 && c.b < 90; }

// The columns of dark text in a band of rows, as (leftmost, rightmost).
std::pair<int, int> InkExtent(int left, int right, int top, int bottom) {
    int first = right, last = left - 1;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (IsInk(At(x, y))) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

class Dialog : public CDialogBG {
public:
    bool Load(std::string, int) override { return true; }
    bool LoadExtra(std::string) override { return false; }
    void ExcludeFromClip() override {}
};

class ParchmentPixelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_data.Open(kScreenW, kScreenH));
        ASSERT_TRUE(m_parchments.Load(kScreenW, kScreenH, false));
        ASSERT_TRUE(CDialogBG::IsBackgroundUsable());
        test::FillWithSea(kScreenW, kScreenH);
    }
    void TearDown() override { CParchmentBase::CloseAll(true); }
    test::DataSetScreen m_data;
    test::ParchmentResources m_parchments;
    test::MessageBoxRecorder boxes;
    test::TempDir grabs;

};

TEST_F(ParchmentPixelTest, DialogsAndTickerShowPaperRollersShadowsAndCentredText) {
    const int tile = CDialogBG::GetTileSize();
    ASSERT_GT(tile, 0);

    // A plain dialog with its shadows, title and a centred line.
    Dialog plain;
    const int pw = 8 * tile, ph = 6 * tile, px = 40, py = 60;
    plain.BuildTileMap(pw, ph, CDialogBG::kPlain);
    plain.SetPos(px, py);
    plain.SetSize(pw, ph, 0);
    plain.Open();
    plain.DrawBackground(Point3{px, py, 0});
    plain.DrawShadows(Rect{px, py, px + pw + 10, py + ph + 10});
    DrawCaptionWithShadow("Mercado", plain);
    CFormattedText text;
    const int textTop = py + 110;
    const int below = text.Draw("\\c\\f3_Carta de L\xFC" "beck", px, textTop, pw, 0, 0xFF000000);
    EXPECT_GT(below, textTop);

    // A scroll between its rollers.
    Dialog scroll;
    const int rollers = 48, sx = 400, sy = 60, sw = 8 * tile + rollers, sh = 8 * tile;
    scroll.BuildTileMap(8 * tile, sh, CDialogBG::kScroll);
    scroll.SetPos(sx, sy);
    scroll.SetSize(sw, sh, 0);
    scroll.Open();
    scroll.DrawBackground(Point3{sx, sy, 0});

    // A ticker line across the bottom.
    CDynGfxTextBox ticker;
    ASSERT_TRUE(ticker.Load("./scripts/screengame.ini", 0));
    ASSERT_TRUE(ticker.HasPicture());
    ticker.SetPos(100, 500);
    ticker.SetSize(500, 0, 0);
    ticker.SetText("Llega un convoy a L\xFC" "beck");
    ticker.DrawClipped(kRdxBackBuffer, 0, 0, 0, 0, kScreenW);
    EXPECT_TRUE(boxes.texts.empty());

    // Paper inside, the stand-in screen beyond the torn edge.
    using Points = std::vector<std::pair<int, int>>;
    for (auto [x, y] : Points{{px + pw / 2, py + 60}, {px + 40, py + ph - 40}, {px + pw - 30, py + 50}})
        EXPECT_TRUE(IsPaper(At(x, y))) << x << "," << y << " " << Show(At(x, y));
    EXPECT_TRUE(IsSea(At(px + pw / 2, py))) << Show(At(px + pw / 2, py));
    EXPECT_TRUE(IsSea(At(px, py + ph - 1))) << Show(At(px, py + ph - 1));
    // The shadows darken the screen right of and below the dialog.
    const Colour sea = At(5, 5);
    for (auto [x, y] : Points{{px + pw + 2, py + ph / 2}, {px + pw / 2, py + ph + 2}}) {
        const Colour c = At(x, y);
        EXPECT_TRUE(c.r <= sea.r && c.g <= sea.g && c.b + 10 <= sea.b) << x << "," << y << " " << Show(c);
    }
    // The line is centred on the dialog.
    const auto [l, r] = InkExtent(px + 12, px + pw - 12, textTop, below);
    EXPECT_GT(r - l, 50);
    EXPECT_NEAR((l + r) / 2.0, px + pw / 2.0, 4.0);

    // The scroll: oak finials at the four corners, rolled paper between
    // them, paper between the rollers.
    for (auto [x, y] : Points{{sx + 12, sy + 10}, {sx + sw - 12, sy + 10}, {sx + 12, sy + sh - 11},
                              {sx + sw - 12, sy + sh - 11}})
        EXPECT_TRUE(IsOak(At(x, y))) << x << "," << y << " " << Show(At(x, y));
    EXPECT_TRUE(IsPaper(At(sx + 12, sy + sh / 2))) << Show(At(sx + 12, sy + sh / 2));
    EXPECT_TRUE(IsPaper(At(sx + sw / 2, sy + sh / 2))) << Show(At(sx + sw / 2, sy + sh / 2));

    // The ticker: oak knobs at its ends, the ribbon between, the text
    // centred on the box.
    const int tw = ticker.GetWidth(), th = ticker.GetHeight();
    EXPECT_TRUE(IsOak(At(100 + 5, 500 + th / 2))) << Show(At(105, 500 + th / 2));
    EXPECT_TRUE(IsOak(At(100 + tw - 5, 500 + th / 2))) << Show(At(100 + tw - 5, 500 + th / 2));
    EXPECT_TRUE(IsPaper(At(100 + 60, 500 + th / 2))) << Show(At(160, 500 + th / 2));
    const auto [tl, tr] = InkExtent(100 + 40, 100 + tw - 40, 500 + 4, 500 + th - 3);
    EXPECT_GT(tr - tl, 50);
    EXPECT_NEAR((tl + tr) / 2.0, 100 + tw / 2.0, 4.0);

    // The frame goes to the screen and is grabbed as the player would.
    g_ScreenList.PresentFrame();
    const std::string grab = (grabs.Path() / "parchments.png").string();
    ASSERT_TRUE(rdx_GrabScreen(0, grab.c_str()));
    EXPECT_GT(std::filesystem::file_size(grab), 1000u);
}

} // namespace
} // namespace velmora
