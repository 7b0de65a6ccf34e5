// The home-town choice: the goods a town's production masks name, the towns
// placed on the map by kind, the panel beside the town under the mouse, and
// which clicks choose.
#include "app/HomeTownScreen.h"
#include "app/NewGameScreen.h"
#include "app/ScreenFixture.h"
#include "common/Cp1252.h"
#include "session/MapSetup.h"
#include "sim/GameState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace velmora;

namespace {

TEST(HomeTownGoods, BitsNameTheirGoodsAndTheListsAreSorted) {
    struct Case {
        uint32_t mask;
        std::vector<int> goods;
    };
    const Case cases[] = {
        {0, {}},
        {1u << 0 | 1u << 16, {9, 17}},
        {1u << 6, {1, 13}},
        {1u << 17, {10, 2}},
        {1u << 17 | 1u << 1, {2, 10, 2}},
        {0x3FFFF, {9, 2, 3, 12, 5, 0, 1, 11, 8, 4, 16, 14, 7, 18, 19, 15, 17, 13, 10, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(CHomeTownScreen::GoodsOf(c.mask), c.goods);
    }
    // Twenty goods fill the twenty rows exactly.
    EXPECT_EQ(CHomeTownScreen::GoodsOf(0x3FFFF).size(), size_t(CHomeTownScreen::kRows));

    std::vector<std::string> high, medium;
    CHomeTownScreen::PanelRows(1u << 17 | 1u << 1, 1u << 0, high, medium);
    EXPECT_EQ(high, (std::vector<std::string>{" aceite", " pescado", " pescado"}));
    EXPECT_EQ(medium, (std::vector<std::string>{" pieles", "", ""}));
}

class HomeTownScreen : public test::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        CTownTable& table = TheSession().MutableState().townTable;
        ASSERT_TRUE(table.LoadAll());
        // A home town at the lower right, an office town at the upper left,
        // a trading post in the middle.
        auto site = [&table](uint8_t n, int x, int y) {
            table.Edit(n).symbolX = x;
            table.Edit(n).symbolY = y;
        };
        site(5, 2100, 1500);
        site(6, 300, 200);
        site(7, 1200, 900);
        auto map = std::make_unique<CMapSetup>();
        map->count = 3;
        map->townIndex = {5, 6, 7};
        map->flags = {0x40, 0x80, 0x00};
        map->fullTrades = {1u << 17 | 1u << 1, 0, 0};
        map->reducedTrades = {1u << 0, 0, 0};
        map->names[5] = "Ribe";
        map->names[6] = "Haven";
        TheSession().mapSetup = std::move(map);
        ASSERT_TRUE(screen.Load("./scripts/Stadtauswahl.ini", 0));
        g_ScreenList.AddScreen(&screen);
        screen.Prepare(false);
    }
    void TearDown() override {
        g_ScreenList.RemoveScreen(&screen);
        ScreenFixture::TearDown();
    }

    CNewGameScreen newGame;
    CHomeTownScreen screen;
};

TEST_F(HomeTownScreen, TownsStandOnTheMapAndThePanelOpensTowardsTheMiddle) {
    EXPECT_EQ(screen.GetTownCount(), 3);
    EXPECT_TRUE(screen.GetTownButton(0).IsVisible());
    EXPECT_FALSE(screen.GetTownButton(3).IsVisible());
    EXPECT_EQ(screen.GetTownButton(0).GetOffsetX(), 2100 / 3 - 9);
    EXPECT_EQ(screen.GetTownButton(0).GetOffsetY(), 1500 / 3 - 9);
    EXPECT_FALSE(screen.GetTitle().IsVisible());

    // The lower right town: the panel above it and to its left.
    screen.ShowTownInfo(0);
    CKestrelTextBox& title = screen.GetTitle();
    EXPECT_TRUE(title.IsVisible());
    EXPECT_EQ(title.GetText(), "Ciudad de Ribe");
    EXPECT_EQ(screen.GetRowCount(), 3);
    EXPECT_EQ(screen.GetHighRow(1).GetText(), " pescado");
    EXPECT_TRUE(screen.GetMediumRow(2).IsVisible());
    EXPECT_FALSE(screen.GetHighRow(3).IsVisible());
    const CKestrelButton& town = screen.GetTownButton(0);
    EXPECT_LE(title.GetOffsetX() + title.GetWidth(), town.GetOffsetX());
    const CKestrelTextBox& lastRow = screen.GetMediumRow(2);
    EXPECT_LE(lastRow.GetOffsetY() + lastRow.GetHeight(), town.GetOffsetY());
    // Straight onto the upper left town: below it and to its right.
    screen.ShowTownInfo(1);
    EXPECT_EQ(title.GetText(), "Oficina comercial de Haven");
    EXPECT_GT(title.GetOffsetX(), screen.GetTownButton(1).GetOffsetX());
    EXPECT_GT(title.GetOffsetY(), screen.GetTownButton(1).GetOffsetY());
    EXPECT_EQ(screen.GetRowCount(), 0);
    // Off every town: the panel goes.
    screen.ShowTownInfo(screen.GetTownCount());
    EXPECT_FALSE(title.IsVisible());
}

TEST_F(HomeTownScreen, OnlyATownWhereMerchantsMayLiveIsChosen) {
    newGame.Choices().homeTown = 7;
    for (int entry : {1, 2}) {
        EXPECT_EQ(Click(screen.GetTownButton(entry), screen), kScreenContinue) << entry;
        EXPECT_EQ(newGame.Choices().homeTown, 7);
    }
    EXPECT_EQ(Click(screen.GetTownButton(0), screen), kScreenLeave);
    EXPECT_EQ(newGame.Choices().homeTown, 0);
    // Escape leaves without a choice.
    g_KeyState[kVkEscape] = kKeyPressed;
    EXPECT_EQ(screen.OnFrame(), kScreenBack);
}

} // namespace
