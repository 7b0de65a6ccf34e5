// The city gate's window in a one-player game on the generated data set
// with the null video, reached as a player reaches it: a click on the home
// town's gate in the town view, then the menu's pages.
#include "2DLib/Screen.h"
#include "buildings/CityGateMenu.h"
#include "buildings/CityGateParchment.h"
#include "buildings/WindowKit.h"
#include "common/Cp1252.h"
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "rules/TownGuardDay.h"
#include "battles/TownGuard.h"
#include "sim/GameState.h"
#include "ui/Session.h"
#include "session/GameSession.h"
#include "world/World.h"
#include "townview/InteriorPanel.h"
#include "townview/LightningView.h"
#include "ui/WindowRegistry.h"

#include <string>

namespace velmora {
namespace {

// The town view's click on an object, as a test reaches it.
struct GateViewClicks : CLightningView {
    using CLightningView::OnClickObject;
};

class CityGateParchmentTest : public test::DataSetGameFixture {
protected:
    static constexpr int32_t kCityGateType = 47;
    // Starts the game and clicks the home town's gate; true once its menu
    // has unrolled.
    bool ClickTheGate() {
        if (!screen.Init() || g_ScreenList.RunFrame() != kScreenContinue) return false;
        CLightningView& view = *FindWindow<CLightningView>();
        // A gate is raised on free ground where the generated town has none.
        for (int32_t c = 4; c < 60 && !test::FindViewObject(view, kCityGateType, m_gate); c += 3)
            for (int32_t r = 4; r < 60 && !view.PlaceObject(c, r, kCityGateType, 0, 255); r += 3) {}
        if (!test::FindViewObject(view, kCityGateType, m_gate)) {
            ADD_FAILURE() << "no gate in the shown town";
            return false;
        }
        ClickGateTile();
        return test::RunFramesUntil([] { return FindWindow<CCityGateMenu>()->GetSlideState() == CMenuBase::kOpen; });
    }
    void ClickGateTile() {
        auto click = &GateViewClicks::OnClickObject;
        (FindWindow<CLightningView>()->*click)(Point3{}, m_gate, true, kMouseLeftUp);
    }
    static CCityGateParchment& Window() { return *FindWindow<CCityGateParchment>(); }
    IsoTile m_gate{};
};

TEST_F(CityGateParchmentTest, AClickOnTheHomeTownsGateUnrollsItsMenuOverTheFirstPage) {
    ASSERT_TRUE(ClickTheGate());
    CCityGateParchment& window = Window();
    EXPECT_EQ(FindWindow<CCityGateMenu>()->GetParchment(), &window);
    EXPECT_TRUE(window.IsShown());
    EXPECT_EQ(window.GetPage(), CCityGateParchment::kPresentsPage);
    EXPECT_EQ(window.Caption(), "Presentes");
    EXPECT_EQ(window.GetTown(), FindWindow<CLightningView>()->GetTown());
    EXPECT_EQ(FindWindow<CInteriorPanel>()->GetCurrentSet(), CCityGateMenu::kInteriorSet);
    EXPECT_EQ(FindWindow<CInteriorPanel>()->GetCoverOffset(), 300);
    // The close button shuts the window and rolls the menu up.
    test::ClickControl(window.GetCloseButton());
    ASSERT_TRUE(test::RunFramesUntil([] { return FindWindow<CCityGateMenu>()->GetSlideState() == CMenuBase::kClosed; }));
    EXPECT_FALSE(window.IsShown());
    EXPECT_EQ(window.GetPage(), CCityGateParchment::kNoPage);
    // A second click on the gate opens it again on the first page.
    ClickGateTile();
    ASSERT_TRUE(test::RunFramesUntil([] { return FindWindow<CCityGateMenu>()->GetSlideState() == CMenuBase::kOpen; }));
    EXPECT_EQ(window.GetPage(), CCityGateParchment::kPresentsPage);
}

TEST_F(CityGateParchmentTest, EachPageVeilsTheGateAndNamesItsActionAnyOtherShowsOnlyTheCloseButton) {
    ASSERT_TRUE(ClickTheGate());
    CCityGateParchment& window = Window();
    struct Row {
        int page;
        const char* caption;
        int veil;
        const char* action;
        bool rows, steps;
    };
    const Row rows[] = {
        {0, "Presentes", 300, "Dar", false, false},
        {1, "Venta de mercancías", 300, "Confirmar", false, true},
        {2, "Contratos de entrega", 252, "Confirmar", false, false},
        {3, "Préstamo", 268, "Mercancía entregada", false, false},
        {4, "Ruta terrestre", 220, "Confirmar", true, true},
        {5, "Atacar", 364, "Ordenar un ataque", false, false},
        {6, "Rendirse", 364, "Rendirse", false, false},
        {7, "Comprar libertad", 332, "Comprar libertad", false, false},
    };
    for (const Row& r : rows) {
        window.SetPage(r.page);
        EXPECT_EQ(window.GetPage(), r.page);
        EXPECT_EQ(window.Caption(), Utf8ToCp1252(r.caption)) << r.page;
        EXPECT_EQ(FindWindow<CInteriorPanel>()->GetCoverOffset(), r.veil) << r.page;
        EXPECT_EQ(window.GetAction().GetText(), Utf8ToCp1252(r.action)) << r.page;
        for (int i = 0; i < CCityGateParchment::kRows; ++i) {
            EXPECT_EQ(window.GetDeliverButton(i).IsVisible(), r.rows) << r.page;
            EXPECT_EQ(window.GetStepButton(i).IsVisible(), r.steps) << r.page;
        }
    }
    for (int page : {-1, 8, 200}) {
        window.SetPage(page);
        EXPECT_EQ(window.GetPage(), CCityGateParchment::kNoPage) << page;
        EXPECT_TRUE(window.Caption().empty()) << page;
        EXPECT_TRUE(window.GetCloseButton().IsVisible()) << page;
        EXPECT_FALSE(window.GetAction().IsVisible()) << page;
        EXPECT_FALSE(window.GetAmountBox().IsVisible()) << page;
        for (int i = 0; i < CCityGateParchment::kRows; ++i) {
            EXPECT_FALSE(window.GetSellButton(i).IsVisible()) << page;
            EXPECT_FALSE(window.GetDeliverButton(i).IsVisible()) << page;
            EXPECT_FALSE(window.GetStepButton(i).IsVisible()) << page;
        }
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        EXPECT_TRUE(window.IsShown()) << "no page still leaves the window open";
    }
}

TEST_F(CityGateParchmentTest, TheStepButtonsAreOneChoice) {
    ASSERT_TRUE(ClickTheGate());
    CCityGateParchment& window = Window();
    window.SetPage(CCityGateParchment::kSalePage);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    EXPECT_EQ(window.GetStep(), 1);
    constexpr int kFive = 1, kAll = 3;
    test::ClickControl(window.GetStepButton(kAll));
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    EXPECT_EQ(window.GetStep(), CCityGateParchment::kAllStep);
    test::ClickControl(window.GetStepButton(kFive));
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    EXPECT_EQ(window.GetStep(), 5);
    for (int i = 0; i < CCityGateParchment::kSteps; ++i)
        EXPECT_EQ(window.GetStepButton(i).IsChecked(), i == kFive) << i;
    // A click on the checked button keeps it the choice.
    test::ClickControl(window.GetStepButton(kFive));
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    EXPECT_EQ(window.GetStep(), 5);
    EXPECT_TRUE(window.GetStepButton(kFive).IsChecked());
}

TEST_F(CityGateParchmentTest, TheGateIdlesUntilAnArmyComesThenShowsThePortcullisWhateverThePage) {
    ASSERT_TRUE(ClickTheGate());
    CCityGateParchment& window = Window();
    CInteriorPanel& panel = *FindWindow<CInteriorPanel>();
    ASSERT_EQ(panel.GetCurrentSet(), CCityGateMenu::kInteriorSet);
    // In peace the lantern burns, and within the first idle wait the
    // watchman or the banner stirs.
    ASSERT_TRUE(test::RunFramesUntil([&] {
        return panel.IsAnimationRunning(CCityGateParchment::kWatchmanScene) ||
               panel.IsAnimationRunning(CCityGateParchment::kBannerScene);
    }));
    EXPECT_TRUE(panel.IsAnimationRunning(CCityGateParchment::kLanternScene));
    EXPECT_FALSE(panel.IsAnimationRunning(CCityGateParchment::kPortcullisScene));
    window.SetPage(CCityGateParchment::kLoanPage);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    // An army comes before the town: the very next frame shows the
    // portcullis down and nothing else moving.
    CGameState& state = TheSession().MutableState();
    const auto town = static_cast<uint32_t>(window.GetTown());
    StartSiegeArmy(state, town, 0, 100, true);
    ASSERT_TRUE(state.world.GetTownGuard(town)->IsSiegeActive());
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    EXPECT_TRUE(panel.IsAnimationRunning(CCityGateParchment::kPortcullisScene));
    for (int scene : {CCityGateParchment::kLanternScene, CCityGateParchment::kWatchmanScene,
                      CCityGateParchment::kBannerScene})
        EXPECT_FALSE(panel.IsAnimationRunning(scene)) << scene;
}

} // namespace
} // namespace velmora
