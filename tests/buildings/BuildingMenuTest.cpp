// The building menus on a fake game clock with the real slide, interior
// picture and sound manager: what unrolling opens and in which order, page
// buttons asking their window for a page once, closing from the window, and
// the rules of the bath, bank, church, stables and smithy menus.
#include "buildings/BankMenu.h"
#include "buildings/BarnMenu.h"
#include "buildings/BathMenu.h"
#include "buildings/BuildingKit.h"
#include "buildings/ChurchMenu.h"
#include "buildings/SmithyMenu.h"
#include "common/Cp1252.h"
#include "ui/WindowRegistry.h"
#include "world/Kontor.h"
#include "world/Random.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {
namespace {

using test::StubBuildingParchment;

// A building of four pages with the market hall's picture and tune.
class FourPageMenu : public CBuildingMenu {
public:
    FourPageMenu() : CBuildingMenu(4, true, true) {}

protected:
    std::string GetTitle() const override { return "Casa"; }
    std::string GetCaption(int i) const override { return "Página " + std::to_string(i); }
    int GetInteriorSet() const override { return 5; }
    // The index 1 is what the tests later ask about with IsAnimationRunning(1), so the two must
    // stay the same.
    void StartOpeningAnimations() override { FindWindow<CInteriorPanel>()->StartAnimation(1, false); }
};

// Adds nothing of its own but a suite name: the panel, the sound manager and helpers such as Make,
// Press and Settle are inherited.
class BuildingMenuTest : public test::BuildingMenuFixture {};

TEST_F(BuildingMenuTest, UnrollingHangsThePictureStartsItsScenesAndTuneThenOpensTheWindow) {
    FourPageMenu menu;
    StubBuildingParchment window;
    Make(menu, window);
    // A fatal assertion inside a helper ends just that helper. The macro ends the test as well, so
    // the checks below do not run on a menu that failed to open.
    ASSERT_NO_FATAL_FAILURE(OpenFromTown(menu));
    EXPECT_EQ(window.opened, 1);
    // The window came last: the picture and the muffled sound were there.
    EXPECT_TRUE(window.panelShownAtOpen);
    EXPECT_TRUE(window.filterOnAtOpen);
    EXPECT_TRUE(panel.IsVisible());
    EXPECT_EQ(panel.GetCurrentSet(), 5);
    EXPECT_TRUE(panel.IsAnimationRunning(1));
    EXPECT_TRUE(sm.IsBuildingMusicActive());
    EXPECT_TRUE(window.IsShown());
    // Opening chooses no page; the window stays on kNoPage until a button is pressed.
    EXPECT_EQ(window.GetPage(), CBuildingParchment::kNoPage);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(menu.GetButton(i).IsVisible()) << i;
        EXPECT_TRUE(menu.GetButton(i).IsEnabled()) << i;
    }
}

TEST_F(BuildingMenuTest, APageButtonAsksForItsPageOnceAndPressedAgainNothing) {
    FourPageMenu menu;
    StubBuildingParchment window;
    Make(menu, window);
    ASSERT_NO_FATAL_FAILURE(OpenFromTown(menu));
    Press(menu, 3);
    // Two frames on purpose: the first lets the press reach the window, the second would turn the
    // list into {3, 3} if the menu asked again on each frame.
    Frame(menu);
    Frame(menu);
    EXPECT_EQ(window.pages, std::vector<int>{3});
    // The first page chosen veils the picture.
    EXPECT_FALSE(panel.IsUncovered());
    // Pressed again, the button stays down and nothing more is asked.
    Press(menu, 3);
    Frame(menu);
    EXPECT_TRUE(menu.GetButton(3).IsChecked());
    EXPECT_EQ(window.pages, std::vector<int>{3});
    // Another page: its button alone is down.
    Press(menu, 1);
    Frame(menu);
    // The list keeps the whole history in order, so the earlier 3 stays in front of the new 1.
    EXPECT_EQ(window.pages, (std::vector<int>{3, 1}));
    EXPECT_TRUE(menu.GetButton(1).IsChecked());
    EXPECT_FALSE(menu.GetButton(3).IsChecked());
    EXPECT_EQ(menu.GetSelectedPage(), 1);
}

