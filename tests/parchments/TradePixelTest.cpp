// The data set's trade window under the null video: it loads its section,
// its chart and its pictures, and draws its sheet, its title, a held amount
// with its symbol and the partners' pictures where they belong.
#include "2DLib/RDXFont.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "kit/DataSetScreen.h"
#include "kit/GraphicsLibrary.h"
#include "kit/MessageBoxes.h"
#include "kit/ParchmentResources.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/DialogParchment.h"
#include "parchments/ParchmentPainter.h"
#include "parchments/TradeParchment.h"
#include "session/GameSession.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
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
bool IsInk(Colour c) { return c.r < 100 && c.g < 100 && c.b < 100; }
// The market's awning and the cog's pennant.
bool IsRed(Colour c) { return c.r > 130 && c.g < 80 && c.b < 80; }
bool Any(int left, int top, int right, int bottom, bool (*test)(Colour)) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (test(At(x, y))) return true;
    return false;
}

class TradePixelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_data.Open(kScreenW, kScreenH));
        ASSERT_TRUE(m_parchments.Load(kScreenW, kScreenH));
        test::FillWithSea(kScreenW, kScreenH);
    }
    void TearDown() override { window.Reset(); }
    test::DataSetScreen m_data;
    test::ParchmentResources m_parchments;
    test::MessageBoxRecorder boxes;
    CGameSession session;
    CTradeParchment window;

};

TEST_F(TradePixelTest, TheMarketWindowShowsItsSheetTitleAmountsAndPictures) {
    ASSERT_TRUE(window.Load(CParchmentBase::kScript, 0));
    ASSERT_EQ(window.GetRowCount(), 20);
    ASSERT_EQ(window.GetChart().GetColumnCount(), CTradeParchment::kColumns);

    CGameState& state = session.MutableState();
    session.localMerchant = 0;
    state.world.AppendTown(0, 0, state.names);
    state.world.AddMerchant(0, 0, 1, 2);
    state.world.GetTown(0)->buildingFlags = TownBuildings::kMarketOpen;
    state.world.GetTown(0)->stock[3] = 40 * kBarrelUnits;
    uint16_t ship = 0;
    CShip* s = state.ships.AllocShip(state.world, state.townTable, &ship, 0, ShipKind::InPort);
    ASSERT_NE(s, nullptr);
    s->owner = 0;
    s->capacity = 40 * kLoadUnits;
    s->RecountCargo();
    window.SetSession(&session);
    window.OpenFor(CTradeParchment::kTownShip, ship, 0);
    window.Update();
    ASSERT_TRUE(window.IsShown());
    window.Draw(kRdxBackBuffer, Point3{});
    EXPECT_TRUE(boxes.texts.empty());

    const int x = window.GetX(), y = window.GetY(), w = window.GetWidth(), h = window.GetHeight();
    ASSERT_GT(w, 400);
    ASSERT_GT(h, 400);
    EXPECT_LE(x + w, kScreenW);
    // Paper inside the frame, the screen around it.
    EXPECT_TRUE(IsPaper(At(x + w / 2, y + h / 2 + 20)));
    EXPECT_TRUE(IsSea(At(x + w / 2, y - 2)));
    // The title in ink at the top, the beer's 40 barrels in the town column
    // and the market and ship pictures in the upper corners.
    EXPECT_TRUE(Any(x + w / 2 - 30, y + 14, x + w / 2 + 30, y + 50, IsInk));
    Rect cell;
    ASSERT_TRUE(window.GetChart().GetCellRect(1, 3, cell));
    EXPECT_TRUE(Any(cell.left, cell.top, cell.right, cell.bottom, IsInk));
    EXPECT_TRUE(Any(x + 22, y + 10, x + 86, y + 58, IsRed));
    EXPECT_TRUE(Any(x + w - 90, y + 10, x + w - 20, y + 58, IsRed));
}

} // namespace
} // namespace velmora
