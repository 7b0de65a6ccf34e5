// The building, town-works and guard commands on the wall world's town:
// orders by type code and by kind, a ring laid out, a merchant's building
// pulled down, the town's materials, its guard units and its patrol ship.
// A refused command leaves the game as it was.

#include <gtest/gtest.h>

#include "WallWorld.h"
#include "kit/CommandRun.h"
#include "kit/SmallGame.h"
#include "kit/StateHash.h"
#include "rules/Auctions.h"
#include "rules/BankCommands.h"
#include "rules/BuildingCommands.h"
#include "rules/GameCommand.h"
#include "rules/TownWorks.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/BuildingKinds.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"

#include <utility>
#include <vector>

using namespace velmora;

namespace {

using Cmd = CGameCommand;

constexpr uint16_t kPlayer = 0;
constexpr uint16_t kOther = 1;
// A command comes from a slot, not from a merchant. SetUp maps slot 1 to merchant 0 and slot 2 to
// merchant 1, so the two numbers differ by one and must not be swapped.
constexpr int32_t kPlayerSlot = 1;
constexpr int32_t kOtherSlot = 2;

// The tests send commands through Run and then read the shared state directly: the town's lists
// and grid, the office chains and the ships. Where a granted order would spoil a refusal, the
// refusal is tried first, so that it fails by its own rule.
class BuildingCommands : public test::WallWorld {
protected:
    void SetUp() override {
        test::WallWorld::SetUp();
        state.ships.Clear(0, 3);
        for (uint16_t m : {kPlayer, kOther}) {
            state.world.GetMerchant(m)->computerFlags = 0;
            state.world.GetMerchant(m)->cash = 1000000;
        }
        state.slotMerchant.fill(kNoSlotMerchant);
        state.slotMerchant[kPlayerSlot] = kPlayer;
        state.slotMerchant[kOtherSlot] = kOther;
        // Called for its effect: the last argument asks for an office to be made where the
        // merchant has none. PlaceOfficeBuilding relies on the same when it dereferences the
        // result without a test.
        state.world.FindKontor(kPlayer, 0, true);
    }

    // The slot defaults to the host's, so a merchant's order has to name his own slot.
    bool Run(Cmd cmd, int32_t slot = kHostSlot) { return test::RunCommandFrom(state, cmd, slot); }

    // A finished building of the merchant's office at the cell, standing on
    // the grid.
    uint16_t PlaceOfficeBuilding(uint16_t merchant, uint8_t kind, uint8_t row, uint8_t col) {
        CKontor& office = *state.world.FindKontor(merchant, 0, true);
        const uint16_t i = town->AllocBuildingItem();
        CTownBuilding& b = town->buildings[i];
        b.row = row;
        b.col = col;
        b.kind = kind;
        b.owner = static_cast<uint8_t>(merchant);
        b.workLeft = 0;
        b.variant = kFacingPlain;
        // The old head goes into next before the item becomes the head; the other way round the
        // item would point to itself and the rest of the chain would be lost.
        b.next = office.firstBuilding;
        office.firstBuilding = i;
        town->grid.MarkBuilding(row, col, kind, kFacingPlain);
        return i;
    }