TEST_F(BuildingMenuTest, ClosingTheWindowRollsTheMenuUpAndEndsPictureScenesAndTune) {
    FourPageMenu menu;
    StubBuildingParchment window;
    Make(menu, window);
    ASSERT_NO_FATAL_FAILURE(OpenFromTown(menu));
    window.Close();
    EXPECT_FALSE(window.IsShown());
    // The menu has to be closing before another frame runs; Settle then carries the slide to its
    // end.
    EXPECT_EQ(menu.GetSlideState(), CMenuBase::kClosing);
    Settle(menu);
    EXPECT_EQ(menu.GetSlideState(), CMenuBase::kClosed);
    EXPECT_FALSE(panel.IsVisible());
    EXPECT_FALSE(panel.IsAnimationRunning(1));
    EXPECT_FALSE(sm.IsLowPassFilterOn());
    EXPECT_FALSE(sm.IsBuildingMusicActive());
    EXPECT_EQ(menu.GetSelectedPage(), CBuildingMenu::kNoPage);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(menu.GetButton(i).IsVisible()) << i;
}

TEST_F(BuildingMenuTest, AMenuWithoutItsWindowRollsUpAgain) {
    FourPageMenu menu;
    // Make takes a window, and this menu must have none, so loading, sizing and preparing are done
    // by hand.
    menu.Load(CMenuBase::kScript, 0);
    menu.SetSize(kMenuWidth, kMenuHeight, 0);
    menu.PrepareOpen();
    menu.ToggleSelf(nullptr);
    // Remembers that the slide was seen opening. Without it, a menu that never moved would be
    // kClosed too and pass for one that rolled up again.
    bool unrolled = false;
    // The limit of 200 frames makes a menu that stays open fail the checks below instead of
    // hanging the test.
    for (int i = 0; i < 200; ++i) {
        Frame(menu);
        unrolled |= menu.GetSlideState() == CMenuBase::kOpening;
        if (unrolled && menu.GetSlideState() == CMenuBase::kClosed) break;
    }
    EXPECT_TRUE(unrolled);
    EXPECT_EQ(menu.GetSlideState(), CMenuBase::kClosed);
    EXPECT_FALSE(sm.IsLowPassFilterOn());
    EXPECT_FALSE(panel.IsVisible());
}

