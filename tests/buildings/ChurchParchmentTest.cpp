// The cathedral's window in a one-player game on the generated data set:
// food from the office and the ships in port for the town's poor, money for
// the redecoration and the enlargement, the thanks, and the interior's
// decorations following the donation level. Every command the window queues
// is read back from the session and run through the game's own handlers.
#include "2DLib/FrameClock.h"
#include "2DLib/ResourceTable.h"
#include "buildings/ChurchMenu.h"
#include "buildings/ChurchParchment.h"
#include "buildings/WindowKit.h"
#include "common/Cp1252.h"
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "kit/GraphicsLibrary.h"
#include "rules/ChurchCommands.h"
#include "rules/GameCommand.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "townview/InteriorAnimation.h"
#include "townview/InteriorPanel.h"
#include "ui/FrontEnd.h"
#include "ui/WindowRegistry.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <string>
#include <vector>

namespace velmora {
namespace {

// Each test changes the session's world directly, works the window through its controls and
// updates, takes the queued commands back and, where the outcome matters, runs them through
// Execute. Commands are read back rather than run on their own, so a test can look at the window
// both before and after the game has acted. The pointers kept here reach into the live world, so a
// value written through them counts from the window's next update.
class ChurchParchmentTest : public test::DataSetGameFixture {
protected:
    void SetUp() override {
        test::DataSetGameFixture::SetUp();
        ASSERT_TRUE(screen.Init());
        ASSERT_NE(FindWindow<CChurchParchment>(), nullptr);
        CGameState& state = State();
        player = static_cast<uint16_t>(state.seat.localMerchant);
        me = state.world.GetMerchant(player);
        ASSERT_NE(me, nullptr);
        // The town number is signed and negative when no town is shown. It is checked before the
        // cast below, which would turn -1 into a huge index.
        ASSERT_TRUE(FindWindow<CLightningView>() && FindWindow<CLightningView>()->GetTown() >= 0);
        town = state.world.GetTown(static_cast<uint32_t>(FindWindow<CLightningView>()->GetTown()));
        ASSERT_NE(town, nullptr);
        office = state.world.FindKontor(player, town->index, true);
        ASSERT_NE(office, nullptr);
        // Enough cash that gold asked for in a test is not cut by accident; a test about the limit
        // sets its own sum.
        me->cash = 100000;
        // An open market that wants the food: a gift of it is worth something.
        town->buildingFlags |= TownBuildings::kMarketOpen;
        for (int good : church::kRowGoods) town->thresholds[good] = {20000, 40000, 60000, 80000};
        window().SetSession(&TheSession());
        // The options are global and outlive the fixture, so the value is kept here and put back
        // in TearDown. Otherwise one test's detail setting would leak into the next.
        m_details = g_GameOptions.details;
        // Throws away whatever the set-up queued, so that a test's first read holds its own
        // commands alone.
        test::TakeSentCommands();
    }
    void TearDown() override {
        g_GameOptions.details = m_details;
        test::DataSetGameFixture::TearDown();
    }

    CChurchParchment& window() { return *FindWindow<CChurchParchment>(); }
    CGameState& State() { return TheSession().MutableState(); }
    // Runs a queued command through the game's own check and handler.
    bool Execute(CGameCommand cmd) {
        // The command came in by value, so stamping the host as its sender leaves the caller's
        // copy as the window queued it. A command the check refuses never reaches the handler, and
        // the false result makes the calling test fail.
        cmd.sender = kHostSlot;
        if (!GameCommandTable().Accepts(State(), cmd)) return false;
        ExecuteCommand(State(), cmd);
        return true;
    }
    // Closing first gives a fresh opening even when the window already stands open, which matters
    // because amounts stay with their pages while it does. A failed assertion in here ends this
    // helper, not the test that called it.
    void OpenOn(int page) {
        window().Close();
        window().Open();
        ASSERT_TRUE(window().IsShown());
        window().SetPage(page);
        window().Update();
    }
    // The first update brings a newly set amount within its limits and enables the button; a click
    // before it would meet a button still shut. The second update lets the window act on the
    // click.
    void Donate() {
        window().Update();
        test::ClickControl(window().GetDonateButton());
        window().Update();
    }
    // A ship of the player's lying in the shown town.
    CShip& ShipInPort(const char* name) {
        // The fleet hands back an index, and the caller gets a reference to the ship itself, so
        // cargo written through it is what the window counts.
        const uint16_t i = test::AddFleetShip(State(), static_cast<uint8_t>(player), town->index, name, 0);
        return *State().ships.GetShip(i);
    }

