// The workshop menu in the small one-player game on the generated data
// set: the owner's rate steppers and typed rate, each change one staffing
// command run as the player's peer receives it; the goods it uses, a short
// one marked; the menu going when its building goes.
#include "buildings/WorkshopMenu.h"

#include "buildings/HouseMenuKit.h"

#include "common/Goods.h"
#include "kit/DrawnTexts.h"
#include "ui/WindowRegistry.h"
#include "world/Business.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

using Cmd = CGameCommand;
using test::HouseMenuFixture;

constexpr uint8_t kWorkshopTestBrewery = 6;

TEST(WorkshopFigures, WeeklyAmountsShowTenthsInTenPlaces) {
    EXPECT_EQ(CWorkshopMenu::AmountText(125), "      12.5");
    EXPECT_EQ(CWorkshopMenu::AmountText(0), "       0.0");
    EXPECT_EQ(CWorkshopMenu::AmountText(-7), "      -0.7");
}

class WorkshopMenuTest : public HouseMenuFixture {
protected:
    CWorkshopMenu& menu() { return *FindWindow<CWorkshopMenu>(); }
    void Open(const BuildingTile& tile) {
        menu().ToggleFor(tile);
        Settle(menu());
        ASSERT_EQ(menu().GetSlideState(), CMenuBase::kOpen);
    }
    // The staffing of the office's first business of the kind.
    float Staffing(uint8_t kind) {
        float ratio = -1.0f;
        State().world.Businesses().ForEachInChain(office->firstBusiness, &CBusiness::next,
                                                  [&](uint16_t, const CBusiness& b) {
                                                      if (b.type != kind) return Walk::Next;
                                                      ratio = b.staffingRatio;
                                                      return Walk::Stop;
                                                  });
        return ratio;
    }
};

TEST_F(WorkshopMenuTest, HoldingPlusStepsToAHundredWithOneCommandEachStep) {
    const BuildingTile tile = Lay(static_cast<uint8_t>(player), kWorkshopTestBrewery);
    ASSERT_NO_FATAL_FAILURE(Open(tile));
    ASSERT_TRUE(menu().GetRateBox().IsVisible());
    menu().GetRateBox().SetValue(97);
    Frame(menu());
    Sent();
    CKestrelButton& plus = menu().GetRateUp();
    plus.OnMouseEnter(0);
    plus.HandleMouseEvent({}, kMouseLeftDown);
    for (int i = 0; i < 40; ++i) {
        g_FrameClock.gameClock += 100;
        menu().Update();
    }
    plus.HandleMouseEvent({}, kMouseLeftUp);
    const std::vector<Cmd> sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Same(sent[size_t(i)], kSetBusinessProductivity, player, home, kWorkshopTestBrewery, 98 + i));
    EXPECT_EQ(menu().GetRateBox().m_value, 100);
    EXPECT_FALSE(plus.IsEnabled());
    RunAll(sent);
    EXPECT_FLOAT_EQ(Staffing(kWorkshopTestBrewery), 1.0f);
}

TEST_F(WorkshopMenuTest, ATypedRateIsSentOnceWhenTheBoxIsLeft) {
    const BuildingTile tile = Lay(static_cast<uint8_t>(player), kWorkshopTestBrewery);
    ASSERT_NO_FATAL_FAILURE(Open(tile));
    CNumericEditBox& box = menu().GetRateBox();
    ASSERT_TRUE(box.SetKeyFocus());
    box.SetValue(40);
    for (int i = 0; i < 5; ++i) Frame(menu());
    EXPECT_TRUE(Sent().empty()) << "nothing while the player types";
    box.ClearKeyFocus();
    for (int i = 0; i < 5; ++i) Frame(menu());
    const std::vector<Cmd> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(Same(sent[0], kSetBusinessProductivity, player, home, kWorkshopTestBrewery, 40));
    RunAll(sent);
    EXPECT_FLOAT_EQ(Staffing(kWorkshopTestBrewery), 0.4f);
}