// Bath: the people in the bath stay for a day after the player left.
TEST_F(BuildingMenuTest, TheBathKeepsItsCouncillorsForADayThenDrawsAnew) {
    CBathMenu bath;
    StubBuildingParchment window;
    Make(bath, window);
    CWorld& world = State().world;
    const uint32_t start = world.tick;
    // Before the first opening the town has no councillors bathing, and its renewal is already set
    // one stay ahead.
    EXPECT_EQ(bath.GetMask(0), CBathMenu::kBathOnly);
    EXPECT_EQ(bath.GetRenewalTick(0), start + CBathMenu::kStayTicks);
    // The masks each councillor's 7 in 100 gives for a seed.
    auto expected = [](uint32_t seed) {
        // A generator of its own replays the draws without disturbing InterfaceRand. It matches
        // the menu only if both draw once per councillor in the same order. With councillors 0 and
        // 2 present, 2 and 8 are added to kBathOnly.
        CRand r;
        r.Seed(seed);
        uint8_t mask = CBathMenu::kBathOnly;
        for (int c = 0; c < 4; ++c)
            if (r.Next() % 100 < CBathMenu::kPresencePercent) mask = static_cast<uint8_t>(mask | (2 << c));
        return mask;
    };
    // The seed must bring in at least one councillor, or the new mask would equal the old one and
    // a missing draw would go unnoticed.
    uint32_t seed = 1;
    while (expected(seed) == CBathMenu::kBathOnly) ++seed;
    // 300 ticks lie past the first renewal at start + kStayTicks, so this opening draws. The 200
    // ticks used further down must stay within one stay; both numbers depend on the length of
    // kStayTicks.
    world.tick = start + 300;
    InterfaceRand().Seed(seed);
    ASSERT_NO_FATAL_FAILURE(OpenFromTown(bath));
    const uint8_t mask = bath.GetMask(0);
    EXPECT_EQ(mask, expected(seed));
    // Bit b of the mask decides button b: bit 0 is the bath itself, bits 1 to 4 are councillors 0
    // to 3.
    for (int b = 0; b < 5; ++b) EXPECT_EQ(bath.GetButton(b).IsVisible(), ((mask >> b) & 1) != 0) << b;
    const CTown& town = *world.GetTown(0);
    // All four names are compared, so a councillor who is absent has his name on the hidden button
    // too.
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(bath.GetButton(c + 1).GetText(), std::string(State().names.GetFamilyName(town.councilFamilyName[c])));
    // The player leaves; within the day the same people are there.
    window.Close();
    Settle(bath);
    EXPECT_EQ(bath.GetRenewalTick(0), start + 300 + CBathMenu::kStayTicks);
    world.tick = start + 300 + 200;
    // The other seed must give a different mask. If the menu wrongly drew again within the day,
    // the people would then change and the check would catch it.
    uint32_t other = seed + 1;
    while (expected(other) == mask) ++other;
    InterfaceRand().Seed(other);
    ASSERT_NO_FATAL_FAILURE(OpenFromTown(bath));
    EXPECT_EQ(bath.GetMask(0), mask);
    window.Close();
    Settle(bath);
    // A day after leaving the bath is peopled anew.
    world.tick += CBathMenu::kStayTicks + 1;
    // Seeded again so that the menu's first draw is the first draw of expected(other), whatever
    // was taken from the generator in between.
    InterfaceRand().Seed(other);
    ASSERT_NO_FATAL_FAILURE(OpenFromTown(bath));
    EXPECT_EQ(bath.GetMask(0), expected(other));
    EXPECT_TRUE(bath.GetButton(0).IsVisible());
}

TEST_F(BuildingMenuTest, TheBanksGrantedLoansSitBetweenLoansAndSharesAndAskForPageFive) {
    CBankMenu bank;
    StubBuildingParchment window;
    Make(bank, window);
    ASSERT_NO_FATAL_FAILURE(OpenFromTown(bank));
    // Button indices from top to bottom: button 5 hangs in the fourth row, between 2 and 3.
    std::vector<int> rows = {0, 1, 2, 5, 3, 4};
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_LT(bank.GetButton(rows[i - 1]).GetY(), bank.GetButton(rows[i]).GetY()) << rows[i];
    const int step = bank.GetButton(1).GetY() - bank.GetButton(0).GetY();
    // One button and half a button of gap, the half rounded down: a height of 25 would give 25 +
    // 12 = 37.
    EXPECT_EQ(step, kButtonHeight + kButtonHeight / 2);
    EXPECT_EQ(bank.GetButton(5).GetY() - bank.GetButton(2).GetY(), step);
    Press(bank, 5);
    Frame(bank);
    // The page asked for follows the button's index, 5, and not its place in the column.
    EXPECT_EQ(window.pages, std::vector<int>{5});
    EXPECT_EQ(panel.GetCoverOffset(), CBankMenu::kVeilLine);
}