    // The three parts of the reputation in town 0 are summed, so a loss shows whichever part it is
    // taken from.
    float Standing(uint16_t m) const {
        const auto& parts = state.world.GetMerchant(m)->reputation[0];
        return parts[0] + parts[1] + parts[2];
    }
};

TEST_F(BuildingCommands, ATypeCodeNamesTheHighestKindOfIt) {
    struct Case {
        uint8_t code;
        int kind;
    };
    for (const Case& c : {Case{81, 23}, Case{11, 33}, Case{42, 29}, Case{41, 51}, Case{47, 53}, Case{12, -1}}) {
        SCOPED_TRACE(int(c.code));
        EXPECT_EQ(KindOfTypeCode(c.code), c.kind);
    }
    EXPECT_FALSE(Run(ToCommand(cmd::OrderBuildingByType{kPlayer, 0, 20, 20, 12, 0}), kPlayerSlot)) << "no such kind";

    // The house ordered by its code is one of the brick houses.
    uint8_t row = 0, col = 0;
    // The condition runs before the first SetCell, so a cell that already suits is left alone;
    // otherwise each pass writes v and the next one tests it. The value 255 is written on the last
    // pass and first tested by the assertion below. Row and column are assigned inside the
    // condition and end as 60 and 40.
    for (int v = 0; v < 256 && !town->grid.IsSiteOf(row = 60, col = 40, 23, kFacingPlain); ++v)
        town->grid.SetCell(60, 40, static_cast<uint8_t>(v));
    ASSERT_TRUE(town->grid.IsSiteOf(row, col, 23, kFacingPlain));
    ASSERT_TRUE(Run(ToCommand(cmd::OrderBuildingByType{kPlayer, 0, row, col, 81, kFacingPlain}),
                    kPlayerSlot));
    // Code 81 names kind 23, whose site was tested above, yet the new building is counted under
    // kind 21.
    ASSERT_EQ(CountKind(town->constructionHead, 21, kPlayer), 1);
}

TEST_F(BuildingCommands, AWallRingKindLaysOutItsRingForTheTownOnly) {
    const Cmd ring1 = ToCommand(cmd::OrderBuildingByKind{kTownOwner, 0, 0, 0, 55, 0});
    // The expected number of pieces is taken before the order is run. It must not be zero, or an
    // order that lays out nothing would pass the comparison.
    const size_t pieces = Plan(1).size();
    ASSERT_GT(pieces, 0u);
    EXPECT_FALSE(Run(ring1, kPlayerSlot)) << "the town pays only by the host's order";
    EXPECT_FALSE(Run(ToCommand(cmd::OrderBuildingByKind{kTownOwner, 0, 0, 0, 58, 0})));
    // This is the very command refused two checks earlier; the sender's slot alone has changed.
    ASSERT_TRUE(Run(ring1));
    const std::vector<uint16_t> plan = Chain(town->wallPlanHead);
    ASSERT_EQ(plan.size(), pieces);
    EXPECT_EQ(town->buildings[plan.front()].owner, 254) << "ring 1's pieces";

    // Rings count from 0, so 4 would be the fifth. Ring 2 exists, and its refusal comes from the
    // slot.
    EXPECT_FALSE(Run(Cmd(kLayOutWallRing, 4, 0))) << "no fifth ring";
    EXPECT_FALSE(Run(Cmd(kLayOutWallRing, 2, 0), kPlayerSlot)) << "the host's alone";
}

TEST_F(BuildingCommands, AnOrderByKindStandsOnlyWhereItsCellTakesIt) {
    // A well goes on the plot the town keeps for its next well, nowhere else:
    // a lot of three plots (one and the pair on its right), of which the
    // town takes the first.
    town->population = 20000;
    // Division binds tighter than &, so the halved column has its lowest bit cleared: 75 columns
    // give 37 and then 36. The lot therefore starts on an even column.
    const int lotRow = town->grid.rows / 2, lotCol = town->grid.cols / 2 & ~1;
    const std::pair<int, int> lot[] = {{lotRow, lotCol}, {lotRow, lotCol + 1}, {lotRow - 1, lotCol + 1}};
    for (auto [r, c] : lot) town->grid.SetCell(r, c, grid::kHousePlot);
    uint8_t wellRow = 0, wellCol = 0;
    ASSERT_TRUE(town->PickWellSite(&wellRow, &wellCol));
    // The grid itself would take a well on each of the other two plots, so the refusal comes from
    // the town's choice of site. The chosen plot is ordered after this loop, because a granted
    // well would use it up.
    for (auto [r, c] : lot) {
        if (r == wellRow && c == wellCol) continue;
        ASSERT_TRUE(town->grid.IsSiteOf(r, c, 40, 0)) << "a plot a well would fit";
        EXPECT_FALSE(Run(ToCommand(cmd::OrderBuildingByKind{kPlayer, 0, static_cast<uint8_t>(r),
                                                             static_cast<uint8_t>(c), 40, 0}),
                         kPlayerSlot));
    }
    ASSERT_TRUE(Run(ToCommand(cmd::OrderBuildingByKind{kPlayer, 0, wellRow, wellCol, 40, 0}), kPlayerSlot));

    // A house only on a house plot of its facing.
    town->grid.SetCell(60, 40, 0);
    EXPECT_FALSE(Run(ToCommand(cmd::OrderBuildingByKind{kPlayer, 0, 60, 40, 23, kFacingPlain}),
                     kPlayerSlot));
    // This cell value makes a plot for kind 23 in the plain facing, as the next line asserts. The
    // mirrored order is tried on the same cell before the plain one, so facing is the one
    // difference between them.
    town->grid.SetCell(60, 40, 0xA1);
    ASSERT_TRUE(town->grid.IsSiteOf(60, 40, 23, kFacingPlain));
    EXPECT_FALSE(Run(ToCommand(cmd::OrderBuildingByKind{kPlayer, 0, 60, 40, 23, kFacingMirrored}),
                     kPlayerSlot));
    EXPECT_TRUE(Run(ToCommand(cmd::OrderBuildingByKind{kPlayer, 0, 60, 40, 23, kFacingPlain}),
                    kPlayerSlot));
}

TEST_F(BuildingCommands, AMerchantsBuildingIsPulledDown) {
    struct Case {
        const char* what;
        uint8_t kind;
        float standingLost;
    };
    // A brewery's picture code is above 20; the weapons master's is 8.
    for (const Case& c : {Case{"a brewery", 6, 0.0f}, Case{"a weapons master", 3, 1.0f}}) {
        SCOPED_TRACE(c.what);
        const uint16_t item = PlaceOfficeBuilding(kPlayer, c.kind, 60, 30);
        // PlaceOfficeBuilding links the item but leaves the office's own figures alone. They are
        // brought up to date here, so that the count of 0 after the demolition means something.
        state.world.FindKontor(kPlayer, 0, false)->UpdateFromBuildings(state.world);
        // A copy of the grid, on which Build is run to give the cells the demolition has to leave.
        // All cells are compared later, so a change elsewhere on the map would show too.
        CTownGrid cleared = town->grid;
        cleared.Build(60, 30, c.kind, kFacingPlain);
        const float standing = Standing(kPlayer);

        // Each refusal has one thing wrong: the slot does not belong to the merchant named, the
        // building is not the merchant's, or the cell is empty. They come before the granted
        // order, after which the cell would be empty for all of them.
        EXPECT_FALSE(Run(Cmd(kDemolishBuilding, 0, kPlayer, 60, 30), kOtherSlot)) << "for another";
        EXPECT_FALSE(Run(Cmd(kDemolishBuilding, 0, kOther, 60, 30), kOtherSlot)) << "not his";
        EXPECT_FALSE(Run(Cmd(kDemolishBuilding, 0, kPlayer, 61, 30), kPlayerSlot)) << "nothing there";
        ASSERT_TRUE(Run(Cmd(kDemolishBuilding, 0, kPlayer, 60, 30), kPlayerSlot));
        EXPECT_EQ(town->buildings[item].kind, kKindFree);
        EXPECT_EQ(state.world.FindKontor(kPlayer, 0, false)->firstBuilding, kNoBuilding);
        EXPECT_EQ(state.world.FindKontor(kPlayer, 0, false)->buildingCount, 0);
        EXPECT_EQ(town->grid.cells, cleared.cells);
        EXPECT_FLOAT_EQ(standing - Standing(kPlayer), c.standingLost);
    }
}

TEST_F(BuildingCommands, NothingIsPulledDownFromAnAuctionNorOutsideABesiegedWall) {
    const uint16_t item = PlaceOfficeBuilding(kPlayer, 6, 60, 30);
    state.world.GetMerchant(kPlayer)->guildMask |= 1;
    // The first order has to succeed, or the refusals of the second auction and of the demolition
    // would prove nothing. The withdrawal below ends that state before the siege is tried.
    ASSERT_TRUE(Run(ToCommand(cmd::AuctionBuilding{0, item}), kPlayerSlot));
    EXPECT_FALSE(Run(ToCommand(cmd::AuctionBuilding{0, item}), kPlayerSlot)) << "in the auction already";
    EXPECT_FALSE(Run(Cmd(kDemolishBuilding, 0, kPlayer, 60, 30), kPlayerSlot));
    WithdrawHouseFromAuction(state, 0, item);

    town->situation |= TownSituation::kSiege;
    // In a siege, a cell without the occupied bit counts as outside the walls. The mask clears
    // that bit and keeps the others; the cast is needed because ~ works on int.
    town->grid.SetCell(60, 30, static_cast<uint8_t>(town->grid.Cell(60, 30) & ~grid::kOccupied));
    EXPECT_FALSE(Run(Cmd(kDemolishBuilding, 0, kPlayer, 60, 30), kPlayerSlot)) << "outside the walls";
    EXPECT_FALSE(Run(Cmd(kSellBuilding, 0, kPlayer, 60, 30), kPlayerSlot)) << "outside the walls";
    town->grid.SetCell(60, 30, static_cast<uint8_t>(town->grid.Cell(60, 30) | grid::kOccupied));
    // The siege is still on, so the bit set back on the line above is what allows the demolition.
    EXPECT_TRUE(Run(Cmd(kDemolishBuilding, 0, kPlayer, 60, 30), kPlayerSlot));
}

TEST_F(BuildingCommands, OnlyTheHostBringsInTheTownsMaterials) {
    // The stocks are read before the refused orders, so anything those added would upset the sums
    // at the end.
    const int32_t bricks = town->stock[19], hemp = town->stock[17];
    EXPECT_FALSE(Run(Cmd(kSupplyBuildingMaterials, 0, 100, 200, 300), kPlayerSlot));
    EXPECT_FALSE(Run(Cmd(kSupplyBuildingMaterials, 0, -100, 200, 300)));
    // The low byte of -256 is 0, and the order reaches the same town as 0 would.
    ASSERT_TRUE(Run(Cmd(kSupplyBuildingMaterials, -256, 100, 200, 300)));
    EXPECT_EQ(town->stock[19], bricks + 100);
    // Hemp rises by far more than any number in the order, so the amount is scaled to the units of
    // the stock.
    EXPECT_EQ(town->stock[17], hemp + 100000);
}

TEST_F(BuildingCommands, TheMayorAloneCommandsTheGuard) {
    town->mayor = kPlayer;
    town->production[0].workers = 4;
    town->guards[1] = 2;
    EXPECT_FALSE(Run(Cmd(kDisbandGuardUnit, 1, 0), kPlayerSlot)) << "strength 4";
    town->production[0].workers = 5;
    EXPECT_FALSE(Run(Cmd(kDisbandGuardUnit, 1, 0), kOtherSlot)) << "not the mayor";
    EXPECT_FALSE(Run(Cmd(kDisbandGuardUnit, 2, 0), kPlayerSlot)) << "no unit of the kind";
    EXPECT_FALSE(Run(Cmd(kDisbandGuardUnit, 4, 0), kPlayerSlot)) << "no such kind";
    // Disbanding a unit takes five from the workers of production[0]: 4 were too few, and 5 leave
    // 0. The refused orders before it took nothing, or this one would fall short.
    ASSERT_TRUE(Run(Cmd(kDisbandGuardUnit, 1, 0), kPlayerSlot));
    EXPECT_EQ(town->guards[1], 1);
    EXPECT_EQ(town->production[0].workers, 0);

    EXPECT_FALSE(Run(Cmd(kFormGuardUnit, 1, 0), kOtherSlot)) << "not the mayor";
    // Forming a unit is granted although that count has just dropped to 0.
    EXPECT_TRUE(Run(Cmd(kFormGuardUnit, 1, 0), kPlayerSlot));
}

TEST_F(BuildingCommands, ASecondPatrolShipSendsTheFirstHome) {
    const uint16_t first = test::AddFleetShip(state, kPlayer, 0, "Uno", kShipIdle);
    const uint16_t second = test::AddFleetShip(state, kOther, 0, "Dos", kShipWaiting);
    ASSERT_NE(first, kNoIndex);
    ASSERT_NE(second, kNoIndex);
    // Both could lead a convoy, armed just as a town asks when no ship is
    // armed better: 67.
    for (uint16_t i : {first, second}) {
        CShip& s = *state.ships.GetShip(i);
        s.crew = 30;
        s.captain = state.ships.AllocCaptain(state.world, false);
        s.strength = 67;
    }
    // The terms are asked for after both ships are fitted out, because they depend on the ships
    // present.
    const int32_t pay = PatrolTermsOf(state, 0).pay;
    EXPECT_FALSE(Run(Cmd(kOfferPatrolShip, 0, first, pay), kOtherSlot)) << "another's ship";
    EXPECT_FALSE(Run(Cmd(kOfferPatrolShip, 0, first, -300), kPlayerSlot)) << "negative pay";
    EXPECT_FALSE(Run(Cmd(kOfferPatrolShip, 1, first, pay), kPlayerSlot)) << "not in that town";
    ASSERT_TRUE(Run(Cmd(kOfferPatrolShip, 0, first, pay), kPlayerSlot));
    CShip& one = *state.ships.GetShip(first);
    EXPECT_EQ(one.state, kShipHoldingOff);
    EXPECT_EQ(one.timer, 0);
    EXPECT_EQ(town->hiredShip, first);
    EXPECT_EQ(town->hiredShipPay, static_cast<uint32_t>(pay));
    EXPECT_FALSE(Run(Cmd(kOfferPatrolShip, 0, first, pay), kPlayerSlot)) << "on patrol already";
    // The second ship is as strong as the first, but the first still meets the terms and so keeps
    // its place.
    EXPECT_FALSE(Run(Cmd(kOfferPatrolShip, 0, second, pay), kOtherSlot)) << "the town's patrol ship serves";

    // The first loses guns and no longer meets the terms: the town takes
    // the second.
    one.strength = 60;
    // With the first ship at 60 the earlier terms may no longer hold, so the pay is asked for
    // again before the second ship is offered.
    const int32_t newPay = PatrolTermsOf(state, 0).pay;
    ASSERT_TRUE(Run(Cmd(kOfferPatrolShip, 0, second, newPay), kOtherSlot));
    const CShip& two = *state.ships.GetShip(second);
    EXPECT_EQ(one.state, kShipEntering);
    EXPECT_EQ(one.timer, kPatrolReturnTimer);
    // The dismissed ship sails at half its speed, with the fraction cut off by the cast.
    EXPECT_EQ(one.speed, static_cast<int32_t>(one.GetSpeed() / 2));
    EXPECT_EQ(two.state, kShipHoldingOff);
    EXPECT_EQ(town->hiredShip, second);
    EXPECT_EQ(town->hiredShipPay, static_cast<uint32_t>(newPay));
}

} // namespace
