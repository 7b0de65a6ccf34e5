// The warehouse menu in the small one-player game on the generated data
// set: the owner's warehouses, those being built and their weekly cost with
// the guards', and the menu going when its warehouse goes.
#include "buildings/WarehouseMenu.h"

#include "buildings/HouseMenuKit.h"
#include "ui/WindowRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

using Cmd = CGameCommand;
using test::HouseMenuFixture;

TEST(WarehouseFigures, CountsAndCostComeFromTheStoreAndTheGuards) {
    CKontor k;
    k.capacity = 50 + 3 * 200;
    k.capacityBuilding = 2 * 200;
    k.guards = 2;
    const WarehouseFigures f = CWarehouseMenu::ReadFigures(k);
    EXPECT_EQ(f.finished, 3);
    EXPECT_EQ(f.pending, 2);
    EXPECT_EQ(f.weeklyCost, 3 * 280 + 2 * 70);
    // An office still being built has no store of its own yet: no
    // warehouses, not a count wrapped round to thousands.
    k.capacity = 0;
    k.capacityBuilding = 50;
    const WarehouseFigures building = CWarehouseMenu::ReadFigures(k);
    EXPECT_EQ(building.finished, 0);
    EXPECT_EQ(building.pending, 0);
    EXPECT_EQ(building.weeklyCost, 140);
}

class WarehouseMenuTest : public HouseMenuFixture {
protected:
    CWarehouseMenu& menu() { return *FindWindow<CWarehouseMenu>(); }
    void Open(const BuildingTile& tile) {
        menu().ToggleFor(tile);
        Settle(menu());
        ASSERT_EQ(menu().GetSlideState(), CMenuBase::kOpen);
    }
};

TEST_F(WarehouseMenuTest, TheOwnerReadsHisWarehousesAndTheirCost) {
    const BuildingTile first = Lay(static_cast<uint8_t>(player), CWarehouseMenu::kWarehouseKind);
    Lay(static_cast<uint8_t>(player), CWarehouseMenu::kWarehouseKind);
    Lay(static_cast<uint8_t>(player), CWarehouseMenu::kWarehouseKind);
    office->guards = 2;
    ASSERT_NO_FATAL_FAILURE(Open(first));
    std::string shown = Shown(menu());
    EXPECT_NE(shown.find("\\r\\f1_3 (600\\L)"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Coste total semanal: 980\\C"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("En construcci"), std::string::npos) << "nothing is being built\n" << shown;
    EXPECT_TRUE(menu().GetDemolishButton().IsVisible());

    // One more ordered: the line comes while it is being built.
    Lay(static_cast<uint8_t>(player), CWarehouseMenu::kWarehouseKind, 20);
    Frame(menu());
    shown = Shown(menu());
    EXPECT_NE(shown.find("En construcci"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\\r\\f1_1 (200\\L)"), std::string::npos) << shown;
}

TEST_F(WarehouseMenuTest, AWarehousePulledDownClosesTheMenuInTheNextFrame) {
    const BuildingTile tile = Lay(static_cast<uint8_t>(player), CWarehouseMenu::kWarehouseKind);
    ASSERT_NO_FATAL_FAILURE(Open(tile));
    Click(menu().GetDemolishButton());
    Frame(menu());
    ASSERT_TRUE(CHouseMenu::QuestionShowing());
    ASSERT_NO_FATAL_FAILURE(Answer(1));
    EXPECT_TRUE(Sent().empty());
    RunAll({Cmd(kDemolishBuilding, home, player, tile.row, tile.col)});
    EXPECT_EQ(menu().GetSlideState(), CMenuBase::kOpen);
    Frame(menu());
    EXPECT_EQ(menu().GetSlideState(), CMenuBase::kClosing);
    // A click on the empty tile opens nothing.
    Settle(menu());
    menu().ToggleFor(tile);
    Settle(menu());
    EXPECT_EQ(menu().GetSlideState(), CMenuBase::kClosed);
}

TEST_F(WarehouseMenuTest, AnotherMerchantsWarehouseNamesItsOwnerAndOffersNoPickaxe) {
    const CMerchant* other = nullptr;
    uint16_t otherIndex = 0;
    for (uint16_t m = 0; m < State().world.GetMerchantCount() && !other; ++m)
        if (m != player && State().world.GetMerchant(m)) {
            other = State().world.GetMerchant(m);
            otherIndex = m;
        }
    ASSERT_NE(other, nullptr);
    const BuildingTile tile = Lay(static_cast<uint8_t>(otherIndex), CWarehouseMenu::kWarehouseKind);
    ASSERT_NO_FATAL_FAILURE(Open(tile));
    const std::string shown = Shown(menu());
    EXPECT_EQ(shown.rfind(CHouseMenu::OwnerLine(State(), static_cast<uint8_t>(otherIndex)), 0), 0u) << shown;
    EXPECT_EQ(shown.find("Coste total semanal"), std::string::npos) << shown;
    EXPECT_FALSE(menu().GetDemolishButton().IsVisible());
}

} // namespace
} // namespace velmora