TEST_F(BuildingMenuTest, TheChurchWithoutAMarketOffersNoFoodAndWaitsForThePrayer) {
    CChurchMenu church;
    StubBuildingParchment window;
    Make(church, window);
    // Cleared after Make, so the menu has to look at the market when it opens and not when it is
    // set up.
    State().world.GetTown(0)->buildingFlags &= ~TownBuildings::kMarketOpen;
    ASSERT_NO_FATAL_FAILURE(OpenFromTown(church));
    EXPECT_FALSE(church.GetButton(CChurchMenu::kFoodButton).IsVisible());
    EXPECT_FALSE(church.GetButton(CChurchMenu::kFoodButton).IsEnabled());
    // The gold button takes the food button's row.
    const int step = church.GetButton(3).GetY() - church.GetButton(2).GetY();
    // From button 0 to button 2 is a single step; a row left empty for the hidden food button
    // would make it two.
    EXPECT_EQ(church.GetButton(2).GetY() - church.GetButton(0).GetY(), step);
    // The prayer: heard, the window on its first page, no button left down,
    // every button waiting until the prayer ends.
    Press(church, CChurchMenu::kPrayButton);
    Frame(church);
    EXPECT_TRUE(sm.IsSample7100Playing());
    EXPECT_EQ(window.pages, std::vector<int>{0});
    EXPECT_TRUE(panel.IsUncovered());
    Frame(church);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(church.GetButton(i).IsChecked()) << i;
        EXPECT_FALSE(church.GetButton(i).IsEnabled()) << i;
    }
    // Silencing the samples ends the prayer at once; the next frame finds it over and gives the
    // buttons back.
    sm.StopAllSamples();
    Frame(church);
    for (int i : {0, 2, 3}) EXPECT_TRUE(church.GetButton(i).IsEnabled()) << i;
    // The end of the prayer must not enable the food button along with the rest, as the market is
    // still closed.
    EXPECT_FALSE(church.GetButton(CChurchMenu::kFoodButton).IsEnabled());
    // A gift's page veils the picture below its line.
    Press(church, 2);
    Frame(church);
    EXPECT_EQ(window.pages, (std::vector<int>{0, 2}));
    EXPECT_FALSE(panel.IsUncovered());
    EXPECT_EQ(panel.GetCoverOffset(), CChurchMenu::kVeilLine);
}

TEST_F(BuildingMenuTest, TheStablesSayWhyTheLandRouteIsClosed) {
    const std::string partner = "Lubeca";
    // Status 0 is an open route and has no text. 1 and 3 speak of the player's own town, 2 and 4
    // put in the partner's name.
    EXPECT_EQ(CBarnMenu::ReasonText(0, partner), "");
    // The accented letters are single bytes in code page 1252, so the expected text needs _cp to
    // compare equal.
    EXPECT_EQ(CBarnMenu::ReasonText(1, partner), std::string("\\c\\f1_La caballeriza está todavía en construcción."_cp));
    EXPECT_EQ(CBarnMenu::ReasonText(2, partner),
              std::string("\\c\\f1_La caballeriza de la ciudad de Lubeca está todavía en construcción."_cp));
    EXPECT_EQ(CBarnMenu::ReasonText(3, partner),
              std::string("\\c\\f1_La ciudad está sitiada, por lo que es imposible utilizar las rutas comerciales "
                          "terrestres."_cp));
    EXPECT_EQ(CBarnMenu::ReasonText(4, partner),
              std::string("\\c\\f1_La ciudad de Lubeca está sitiada, por lo que es imposible utilizar las rutas "
                          "comerciales terrestres."_cp));
}

TEST_F(BuildingMenuTest, TheStablesButtonShowsWhileTheRouteIsOpenAndAChangeResetsTheWindow) {
    // Towns 0 and 1 at the two ends of a land route, each with stables.
    CWorld& world = State().world;
    // Land routes name towns by their table index, so giving towns 0 and 1 the two ends of the
    // first route joins them on whatever map is loaded.
    world.townTableIndex[0] = kLandRoutes[0].townA;
    world.townTableIndex[1] = kLandRoutes[0].townB;
    for (uint32_t t : {0u, 1u}) {
        CTown& town = *world.GetTown(t);
        const uint16_t item = town.AllocBuildingItem();
        ASSERT_NE(item, kNoBuilding);
        town.buildings[item].kind = 39;
        // The old head must be stored in the new item before publicHead is overwritten, or the
        // town's other public buildings drop out of the list.
        town.buildings[item].next = town.publicHead;
        town.publicHead = item;
    }
    CBarnMenu barn;
    StubBuildingParchment window;
    Make(barn, window);
    ASSERT_NO_FATAL_FAILURE(OpenFromTown(barn));
    Frame(barn);
    EXPECT_EQ(barn.GetRouteStatus(), 0);
    EXPECT_TRUE(barn.GetButton(0).IsVisible());
    world.GetTown(1)->situation |= TownSituation::kSiege;
    Frame(barn);
    EXPECT_EQ(barn.GetRouteStatus(), 4);
    EXPECT_FALSE(barn.GetButton(0).IsVisible());
    // The change from status 0 to 4 sends the window back to no page. The next frame, with the
    // status unchanged, must add no second request.
    EXPECT_EQ(window.pages, std::vector<int>{CBuildingParchment::kNoPage});
    Frame(barn);
    EXPECT_EQ(window.pages.size(), 1u);
    world.GetTown(1)->situation &= ~TownSituation::kSiege;
    Frame(barn);
    EXPECT_TRUE(barn.GetButton(0).IsVisible());
    // Lifting the siege is a change as well, hence the second request.
    EXPECT_EQ(window.pages.size(), 2u);
}

