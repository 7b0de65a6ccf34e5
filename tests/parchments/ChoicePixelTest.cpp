// The data set's selection list under the null video: a list of goods with
// its none row opened over a stand-in screen and drawn as a frame draws it,
// read back pixel by pixel: the scroll's paper where the list stands, the
// screen around it, and ink on every row, the none row too.
#include "2DLib/RDXFont.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "kit/DataSetScreen.h"
#include "kit/GraphicsLibrary.h"
#include "kit/MessageBoxes.h"
#include "kit/ParchmentResources.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/ChoiceParchment.h"
#include "parchments/ParchmentPainter.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velmora {
namespace {

constexpr int kScreenW = 800, kScreenH = 600;

using test::At;
using test::Colour;
using test::CountIn;
using test::IsPaper;
using test::IsSea;
using test::Show;
bool IsInk(Colour c) { return c.r < 90 && c.g < 90 && c.b < 90; }

class ChoicePixelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_data.Open(kScreenW, kScreenH));
        ASSERT_TRUE(m_parchments.Load(kScreenW, kScreenH));
        screen.SetSize(kScreenW, kScreenH, 1);
        g_ScreenList.AddScreen(&screen);
        test::FillWithSea(kScreenW, kScreenH);
    }
    void TearDown() override {
        list.Close();
        g_ScreenList.RemoveScreen(&screen);
    }
    test::DataSetScreen m_data;
    test::ParchmentResources m_parchments;
    test::MessageBoxRecorder boxes;
    CScreen screen;
    CChoiceParchment list;

};

TEST_F(ChoicePixelTest, AnOpenListOfGoodsShowsItsPaperAndEveryRow) {
    ASSERT_TRUE(list.Load(CParchmentBase::kScript, CChoiceParchment::kListSection));
    int32_t done = 0;
    uint8_t result = 0;
    auto& r = list.GetRequest();
    r.kind = CChoiceParchment::kGoods;
    r.count = 4;
    r.items = {4, 7, 0, 5};
    r.noneEntry = true;
    r.done = &done;
    r.result = &result;
    list.Open();
    ASSERT_TRUE(list.IsShown());
    ASSERT_EQ(list.GetRowCount(), 5);
    ASSERT_EQ(list.GetShownRows(), 5);
    screen.Draw(kRdxBackBuffer, Point3{});
    EXPECT_TRUE(boxes.texts.empty());

    // Paper under the list and the screen left of and above the scroll.
    const int x = list.GetX(), y = list.GetY(), w = list.GetWidth(), h = list.GetHeight();
    ASSERT_GT(x, 0);
    ASSERT_GT(y, 0);
    const Rect rows = list.GetListRect();
    EXPECT_GT(CountIn(rows.left, rows.top, rows.right, rows.bottom, IsPaper), rows.Width() * rows.Height() / 2);
    EXPECT_TRUE(IsSea(At(x - 2, y + h / 2))) << Show(At(x - 2, y + h / 2));
    EXPECT_TRUE(IsSea(At(x + w / 2, y - 2))) << Show(At(x + w / 2, y - 2));
    // The title in ink above the rows; each row, the none row last, in ink
    // on its own band.
    EXPECT_GT(CountIn(x + w / 4, y, x + 3 * w / 4, rows.top, IsInk), 20);
    const int band = rows.Height() / list.GetRowCount();
    for (int i = 0; i < list.GetRowCount(); ++i) {
        SCOPED_TRACE(list.GetRowText(i));
        EXPECT_GT(CountIn(rows.left, rows.top + i * band, rows.right, rows.top + (i + 1) * band, IsInk), 10);
    }
    EXPECT_EQ(list.GetRowText(4), "Ninguna");
}

} // namespace
} // namespace velmora