TEST_F(WorkshopMenuTest, AShortGoodIsRedAndMarkedAndAnotherOwnersWorkshopHasNoSteppers) {
    const BuildingTile tile = Lay(static_cast<uint8_t>(player), kWorkshopTestBrewery);
    // Brewers at work, and nothing in the store to brew with.
    State().world.Businesses().ForEachInChain(office->firstBusiness, &CBusiness::next, [](uint16_t, CBusiness& b) {
        b.workers = 10;
        b.workplaces = 10;
        b.staffingRatio = 1.0f;
        b.efficiency = 1024;
    });
    office->stock.fill(0);
    ASSERT_NO_FATAL_FAILURE(Open(tile));
    Frame(menu());
    const BuildingInfo& info = menu().GetInfo();
    ASSERT_TRUE(IsValidGood(info.inputs[0]));
    ASSERT_NE(info.inputShort[0], 0) << "an empty store is short of what the brewers need";
    const std::string name(GoodName(info.inputs[0]));
    bool marked = false;
    for (const MenuLine& line : menu().ComposeStatus())
        if (line.text == "\\f1_!" + name) marked = line.colour == CWorkshopMenu::kShortageInk;
    EXPECT_TRUE(marked);

    // The town's own workshop: who owns it, how many, whether it works.
    const BuildingTile town = Lay(kTownOwner, kWorkshopTestBrewery);
    ASSERT_NO_FATAL_FAILURE(Open(town));
    Settle(menu());
    EXPECT_FALSE(menu().GetRateBox().IsVisible());
    EXPECT_FALSE(menu().GetDemolishButton().IsVisible());
    const std::string shown = Shown(menu());
    EXPECT_NE(shown.find("Este edificio pertenece a la ciudad."), std::string::npos) << shown;
    EXPECT_NE(shown.find("Explotaciones de este tipo:"), std::string::npos) << shown;
}

// A site of the player's: the builders' lines stand one under another in
// the narrow menu, however far each wraps, waiting for builders or with
// days to go.
TEST_F(WorkshopMenuTest, TheConstructionLinesStandOneUnderAnother) {
    for (const int32_t builders : {0, 1}) {
        SCOPED_TRACE(builders);
        Town().production[kBuildersUnit].workers = builders;
        const BuildingTile site = Lay(static_cast<uint8_t>(player), kWorkshopTestBrewery, 20);
        ASSERT_NO_FATAL_FAILURE(Open(site));
        ASSERT_NE(menu().GetInfo().construction, 0);
        EXPECT_EQ(menu().GetInfo().construction < 0, builders == 0);
        test::DrawnTextRecorder recorder;
        rdx_SetRenderDest(kRdxBackBuffer);
        rdx_SetClipRect(0, 0, screenWidth, screenHeight);
        menu().Draw(kRdxBackBuffer, Point3{});
        ASSERT_GE(recorder.texts.size(), 3u);
        EXPECT_EQ(test::TextsThatOverlap(recorder.texts), "");
        EXPECT_EQ(test::TextsThatDoNotFit(recorder.texts, test::AreaOf(menu())), "");
    }
}

TEST_F(WorkshopMenuTest, TheMenuGoesWhenItsBuildingIsPulledDown) {
    const BuildingTile tile = Lay(static_cast<uint8_t>(player), kWorkshopTestBrewery);
    ASSERT_NO_FATAL_FAILURE(Open(tile));
    Click(menu().GetDemolishButton());
    Frame(menu());
    ASSERT_TRUE(CHouseMenu::QuestionShowing());
    ASSERT_NO_FATAL_FAILURE(Answer(0));
    const std::vector<Cmd> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(Same(sent[0], kDemolishBuilding, home, player, tile.row, tile.col));
    // Pulled down by another window's command while this one reopens.
    ASSERT_NO_FATAL_FAILURE(Open(tile));
    RunAll(sent);
    Frame(menu());
    EXPECT_EQ(menu().GetSlideState(), CMenuBase::kClosing);
}

} // namespace
} // namespace velmora