    uint16_t player = 0;
    CMerchant* me = nullptr;
    CTown* town = nullptr;
    CKontor* office = nullptr;
    int m_details = 0;
};

TEST_F(ChurchParchmentTest, FoodFromTheOfficeAndThePortGoesToThePoorAndTheThanksFollow) {
    g_GameOptions.details = 0;  // the priest's thanks are a test of their own
    office->stock.fill(0);
    office->stock[0] = 7000;  // 3.5 loads of grain
    ShipInPort("Santa Ana").cargo[0] = 4000;
    OpenOn(CChurchParchment::kFeedPage);
    // At 2000 units to a load, 7000 in the office and 4000 aboard make 5.5 loads, of which the
    // five whole ones can be given.
    EXPECT_EQ(window().Available()[0], 5);
    EXPECT_EQ(window().GetStockField(0).GetText(), "5");
    EXPECT_TRUE(window().GetMoreButton(0).IsVisible());
    EXPECT_FALSE(window().GetMoreButton(1).IsEnabled()) << "no meat at hand";
    EXPECT_FALSE(window().GetDonateButton().IsEnabled()) << "nothing asked yet";

    // More than is at hand is lowered until the stock reads 0; the arrows
    // step by one within it.
    window().GetFoodBox(0).SetValue(40000);
    window().Update();
    EXPECT_EQ(window().GetFoodBox(0).m_value, 5);
    EXPECT_EQ(window().GetStockField(0).GetText(), "0");
    EXPECT_FALSE(window().GetMoreButton(0).IsEnabled());
    test::ClickControl(window().GetLessButton(0));
    window().Update();
    test::ClickControl(window().GetLessButton(0));
    window().Update();
    test::ClickControl(window().GetLessButton(0));
    window().Update();
    EXPECT_EQ(window().GetFoodBox(0).m_value, 2);
    EXPECT_EQ(window().GetStockField(0).GetText(), "3");

    Donate();
    const std::vector<CGameCommand> sent = test::TakeSentCommands();
    ASSERT_EQ(sent.size(), 1u);
    const auto gift = CommandAs<cmd::DonateGoods>(sent[0]);
    EXPECT_EQ(gift.merchant, player);
    EXPECT_EQ(gift.town, town->index);
    // Amounts travel as whole loads in the order of the rows, with zeros for foods not given.
    EXPECT_EQ(gift.Amounts(), (std::array<uint16_t, 5>{2, 0, 0, 0, 0}));
    // The command carries the weight capped at 255, while the window keeps the full figure.
    EXPECT_EQ(gift.weight, std::min(window().GiftWeight(), 255));
    // The window turns to its thanks as soon as the gift is queued, before the game has run the
    // command. The food box is emptied then too, so the same gift cannot be asked for twice by
    // mistake.
    EXPECT_EQ(window().GetPage(), CChurchParchment::kFeedThanksPage);
    EXPECT_FALSE(window().GetDonateButton().IsVisible());
    EXPECT_FALSE(window().GetFoodBox(0).IsVisible());
    EXPECT_EQ(window().GetFoodBox(0).m_value, 0);
    EXPECT_TRUE(window().IsGiftPending());
    EXPECT_EQ(window().Caption(), "Alimentar a los pobres");
    ASSERT_FALSE(window().PageLines().empty());
    // The wording depends on the weight, with 50 as the border. The expectation follows the
    // computed weight, so it holds on whichever side this gift falls.
    EXPECT_EQ(window().PageLines()[0], window().GiftWeight() >= 50
                                           ? std::string("Una donación extremadamente generosa."_cp)
                                           : std::string("Los mendigos de esta ciudad te dan las gracias"));

    // The game takes the office's loads first.
    ASSERT_TRUE(Execute(sent[0]));
    // Two loads of 2000 units off 7000 leave 3000, so the ship's grain was not needed.
    EXPECT_EQ(office->stock[0], 3000);
}

TEST_F(ChurchParchmentTest, TheRedecorationStepsByFiveHundredWithinTheCashAndReturnsToTheFirstPage) {
    // A sum that is no multiple of 500, so the last step up has to be a short one: 500, 1000, then
    // 1200 instead of 1500.
    me->cash = 1200;
    OpenOn(CChurchParchment::kRedecorationPage);
    EXPECT_TRUE(window().GetGoldBox().IsVisible());
    EXPECT_FALSE(window().GetFoodBox(0).IsVisible());
    EXPECT_FALSE(window().GetDonateButton().IsEnabled());
    for (int i = 0; i < 3; ++i) {
        test::ClickControl(window().GetPlusButton());
        window().Update();
    }
    EXPECT_EQ(window().GetGoldBox().m_value, 1200) << "the cash bounds the box";
    EXPECT_FALSE(window().GetPlusButton().IsEnabled());
    test::ClickControl(window().GetMinusButton());
    window().Update();
    // A step down takes 500 from the value as it stands, 1200 to 700, and does not snap to a round
    // multiple.
    EXPECT_EQ(window().GetGoldBox().m_value, 700);
    // The amount stays with the page while the window is open.
    window().SetPage(CChurchParchment::kExtensionPage);
    window().Update();
    // The enlargement page has its own amount, still 0, so the 700 must not show up here.
    EXPECT_EQ(window().GetGoldBox().m_value, 0);
    window().SetPage(CChurchParchment::kRedecorationPage);
    window().Update();
    EXPECT_EQ(window().GetGoldBox().m_value, 700);

    Donate();
    const std::vector<CGameCommand> sent = test::TakeSentCommands();
    ASSERT_EQ(sent.size(), 1u);
    // This page pays through FundProject, while the enlargement page sends DonateMoney; mixing
    // them up would put the gold to the wrong use.
    EXPECT_EQ(sent[0], ToCommand(cmd::FundProject{player, town->index, 700}));
    EXPECT_EQ(window().GetPage(), CChurchParchment::kNothingPage);
    EXPECT_EQ(window().GetGoldBox().m_value, 0);
    ASSERT_TRUE(Execute(sent[0]));
    EXPECT_EQ(me->cash, 500);

    // A rich merchant's box stops below a million.
    me->cash = 5'000'000;
    window().SetPage(CChurchParchment::kRedecorationPage);
    window().Update();
    window().GetGoldBox().SetValue(2'000'000);
    window().Update();
    EXPECT_EQ(window().GetGoldBox().m_value, church::kMostGold);
}

TEST_F(ChurchParchmentTest, TheEnlargementThanksByTheGiftAndAFinishedProjectOnlySaysSo) {
    // A fresh project gives the page a known status of 0, whatever the generated town had under
    // way.
    town->project = CTownProject{};
    OpenOn(CChurchParchment::kExtensionPage);
    EXPECT_EQ(window().ProjectStatus(), 0);
    EXPECT_TRUE(window().GetGoldBox().IsVisible());
    EXPECT_EQ(window().PageLines().size(), 5u);
    window().GetGoldBox().SetValue(5001);
    Donate();
    const std::vector<CGameCommand> sent = test::TakeSentCommands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], ToCommand(cmd::DonateMoney{player, town->index, 5001}));
    EXPECT_EQ(window().GetPage(), CChurchParchment::kExtensionThanksPage);
    // The level is worked out from the sum just given, and it picks the two lines of thanks.
    EXPECT_EQ(window().ThanksLevel(), 2);
    EXPECT_EQ(window().PageLines(), (std::vector<std::string>{std::string("Gracias por tu sobresaliente y generosa donación."_cp),
                                        std::string("Los habitantes de esta ciudad están entusiasmados."_cp)}));
    EXPECT_FALSE(window().GetGoldBox().IsVisible());
    EXPECT_FALSE(window().GetDonateButton().IsVisible());