TEST_F(BuildingMenuTest, TheSmithyServesOfficesTheMayorAndTheAldermanWithAnOffice) {
    CGameState& state = State();
    CWorld& world = state.world;
    const uint32_t me = state.seat.localMerchant;
    CTown& town = *world.GetTown(0);
    // The game may or may not give the player an office here, so the expectations are written in
    // terms of this value.
    const bool office = world.FindKontor(uint16_t(me), 0) != nullptr;
    struct Case {
        bool mayor, alderman;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
        town.mayor = c.mayor ? uint8_t(me) : 0xFE;
        world.aldermanMerchant = c.alderman ? uint8_t(me) : 0xFF;
        // Neither post matters for ship weapons: the answer is the same in all three cases.
        EXPECT_EQ(CSmithyMenu::MayUse(state, CSmithyMenu::kShipWeaponsButton, me, 0), office);
        // A mayor needs no office, an alderman does: without an office the case {false, true}
        // gives false.
        EXPECT_EQ(CSmithyMenu::MayUse(state, CSmithyMenu::kHandWeaponsButton, me, 0),
                  c.mayor || (office && c.alderman))
            << c.mayor << c.alderman;
    }
    // A town where he keeps no office: ship weapons no, the alderman's hand
    // weapons no; as mayor yes.
    int without = -1;
    for (uint32_t t = 0; t < world.GetTownCount() && without < 0; ++t)
        if (!world.FindKontor(uint16_t(me), uint16_t(t))) without = int(t);
    // The search leaves -1 if he has an office in every town, and -1 must not be used as a town
    // index below.
    ASSERT_GE(without, 0);
    // He is made alderman so that the refusal of hand weapons can come from nothing but the
    // missing office.
    world.aldermanMerchant = uint8_t(me);
    EXPECT_FALSE(CSmithyMenu::MayUse(state, CSmithyMenu::kShipWeaponsButton, me, without));
    EXPECT_FALSE(CSmithyMenu::MayUse(state, CSmithyMenu::kHandWeaponsButton, me, without));
    world.GetTown(uint32_t(without))->mayor = uint8_t(me);
    EXPECT_TRUE(CSmithyMenu::MayUse(state, CSmithyMenu::kHandWeaponsButton, me, without));
    EXPECT_FALSE(CSmithyMenu::MayUse(state, CSmithyMenu::kHandWeaponsButton, 0xFFFF, 0));
    // The menu enables its buttons by these rules once it has opened.
    CSmithyMenu smithy;
    StubBuildingParchment window;
    Make(smithy, window);
    // Town 0 may be the very town he was just made mayor of. With both posts cleared, the hand
    // weapons button has to be off whether he has an office or not.
    town.mayor = 0xFE;
    world.aldermanMerchant = 0xFF;
    ASSERT_NO_FATAL_FAILURE(OpenFromTown(smithy));
    EXPECT_EQ(smithy.GetButton(0).IsEnabled(), office);
    EXPECT_FALSE(smithy.GetButton(1).IsEnabled());
    // Unlike the four-page menu, the smithy opens without hanging a picture.
    EXPECT_FALSE(panel.IsVisible());
}

} // namespace
} // namespace velmora
