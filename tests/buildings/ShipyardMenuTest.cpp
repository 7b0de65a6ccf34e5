// The shipyard's menu on the small game with a stand-in window: the column
// of a yard that only repairs, the buttons that follow the player's ships in
// port, the yard's dates and lines while a ship is built and after, and the
// menu opened for a ship starting on the repairs.
#include "buildings/BuildingKit.h"
#include "buildings/BuildingTexts.h"
#include "buildings/ShipyardMenu.h"
#include "common/Cp1252.h"
#include "rules/Shipyard.h"
#include "ships/Ship.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {
namespace {

using YardPages = CShipyardMenu;

class ShipyardMenuTest : public test::BuildingMenuFixture {
protected:
    void SetUp() override {
        BuildingMenuFixture::SetUp();
        // The player's ships lie elsewhere; the yard builds every class.
        CGameState& s = State();
        for (uint16_t i = Me().firstShip; CShip* ship = s.ships.GetShip(i); i = ship->nextOfOwner) ship->town = 4;
        Town().buildingFlags |= TownBuildings::kShipOnSlipway | TownBuildings::kMarketOpen;
        Town().situation &= ~TownSituation::kNoLargeShips;
        Town().production[1].workers = 20;
        Make(menu, window);
    }
    CTown& Town() { return *State().world.GetTown(0); }
    CMerchant& Me() { return *State().world.GetMerchant(uint16_t(State().seat.localMerchant)); }
    std::vector<std::string> DrawnTexts() {
        test::RecordingPainter painter;
        menu.Draw(0, Point3{});
        std::vector<std::string> out;
        for (const auto& t : painter.texts) out.push_back(t.text);
        return out;
    }
    static bool Has(const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    CShipyardMenu menu;
    test::StubBuildingParchment window;
};

TEST_F(ShipyardMenuTest, AYardThatOnlyRepairsShowsFourButtonsWithoutGaps) {
    for (bool builds : {false, true}) {
        if (builds) Town().buildingFlags |= TownBuildings::kShipOnSlipway;
        else Town().buildingFlags &= ~TownBuildings::kShipOnSlipway;
        ASSERT_NO_FATAL_FAILURE(OpenFromTown(menu));
        std::vector<int> shown;
        for (int i = 0; i < YardPages::kPageButtons; ++i)
            if (menu.GetButton(i).IsVisible()) shown.push_back(i);
        const std::vector<int> expected = builds ? std::vector<int>{0, 1, 2, 3, 4, 5} : std::vector<int>{0, 3, 4, 5};
        EXPECT_EQ(shown, expected) << builds;
        const int h = menu.GetButton(0).GetHeight();
        for (size_t k = 1; k < shown.size(); ++k)
            EXPECT_EQ(menu.GetButton(shown[k]).GetY() - menu.GetButton(shown[k - 1]).GetY(), h + h / 4 - 2) << k;
        // The free yard says so only where it builds.
        EXPECT_EQ(Has(DrawnTexts(), std::string("El astillero está libre."_cp)), builds);
        window.Close();
        Settle(menu);
    }
}

TEST_F(ShipyardMenuTest, RepairImproveAndNameFollowThePlayersShipsInPort) {
    ASSERT_NO_FATAL_FAILURE(OpenFromTown(menu));
    EXPECT_FALSE(menu.GetButton(YardPages::kRename).IsEnabled());
    EXPECT_FALSE(menu.GetButton(YardPages::kRepair).IsEnabled());
    EXPECT_FALSE(menu.GetButton(YardPages::kUpgrade).IsEnabled());
    for (int b : {YardPages::kOrder, YardPages::kContracts, YardPages::kRepairList}) EXPECT_TRUE(menu.GetButton(b).IsEnabled()) << b;
    // A sound ship comes in: she can be renamed, not repaired.
    const uint16_t ship = test::AddFleetShip(State(), uint8_t(State().seat.localMerchant), 0, "Halcon", 0);
    Frame(menu);
    EXPECT_TRUE(menu.GetButton(YardPages::kRename).IsEnabled());
    EXPECT_FALSE(menu.GetButton(YardPages::kRepair).IsEnabled());
    // Damaged, she is for the yard's repairs.
    State().ships.GetShip(ship)->hull = 400;
    Frame(menu);
    EXPECT_TRUE(menu.GetButton(YardPages::kRepair).IsEnabled());
    // She sails: nothing more for her.
    State().ships.GetShip(ship)->town = 3;
    Frame(menu);
    EXPECT_FALSE(menu.GetButton(YardPages::kRename).IsEnabled());
    EXPECT_FALSE(menu.GetButton(YardPages::kRepair).IsEnabled());
}

TEST_F(ShipyardMenuTest, AFinishedShipChangesTheDatesAndTheTextInTheNextFrame) {
    CGameState& s = State();
    uint16_t ship = kNoShip;
    Town().shipyardBytes = {};
    // The market holds the yard's materials.
    Town().stock.fill(1'000'000);
    ASSERT_TRUE(OrderShip(s, Town(), uint16_t(s.seat.localMerchant), 0, true, &ship));
    ASSERT_NO_FATAL_FAILURE(OpenFromTown(menu));
    EXPECT_EQ(menu.GetShipUnderConstruction(), ship);
    EXPECT_EQ(menu.GetFinishTick(), GetShipyardWaitDays(s, Town(), ship));
    EXPECT_EQ(menu.GetFinishDate().empty(), false);
    std::vector<std::string> texts = DrawnTexts();
    EXPECT_TRUE(Has(texts, std::string("El astillero estará libre el"_cp) + " " + menu.GetFreeDate() + "."));
    EXPECT_TRUE(Has(texts, std::string("En construcción"_cp)));
    EXPECT_TRUE(Has(texts, std::string("Finalización el"_cp) + " " + menu.GetFinishDate()));
    // Built for Hinrich Vos.
    uint8_t first = 0, family = 0;
    ASSERT_TRUE(s.names.AddCustomName(&first, &family, 0, true));
    s.names.SetCustomName(0, first, "Hinrich");
    s.names.SetCustomName(2, family, "Vos");
    Me().firstNameIndex = first;
    Me().familyNameIndex = family;
    EXPECT_EQ(menu.ConstructionLine(), "goleta para H. Vos");
    // The ship leaves the slipway.
    Town().shipyardOrderHead = s.ships.GetShip(ship)->next;
    Frame(menu);
    EXPECT_EQ(menu.GetShipUnderConstruction(), kNoShip);
    texts = DrawnTexts();
    EXPECT_TRUE(Has(texts, std::string("El astillero está libre."_cp)));
    EXPECT_FALSE(Has(texts, std::string("En construcción"_cp)));
}

TEST_F(ShipyardMenuTest, OpenedForAShipItStartsOnTheRepairsOpenedPlainOnNoPage) {
    ASSERT_NO_FATAL_FAILURE(OpenFromTown(menu));
    EXPECT_TRUE(window.pages.empty());
    EXPECT_EQ(menu.GetSelectedPage(), CBuildingMenu::kNoPage);
    window.Close();
    Settle(menu);
    static const int forShip = 0;
    menu.PrepareOpen();
    menu.ToggleSelf(&forShip);
    Settle(menu);
    ASSERT_EQ(menu.GetSlideState(), CMenuBase::kOpen);
    EXPECT_EQ(window.pages, std::vector<int>{YardPages::kRepair});
    EXPECT_EQ(menu.GetSelectedPage(), YardPages::kRepair);
    EXPECT_TRUE(menu.GetButton(YardPages::kRepair).IsChecked());
    EXPECT_FALSE(panel.IsUncovered());
    // The repairs stay chosen; no second request.
    Frame(menu);
    EXPECT_EQ(window.pages, std::vector<int>{YardPages::kRepair});
}

} // namespace
} // namespace velmora