    town->project.stage = CTownProject::kFinished;
    // The window still stands on the thanks page, so the enlargement page has to be chosen again
    // before the finished project can show.
    window().SetPage(CChurchParchment::kExtensionPage);
    window().Update();
    EXPECT_EQ(window().ProjectStatus(), 5);
    EXPECT_FALSE(window().GetGoldBox().IsVisible());
    EXPECT_FALSE(window().GetDonateButton().IsVisible());
    EXPECT_EQ(window().PageLines(),
              (std::vector<std::string>{std::string("No planeamos realizar más ampliaciones en nuestra catedral."_cp)}));
}

TEST_F(ChurchParchmentTest, TheDecorationsFollowTheDonationLevelAndThePriestOnlyWithDetails) {
    CInteriorPanel& panel = *FindWindow<CInteriorPanel>();
    // One donation level costs 2000 times the start level plus one. With a start level of 0 a step
    // is 2000, and a fund of 6000 gives level 3, which runs decorations 0, 1 and 2.
    const int32_t step = 2000 * (State().world.startLevel + 1);
    town->project.fund = 3 * step;  // donation level 3
    g_GameOptions.details = 0;
    OpenOn(CChurchParchment::kFeedPage);
    EXPECT_EQ(window().DonationLevel(), 3);
    for (int n = 0; n < CChurchParchment::kDecorations; ++n)
        EXPECT_EQ(panel.IsAnimationRunning(n), n < 3) << "decoration " << n;
    EXPECT_EQ(window().NavePicture(), CChurchParchment::kNavePicture);
    const CInteriorAnimation& priest = *FindWindow<CInteriorAnimation>();
    EXPECT_NE(priest.GetCurrentKind(), CChurchParchment::kPriestWaits) << "no scene without details";

    // The level falls: the decorations above it stop.
    town->project.fund = step;
    // A plain update has to be enough to stop decorations 1 and 2; the window is not reopened.
    window().Update();
    for (int n = 0; n < CChurchParchment::kDecorations; ++n)
        EXPECT_EQ(panel.IsAnimationRunning(n), n < 1) << "decoration " << n;

    g_GameOptions.details = 3;
    OpenOn(CChurchParchment::kRedecorationPage);
    EXPECT_EQ(priest.GetCurrentKind(), CChurchParchment::kPriestWaits);
}

