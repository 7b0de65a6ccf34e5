// The windows that stand over the town view, at each screen size the game
// offers: a letter, the market and the town's information each lie inside
// the town view and are centred on it, never in the screen's top-left
// corner nor under the side menus.
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameScreen.h"
#include "kit/SmallGame.h"
#include "parchments/DialogParchment.h"
#include "parchments/TownInfoDialog.h"
#include "parchments/TradeParchment.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "townview/LightningView.h"
#include "ui/WindowRegistry.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace velmora {
namespace {

class WindowsInTownView : public test::DataSetGameFixture, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    WindowsInTownView() {
        screenWidth = GetParam().first;
        screenHeight = GetParam().second;
    }
    static CGameState& State() { return TheSession().MutableState(); }
    static uint8_t Local() { return static_cast<uint8_t>(State().seat.localMerchant); }
    static uint8_t Home() { return State().world.GetMerchant(Local())->homeTown; }

    // The window lies inside the view, its middle on the view's middle
    // (the parchments snap their left edge to 4 pixels).
    static void ExpectCentredIn(const CDrawable& window, const Rect& view, const char* what) {
        SCOPED_TRACE(what);
        const Rect area = window.ScreenArea();
        EXPECT_GE(area.left, view.left);
        EXPECT_GE(area.top, view.top);
        EXPECT_LE(area.right, view.right);
        EXPECT_LE(area.bottom, view.bottom);
        EXPECT_NEAR(area.left + area.right, view.left + view.right, 8);
        EXPECT_NEAR(area.top + area.bottom, view.top + view.bottom, 2);
    }
    // A frame of the screen among the test's output, for a look by eye.
    void Shot(const std::string& window) {
        for (int i = 0; i < 10; ++i) ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        Grab("in_view_" + window + "_" + std::to_string(screenWidth) + ".png");
    }
};

TEST_P(WindowsInTownView, ALetterTheMarketAndTheTownInformationStandInTheMiddleOfTheView) {
    ASSERT_TRUE(InitAtScreenSize());
    ASSERT_NE(FindWindow<CLightningView>(), nullptr);
    const Rect view = CGameScreen::TownViewArea();
    ASSERT_EQ(view, FindWindow<CLightningView>()->ScreenArea());
    ASSERT_LT(view.Width(), screenWidth) << "the side menus take the right of the screen";

    // The newest unread letter, as the messages button opens it.
    State().letters.Clear();
    CLetter letter = CLetter::OfWords(BRIEFSINN_SEESCHLACHTTEXT, 0, 0, 0);
    letter.SetTextBlock("Una batalla en el mar.");
    State().letters.PostLetter(Local(), letter);
    CLetter& posted = *State().letters.GetLetter(State().letters.ListOf(Local()).front());
    posted.month = static_cast<uint8_t>(posted.month | CLetter::kUnread);
    GameView().ShowFirstUnread();
    CDialogParchment& text = *FindWindow<CDialogParchment>();
    ASSERT_TRUE(text.IsShown()) << "no letter shown";
    ExpectCentredIn(text, view, "the letter");
    text.Close();

    // The market of the home town for a ship lying there.
    const uint16_t ship = test::AddFleetShip(State(), Local(), Home(), "Santa Ana", kShipIdle, 1);
    CTradeParchment& market = *FindWindow<CTradeParchment>();
    market.OpenFor(CTradeParchment::kTownShip, ship, Home());
    ASSERT_TRUE(market.IsShown()) << "no market window";
    ExpectCentredIn(market, view, "the market");
    Shot("market");
    market.Close();

    // The town's information, as a click on the town hall opens it.
    CTownInfoDialog& info = *FindWindow<CTownInfoDialog>();
    info.OpenFor(Home(), false);
    ASSERT_TRUE(info.IsShown()) << "no town information";
    ExpectCentredIn(info, view, "the town's information");
    Shot("town_information");
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, WindowsInTownView,
                         ::testing::Values(std::pair{800, 600}, std::pair{1024, 768}, std::pair{1920, 1080}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

} // namespace
} // namespace velmora