// The nave picture as drawn: without details it shows whole, every pixel
// its own; with them the priest's frames take the hole they stand in.
TEST_F(ChurchParchmentTest, WithoutDetailsTheNaveShowsWholeAndWithThemThePriestTakesItsHole) {
    town->project = CTownProject{};
    int texture = 0;
    FrameRect r;
    // The lambda below reads the texture and the rectangle filled in here, so both must be valid
    // before it is called.
    ASSERT_TRUE(g_ResourceTable.GetFrame(CChurchParchment::kNavePicture, 0, &texture, r) && texture != 0);
    // The share of the nave's inner part, clear of the bars round it, that
    // shows the picture's own pixels.
    auto ownShare = [&] {
        constexpr int kBars = 16;
        const int x = window().GetX() + (window().GetWidth() - r.width) / 2;
        const int y = window().GetY() + CInteriorAnimation::kSceneTop;
        const int w = r.width - 2 * kBars, h = r.height - 2 * kBars;
        // The area is read from the screen once and then indexed row by row. A pixel counts as the
        // picture's own when its lower 24 bits match; the mask drops the top byte, which plays no
        // part in the colour.
        const std::vector<uint32_t> shown = FramePixels(x + kBars, y + kBars, w, h);
        int same = 0;
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
                same += ((shown[size_t(row * w + col)] ^ test::PixelAt(r.x + kBars + col, r.y + kBars + row, texture)) &
                         0xFFFFFF) == 0;
        return double(same) / double(w * h);
    };
    const CInteriorAnimation& priest = *FindWindow<CInteriorAnimation>();
    g_GameOptions.details = 0;
    OpenOn(CChurchParchment::kFeedPage);
    // One pixel in a hundred may differ before the nave no longer counts as whole.
    EXPECT_GT(ownShare(), 0.99);
    EXPECT_EQ(priest.GetLoadedFrames(), 0) << "no frames without details";

    g_GameOptions.details = 3;
    OpenOn(CChurchParchment::kFeedPage);
    ASSERT_EQ(priest.GetCurrentKind(), CChurchParchment::kPriestWaits);
    window().Update();
    ASSERT_GT(priest.GetLoadedFrames(), 0);
    EXPECT_LT(ownShare(), 0.5) << "the priest's scene covers most of the nave";
}

TEST_F(ChurchParchmentTest, ThePriestTurnsToThankOnlyFromTheStartOfHisWaitingAndBackAfterwards) {
    g_GameOptions.details = 3;
    town->project = CTownProject{};
    OpenOn(CChurchParchment::kExtensionPage);
    const CInteriorAnimation& priest = *FindWindow<CInteriorAnimation>();
    ASSERT_EQ(priest.GetCurrentKind(), CChurchParchment::kPriestWaits);
    // Moves the game clock on together with the update, because the scenes advance by that clock.
    auto frame = [&] {
        g_FrameClock.gameClock += 40;
        window().Update();
    };
    // Every frame of his scenes loaded, and well into his waiting.
    for (int i = 0; i < 400 && priest.GetCurrentFrame() == 0; ++i) frame();
    ASSERT_GT(priest.GetCurrentFrame(), 0) << "the waiting scene does not run";
    window().GetGoldBox().SetValue(1000);
    Donate();
    ASSERT_EQ(window().GetPage(), CChurchParchment::kExtensionThanksPage);
    EXPECT_EQ(priest.GetCurrentKind(), CChurchParchment::kPriestWaits) << "he finishes his waiting first";
    int waitingFrame = priest.GetCurrentFrame();
    for (int i = 0; i < 2000 && priest.GetCurrentKind() == CChurchParchment::kPriestWaits; ++i) {
        // Noted before each step, so after the loop it holds the last waiting frame shown before
        // he turned. Frame 0 means he had come round to the start of the scene.
        waitingFrame = priest.GetCurrentFrame();
        frame();
    }
    ASSERT_EQ(priest.GetCurrentKind(), CChurchParchment::kPriestThanks);
    EXPECT_EQ(waitingFrame, 0) << "he turned in the middle of his waiting";
    for (int i = 0; i < 2000 && priest.GetCurrentKind() == CChurchParchment::kPriestThanks; ++i) frame();
    EXPECT_EQ(priest.GetCurrentKind(), CChurchParchment::kPriestWaits);
    // The gift stays pending through the whole thanks and is cleared once he waits again, so the
    // thanks do not repeat.
    EXPECT_FALSE(window().IsGiftPending());
}

} // namespace
} // namespace velmora
